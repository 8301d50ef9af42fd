// Scripts for the stand-in server that speak the upload service's block protocol: the
// block requests it receives, and acknowledgements, refusals and final replies.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "support/stand_in_server.h"

namespace testing_support {

// One block request (command 6202) as the server reads it.
struct BlockRequest {
    uint32_t uploadId = 0;
    uint32_t block = 0;
    bool last = false;
    uint32_t length = 0;
    std::string data;
};
std::optional<BlockRequest> ParseBlockRequest(const std::string& body);

std::string U32Body(uint32_t value);

ScriptedAnswer AckAnswer(uint32_t block);                        // 6203
ScriptedAnswer RefuseAnswer(uint32_t block, int16_t result = 0); // 6204
// The final reply (6202): "ITEM" rows with ID and URL under ROOT, compressed.
ScriptedAnswer FinalReply(const std::string& rowsXml);
std::string ResultRowsXml(int id, const std::string& url);

// A server that acknowledges every full block with its own number and answers the
// last block with the final reply.
std::function<ScriptedAnswer(const RecordedRequest&)> AcknowledgingServer(std::string rowsXml);

}  // namespace testing_support
