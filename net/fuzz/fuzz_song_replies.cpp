// Arbitrary song service answers into the reply handlers and the scene block reader:
// no crash, no leak, and a block never points past the bytes that arrived.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <zlib.h>

#include "services/scene_download.h"
#include "services/song_net_work.h"
#include "services/song_replies.h"

namespace {

int Ignore(void*, int, int, int) { return 0; }

// Most runs get a valid compressed stream, so the XML and row code is reached.
std::string Compress(const std::string& text) {
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::string out(length, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
                 static_cast<uLong>(text.size())) != Z_OK)
        return {};
    out.resize(length);
    return out;
}

using Handler = int (*)(const char*, int, int, SongNetWork&, int);
const Handler kHandlers[] = {
    RecvSongNetWork::RecvSongList,         RecvSongNetWork::RecvSingerList,
    RecvSongNetWork::RecvMIDIInfo,         RecvSongNetWork::RecvMIDIFile,
    RecvSongNetWork::RecvMenuList,         RecvSongNetWork::RecvSceneVersion,
    RecvSongNetWork::RecvGetBaiJiaXing,    RecvSongNetWork::RecvGetKod2SongList,
    RecvSongNetWork::RecvGetKod2Singer,    RecvSongNetWork::RecvGetNetSongMenuVersion,
    RecvSongNetWork::RecvGetNetSongMenuList,
};
constexpr size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SongNetWork* service = [] {
        auto* made = new SongNetWork();
        made->SetCallBackFunc(&Ignore);
        return made;
    }();
    if (size < 2) return 0;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);

    uint32_t blockCount = data[1] & 1 ? 0 : 3;
    if (auto block = ReadSceneBlock(input.data(), input.size(), blockCount)) {
        if (block->data + block->dataLength > input.data() + input.size()) std::abort();
        if (block->blockNumber < 1 || block->blockNumber > block->blockCount) std::abort();
    }

    // Bit 7 compresses the text behind a 12-byte prefix taken from the input.
    std::string body = input;
    if (data[0] & 0x80) {
        const size_t prefix = input.size() < 12 ? input.size() : 12;
        body = input.substr(0, prefix) + Compress(input.substr(prefix));
    }
    kHandlers[(data[0] & 0x7F) % kHandlerCount](body.data(), static_cast<int>(body.size()), 0, *service, 1);
    return 0;
}
