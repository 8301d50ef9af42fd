// The bounded SMF reader: every chunk, length and count is checked before it is used.
#include <cstring>

#include "midi/smf.h"
#include "song/byte_view.h"
#include "song/kvs_format.h"

namespace karvona {
namespace {

// A variable-length quantity of at most four bytes.
bool ReadVlq(ByteCursor& cursor, uint32_t& value) {
    // Each byte adds seven low bits and its high bit says that another follows: 0x81 0x48 gives 1
    // x 128 + 72 = 200.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t byte = 0;
        if (!cursor.U8(byte)) return false;
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) return true;
    }
    // The fourth byte still asked for another, so the value would exceed 0x0FFFFFFF.
    return false;
}

// Program change and channel pressure carry one data byte, the other channel messages two.
int DataBytesOf(uint8_t status) {
    uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Decodes one chunk into events with absolute ticks. The cursor is confined to the chunk, while
// the event budget is shared by the tracks of the file.
bool ReadTrack(const uint8_t* base, size_t chunkOffset, size_t chunkLength, size_t& eventBudget, SmfTrack& track) {
    ByteCursor cursor(base + chunkOffset, chunkLength);
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    while (!cursor.AtEnd()) {
        uint32_t delta = 0;
        if (!ReadVlq(cursor, delta)) return false;
        // The sum is kept in 64 bits so that passing the 32-bit range is detected instead of
        // wrapping to an earlier tick.
        tick += delta;
        if (tick > UINT32_MAX) return false;
        uint8_t first = 0;
        if (!cursor.U8(first)) return false;
        SmfEvent event;
        event.tick = static_cast<uint32_t>(tick);
        if (first < 0x80) {   // running status: this byte is the first data byte
            if (runningStatus == 0) return false;
            event.status = runningStatus;
            event.data1 = first;
            if (DataBytesOf(runningStatus) == 2 && !cursor.U8(event.data2)) return false;
        } else if (first < 0xF0) {
            runningStatus = first;
            event.status = first;
            if (!cursor.U8(event.data1)) return false;
            if (DataBytesOf(first) == 2 && !cursor.U8(event.data2)) return false;
        } else if (first == 0xFF || first == 0xF0 || first == 0xF7) {
            // Meta and sysex events cancel running status, so a data byte straight after one is
            // rejected.
            runningStatus = 0;
            event.status = first;
            if (first == 0xFF && !cursor.U8(event.data1)) return false;
            uint32_t length = 0;
            const uint8_t* payload = nullptr;
            if (!ReadVlq(cursor, length) || !cursor.Bytes(length, payload)) return false;
            // The offset counts from the start of the file, not of the chunk, because
            // SmfFile::Payload adds it to the whole byte array.
            event.payloadOffset = static_cast<uint32_t>(payload - base);
            event.payloadLength = length;
            if (first == 0xFF && event.data1 == kMetaTempo && length != 3) return false;
        } else {
            return false;   // system common and real-time bytes have no place in a file
        }
        // A one-byte message leaves data2 at 0, so testing both is right for either length.
        if (event.IsChannel() && (event.data1 > 0x7F || event.data2 > 0x7F)) return false;
        if (eventBudget == 0) return false;
        --eventBudget;
        // The end marker uses up budget but is not stored; whatever follows it in the chunk is
        // ignored.
        if (event.IsMeta() && event.data1 == kMetaEndOfTrack) return true;
        track.events.push_back(event);
    }
    return true;   // a track that lacks its end marker ends with its chunk
}

}  // namespace

size_t SmfFile::EventCount() const {
    size_t count = 0;
    for (const SmfTrack& track : tracks) count += track.events.size();
    return count;
}

std::optional<SmfFile> ReadSmf(const uint8_t* data, size_t length) {
    if (data == nullptr || length < 14 || std::memcmp(data, "MThd", 4) != 0) return std::nullopt;
    uint32_t headerLength = ReadBe32(data + 4);
    // At least 14 bytes are present, so the subtraction cannot wrap. A header longer than 6 is
    // accepted and its extra bytes are skipped.
    if (headerLength < 6 || headerLength > length - 8) return std::nullopt;
    SmfFile file;
    file.format = ReadBe16(data + 8);
    uint16_t trackCount = ReadBe16(data + 10);
    uint16_t division = ReadBe16(data + 12);
    if (file.format > 1 || trackCount < 1 || trackCount > kMidiMaxTracks) return std::nullopt;
    if (file.format == 0 && trackCount != 1) return std::nullopt;
    if ((division & 0x8000) != 0 || division == 0) return std::nullopt;   // SMPTE time is not played
    file.ppq = division;
    // Parsing runs on this copy, so the result does not depend on the caller's buffer afterwards.
    file.bytes.assign(data, data + length);

    const uint8_t* base = file.bytes.data();
    size_t offset = 8 + headerLength;
    size_t eventBudget = kMidiMaxEvents;
    while (file.tracks.size() < trackCount) {
        // The chunk checks keep the offset at or below the length, so this difference cannot wrap.
        if (length - offset < 8) return std::nullopt;   // fewer tracks than the header says
        uint32_t chunkLength = ReadBe32(base + offset + 4);
        if (chunkLength > length - offset - 8) return std::nullopt;
        if (std::memcmp(base + offset, "MTrk", 4) == 0) {
            SmfTrack track;
            if (!ReadTrack(base, offset + 8, chunkLength, eventBudget, track)) return std::nullopt;
            file.tracks.push_back(std::move(track));
        }   // other chunk types are skipped, as the format asks
        offset += 8 + chunkLength;
    }
    return file;
}

}  // namespace karvona
