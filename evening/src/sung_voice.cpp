/*
 * Turns the notes of a song's first melody into 16-bit mono samples and writes them as one WAV
 * file, the whole song repeated as often as asked. Each pass is exactly as long as the song with
 * its tail, so the singing keeps step with a player that starts the next pass where the last one
 * stopped. All samples are held in memory until the file is written.
 */
#include "sung_voice.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "song/song.h"
#include "support/sung_melody.h"
#include "wave_file.h"

namespace evening {

SungVoice WriteSungVoice(const std::filesystem::path& song, const std::filesystem::path& wav, int times) {
    SungVoice voice;
    std::ifstream file(song, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    karvona::Song parsed;
    // A file that cannot be opened gives no bytes and ends here too; ParseSong answers 0 when it
    // succeeds.
    if (bytes.empty() || karvona::ParseSong(bytes.data(), static_cast<int64_t>(bytes.size()), parsed) != 0) {
        voice.error = "the song " + song.string() + " could not be read";
        return voice;
    }
    std::vector<karvona::test::SungNote> notes;
    for (const karvona::MelodyNote& note : parsed.MelodyNotes(0)) {
        // From start and end in microseconds to start and length in seconds: 1,500,000 to
        // 2,000,000 becomes 1.5 and 0.5.
        notes.push_back({note.startMicros / 1e6, (note.endMicros - note.startMicros) / 1e6, note.note, note.velocity});
    }
    if (notes.empty()) {
        voice.error = "the song " + song.string() + " has no melody to sing";
        return voice;
    }
    voice.songSeconds = (parsed.lastEventMicros + karvona::kSongTailMicros) / 1e6;
    const auto songSamples = static_cast<int64_t>(voice.songSeconds * karvona::kSampleRate);
    std::vector<uint8_t> samples;
    samples.reserve(static_cast<size_t>(songSamples * times * 2));
    for (int time = 0; time < times; ++time) {
        // A new singer for each pass, so every pass begins the melody afresh with nothing carried
        // over from the one before.
        karvona::test::SungMelody singer(notes);
        for (int64_t n = 0; n < songSamples; ++n) {
            // Made unsigned so the shift gives the plain high byte. WAV wants the low byte first:
            // -2 is 0xFFFE and is stored as FE, FF.
            const auto sample = static_cast<uint16_t>(singer(n));
            samples.push_back(static_cast<uint8_t>(sample & 0xFF));
            samples.push_back(static_cast<uint8_t>(sample >> 8));
        }
    }
    const karvo::wave::RiffHeader riff{{'R', 'I', 'F', 'F'}, 0, {'W', 'A', 'V', 'E'}};
    // Plain PCM, one channel, 16 bits: 2 bytes a sample, hence twice the sample rate in bytes a
    // second. These must agree with the bytes pushed above.
    const karvo::wave::WaveFormatRecord format{{'f', 'm', 't', ' '}, 16, 1, 1, karvona::kSampleRate, karvona::kSampleRate * 2, 2, 16};
    // The length is already set when writing fails, so a caller has to look at the error, not at
    // songSeconds.
    if (!karvo::wave::WriteWaveFile(wav.string(), riff, format, samples)) voice.error = "the voice could not be written";
    return voice;
}

}  // namespace evening
