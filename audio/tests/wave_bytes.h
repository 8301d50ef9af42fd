// Wave files built piece by piece for tests: chunks with any announced size, format
// records of any shape, and the RIFF form around them.
#pragma once

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace wave_bytes {

inline std::string Le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string Le32(uint32_t v) { return Le16(static_cast<uint16_t>(v)) + Le16(static_cast<uint16_t>(v >> 16)); }

// A chunk whose header announces size, whatever the body really holds.
inline std::string Chunk(const char* id, uint32_t size, const std::string& body) {
    return std::string(id, 4) + Le32(size) + body;
}
inline std::string Chunk(const char* id, const std::string& body) {
    return Chunk(id, static_cast<uint32_t>(body.size()), body);
}

struct Format {
    uint16_t tag = 1;
    uint16_t channels = 2;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    uint32_t chunkSize = 16;   // 18 brings two more bytes
};

inline std::string FormatChunk(const Format& f) {
    uint16_t blockAlign = static_cast<uint16_t>(f.channels * f.bits / 8);
    std::string body = Le16(f.tag) + Le16(f.channels) + Le32(f.rate) + Le32(blockAlign * f.rate) + Le16(blockAlign) +
                       Le16(f.bits);
    if (f.chunkSize == 18) body += Le16(0);
    return Chunk("fmt ", f.chunkSize, body);
}

// The RIFF form around body; its size says what it holds unless given.
inline std::string Riff(const std::string& body, const char* form = "WAVE",
                        std::optional<uint32_t> riffSize = std::nullopt) {
    return "RIFF" + Le32(riffSize ? *riffSize : static_cast<uint32_t>(4 + body.size())) + std::string(form, 4) + body;
}

// Counting bytes, so that where each lands shows in the data read.
inline std::string Samples(size_t size, uint8_t first = 0) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(first + i);
    return bytes;
}

// A plain PCM file of the format with the samples.
inline std::string PlainWave(const std::string& samples, const Format& format = Format{}) {
    return Riff(FormatChunk(format) + Chunk("data", samples));
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

}  // namespace wave_bytes
