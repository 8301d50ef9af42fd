// The scene server: the version of the player's main background picture, and the
// picture itself in blocks on one connection.
#include "handlers/handlers.h"

#include <zlib.h>

#include <cstdio>

#include "app/resources.h"
#include "core/reply_packets.h"
#include "core/request_fields.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdSceneDownload = 5603;
constexpr uint16_t kCmdSceneVersion = 5605;

constexpr size_t kSceneBlockBytes = 32 * 1024;

// The picture's version is its file name, made from its checksum: a new picture is a
// new name, which the player fetches once.
std::string SceneVersion() {
    const std::string_view picture = ScenePicture();
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(picture.data()), static_cast<uInt>(picture.size()));
    char name[32];
    std::snprintf(name, sizeof name, "scene-%08lx.png", crc);
    return name;
}

Reply Version(const Request& request) {
    if (!RequestFields::Parse(request.body, "//T_MusicList")) return Reply::Malformed();
    ReplyRows rows;
    rows.Row().Text("VERNO", SceneVersion());
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Block prefix: first value, block number (from 1), last flag, block count, fifth
// value, data length; then the data.
Reply Download(const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body, "//T_MusicList");
    if (!fields) return Reply::Malformed();
    if (fields->Text("verno") != SceneVersion()) return Reply::Packet(ResultPacket(request.command, kResultNoSongRows));
    const std::string_view picture = ScenePicture();
    const uint32_t count = static_cast<uint32_t>((picture.size() + kSceneBlockBytes - 1) / kSceneBlockBytes);
    Reply reply;
    for (uint32_t block = 1; block <= count; ++block) {
        const std::string_view data = picture.substr((block - 1) * kSceneBlockBytes, kSceneBlockBytes);
        std::string body;
        for (uint32_t value : {0u, block, block == count ? 1u : 0u, count, 0u, static_cast<uint32_t>(data.size())})
            AppendU32(body, value);
        body += data;
        reply.packets.push_back(RawPacket(request.command, body));
    }
    return reply;
}

}  // namespace

void AddSceneHandlers(CommandTable& table, ServiceContext&) {
    table.SetNotServedResult(kResultNoSongRows);
    table.Add(kCmdSceneVersion, [](const Request& r) { return Version(r); });
    table.Add(kCmdSceneDownload, [](const Request& r) { return Download(r); });
}

}  // namespace karvo::service
