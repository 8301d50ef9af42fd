// The packets the service answers with: a result alone, raw bytes, and rows of XML
// compressed as the client library inflates them (with the 12-byte list header in front
// of paged lists).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/xml_doc.h"

namespace karvo::service {

// Rows of a reply: a root element holding one element per row, each holding one
// element per field. Texts are UTF-8.
class ReplyRows {
public:
    explicit ReplyRows(const char* root = "ROOT");
    // Starts a new row; the fields that follow go into it.
    ReplyRows& Row(const char* name = "ITEM");
    ReplyRows& Text(const char* name, std::string_view utf8);
    ReplyRows& Int(const char* name, int64_t value);
    size_t Count() const { return m_count; }
    // The document's text (every character outside ASCII as a reference).
    std::string Xml();

private:
    XmlDoc m_doc;
    xmlNode* m_root = nullptr;   // belongs to m_doc
    xmlNode* m_row = nullptr;    // belongs to m_doc
    size_t m_count = 0;
};

// The 12-byte prefix of a paged list: pages, current page, a third word.
struct ListWords {
    uint32_t pages = 0;
    uint32_t current = 0;
    uint32_t third = 0;
};

std::string ResultPacket(uint16_t command, int16_t result);
std::string RawPacket(uint16_t command, std::string_view body, int16_t result = 0);
// The rows' XML compressed with zlib.
std::string RowsPacket(uint16_t command, ReplyRows& rows);
std::string PagedRowsPacket(uint16_t command, const ListWords& words, ReplyRows& rows);

// zlib's deflate of the bytes (the client inflates zlib or gzip).
std::string Compress(std::string_view bytes);

void AppendU32(std::string& out, uint32_t value);

}  // namespace karvo::service
