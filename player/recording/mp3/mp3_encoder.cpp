// The encoder's files and chunks; the stream calls are in mp3_stream.cpp.
#include "recording/mp3_encoder.h"

#include <atomic>
#include <cstdio>
#include <memory>

#include "lame_library.h"
#include "mp3_stream.h"
#include "wav_pcm_reader.h"

namespace {

std::atomic<Mp3MessageSink> g_messageSink{nullptr};

void TellMember(const wchar_t* text) {
    // Loaded once into a local, so a sink cleared by another thread between the test and the call
    // cannot turn this into a call through null.
    Mp3MessageSink sink = g_messageSink.load();
    if (sink != nullptr) {
        sink(text);
        return;
    }
    std::fprintf(stderr, "%ls\n", text);
}

// The result of fclose is lost here, which is why both encode methods flush the file themselves
// before they report success.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

constexpr const wchar_t* kLoadFailedText = L"Lame dll 加载失败!";
constexpr const wchar_t* kChunkFailedText = L"error";

}  // namespace

void SetMp3MessageSink(Mp3MessageSink sink) { g_messageSink.store(sink); }

CMp3Encoder::CMp3Encoder() : CMp3Encoder(recording::LameLibrary::kDefaultName) {}

// A library that cannot be loaded does not make construction fail: the object stays usable, but
// InitStream then returns -1 and every encode fails. The header flags set here hold for all
// streams, while sample rate, mode and bit rate are written again for each one.
CMp3Encoder::CMp3Encoder(const std::string& libraryFileName)
    : m_libraryFileName(libraryFileName),
      m_config(std::make_unique<recording::Mp3StreamConfig>()),
      m_version(std::make_unique<recording::Mp3VersionRecord>()) {
    m_config->kind = recording::kMp3ConfigPlain;
    m_config->bitRateKbps = static_cast<uint16_t>(m_bitRateKbps);
    m_config->privateBit = 0;
    m_config->crcProtection = 1;
    m_config->copyright = 0;
    m_config->original = 0;
    LoadLibrary();
}

// An open stream calls into the loaded library to close itself, so it must go before the members,
// m_module among them, are destroyed.
CMp3Encoder::~CMp3Encoder() { CloseStream(); }

void CMp3Encoder::LoadLibrary() {
    // The stream keeps a pointer to the library object that the next line replaces, so it has to
    // be closed first.
    CloseStream();
    m_module = recording::LameLibrary::Load(m_libraryFileName);
    if (m_module) {
        m_loaded = 1;
        recording::Mp3Version(*m_module, *m_version);
        return;
    }
    m_loaded = 0;
    m_version->engine.clear();
    TellMember(kLoadFailedText);
}

const std::string& CMp3Encoder::LibraryVersion() const { return m_version->engine; }

// Returns how many 16-bit samples, all channels together, the caller should pass per chunk, or -1.
// At 44100 Hz a frame has 1152 samples per channel, so mono gives 1152, stereo 2304 and stereo
// with half chunks 1152.
int CMp3Encoder::InitStream(uint32_t sampleRate, int modeIndex) {
    if (m_loaded == 0 || !m_module) return -1;
    CloseStream();
    m_config->sampleRate = sampleRate;
    m_config->mode = modeIndex == kModeMono ? recording::kMp3ModeMono : recording::kMp3ModeStereo;
    m_config->bitRateKbps = static_cast<uint16_t>(m_bitRateKbps);
    uint32_t samplesPerChunk = 0;
    uint32_t outputBytes = 0;
    recording::Mp3Stream* stream = nullptr;
    int result = recording::Mp3BeginStream(*m_module, *m_config, samplesPerChunk, outputBytes, stream);
    // A refused or failed begin leaves the stream null, so there is something to close only when
    // the chunk size came back as 0.
    if (result != recording::kMp3StreamOk || samplesPerChunk == 0) {
        if (stream != nullptr) recording::Mp3CloseStream(stream);
        return -1;
    }
    m_stream = stream;
    m_streamOpen = true;
    m_samplesPerChunk = samplesPerChunk;
    m_outputBytes = outputBytes;
    // Sized for the worst case of a full chunk, 1152 * 5 / 4 + 7200 = 8640 bytes at 44100 Hz. That
    // also covers the 7200 bytes the final flush may use.
    m_output = std::make_unique<uint8_t[]>(outputBytes);
    m_halved = modeIndex == kModeStereoHalfChunks;
    return static_cast<int>(m_halved ? samplesPerChunk / 2 : samplesPerChunk);
}

// May be called at any time and repeatedly: the flag lets the stream be closed only once.
void CMp3Encoder::CloseStream() {
    if (m_streamOpen) recording::Mp3CloseStream(m_stream);
    m_stream = nullptr;
    m_streamOpen = false;
    m_halved = false;
}

// `count` is in samples of all channels and must not exceed the stream's chunk size. On failure
// the stream is already closed, so callers simply return.
bool CMp3Encoder::EncodeChunks(std::FILE* mp3, const int16_t* samples, uint32_t count, uint64_t& written) {
    uint32_t produced = 0;
    if (recording::Mp3EncodeChunk(m_stream, count, samples, m_output.get(), produced) != recording::kMp3StreamOk) {
        TellMember(kChunkFailedText);
        CloseStream();
        return false;
    }
    // No output is a normal result, because the encoder holds samples back until it can finish a
    // frame.
    if (produced > 0 && std::fwrite(m_output.get(), 1, produced, mp3) != produced) {
        CloseStream();
        return false;
    }
    written += produced;
    return true;
}

// The last frames, then the information frame over the placeholder the stream began with,
// so a decoder knows the exact length.
bool CMp3Encoder::EndStream(std::FILE* mp3, uint64_t written) {
    uint32_t produced = 0;
    bool ok = recording::Mp3EndStream(m_stream, m_output.get(), produced) == recording::kMp3StreamOk;
    if (ok && produced > 0) ok = std::fwrite(m_output.get(), 1, produced, mp3) == produced;
    written += produced;
    if (ok && written > 0) {
        uint8_t info[2880];
        size_t size = recording::Mp3InfoFrame(m_stream, info, sizeof info);
        // The information frame may only replace bytes that were written before, so one larger
        // than the whole output is left out.
        if (size > 0 && size <= written) {
            ok = std::fflush(mp3) == 0 && std::fseek(mp3, 0, SEEK_SET) == 0 && std::fwrite(info, 1, size, mp3) == size &&
                 std::fseek(mp3, 0, SEEK_END) == 0;
        }
    }
    // Closed only now, since the information frame is read from the stream.
    CloseStream();
    return ok;
}

bool CMp3Encoder::EncodeWavFile(const std::string& wavPath, const std::string& mp3Path) {
    m_percent.store(0, std::memory_order_relaxed);
    recording::WavPcmReader wav;
    if (wav.Open(wavPath) != recording::WavOpenResult::Ok) return false;
    // Opened after the WAV header was accepted, so an unsuitable source does not empty an existing
    // MP3 file.
    FilePtr mp3(std::fopen(mp3Path.c_str(), "wb"));
    if (!mp3) return false;
    int chunk = InitStream(wav.SampleRate(), wav.Channels() == 1 ? kModeMono : kModeStereo);
    if (chunk <= 0) return false;

    // A chunk holds whole frames, so a stereo file never splits a frame between chunks.
    auto samples = std::make_unique<int16_t[]>(static_cast<size_t>(chunk));
    const uint32_t frameBytes = static_cast<uint32_t>(wav.Channels()) * 2;
    const uint64_t dataBytes = wav.DataBytes();
    uint64_t consumed = 0;
    uint64_t written = 0;
    while (consumed < dataBytes) {
        // An empty data chunk never enters the loop, so this does not divide by zero.
        m_percent.store(static_cast<int>(consumed * 100 / dataBytes), std::memory_order_relaxed);
        size_t got = wav.Read(samples.get(), static_cast<size_t>(chunk) * 2);
        // Only a file that ends early leaves a partial frame. In stereo, 4607 bytes read become
        // 4604, which is 2302 samples.
        size_t whole = got / frameBytes * frameBytes;
        if (whole > 0 && !EncodeChunks(mp3.get(), samples.get(), static_cast<uint32_t>(whole / 2), written)) return false;
        consumed += got;
        if (got < static_cast<size_t>(chunk) * 2) break;   // the data's end, or the file's
    }
    // The stream is ended properly even for a WAV file that was cut short, but the call then still
    // reports failure.
    bool ok = EndStream(mp3.get(), written) && !wav.CutShort();
    if (std::fflush(mp3.get()) != 0) ok = false;
    if (ok) m_percent.store(100, std::memory_order_relaxed);
    return ok;
}

// The buffer is taken as 16-bit interleaved stereo. A null buffer counts as empty, whatever length
// is given.
bool CMp3Encoder::EncodeBuffer(const void* pcm, uint32_t lengthBytes, uint32_t sampleRate, const std::string& mp3Path) {
    m_percent.store(0, std::memory_order_relaxed);
    FilePtr mp3(std::fopen(mp3Path.c_str(), "wb"));
    if (!mp3) return false;
    int chunk = InitStream(sampleRate, kModeStereoHalfChunks);
    if (chunk <= 0) return false;
    if (pcm == nullptr) lengthBytes = 0;

    // Whole stereo frames only; every chunk is encoded, the shorter last one included.
    const uint32_t usable = lengthBytes / 4 * 4;
    const auto* samples = static_cast<const int16_t*>(pcm);
    const uint32_t chunkBytes = static_cast<uint32_t>(chunk) * 2;
    uint64_t written = 0;
    // At 44100 Hz a chunk is 1152 samples or 2304 bytes, so 10000 bytes make four full chunks and
    // a last one of 784 bytes.
    for (uint32_t at = 0; at < usable; at += chunkBytes) {
        uint32_t bytes = usable - at < chunkBytes ? usable - at : chunkBytes;
        if (!EncodeChunks(mp3.get(), samples + at / 2, bytes / 2, written)) return false;
        // Measured against the full length, so 10003 bytes, of which 10000 are encoded, stop at 99
        // here. The 100 follows once the stream has ended and the file is flushed.
        m_percent.store(static_cast<int>((static_cast<uint64_t>(at) + bytes) * 100 / lengthBytes), std::memory_order_relaxed);
    }
    bool ok = EndStream(mp3.get(), written) && std::fflush(mp3.get()) == 0;
    if (ok) m_percent.store(100, std::memory_order_relaxed);
    return ok;
}
