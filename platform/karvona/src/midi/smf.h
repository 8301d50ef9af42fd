// Standard MIDI Files: a bounded reader (types 0 and 1, PPQ timing) and a writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvona {

inline constexpr uint8_t kMetaText = 0x01;
inline constexpr uint8_t kMetaTrackName = 0x03;
inline constexpr uint8_t kMetaLyric = 0x05;
inline constexpr uint8_t kMetaEndOfTrack = 0x2F;
inline constexpr uint8_t kMetaTempo = 0x51;

struct SmfEvent {
    uint32_t tick = 0;      // absolute
    uint8_t status = 0;     // 0x80..0xEF channel message, 0xF0 / 0xF7 sysex, 0xFF meta
    uint8_t data1 = 0;      // channel data, or the meta type
    uint8_t data2 = 0;
    uint32_t payloadOffset = 0;   // meta and sysex bytes within SmfFile::bytes
    uint32_t payloadLength = 0;

    bool IsChannel() const { return status >= 0x80 && status < 0xF0; }
    bool IsMeta() const { return status == 0xFF; }
    int Channel() const { return status & 0x0F; }
    int Kind() const { return status & 0xF0; }
};

struct SmfTrack {
    std::vector<SmfEvent> events;   // in file order, ticks never decreasing
};

struct SmfFile {
    int format = 1;
    int ppq = 480;
    std::vector<SmfTrack> tracks;
    std::vector<uint8_t> bytes;   // the file read, which payloads point into

    std::string_view Payload(const SmfEvent& event) const {
        return {reinterpret_cast<const char*>(bytes.data()) + event.payloadOffset, event.payloadLength};
    }
    size_t EventCount() const;
};

// Reads an SMF of type 0 or 1 with PPQ timing: at most 64 tracks and 500,000 events,
// every length checked against what is there. nullopt for anything else.
std::optional<SmfFile> ReadSmf(const uint8_t* data, size_t length);

// One event as the writer takes it: an absolute tick and the message bytes (status
// first; meta as FF type length data; no running status).
struct SmfRawEvent {
    uint32_t tick = 0;
    std::string bytes;
};

std::string MetaEventBytes(uint8_t type, std::string_view data);
std::string ChannelEventBytes(uint8_t status, uint8_t data1, uint8_t data2);
// The message bytes of an event read from `file`.
std::string RawBytesOf(const SmfFile& file, const SmfEvent& event);

// Writes a file whose tracks hold the given events (stably sorted by tick); every track
// gets its end-of-track event, any given one is dropped.
std::string WriteSmf(int format, int ppq, const std::vector<std::vector<SmfRawEvent>>& tracks);

}  // namespace karvona
