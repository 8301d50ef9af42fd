// Feeds pushed packets to the room client's dispatcher: a command chosen from those the
// link dispatches (the P2P session's notices among them), a header result, and a body
// that is either the bytes as they are or the bytes compressed (as the server sends its
// notices), so the inflation, the XML reader and every handler's field reading see
// hostile input.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "room/room_net_work.h"
#include "room/room_notices.h"

namespace {

constexpr uint16_t kCommands[] = {3,    5,    9,    10,   1005, 1006, 1008, 1010, 1018, 1027, 1029, 1030, 1031,
                                  1034, 1035, 1036, 1037, 1038, 1039, 1040, 1041, 1042, 1043, 1044, 2533, 2534,
                                  3501, 3502, 3504, 3505, 3506, 3508, 3509, 3510, 3511, 3512, 3513, 3514, 3515,
                                  3518, 3519, 3520, 3522, 3523, 3524, 3525, 3526, 3527, 3528, 4501};

int IgnoreReport(void*, int, int, int) { return 0; }

RoomNetWork& Client() {
    static RoomNetWork* client = [] {
        auto* made = new RoomNetWork();
        RoomTimings timings;
        timings.readyWaitSteps = 0;
        timings.singWaitCapMs = 0;
        made->SetTimings(timings);
        made->SetCallBackFunc(&IgnoreReport);
        return made;
    }();
    return *client;
}

std::string Compress(const uint8_t* data, size_t size) {
    uLongf bound = compressBound(static_cast<uLong>(size));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, data, static_cast<uLong>(size), Z_BEST_SPEED) != Z_OK)
        return {};
    out.resize(bound);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint16_t command = kCommands[data[0] % (sizeof kCommands / sizeof kCommands[0])];
    const int result = (data[1] & 0x0f) == 0 ? -static_cast<int>(data[1] >> 4) : 0;
    const bool compressed = (data[2] & 1) != 0;
    std::string body = compressed ? Compress(data + 3, size - 3)
                                  : std::string(reinterpret_cast<const char*>(data + 3), size - 3);
    DispatchRoomCmd(static_cast<int>(body.size()), Client(), command, body.empty() ? nullptr : body.data(),
                    body.empty() ? result : 0, nullptr);
    return 0;
}
