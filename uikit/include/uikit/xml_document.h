// The XML files of the kit and the player (image list, UI definition, screen modes,
// component list) read without network access, document types or entity expansion, and
// with a cap on the file's size.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlDoc;
struct _xmlNode;

namespace uikit {

// Definition files are a few hundred kilobytes; anything far larger is not one of ours.
inline constexpr std::size_t kXmlFileCap = 16u << 20;

// One element of a loaded document; valid while its document lives. A default element
// is null and every query on it gives nothing.
class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(_xmlNode* node) : m_node(node) {}

    explicit operator bool() const { return m_node != nullptr; }
    std::wstring Name() const;
    // The attribute's text, or nothing when the element has no such attribute.
    std::optional<std::wstring> Attribute(std::string_view name) const;
    // Every attribute in document order (name, text).
    std::vector<std::pair<std::wstring, std::wstring>> Attributes() const;
    // Child elements in document order (text and comments are passed over).
    std::vector<XmlElement> Children() const;
    // The first child element with the name, or a null element.
    XmlElement FirstChild(std::string_view name) const;
    XmlElement Parent() const;

private:
    _xmlNode* m_node = nullptr;
};

// An owned document. A file that is missing, too large or not well-formed gives an empty
// document: it exists, but holds no elements.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    static XmlDocument LoadFile(const std::wstring& path);
    static XmlDocument LoadMemory(std::string_view text);

    bool IsLoaded() const { return m_doc != nullptr; }
    XmlElement Root() const;
    // Every element with the name, wherever it stands, in document order (as "//name").
    std::vector<XmlElement> ElementsNamed(std::string_view name) const;

private:
    explicit XmlDocument(_xmlDoc* doc) : m_doc(doc) {}
    _xmlDoc* m_doc = nullptr;
};

}  // namespace uikit

// The player's document loader: never null here (no document object can fail to be
// made); a file that does not load gives an empty document.
std::unique_ptr<uikit::XmlDocument> LoadXmlDocument(const std::wstring& path);

// 1 and the attribute's text when the element has the attribute, else 0.
int GetXmlAttrString(const uikit::XmlElement& element, const char* name, std::wstring& value);
// 1 and the attribute's text read as a decimal int when the element has it, else 0.
int GetXmlAttrInt(const uikit::XmlElement& element, const char* name, int& value);
