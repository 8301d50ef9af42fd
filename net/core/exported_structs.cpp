// The exported download structures. Copies duplicate their buffers: two structures
// never own the same block, so each may free its own.
#include "karvonet/exported_structs.h"

#include <cstdio>
#include <cstring>

namespace {

// The extra byte holds a terminator, so the copy can also be read as a C string, while memcpy
// keeps zero bytes inside the data. Null stays null, but a non-null pointer with length 0 gives a
// one-byte block.
char* Duplicate(const char* data, size_t length) {
    if (!data) return nullptr;
    char* copy = new char[length + 1];
    std::memcpy(copy, data, length);
    copy[length] = '\0';
    return copy;
}

// A negative length counts as 0; cast directly to size_t it would become a huge size.
size_t Length(int32_t length) { return length > 0 ? static_cast<size_t>(length) : 0; }

}  // namespace

SYN_MIDIFILE_LIST_T::SYN_MIDIFILE_LIST_T() : data(nullptr) {}

SYN_MIDIFILE_LIST_T::SYN_MIDIFILE_LIST_T(const SYN_MIDIFILE_LIST_T& other)
    : headValue(other.headValue), data(Duplicate(other.data, Length(other.dataLength))), dataLength(other.dataLength) {}

SYN_MIDIFILE_LIST_T& SYN_MIDIFILE_LIST_T::operator=(const SYN_MIDIFILE_LIST_T& other) {
    if (this == &other) return *this;
    // The copy is made before the old buffer is freed, so an allocation that throws leaves this
    // structure as it was.
    char* copy = Duplicate(other.data, Length(other.dataLength));
    delete[] data;
    headValue = other.headValue;
    data = copy;
    dataLength = other.dataLength;
    return *this;
}

SYN_MIDIFILE_LIST_T::~SYN_MIDIFILE_LIST_T() {
    // The message is printed only by a structure that still holds a buffer, so empty ones are
    // destroyed silently.
    if (data) {
        std::fputs("释放歌曲MIDI内存成功\n", stdout);
        delete[] data;
        data = nullptr;
    }
}

FILE_DOWNLOAD_INFO_T::FILE_DOWNLOAD_INFO_T() : name(nullptr), data(nullptr) {}

// The pointers must be null before the assignment, because it deletes what they point to.
FILE_DOWNLOAD_INFO_T::FILE_DOWNLOAD_INFO_T(const FILE_DOWNLOAD_INFO_T& other) : name(nullptr), data(nullptr) {
    *this = other;
}

FILE_DOWNLOAD_INFO_T& FILE_DOWNLOAD_INFO_T::operator=(const FILE_DOWNLOAD_INFO_T& other) {
    if (this == &other) return *this;
    char* nameCopy = Duplicate(other.name, Length(other.nameLength));
    char* dataCopy = Duplicate(other.data, Length(other.dataLength));
    // Both duplicates exist by now, so the old buffers are no longer needed.
    delete[] name;
    delete[] data;
    nameLength = other.nameLength;
    name = nameCopy;
    firstValue = other.firstValue;
    secondValue = other.secondValue;
    fragmentNumber = other.fragmentNumber;
    lastFlag = other.lastFlag;
    dataLength = other.dataLength;
    data = dataCopy;
    std::memcpy(savePath, other.savePath, sizeof savePath);
    return *this;
}

// Deleting null does nothing, so empty structures need no test. Buffers placed here must come from
// new[].
FILE_DOWNLOAD_INFO_T::~FILE_DOWNLOAD_INFO_T() {
    delete[] name;
    delete[] data;
}

// The structure owns data, which must be null or a block from new[].
SCENE_INFO_T::~SCENE_INFO_T() { delete[] data; }
