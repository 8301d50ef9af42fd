// Scene blocks and file fragments of the update service, read and written.
#include "services/update_packets.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/packet.h"
#include "services/scene_download.h"

namespace {

// Turns the server's binary answers into records and puts file fragments on disk. The parsers fill
// a record only after the lengths have been checked, and with copies made by CopyBytes, so it does
// not depend on the receive buffer. WriteFragToFile takes a fragment record whose save path holds
// the folder and gathers the data of successive calls until the last fragment.
char* CopyBytes(const char* data, size_t length) {
    char* copy = new char[length + 1];
    if (length > 0) std::memcpy(copy, data, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

bool ParseSceneBlock(const char* body, size_t length, uint32_t& blockCount, SCENE_INFO_T& out) {
    std::optional<SceneBlockRecord> block = ReadSceneBlock(body, length, blockCount);
    if (!block) return false;
    out.firstValue = block->firstValue;
    out.blockNumber = block->blockNumber;
    out.lastFlag = block->lastFlag;
    out.blockCount = block->blockCount;
    out.fifthValue = block->fifthValue;
    out.dataLength = block->dataLength;
    // Frees the copy of an earlier block, so one record can be filled again; the pointer must be
    // null or come from new[].
    delete[] out.data;
    out.data = CopyBytes(block->data, static_cast<size_t>(block->dataLength));
    return true;
}

bool ParseFileFragment(const char* body, size_t length, FILE_DOWNLOAD_INFO_T& out) {
    // After the name come four 32-bit values at offsets 0, 4, 8 and 12, the last flag at 16 and
    // the data length at 17: 21 bytes, with the data behind them.
    constexpr size_t kFixedAfterName = 4 + 4 + 4 + 4 + 1 + 4;
    if (!body || length < 4) return false;
    const uint32_t nameLength = ReadLittleU32(body);
    // Subtracting 4 cannot wrap, as length is at least 4 here. In a 40-byte body a name of 5 bytes
    // puts the fields at 9, leaving 31 bytes: 21 fixed and at most 10 of data.
    if (nameLength > kFragmentNameCap || nameLength > length - 4) return false;
    const size_t fieldsAt = 4 + nameLength;
    if (length - fieldsAt < kFixedAfterName) return false;
    const char* p = body + fieldsAt;
    const uint32_t dataLength = ReadLittleU32(p + 17);
    if (dataLength > length - fieldsAt - kFixedAfterName) return false;

    // The checks end here, so a refused fragment leaves the record as it was.
    out.nameLength = static_cast<int32_t>(nameLength);
    delete[] out.name;
    out.name = CopyBytes(body + 4, nameLength);
    out.firstValue = static_cast<int32_t>(ReadLittleU32(p));
    out.secondValue = static_cast<int32_t>(ReadLittleU32(p + 8));
    out.fragmentNumber = static_cast<int32_t>(ReadLittleU32(p + 12));
    out.lastFlag = static_cast<uint8_t>(p[16]);
    out.dataLength = static_cast<int32_t>(dataLength);
    delete[] out.data;
    out.data = CopyBytes(p + kFixedAfterName, dataLength);
    return true;
}

// Call it once for each time the folder is set: savePath is extended in place, and a second call
// would append the name again.
int WriteFragToFile(FILE_DOWNLOAD_INFO_T& fragment) {
    const size_t folderLength = strnlen(fragment.savePath, sizeof fragment.savePath);
    const char* name = fragment.name ? fragment.name : "";
    const size_t nameLength = std::strlen(name);
    if (folderLength + nameLength >= sizeof fragment.savePath) {
        std::puts("failed to open file");
        return -1;
    }
    std::memcpy(fragment.savePath + folderLength, name, nameLength + 1);

    // The fragments gather in a ".part" file beside the file, which the last one renames
    // over it: until then, and whatever fails on the way, the old file stays whole.
    const std::string path = fragment.savePath;
    const std::string part = path + kPartSuffix;
    const bool first = fragment.fragmentNumber == 1;
    if (first) std::printf("file save path:%s\n", fragment.savePath);
    std::error_code error;
    if (!first && !std::filesystem::exists(part, error) && std::filesystem::exists(path, error)) {
        // A download that does not begin with the first fragment goes on from the file.
        std::filesystem::copy_file(path, part, error);
        if (error) {
            std::fputs("failed to write\n", stdout);
            return -1;
        }
    }
    // With neither a part file nor an old file, "ab" starts a new part file.
    std::FILE* file = std::fopen(part.c_str(), first ? "wb" : "ab");
    if (!file) {
        std::fputs("failed to open file\n", stdout);
        return -1;
    }
    const size_t length = fragment.dataLength > 0 && fragment.data ? static_cast<size_t>(fragment.dataLength) : 0;
    const bool written = std::fwrite(fragment.data, 1, length, file) == length;
    // A write the system buffered may still fail when the file is closed.
    const bool closed = std::fclose(file) == 0;
    // The order of the tests matters: rename runs only after a full write and a successful close,
    // so a fragment that failed here does not replace the old file.
    if (!written || !closed || (fragment.lastFlag == 1 && std::rename(part.c_str(), path.c_str()) != 0)) {
        std::fputs("failed to write\n", stdout);
        return -1;
    }
    if (fragment.lastFlag == 1) std::printf("download file %s success\n", name);
    return 0;
}
