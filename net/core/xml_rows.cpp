// The record-set serialisers over XmlDoc and the node helpers.
#include "core/xml_rows.h"

#include <algorithm>

#include "core/text_convert.h"
#include "core/xml_doc.h"
#include "karvo/text_codec.h"

namespace {

// Builds "root" holding one "item" and hands each row to `addFields`; the whole
// document's dump is the result.
template <typename RowSet, typename ValueToUtf8>
std::string RowsToText(const RowSet& rows, int count, const char* rootName, const char* itemName,
                       ValueToUtf8 valueToUtf8) {
    XmlDoc doc = XmlDoc::Create();
    xmlNode* root = doc.CreateRoot(rootName);
    xmlNode* item = XmlNewNode(itemName);
    XmlAddChild(item, root);
    // The sign test comes before the cast, since -1 turned into size_t would be huge and select
    // every row. With 3 rows, a count of 5 uses 3 and a count of -1 uses none, which leaves one
    // empty item under the root.
    const size_t used = count > 0 ? std::min(rows.size(), static_cast<size_t>(count)) : 0;
    for (size_t i = 0; i < used; ++i) {
        XmlNodeList fields;
        for (const auto& [name, value] : rows[i]) fields.push_back(XmlNewTextNode(name.c_str(), valueToUtf8(value)));
        for (xmlNode* field : fields) XmlAddChild(field, item);
    }
    // The dump belongs to `doc`, which is destroyed on return, so the text has to be copied out
    // here.
    return std::string(doc.DumpMemory());
}

// All elements of the document named `name`, in document order (as "//name" selects
// them); walked without XPath so that no name from outside becomes an expression.
XmlNodeList ElementsNamed(xmlNode* root, const xmlChar* name) {
    XmlNodeList found;
    xmlNode* node = root;
    while (node != nullptr) {
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, name)) found.push_back(node);
        // Only elements are entered: an entity reference node's children lead to the entity's
        // declaration, and climbing from there would not come back to this element.
        if (node->children != nullptr && node->type == XML_ELEMENT_NODE) {
            node = node->children;
            continue;
        }
        while (node != nullptr && node != root && node->next == nullptr) node = node->parent;
        // The climb has stopped at the root, which ends the walk, or at a node with a next
        // sibling. For a root holding A (with child B) and C, the order is root, A, B, C.
        node = (node == nullptr || node == root) ? nullptr : node->next;
    }
    return found;
}

}  // namespace

std::string XmlRowsToText(const XmlRowSet& rows, int count, const char* rootName, const char* itemName) {
    return RowsToText(rows, count, rootName, itemName, [](const std::string& value) {
        std::wstring wide;
        // The field's element is still written, only without text, so the item keeps its number of
        // fields.
        if (!karvo::AnsiToWide(value, wide)) return std::string();
        return WideToUtf8String(wide);
    });
}

std::string XmlRowsToTextW(const XmlRowSetW& rows, int count, const char* rootName, const char* itemName) {
    return RowsToText(rows, count, rootName, itemName,
                      [](const std::wstring& value) { return WideToUtf8String(value); });
}

bool XmlRowsToFile(const std::string& path, int count, const XmlRowSet& rows) {
    if (count <= 0) return false;
    XmlDoc doc = XmlDoc::Create();
    xmlNode* root = doc.CreateRoot("ROOT");
    // An empty row set with a positive count gets this far with `used` at 0, and the file is
    // replaced by one holding just an empty ROOT.
    const size_t used = std::min(rows.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < used; ++i) {
        xmlNode* item = XmlNewNode("ITEM");
        XmlAddChild(item, root);
        for (const auto& [name, value] : rows[i]) XmlAddChild(XmlNewTextNode(name.c_str(), value), item);
    }
    return doc.SaveFile(path);
}

XmlRowSet XmlTextToRows(const char* text, size_t length) {
    XmlRowSet rows;
    XmlDoc doc = XmlDoc::LoadMemory(text, length);
    // A failed load gives a null root, which has no child elements, so it leaves through the same
    // empty return below.
    xmlNode* root = doc ? xmlDocGetRootElement(doc.Get()) : nullptr;
    const XmlNodeList firstLevel = XmlChildElements(root);
    if (firstLevel.empty()) return rows;

    const size_t fieldCount = XmlChildElements(firstLevel.front()).size();
    // Nested matches count as well: in ROOT/ITEM/ITEM/A with text 1, the outer item gives a row
    // ITEM=1 and the inner one a row A=1.
    const XmlNodeList items = ElementsNamed(root, firstLevel.front()->name);
    rows.reserve(items.size());
    for (const xmlNode* item : items) {
        XmlRow row;
        const XmlNodeList fields = XmlChildElements(item);
        const size_t used = std::min(fields.size(), fieldCount);
        for (size_t i = 0; i < used; ++i) {
            // A repeated name keeps its last value, yet each occurrence uses up one of the
            // `fieldCount` positions.
            row[XmlNodeName(fields[i])] = karvo::WideToAnsi(Utf8ToWideString(XmlNodeText(fields[i])));
        }
        // An item without fields still adds an empty row, so row positions match item positions.
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string XmlRowValue(const XmlRow& row, const char* name) {
    auto found = row.find(name);
    // A field stored with an empty value gives the same result as a missing one.
    return found == row.end() ? std::string() : found->second;
}
