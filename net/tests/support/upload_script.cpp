/*
 * Reads upload block requests and builds the packets that answer them. The function from
 * AcknowledgingServer joins both halves, and each answer depends only on that request and the
 * fixed rows.
 */
#include "support/upload_script.h"

namespace testing_support {

namespace {

uint32_t ReadU32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    // Unsigned bytes keep values from 0x80 up from sign-extending into the higher bytes.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

}  // namespace

std::optional<BlockRequest> ParseBlockRequest(const std::string& body) {
    // The fixed prefix takes 13 bytes: id at 0, block at 4, flag at 8, length at 9. Exactly 13
    // gives empty data.
    if (body.size() < 13) return std::nullopt;
    BlockRequest request;
    request.uploadId = ReadU32(body.data());
    request.block = ReadU32(body.data() + 4);
    request.last = body[8] != 0;
    request.length = ReadU32(body.data() + 9);
    request.data = body.substr(13);
    return request;
}

std::string U32Body(uint32_t value) {
    std::string out(4, '\0');
    // Low byte first, as ReadU32 expects: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

// Without an explicit command the packet would carry the request's own.
ScriptedAnswer AckAnswer(uint32_t block) { return ScriptedAnswer::Packet(0, U32Body(block), uint16_t{6203}); }

ScriptedAnswer RefuseAnswer(uint32_t block, int16_t result) {
    return ScriptedAnswer::Packet(result, U32Body(block), uint16_t{6204});
}

ScriptedAnswer FinalReply(const std::string& rowsXml) {
    return ScriptedAnswer::Packet(0, ZlibCompress("<?xml version=\"1.0\"?><ROOT>" + rowsXml + "</ROOT>"),
                                  uint16_t{6202});
}

std::string ResultRowsXml(int id, const std::string& url) {
    return "<ITEM><ID>" + std::to_string(id) + "</ID><URL>" + url + "</URL></ITEM>";
}

std::function<ScriptedAnswer(const RecordedRequest&)> AcknowledgingServer(std::string rowsXml) {
    // Rows are captured by copy because the function outlives this call.
    return [rowsXml](const RecordedRequest& request) {
        std::optional<BlockRequest> block = ParseBlockRequest(request.body);
        if (!block) return ScriptedAnswer::CloseWithoutReply();
        return block->last ? FinalReply(rowsXml) : AckAnswer(block->block);
    };
}

}  // namespace testing_support
