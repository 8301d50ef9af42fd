// XmlDoc and the node helpers. Failures print one fixed line and leave an empty result;
// nothing here throws.
#include "core/xml_doc.h"

#include <climits>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include "core/config_file.h"   // ConfigInt: the one decimal reader of the library
#include "core/local_file.h"
#include "core/text_convert.h"

namespace {

// Outside text may neither reach the network nor substitute entities; libxml2's own
// error reports are silenced because a failure prints our one line instead.
constexpr int kReadOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// The library's XML files hold what came in replies, whose bodies are at most 64 MiB.
constexpr size_t kXmlFileCap = 64 * 1024 * 1024;

// libxml2 must be initialised once before documents are used from several threads.
void EnsureXmlReady() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

const xmlChar* Chars(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

void PrintFailure(const char* text) {
    std::fputs(text, stdout);
}

// No file or reply of ours declares a document type; one that does could define
// entities that reading a field would expand, so it is refused as not well-formed.
xmlDoc* RefuseDocumentTypes(xmlDoc* doc) {
    if (doc != nullptr && (doc->intSubset != nullptr || doc->extSubset != nullptr)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

XmlDoc::XmlDoc(XmlDoc&& other) noexcept
    : m_doc(std::exchange(other.m_doc, nullptr)),
      m_dump(std::exchange(other.m_dump, nullptr)),
      m_dumpLength(std::exchange(other.m_dumpLength, 0)) {}

XmlDoc& XmlDoc::operator=(XmlDoc&& other) noexcept {
    if (this != &other) {
        Free();
        m_doc = std::exchange(other.m_doc, nullptr);
        m_dump = std::exchange(other.m_dump, nullptr);
        m_dumpLength = std::exchange(other.m_dumpLength, 0);
    }
    return *this;
}

XmlDoc XmlDoc::Create() {
    EnsureXmlReady();
    xmlDoc* doc = xmlNewDoc(Chars("1.0"));
    if (doc == nullptr) PrintFailure("Failed to create XML file");
    return XmlDoc(doc);
}

XmlDoc XmlDoc::LoadFile(const std::string& path) {
    // Read as the library reads every local file: a pipe in its place never holds it.
    const std::optional<std::string> text = ReadWholeFile(path, kXmlFileCap);
    return text ? LoadMemory(text->data(), text->size()) : LoadMemory(nullptr, 0);
}

XmlDoc XmlDoc::LoadMemory(const char* text, size_t length) {
    EnsureXmlReady();
    xmlDoc* doc = nullptr;
    // libxml2 takes an int length; a longer text cannot be handed over whole.
    if (text != nullptr && length > 0 && length <= static_cast<size_t>(INT_MAX)) {
        doc = RefuseDocumentTypes(xmlReadMemory(text, static_cast<int>(length), nullptr, nullptr, kReadOptions));
    }
    if (doc == nullptr) PrintFailure("Failed to load XML file");
    return XmlDoc(doc);
}

void XmlDoc::FreeDump() {
    if (m_dump != nullptr) xmlFree(m_dump);
    m_dump = nullptr;
    m_dumpLength = 0;
}

void XmlDoc::Free() {
    if (m_doc != nullptr) xmlFreeDoc(m_doc);
    m_doc = nullptr;
    FreeDump();
}

bool XmlDoc::SaveFile(const std::string& path) const {
    xmlChar* text = nullptr;
    int length = 0;
    if (m_doc != nullptr) xmlDocDumpFormatMemory(m_doc, &text, &length, 1);
    const bool saved = text != nullptr && WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(text),
                                                                                static_cast<size_t>(length)));
    xmlFree(text);
    if (!saved) PrintFailure("Failed to save XML file");
    return saved;
}

XmlNodeList XmlDoc::SelectNodes(const char* xpath) const {
    XmlNodeList nodes;
    if (m_doc == nullptr || xpath == nullptr) return nodes;
    xmlXPathContext* context = xmlXPathNewContext(m_doc);
    if (context == nullptr) return nodes;
    xmlXPathObject* result = xmlXPathEvalExpression(Chars(xpath), context);
    if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr) {
        const xmlNodeSet* set = result->nodesetval;
        nodes.reserve(static_cast<size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            if (set->nodeTab[i]->type == XML_ELEMENT_NODE) nodes.push_back(set->nodeTab[i]);
        }
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

xmlNode* XmlDoc::CreateRoot(const char* name) {
    xmlNode* root = nullptr;
    if (m_doc != nullptr && name != nullptr) {
        root = xmlNewTextChild(reinterpret_cast<xmlNode*>(m_doc), nullptr, Chars(name), nullptr);
    }
    if (root == nullptr) PrintFailure("Failed to create root node");
    return root;
}

std::string_view XmlDoc::DumpMemory() {
    FreeDump();
    if (m_doc == nullptr) return {};
    xmlDocDumpMemory(m_doc, &m_dump, &m_dumpLength);
    if (m_dump == nullptr || m_dumpLength <= 0) return {};
    return std::string_view(reinterpret_cast<const char*>(m_dump), static_cast<size_t>(m_dumpLength));
}

xmlNode* XmlNewNode(const char* name) {
    EnsureXmlReady();
    if (name == nullptr) return nullptr;
    return xmlNewNode(nullptr, Chars(name));
}

// Text is added as a text node rather than through xmlNodeSetContent, which would read
// '&' as the start of a reference and drop or mangle the value.
xmlNode* XmlNewTextNode(const char* name, const std::string& text) {
    xmlNode* node = XmlNewNode(name);
    if (node != nullptr) xmlNodeAddContent(node, Chars(text.c_str()));
    return node;
}

xmlNode* XmlNewTextNodeW(const char* name, const std::wstring& text) {
    return XmlNewTextNode(name, WideToUtf8String(text));
}

xmlNode* XmlNewIntNode(const char* name, int value) {
    return XmlNewTextNode(name, std::to_string(value));
}

void XmlSetNodeText(xmlNode* node, const std::string& text) {
    if (node == nullptr) return;
    xmlNodeSetContent(node, nullptr);
    xmlNodeAddContent(node, Chars(text.c_str()));
}

void XmlSetProp(xmlNode* node, const char* name, const char* value) {
    if (node == nullptr || name == nullptr) return;
    xmlSetProp(node, Chars(name), Chars(value));   // stores the value literally
}

bool XmlAddChild(xmlNode* child, xmlNode* parent) {
    if (child != nullptr && parent != nullptr && xmlAddChild(parent, child) != nullptr) return true;
    if (child != nullptr && parent == nullptr && child->parent == nullptr) xmlFreeNode(child);
    PrintFailure("Failed to add child");
    return false;
}

void XmlRemoveNode(xmlNode* node) {
    if (node == nullptr) return;
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

xmlNode* XmlRootElement(const XmlDoc& doc) { return doc ? xmlDocGetRootElement(doc.Get()) : nullptr; }

XmlNodeList XmlChildElements(const xmlNode* node) {
    XmlNodeList children;
    if (node == nullptr) return children;
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) children.push_back(child);
    }
    return children;
}

std::string XmlNodeName(const xmlNode* node) {
    if (node == nullptr || node->name == nullptr) return {};
    return reinterpret_cast<const char*>(node->name);
}

std::string XmlNodeText(const xmlNode* node) {
    if (node == nullptr) return {};
    xmlChar* content = xmlNodeGetContent(node);
    if (content == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

namespace {

const xmlNode* FindByName(const XmlNodeList& nodes, const char* name) {
    if (name == nullptr) return nullptr;
    for (const xmlNode* node : nodes) {
        if (node != nullptr && node->name != nullptr && xmlStrEqual(node->name, Chars(name))) return node;
    }
    return nullptr;
}

}  // namespace

std::string XmlFindChildText(const XmlNodeList& nodes, const char* name) {
    return XmlNodeText(FindByName(nodes, name));
}

std::wstring XmlFindChildTextW(const XmlNodeList& nodes, const char* name) {
    return Utf8ToWideString(XmlFindChildText(nodes, name));
}

int XmlFindChildInt(const XmlNodeList& nodes, const char* name) {
    return ConfigInt(XmlFindChildText(nodes, name));
}
