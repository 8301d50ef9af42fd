// The skin package and its index from outside: the input is split into an index and a
// package, and every indexed entry (and names the index lacks) is read into a buffer
// smaller than some entries. Nothing may read past either file or the buffer. (Decoding
// the entries is the picture decoder's own fuzz target.)

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "uikit/skin_package_reader.h"

namespace {

std::string FuzzFolder() { return ProgramTempFolder().Path().string(); }

void Write(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes say how long the index is (in 33-byte steps, so whole records,
    // partial records and empty indexes all occur).
    const size_t indexLength = std::min<size_t>(size - 2, size_t((data[0] << 8) | data[1]) * 33);
    const std::string package = FuzzFolder() + "/KarvoSkin.kvsk";
    Write(package + ".sini", data + 2, indexLength);
    Write(package, data + 2 + indexLength, size - 2 - indexLength);

    SkinPackageReader reader;
    if (!reader.Open(karvo::Utf8ToWide(package))) return 0;
    std::vector<char> buffer(64 * 1024);
    std::vector<std::string> names{"", "missing"};
    for (size_t at = 0; at + SkinPackageReader::kIndexRecordSize <= indexLength && names.size() < 64;
         at += SkinPackageReader::kIndexRecordSize) {
        const char* field = reinterpret_cast<const char*>(data + 2 + at);
        names.emplace_back(field, strnlen(field, SkinPackageReader::kIndexNameSize));
    }
    for (const std::string& name : names) {
        const unsigned length = reader.ReadEntry(buffer.data(), buffer.size(), name);
        if (length > buffer.size()) std::abort();
    }
    return 0;
}
