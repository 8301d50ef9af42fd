// The upload service: an upload id for a member's file, then its blocks of 10,240 bytes,
// each answered once it is stored, and the recording's address after the last. A block
// that does not fit the upload is refused with the block the service waits for, which is
// where the client goes on (after a pause, a cut connection or a restart of either side).
#include "handlers/handlers.h"

#include "core/packet.h"
#include "core/reply_packets.h"
#include "core/service_log.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdUploadID = 6201;
constexpr uint16_t kCmdUploadBlock = 6202;
constexpr uint16_t kCmdUploadBlockAck = 6203;
constexpr uint16_t kCmdUploadBlockRefused = 6204;

// Upload id (u32), block number (u32), last flag (u8), data length (u32), then the data.
constexpr size_t kBlockPrefixSize = 13;
constexpr uint32_t kBlockBodyCap = kBlockPrefixSize + kUploadBlockBytes;
constexpr size_t kKeyCap = 256;

std::string BlockAnswer(uint16_t command, int64_t block, int16_t result = kResultOk) {
    std::string body;
    AppendU32(body, static_cast<uint32_t>(block));
    return RawPacket(command, body, result);
}

Reply RequestUploadId(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::optional<int64_t> size = fields->Int("FLIESIZES");
    std::optional<int64_t> blocks = fields->Int("FLIEBLOCK");
    const std::string key = fields->Text("KEY");
    if (!size || !blocks || *size < 0 || *size > kUploadSizeCap ||
        *blocks != (*size + kUploadBlockBytes - 1) / kUploadBlockBytes || key.size() > kKeyCap)
        return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    std::optional<UploadState> upload = context.uploads.Begin(*member, fields->Text("FLIETYPE"), *size);
    if (!upload) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    Log().Info("upload %lld of %lld bytes begins for member %lld", static_cast<long long>(upload->id),
               static_cast<long long>(*size), static_cast<long long>(*member));
    ReplyRows rows;
    rows.Row().Int("UPLOADID", upload->id).Text("KEY", key);
    return Reply::Packet(RowsPacket(request.command, rows));
}

Reply FinalReply(ServiceContext& context, const UploadState& upload, const std::string& fileName) {
    ReplyRows rows;
    rows.Row().Int("ID", upload.id).Text("URL", context.HttpBase() + "/recordings/" + fileName);
    return Reply::Packet(RowsPacket(kCmdUploadBlock, rows));
}

Reply UploadBlock(ServiceContext& context, const Request& request) {
    const std::string& body = request.body;
    if (body.size() < kBlockPrefixSize) return Reply::Malformed();
    const int64_t id = ReadLittleU32(body.data());
    const int64_t block = ReadLittleU32(body.data() + 4);
    const bool last = body[8] != 0;
    const uint32_t length = ReadLittleU32(body.data() + 9);
    if (length != body.size() - kBlockPrefixSize) return Reply::Malformed();
    const std::string_view data(body.data() + kBlockPrefixSize, length);

    auto guard = context.uploads.LockBlocks();
    std::optional<UploadState> upload = context.uploads.Find(id);
    if (!upload) return Reply::Packet(BlockAnswer(kCmdUploadBlockRefused, 1, kResultBadValue));
    const int64_t lastBlock = LastUploadBlock(*upload);
    if (upload->completed) {
        // The client did not see the final answer (a cut connection): it comes again.
        if (last && block == lastBlock) return FinalReply(context, *upload, upload->fileName);
        return Reply::Packet(BlockAnswer(kCmdUploadBlockAck, block));
    }
    if (block < upload->nextBlock) return Reply::Packet(BlockAnswer(kCmdUploadBlockAck, block));
    const int64_t expectedLength = block == lastBlock ? upload->size - (lastBlock - 1) * kUploadBlockBytes
                                                      : kUploadBlockBytes;
    if (block > upload->nextBlock || last != (block == lastBlock) || length != expectedLength)
        return Reply::Packet(BlockAnswer(kCmdUploadBlockRefused, upload->nextBlock));
    if (!context.uploads.StoreBlock(*upload, block, data)) {
        Log().Error("upload %lld: block %lld could not be stored", static_cast<long long>(id), static_cast<long long>(block));
        return Reply::Packet(BlockAnswer(kCmdUploadBlockRefused, upload->nextBlock, kResultStoreFailed));
    }
    if (!last) return Reply::Packet(BlockAnswer(kCmdUploadBlockAck, block));
    std::optional<std::string> fileName = context.uploads.Finish(*upload);
    if (!fileName) return Reply::Packet(BlockAnswer(kCmdUploadBlockRefused, block, kResultStoreFailed));
    Log().Info("upload %lld is complete", static_cast<long long>(id));
    return FinalReply(context, *upload, *fileName);
}

}  // namespace

void AddUploadHandlers(CommandTable& table, ServiceContext& context) {
    table.SetNotServedResult(kResultNoRows);
    table.Add(kCmdUploadID, [&context](const Request& r) { return RequestUploadId(context, r); });
    table.Add(kCmdUploadBlock, [&context](const Request& r) { return UploadBlock(context, r); }, kBlockBodyCap,
              RequestLog::None);
}

}  // namespace karvo::service
