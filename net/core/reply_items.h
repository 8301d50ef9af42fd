// Reads the "ITEM" rows of a reply body, the shape every row reply handler consumes.
#pragma once

#include <cstddef>
#include <vector>

#include "core/xml_doc.h"

// The parsed reply and, per "ITEM" element in document order, its child elements; read
// the fields with XmlFindChildText, XmlFindChildTextW and XmlFindChildInt. The nodes
// live as long as this object (moving it keeps them valid).
class ReplyItems {
public:
    const std::vector<XmlNodeList>& Rows() const { return m_rows; }
    bool Empty() const { return m_rows.empty(); }

private:
    friend ReplyItems ReadReplyRows(const char* xml, size_t length, const char* rowPath);

    XmlDoc m_doc;
    std::vector<XmlNodeList> m_rows;
};

// No rows when the text is not XML ("Failed to load XML file" is printed) or has no
// "ITEM" element.
ReplyItems ReadItemRows(const char* xml, size_t length);

// The same for the rows an XPath selects ("//V_MusicList"), for replies whose rows
// are not named "ITEM".
ReplyItems ReadReplyRows(const char* xml, size_t length, const char* rowPath);
