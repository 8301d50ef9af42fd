// The "//ITEM" reader shared by the row reply handlers.
#include "core/reply_items.h"

ReplyItems ReadItemRows(const char* xml, size_t length) {
    ReplyItems items;
    items.m_doc = XmlDoc::LoadMemory(xml, length);
    const XmlNodeList itemNodes = items.m_doc.SelectNodes("//ITEM");
    items.m_rows.reserve(itemNodes.size());
    for (const xmlNode* item : itemNodes) items.m_rows.push_back(XmlChildElements(item));
    return items;
}
