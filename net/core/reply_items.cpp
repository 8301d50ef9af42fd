// The row readers shared by the reply handlers ("//ITEM" and rows named otherwise).
#include "core/reply_items.h"

ReplyItems ReadItemRows(const char* xml, size_t length) { return ReadReplyRows(xml, length, "//ITEM"); }

ReplyItems ReadReplyRows(const char* xml, size_t length, const char* rowPath) {
    ReplyItems items;
    items.m_doc = XmlDoc::LoadMemory(xml, length);
    const XmlNodeList itemNodes = items.m_doc.SelectNodes(rowPath);
    items.m_rows.reserve(itemNodes.size());
    for (const xmlNode* item : itemNodes) items.m_rows.push_back(XmlChildElements(item));
    return items;
}
