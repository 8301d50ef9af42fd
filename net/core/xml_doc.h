// The XML document holder and the node helpers that every request body, reply and
// local XML file of the library goes through (libxml2 underneath).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

// Element nodes in document order; the nodes belong to their document.
using XmlNodeList = std::vector<xmlNode*>;

// Owns one libxml2 document and the last text dumped from it. A failed load or create
// leaves the document null, and every operation then acts on an empty document.
class XmlDoc {
public:
    XmlDoc() = default;
    ~XmlDoc() { Free(); }
    XmlDoc(XmlDoc&& other) noexcept;
    XmlDoc& operator=(XmlDoc&& other) noexcept;
    XmlDoc(const XmlDoc&) = delete;
    XmlDoc& operator=(const XmlDoc&) = delete;

    // A new document of version 1.0 without encoding; prints "Failed to create XML file"
    // when it cannot be made.
    static XmlDoc Create();
    // Parses without network access, DTD loading or entity substitution; prints
    // "Failed to load XML file" when the text is not well-formed.
    static XmlDoc LoadFile(const std::string& path);
    static XmlDoc LoadMemory(const char* text, size_t length);

    void Free();
    // Writes the document indented, replacing the file whole or not at all
    // (WriteWholeFile); false (and "Failed to save XML file") on failure.
    bool SaveFile(const std::string& path) const;
    // Element nodes selected by an XPath expression; empty when it selects none.
    XmlNodeList SelectNodes(const char* xpath) const;
    // Adds the root element; null (and "Failed to create root node") on failure.
    xmlNode* CreateRoot(const char* name);
    // The document as xmlDocDumpMemory writes it, without formatting or output encoding
    // (so every character outside ASCII is a character reference). The text lives in
    // this holder until the next dump or Free; empty for a null document.
    std::string_view DumpMemory();

    xmlDoc* Get() const { return m_doc; }
    explicit operator bool() const { return m_doc != nullptr; }

private:
    explicit XmlDoc(xmlDoc* doc) : m_doc(doc) {}
    void FreeDump();

    xmlDoc* m_doc = nullptr;
    xmlChar* m_dump = nullptr;
    int m_dumpLength = 0;
};

// Node helpers. A new node belongs to no document until XmlAddChild puts it into one.
// Text goes in literally: "a & b" is read back as "a & b", never as a reference.
xmlNode* XmlNewNode(const char* name);
xmlNode* XmlNewTextNode(const char* name, const std::string& text);
xmlNode* XmlNewTextNodeW(const char* name, const std::wstring& text);
xmlNode* XmlNewIntNode(const char* name, int value);
void XmlSetNodeText(xmlNode* node, const std::string& text);
void XmlSetProp(xmlNode* node, const char* name, const char* value);
// Appends the child, which then belongs to the parent. A child that cannot be added
// (null parent) is freed, so nothing leaks; prints "Failed to add child".
bool XmlAddChild(xmlNode* child, xmlNode* parent);
// Takes the node out of its document and frees it with everything under it.
void XmlRemoveNode(xmlNode* node);
// The document's root element, or null.
xmlNode* XmlRootElement(const XmlDoc& doc);

// Reading helpers: a null node or a missing element gives an empty text or 0.
XmlNodeList XmlChildElements(const xmlNode* node);
std::string XmlNodeName(const xmlNode* node);
// The concatenated text of the node and its descendants, UTF-8 as libxml2 holds it.
std::string XmlNodeText(const xmlNode* node);
// By exact element name, byte for byte ("CURRPAGE " is not "CURRPAGE"); first match wins.
std::string XmlFindChildText(const XmlNodeList& nodes, const char* name);
std::wstring XmlFindChildTextW(const XmlNodeList& nodes, const char* name);
// The leading decimal int of the element's text as ConfigInt reads it (as stream
// extraction would); 0 when the element is missing, holds no number or one that does
// not fit an int.
int XmlFindChildInt(const XmlNodeList& nodes, const char* name);
