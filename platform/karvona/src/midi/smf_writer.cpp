// The SMF writer used by the packer and by the tests' song builders.
#include <algorithm>

#include "midi/smf.h"

namespace karvona {
namespace {

// Builds MIDI messages and whole files as byte strings. MetaEventBytes and ChannelEventBytes
// encode single messages, and RawBytesOf uses them to turn events from the reader back into bytes.
// WriteSmf takes such messages with absolute ticks, orders them, and writes the gaps between them
// as variable-length deltas.
void PutVlq(std::string& out, uint32_t value) {
    char bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 5);
    // The groups were collected lowest first, so they go out in reverse, with the high bit on all
    // but the last: 200 becomes 0x81 0x48.
    for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<char>(bytes[i] | (i > 0 ? 0x80 : 0)));
}

void PutBe32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutBe16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xFF));
}

bool IsEndOfTrack(const std::string& bytes) {
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == kMetaEndOfTrack;
}

}  // namespace

std::string MetaEventBytes(uint8_t type, std::string_view data) {
    std::string out{static_cast<char>(0xFF), static_cast<char>(type)};
    PutVlq(out, static_cast<uint32_t>(data.size()));
    out.append(data);
    return out;
}

std::string ChannelEventBytes(uint8_t status, uint8_t data1, uint8_t data2) {
    std::string out{static_cast<char>(status), static_cast<char>(data1)};
    uint8_t kind = status & 0xF0;
    // Program change and channel pressure have a single data byte; data2 is ignored for them.
    if (kind != 0xC0 && kind != 0xD0) out.push_back(static_cast<char>(data2));
    return out;
}

std::string RawBytesOf(const SmfFile& file, const SmfEvent& event) {
    if (event.IsChannel()) return ChannelEventBytes(event.status, event.data1, event.data2);
    if (event.IsMeta()) return MetaEventBytes(event.data1, file.Payload(event));
    // Sysex keeps its 0xF0 or 0xF7 status and has no type byte, only a length and the payload.
    std::string out{static_cast<char>(event.status)};
    PutVlq(out, event.payloadLength);
    out.append(file.Payload(event));
    return out;
}

std::string WriteSmf(int format, int ppq, const std::vector<std::vector<SmfRawEvent>>& tracks) {
    std::string out = "MThd";
    PutBe32(out, 6);
    PutBe16(out, static_cast<uint16_t>(format));
    PutBe16(out, static_cast<uint16_t>(tracks.size()));
    PutBe16(out, static_cast<uint16_t>(ppq));
    for (const auto& events : tracks) {
        std::vector<const SmfRawEvent*> ordered;
        for (const SmfRawEvent& event : events)
            if (!IsEndOfTrack(event.bytes)) ordered.push_back(&event);
        // Stability matters for events on one tick: a note-off given before a note-on stays before
        // it.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const SmfRawEvent* a, const SmfRawEvent* b) { return a->tick < b->tick; });
        std::string body;
        uint32_t tick = 0;
        for (const SmfRawEvent* event : ordered) {
            // The sort guarantees that this unsigned difference does not wrap; ticks 0, 480, 480
            // give deltas 0, 480, 0.
            PutVlq(body, event->tick - tick);
            tick = event->tick;
            body += event->bytes;
        }
        // The end marker falls on the last kept event's tick, even if a dropped one came later.
        PutVlq(body, 0);
        body += MetaEventBytes(kMetaEndOfTrack, {});
        out += "MTrk";
        // The length precedes the data, so the body is completed first.
        PutBe32(out, static_cast<uint32_t>(body.size()));
        out += body;
    }
    return out;
}

}  // namespace karvona
