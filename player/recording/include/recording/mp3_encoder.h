// CMp3Encoder: 16-bit PCM to MP3 at 128 kbit/s, on the LAME library loaded at run time.
// The voice key test encodes its WAV recording with it (mono), the ring tone maker a cut
// of a recording held in memory (stereo) on a worker thread while its window thread reads
// the percentage. One stream at a time; one thread at a time uses an encoder.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace recording {
class LameLibrary;
struct Mp3Stream;
struct Mp3StreamConfig;
struct Mp3VersionRecord;
}  // namespace recording

// How the encoder tells the member that the library is missing or a chunk failed; the
// programs show it in a message box (OK button). Until one is set, standard error.
using Mp3MessageSink = void (*)(const wchar_t* text);
void SetMp3MessageSink(Mp3MessageSink sink);

class CMp3Encoder {
public:
    // Mode indices of InitStream.
    static constexpr int kModeStereo = 0;
    static constexpr int kModeMono = 1;
    static constexpr int kModeStereoHalfChunks = 2;   // stereo; InitStream gives half the chunk

    CMp3Encoder();
    // The same with the library's file name given (the default is the system's LAME).
    explicit CMp3Encoder(const std::string& libraryFileName);
    ~CMp3Encoder();
    CMp3Encoder(const CMp3Encoder&) = delete;
    CMp3Encoder& operator=(const CMp3Encoder&) = delete;

    // Loads the library; when it is missing or incomplete the member is told and every
    // encoding fails with an empty MP3 file.
    void LoadLibrary();
    bool IsLoaded() const { return m_loaded != 0; }

    // Begins a stream (mono unless told otherwise, as the lobby calls it); the samples per
    // chunk (halved for kModeStereoHalfChunks), or -1 when the library is not loaded or
    // refuses the stream.
    int InitStream(uint32_t sampleRate, int modeIndex = kModeMono);

    // Encodes a 16-bit PCM WAV file (mono, or stereo) into `mp3Path`. False when the WAV
    // cannot be opened or is not 16-bit PCM (no MP3 is made then), when the library is
    // missing or refuses the sample rate (the MP3 stays empty), when a chunk fails (the MP3
    // keeps the frames written so far), and when the WAV ends before its data does (the
    // MP3 holds what was there).
    bool EncodeWavFile(const std::string& wavPath, const std::string& mp3Path);
    // Encodes interleaved stereo 16-bit PCM held in memory; false as above.
    bool EncodeBuffer(const void* pcm, uint32_t lengthBytes, uint32_t sampleRate, const std::string& mp3Path);

    // 0..100 of the encoding that runs; read from another thread for a progress display.
    int Percent() const { return m_percent.load(std::memory_order_relaxed); }
    const std::string& LibraryVersion() const;

private:
    bool EncodeChunks(std::FILE* mp3, const int16_t* samples, uint32_t count, uint64_t& written);
    bool EndStream(std::FILE* mp3, uint64_t written);
    void CloseStream();

    const std::string m_libraryFileName;
    std::unique_ptr<recording::Mp3StreamConfig> m_config;
    std::unique_ptr<recording::Mp3VersionRecord> m_version;
    recording::Mp3Stream* m_stream = nullptr;   // from the begin call, until the close call
    bool m_streamOpen = false;
    bool m_halved = false;
    uint32_t m_outputBytes = 0;       // the room one chunk's output needs
    uint32_t m_samplesPerChunk = 0;   // as the begin call gave it
    int32_t m_bitRateKbps = 128;
    std::unique_ptr<recording::LameLibrary> m_module;
    int32_t m_loaded = 0;
    std::unique_ptr<uint8_t[]> m_output;   // m_outputBytes, for the stream that is open
    std::atomic<int> m_percent{0};
};
