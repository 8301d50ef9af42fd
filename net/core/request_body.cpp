// Request bodies for every message family.
#include "core/request_body.h"

RequestBody::RequestBody() : RequestBody("ROOT", "ITEM") {}

// The row hangs under the root from the start, so each added field lands in the document at once.
RequestBody::RequestBody(const char* rootName, const char* itemName) : m_doc(XmlDoc::Create()) {
    xmlNode* root = m_doc.CreateRoot(rootName);
    xmlNode* item = XmlNewNode(itemName);
    // m_item is set only once the row is part of the document, which then owns it; otherwise it
    // stays null.
    if (XmlAddChild(item, root)) m_item = item;
}

RequestBody& RequestBody::AddText(const char* name, const std::string& text) {
    XmlAddChild(XmlNewTextNode(name, text), m_item);
    // Returning the object lets calls be chained, and their order is the order of the fields.
    return *this;
}

RequestBody& RequestBody::AddTextW(const char* name, const std::wstring& text) {
    XmlAddChild(XmlNewTextNodeW(name, text), m_item);
    return *this;
}

RequestBody& RequestBody::AddInt(const char* name, int value) {
    XmlAddChild(XmlNewIntNode(name, value), m_item);
    return *this;
}

std::string RequestBody::Dump() {
    return std::string(m_doc.DumpMemory());
}
