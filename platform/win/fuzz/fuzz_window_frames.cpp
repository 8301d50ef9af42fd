// Feeds arbitrary bytes, in arbitrary pieces, to the frame reader of the listener and the
// clients, and every complete body to the parser of its type.
#include <cstddef>
#include <cstdint>

#include "ipc/frame_reader.h"
#include "ipc/wire_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets how the rest arrives: the size of each piece.
    const size_t piece = 1 + data[0] % 64;
    kvwin::ipc::FrameReader reader;
    size_t at = 1;
    while (at < size && reader.GetState() == kvwin::ipc::FrameReader::State::NeedMore) {
        const size_t length = size - at < piece ? size - at : piece;
        const size_t taken = reader.Feed(data + at, length);
        if (taken == 0) break;
        at += taken;
    }
    if (reader.GetState() != kvwin::ipc::FrameReader::State::Complete) return 0;
    using kvwin::ipc::FrameType;
    const std::string_view body = reader.Body();
    switch (reader.Type() & ~kvwin::ipc::kReplyFlag) {
    case static_cast<uint16_t>(FrameType::Find):
        (void)kvwin::ipc::ParseFind(body);
        (void)kvwin::ipc::ParseFindReply(body);
        break;
    case static_cast<uint16_t>(FrameType::IsWindow):
        (void)kvwin::ipc::ParseWindowRef(body);
        (void)kvwin::ipc::ParseIsWindowReply(body);
        break;
    case static_cast<uint16_t>(FrameType::Send):
        if (const auto request = kvwin::ipc::ParseSend(body)) {
            // The record must lie inside the body.
            if (request->data.data() < body.data() || request->data.data() + request->data.size() > body.data() + body.size()) {
                __builtin_trap();
            }
        }
        (void)kvwin::ipc::ParseSendReply(body);
        break;
    default:
        (void)kvwin::ipc::ParsePost(body);
        (void)kvwin::ipc::ParseStatusReply(body);
        break;
    }
    return 0;
}
