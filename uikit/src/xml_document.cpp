// libxml2 under the kit's document type. Nothing is fetched, no DTD is read and no entity
// is defined: a document that declares a type is refused outright, since entities it
// defines would be expanded when a value is read.
#include "uikit/xml_document.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <mutex>
#include <optional>
#include <utility>

#include "karvo/outside_file.h"
#include "karvo/text_codec.h"
#include "uikit/ui_numbers.h"

namespace uikit {

namespace {

// The options that substitute entities or load a DTD are left out on purpose; adding one would
// undo what ParseBytes guards against. The last two keep libxml2 from printing its messages.
constexpr int kXmlReadOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Runs libxml2's global set-up once, even when several threads load their first document together.
void EnsureParserReady() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

std::wstring WideFromXml(const xmlChar* text) {
    if (text == nullptr) return {};
    return karvo::Utf8ToWide(reinterpret_cast<const char*>(text));
}

// libxml2 allocates the joined value, so it is copied out and released with xmlFree. A null value,
// which an empty attribute can give, becomes empty text.
std::wstring AttributeText(const xmlAttr* attribute) {
    xmlChar* value = xmlNodeListGetString(attribute->doc, attribute->children, 1);
    std::wstring text = WideFromXml(value);
    if (value != nullptr) xmlFree(value);
    return text;
}

// The comparison is exact, including case: "wnd" does not match "WND".
bool NameIs(const xmlNode* node, std::string_view name) {
    return node->name != nullptr && std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// Appends the matching elements of the subtree in document order, the start node included. The
// walk goes down to the first child, else on to the next sibling, else up until an ancestor has
// one.
void CollectNamed(xmlNode* node, std::string_view name, std::vector<XmlElement>& out) {
    // Iterative, so a deeply nested hostile file cannot exhaust the stack.
    xmlNode* current = node;
    while (current != nullptr) {
        if (current->type == XML_ELEMENT_NODE && NameIs(current, name)) out.emplace_back(current);
        // Only elements are entered; text, comments and other nodes are stepped over.
        if (current->type == XML_ELEMENT_NODE && current->children != nullptr) {
            current = current->children;
            continue;
        }
        while (current != nullptr && current != node && current->next == nullptr) current = current->parent;
        // Back at the start node the subtree is finished; going on to its sibling would leave it.
        if (current == nullptr || current == node) break;
        current = current->next;
    }
}

// Gives a tree the caller must free, or null for empty, oversized, malformed or refused input.
_xmlDoc* ParseBytes(const char* data, std::size_t size) {
    // xmlReadMemory takes its size as an int, so the INT_MAX test keeps the cast below exact
    // whatever the cap is.
    if (data == nullptr || size == 0 || size > kXmlFileCap || size > std::size_t(INT_MAX)) return nullptr;
    EnsureParserReady();
    xmlDoc* doc = xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr, kXmlReadOptions);
    // A DOCTYPE gives the document an internal subset even when it declares nothing, so its mere
    // presence is enough to refuse.
    if (doc != nullptr && (doc->intSubset != nullptr || doc->extSubset != nullptr)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

std::wstring XmlElement::Name() const {
    if (m_node == nullptr) return {};
    return WideFromXml(m_node->name);
}

// An attribute that is present but empty gives empty text, while a missing one gives nullopt.
// GetXmlAttrString and GetXmlAttrInt rely on that difference to count what they found.
std::optional<std::wstring> XmlElement::Attribute(std::string_view name) const {
    if (m_node == nullptr) return std::nullopt;
    for (const xmlAttr* attribute = m_node->properties; attribute != nullptr; attribute = attribute->next) {
        if (attribute->name != nullptr && std::string_view(reinterpret_cast<const char*>(attribute->name)) == name) {
            return AttributeText(attribute);
        }
    }
    return std::nullopt;
}

std::vector<std::pair<std::wstring, std::wstring>> XmlElement::Attributes() const {
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    if (m_node == nullptr) return attributes;
    for (const xmlAttr* attribute = m_node->properties; attribute != nullptr; attribute = attribute->next) {
        attributes.emplace_back(WideFromXml(attribute->name), AttributeText(attribute));
    }
    return attributes;
}

// Direct child elements only, in document order; the white space between tags forms text nodes,
// which are left out.
std::vector<XmlElement> XmlElement::Children() const {
    std::vector<XmlElement> children;
    if (m_node == nullptr) return children;
    for (xmlNode* child = m_node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) children.emplace_back(child);
    }
    return children;
}

// Gives an empty element when there is no match. Its own lookups then give empty results too, so
// calls can be chained without a test in between.
XmlElement XmlElement::FirstChild(std::string_view name) const {
    if (m_node == nullptr) return {};
    for (xmlNode* child = m_node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && NameIs(child, name)) return XmlElement(child);
    }
    return {};
}

// The root's parent is the document node, not an element, so the root gives an empty element here.
XmlElement XmlElement::Parent() const {
    if (m_node == nullptr || m_node->parent == nullptr || m_node->parent->type != XML_ELEMENT_NODE) return {};
    return XmlElement(m_node->parent);
}

XmlDocument::XmlDocument() = default;

// Frees the whole tree. Elements hold bare pointers into it, so they must not be used after their
// document is gone.
XmlDocument::~XmlDocument() {
    if (m_doc != nullptr) xmlFreeDoc(m_doc);
}

// The source is left with null, so the tree has one owner and is freed once.
XmlDocument::XmlDocument(XmlDocument&& other) noexcept : m_doc(std::exchange(other.m_doc, nullptr)) {}

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept {
    // Without this test a self-move would free the tree and then keep the pointer to it.
    if (this != &other) {
        if (m_doc != nullptr) xmlFreeDoc(m_doc);
        m_doc = std::exchange(other.m_doc, nullptr);
    }
    return *this;
}

XmlDocument XmlDocument::LoadFile(const std::wstring& path) {
    // Nothing but a regular file within the cap is read, and a pipe never holds the reader.
    const std::optional<std::string> bytes = karvo::ReadOutsideFile(karvo::WideToUtf8(path), kXmlFileCap);
    // An unreadable, oversized or empty file gives a document that is not loaded, as ParseBytes
    // does for bad content.
    if (!bytes || bytes->empty()) return XmlDocument();
    return XmlDocument(ParseBytes(bytes->data(), bytes->size()));
}

XmlDocument XmlDocument::LoadMemory(std::string_view text) {
    return XmlDocument(ParseBytes(text.data(), text.size()));
}

XmlElement XmlDocument::Root() const {
    if (m_doc == nullptr) return {};
    return XmlElement(xmlDocGetRootElement(m_doc));
}

// Searches the whole document including the root; a document that is not loaded gives an empty
// list.
std::vector<XmlElement> XmlDocument::ElementsNamed(std::string_view name) const {
    std::vector<XmlElement> elements;
    if (m_doc == nullptr) return elements;
    xmlNode* root = xmlDocGetRootElement(m_doc);
    if (root != nullptr) CollectNamed(root, name, elements);
    return elements;
}

}  // namespace uikit

// The pointer is never null, even after a failed load; callers have to ask the document itself
// through IsLoaded.
std::unique_ptr<uikit::XmlDocument> LoadXmlDocument(const std::wstring& path) {
    return std::make_unique<uikit::XmlDocument>(uikit::XmlDocument::LoadFile(path));
}

// Returns 1 or 0 so that callers can add up the results, as CUIConfigManager::Load does. A missing
// attribute leaves value untouched.
int GetXmlAttrString(const uikit::XmlElement& element, const char* name, std::wstring& value) {
    std::optional<std::wstring> text = element.Attribute(name);
    if (!text) return 0;
    value = std::move(*text);
    return 1;
}

// The 1 says that the attribute exists, not that it holds a number: "abc" stores 0 and still
// returns 1.
int GetXmlAttrInt(const uikit::XmlElement& element, const char* name, int& value) {
    std::optional<std::wstring> text = element.Attribute(name);
    if (!text) return 0;
    value = uikit::ReadDecimal(*text);
    return 1;
}
