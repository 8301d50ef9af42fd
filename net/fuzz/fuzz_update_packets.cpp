// Arbitrary bodies as scene blocks and file fragments of the update server: no read
// outside the body, and every length a parsed record carries fits what arrived.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/local_file.h"
#include "services/scene_download.h"
#include "services/update_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the received bytes, so a read past them is caught.
    std::vector<char> body(data, data + size);

    FILE_DOWNLOAD_INFO_T fragment;
    if (ParseFileFragment(body.data(), body.size(), fragment)) {
        const size_t nameLength = static_cast<size_t>(fragment.nameLength);
        const size_t dataLength = static_cast<size_t>(fragment.dataLength);
        if (nameLength > kFragmentNameCap || nameLength + dataLength + 25 > size) std::abort();
        if (std::strlen(fragment.name) > nameLength) std::abort();
        IsPlainFileName(std::string_view(fragment.name, nameLength));
    }

    SCENE_INFO_T block;
    uint32_t blockCount = 0;
    if (ParseSceneBlock(body.data(), body.size(), blockCount, block)) {
        if (static_cast<size_t>(block.dataLength) + kSceneBlockPrefix > size) std::abort();
        if (block.blockNumber < 1 || static_cast<uint32_t>(block.blockNumber) > blockCount) std::abort();
    }
    return 0;
}
