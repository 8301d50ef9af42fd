/*
 * Builds the packets of the service's answers. Rows gathered in a ReplyRows become XML, Compress
 * deflates that text, and RawPacket puts the command header in front; a paged list adds three
 * plain words before the compressed part, and a bare result is a packet with an empty body. Field
 * values pass through XmlSafeText on their way into the document, numbers included, because Int
 * goes through Text.
 */
#include "core/reply_packets.h"

#include <zlib.h>

#include "core/packet.h"

namespace karvo::service {

ReplyRows::ReplyRows(const char* root) : m_doc(XmlDoc::Create()) { m_root = m_doc.CreateRoot(root); }

ReplyRows& ReplyRows::Row(const char* name) {
    m_row = XmlNewNode(name);
    XmlAddChild(m_row, m_root);
    ++m_count;
    return *this;
}

namespace {

// Only what an XML text may hold: well-formed UTF-8 without control characters (a
// title from a song file or a profile from a member could carry anything).
std::string XmlSafeText(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            if (lead >= 0x20 || lead == '\t' || lead == '\n') clean.push_back(static_cast<char>(lead));
            ++at;
            continue;
        }
        // The lead byte gives the length: 0xE4 gives 3, while a stray 0x80 gives 0 and is dropped.
        const size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 lie past U+10FFFF.
        bool whole = length != 0 && at + length <= text.size() && lead != 0xC0 && lead != 0xC1 && lead <= 0xF4;
        for (size_t i = 1; whole && i < length; ++i) whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
        if (whole) clean.append(text.substr(at, length));
        // After a bad sequence only its first byte is skipped, so a valid character right behind
        // it is kept.
        at += whole ? length : 1;
    }
    return clean;
}

}  // namespace

// Row must have been called first, as m_row is null until then.
ReplyRows& ReplyRows::Text(const char* name, std::string_view utf8) {
    XmlAddChild(XmlNewTextNode(name, XmlSafeText(utf8)), m_row);
    return *this;
}

ReplyRows& ReplyRows::Int(const char* name, int64_t value) { return Text(name, std::to_string(value)); }

std::string ReplyRows::Xml() { return std::string(m_doc.DumpMemory()); }

void AppendU32(std::string& out, uint32_t value) {
    // Low byte first: 0x0102 becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string ResultPacket(uint16_t command, int16_t result) { return RawPacket(command, {}, result); }

std::string RawPacket(uint16_t command, std::string_view body, int16_t result) {
    std::string packet = BuildPacket(command, body);
    CMD_HEADER_T header;
    header.version = kPacketVersion;
    header.command = command;
    header.result = result;
    header.bodyLength = static_cast<uint32_t>(body.size());
    // Writes the header over the front of the packet so that it carries the result.
    WriteCmdHeader(header, packet.data());
    return packet;
}

// Replies are a few kilobytes: a small window and hash keep zlib's state (a quarter of a
// megabyte at its defaults, allocated and cleared per reply) to a few tens of kilobytes.
constexpr int kWindowBits = 13;
// With these values zlib's deflate state takes about 2^(13+2) + 2^(6+9) bytes, 64 KB.
constexpr int kMemLevel = 6;

std::string Compress(std::string_view bytes) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can end
    // the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return rc == Z_STREAM_END ? out : std::string();
}

std::string RowsPacket(uint16_t command, ReplyRows& rows) { return RawPacket(command, Compress(rows.Xml())); }

std::string PagedRowsPacket(uint16_t command, const ListWords& words, ReplyRows& rows) {
    std::string body;
    AppendU32(body, words.pages);
    AppendU32(body, words.current);
    AppendU32(body, words.third);
    body += Compress(rows.Xml());
    return RawPacket(command, body);
}

}  // namespace karvo::service
