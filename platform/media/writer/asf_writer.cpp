/*
 * Encodes the PCM sound and RGB pictures arriving at its input pins into one WMV file. A profile,
 * or a default pair of streams, decides which pins exist. Pause opens the file when the filter was
 * stopped, the pins' Receive calls write into it, and the last connected pin to end, Stop or the
 * destructor closes it. Three locks are taken in a fixed order: m_stateLock for configuration and
 * state, a pin's m_receiveLock for one sample or stream end, and m_fileLock for handing over the
 * file and its flags.
 */
#include "writer/asf_writer.h"

#include <algorithm>

#include "karvo/media/seeking_helpers.h"
#include "karvo/media/wm_profile.h"
#include "karvo/text_codec.h"

namespace karvo::media {

namespace {

// What an unconfigured writer writes: sound first, then 640 x 480 video.
std::vector<WmStreamInfo> DefaultStreams() { return {MakeAudioStream(44100, 2), MakeVideoStream(640, 480, 500000)}; }

}  // namespace

// ---- pin ----

AsfInputPin::AsfInputPin(AsfWriter* writer, CritSec* lock, const wchar_t* name, const WmStreamInfo& stream)
    : BaseInputPin(name, writer, lock), m_writer(writer), m_stream(stream) {}

// Checks only that the writer can read the format. The size or sample rate is not compared with
// the profile's stream: OpenFile passes both the stream and the connected format to the file.
HRESULT AsfInputPin::CheckMediaType(const MediaType& type) {
    if (m_stream.kind == WmStreamKind::Video) return RgbLayoutOf(type) ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
    std::optional<WaveFormatEx> wave = type.WaveFormat();
    if (!type.IsAudio() || !(type.subtype == MEDIASUBTYPE_PCM) || !wave) return MEDIA_E_TYPE_NOT_ACCEPTED;
    if (wave->wFormatTag != WAVE_FORMAT_PCM || wave->wBitsPerSample != 16) return MEDIA_E_TYPE_NOT_ACCEPTED;
    // Each 16-bit sample takes 2 bytes, so a block is 2 bytes for mono and 4 for stereo.
    if (wave->nChannels < 1 || wave->nChannels > 2 || wave->nBlockAlign != wave->nChannels * 2) return MEDIA_E_TYPE_NOT_ACCEPTED;
    if (wave->nSamplesPerSec < 8000 || wave->nSamplesPerSec > 192000) return MEDIA_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

// Sound offers a single type; video offers 24-bit pictures first, then 32-bit ones.
HRESULT AsfInputPin::GetMediaTypeAt(int index, MediaType* type) {
    if (m_stream.kind == WmStreamKind::Audio) {
        if (index != 0) return MEDIA_S_NO_MORE_ITEMS;
        *type = MakePcmAudioType(m_stream.sampleRate, m_stream.channels);
        return S_OK;
    }
    if (index < 0 || index > 1) return MEDIA_S_NO_MORE_ITEMS;
    *type = MakeRgbVideoType(m_stream.width, m_stream.height, index == 0 ? 24 : 32, m_stream.frameDuration);
    return S_OK;
}

HRESULT AsfInputPin::Receive(IMediaSample* sample) {
    // Held until the sample is written, so that Stop can wait for it.
    std::lock_guard<std::mutex> lock(m_receiveLock);
    HRESULT hr = BaseInputPin::Receive(sample);
    // Anything but plain S_OK goes back to the sender unchanged, success codes such as S_FALSE
    // included, and the sample is not written.
    if (hr != S_OK) return hr;
    if (m_finished) return S_FALSE;
    return m_writer->WriteSample(*this, sample);
}

HRESULT AsfInputPin::EndOfStream() {
    std::lock_guard<std::mutex> lock(m_receiveLock);
    // A repeated end is ignored, so the stream is ended in the file once per run.
    if (CheckStreaming() != S_OK || m_finished) return S_OK;
    m_writer->StreamEnded(*this);
    return S_OK;
}

HRESULT AsfInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return BaseInputPin::NewSegment(start, stop, rate);
}

// ---- filter ----

AsfWriter::AsfWriter(IUnknown* outer, HRESULT* hr) : BaseFilter(L"WM ASF Writer", outer, &m_stateLock, CLSID_WMAsfWriter) {
    HRESULT made = MakePins(DefaultStreams());
    if (hr) *hr = made;
}

AsfWriter::~AsfWriter() {
    // Closes a file still open, without announcing completion.
    FinishFile(false);
    kvcom::SafeRelease(m_profile);
}

HRESULT AsfWriter::NonDelegatingQueryInterface(REFIID iid, void** object) {
    if (iid == IID_IFileSinkFilter) return kvcom::GetInterface(static_cast<IFileSinkFilter*>(this), object);
    if (iid == IID_IConfigAsfWriter || iid == IID_IConfigAsfWriter2) {
        return kvcom::GetInterface(static_cast<IConfigAsfWriter2*>(this), object);
    }
    if (iid == IID_IMediaSeeking) return kvcom::GetInterface(static_cast<IMediaSeeking*>(this), object);
    return BaseFilter::NonDelegatingQueryInterface(iid, object);
}

int AsfWriter::PinCount() {
    AutoLock lock(m_stateLock);
    return static_cast<int>(m_pins.size());
}

BasePin* AsfWriter::PinAt(int index) {
    AutoLock lock(m_stateLock);
    if (index < 0 || index >= static_cast<int>(m_pins.size())) return nullptr;
    return m_pins[static_cast<size_t>(index)].get();
}

HRESULT AsfWriter::MakePins(const std::vector<WmStreamInfo>& streams) {
    for (auto& pin : m_pins) {
        if (IPin* other = pin->GetConnected()) other->Disconnect();
        pin->Disconnect();
        // Replaced pins are kept, not destroyed, so a pointer to one that is still held elsewhere
        // does not dangle.
        m_oldPins.push_back(std::move(pin));
    }
    m_pins.clear();
    for (const WmStreamInfo& stream : streams) {
        const wchar_t* name = stream.kind == WmStreamKind::Audio ? L"Audio Input 01" : L"Video Input 01";
        m_pins.push_back(std::make_unique<AsfInputPin>(this, &m_stateLock, name, stream));
    }
    return S_OK;
}

HRESULT AsfWriter::SetFileName(const wchar_t* fileName, const MediaType*) {
    if (!fileName) return E_POINTER;
    AutoLock lock(m_stateLock);
    if (!IsStopped()) return MEDIA_E_NOT_STOPPED;
    m_fileName = fileName;
    return S_OK;
}

HRESULT AsfWriter::ConfigureFilterUsingProfile(IWMProfile* profile) {
    if (!profile) return E_POINTER;
    AutoLock lock(m_stateLock);
    if (!IsStopped()) return MEDIA_E_NOT_STOPPED;
    std::vector<WmStreamInfo> streams;
    HRESULT hr = StreamsOf(profile, &streams);
    if (FAILED(hr)) return hr;
    // Everything is checked before the filter changes, so a refused profile leaves the present
    // pins and profile in place. At most one sound and one video stream are accepted, and at least
    // one stream is needed.
    int audio = 0, video = 0;
    for (WmStreamInfo& stream : streams) {
        hr = ValidateStream(stream);
        if (FAILED(hr)) return hr;
        (stream.kind == WmStreamKind::Audio ? audio : video)++;
    }
    if (streams.empty() || audio > 1 || video > 1) return MEDIA_E_BAD_PROFILE;
    // The new reference is taken before the old one is released: setting the same profile again
    // could otherwise destroy it in between.
    profile->AddRef();
    kvcom::SafeRelease(m_profile);
    m_profile = profile;
    return MakePins(streams);
}

HRESULT AsfWriter::GetCurrentProfile(IWMProfile** profile) {
    if (!profile) return E_POINTER;
    AutoLock lock(m_stateLock);
    if (m_profile) {
        m_profile->AddRef();
        *profile = m_profile;
        return S_OK;
    }
    // Without a profile the caller gets a new one that describes the default streams.
    return CreateWmProfile(DefaultStreams(), profile);
}

HRESULT AsfWriter::SetParam(DWORD param, DWORD value1, DWORD) {
    // The range check also protects the index into m_params. The second value is not kept, and
    // GetParam reports it as 0.
    if (param < AM_CONFIGASFWRITER_PARAM_AUTOINDEX || param > AM_CONFIGASFWRITER_PARAM_DONTCOMPRESS) return E_INVALIDARG;
    AutoLock lock(m_stateLock);
    if (!IsStopped()) return MEDIA_E_NOT_STOPPED;
    // Kept and reported back; the file is always encoded in one pass.
    m_params[param] = value1;
    return S_OK;
}

HRESULT AsfWriter::GetParam(DWORD param, DWORD* value1, DWORD* value2) {
    if (!value1) return E_POINTER;
    if (param < AM_CONFIGASFWRITER_PARAM_AUTOINDEX || param > AM_CONFIGASFWRITER_PARAM_DONTCOMPRESS) return E_INVALIDARG;
    AutoLock lock(m_stateLock);
    *value1 = m_params[param];
    if (value2) *value2 = 0;
    return S_OK;
}

// Called by Pause with m_stateLock held. Streams are added for connected pins only, and all of
// them before the file is opened.
HRESULT AsfWriter::OpenFile() {
    std::vector<AsfInputPin*> connected;
    for (auto& pin : m_pins) {
        if (pin->IsConnected()) connected.push_back(pin.get());
    }
    std::lock_guard<std::mutex> lock(m_fileLock);
    // Clears what the last run left behind, so that failure and completion can each be reported
    // once more.
    m_file.reset();
    m_failed = false;
    m_completed = false;
    if (connected.empty()) return S_OK;   // nothing to write: no file
    if (m_fileName.empty()) return MEDIA_E_NO_FILE_NAME;
    auto file = std::make_unique<WmvFileWriter>();
    for (AsfInputPin* pin : connected) {
        const MediaType& type = pin->CurrentMediaType();
        if (pin->Stream().kind == WmStreamKind::Video) {
            pin->m_fileStream = file->AddVideo(pin->Stream(), *RgbLayoutOf(type));
        } else {
            WaveFormatEx wave = *type.WaveFormat();
            pin->m_fileStream = file->AddAudio(pin->Stream(), static_cast<int>(wave.nSamplesPerSec), wave.nChannels);
        }
        if (pin->m_fileStream < 0) return E_UNEXPECTED;
        pin->m_finished = false;
        pin->m_lastStop = 0;
    }
    HRESULT hr = file->Open(WideToUtf8(m_fileName));
    if (FAILED(hr)) return hr;
    // Handed over only after a successful open; until then WriteSample finds no file and answers
    // S_FALSE.
    m_file = std::move(file);
    return S_OK;
}

HRESULT AsfWriter::Pause() {
    AutoLock lock(m_stateLock);
    // Pausing a running graph keeps the file that is already open.
    if (IsStopped()) {
        HRESULT hr = OpenFile();
        if (FAILED(hr)) return hr;
    }
    return BaseFilter::Pause();
}

HRESULT AsfWriter::Stop() {
    AutoLock lock(m_stateLock);
    // Let the samples being encoded finish, then close the file with them.
    std::vector<std::unique_lock<std::mutex>> receiving;
    // Waits for each pin's current call to return and holds back new ones. Code that runs under a
    // receive lock must therefore not wait for m_stateLock, or it would deadlock with this.
    for (auto& pin : m_pins) receiving.emplace_back(pin->m_receiveLock);
    FinishFile(false);
    return BaseFilter::Stop();
}

void AsfWriter::FinishFile(bool report) {
    std::unique_ptr<WmvFileWriter> file;
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        // Moving the pointer out under the lock lets one caller finish the file; a second finds
        // null and returns. Finish runs after the lock is released, because ReportFailure takes
        // the same non-recursive mutex.
        file = std::move(m_file);
    }
    if (!file) return;
    HRESULT hr = file->Finish();
    if (FAILED(hr)) {
        ReportFailure(hr);
    } else if (report) {
        NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
    }
}

void AsfWriter::ReportFailure(HRESULT hr) {
    {
        std::lock_guard<std::mutex> lock(m_fileLock);
        // Only the first failure of a run is announced, even when both pins fail.
        if (m_failed) return;
        m_failed = true;
    }
    NotifyEvent(EC_ERRORABORT, hr, 0);
}

HRESULT AsfWriter::WriteSample(AsfInputPin& pin, IMediaSample* sample) {
    // The file changes only while no sample is received (see Stop and Pause).
    WmvFileWriter* file = m_file.get();
    if (!file) return S_FALSE;
    REFERENCE_TIME start = pin.m_lastStop, stop = pin.m_lastStop;
    HRESULT timed = sample->GetTime(&start, &stop);
    // A sample without times starts where the pin's last one stopped, and leaves the pin's
    // position unchanged.
    if (FAILED(timed)) start = stop = pin.m_lastStop;
    uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    const long length = sample->GetActualDataLength();
    HRESULT hr;
    if (pin.Stream().kind == WmStreamKind::Video) {
        std::optional<RgbLayout> layout = RgbLayoutOf(pin.CurrentMediaType());
        std::optional<FrameView> frame = layout ? FrameView::Of(bytes, static_cast<size_t>(length), *layout) : std::nullopt;
        if (!frame) return S_OK;   // a short frame is skipped, not read past its end
        hr = file->WriteVideo(pin.m_fileStream, *frame, start);
    } else {
        // A negative length counts as 0; cast directly to size_t it would become a huge size.
        hr = file->WriteAudio(pin.m_fileStream, bytes, static_cast<size_t>(std::max(0L, length)), start);
    }
    if (FAILED(hr)) {
        ReportFailure(hr);
        return hr;
    }
    // The position does not move back when a sample carries an earlier time.
    pin.m_lastStop = std::max<REFERENCE_TIME>(pin.m_lastStop, stop);
    return S_OK;
}

void AsfWriter::StreamEnded(AsfInputPin& pin) {
    // The stream ends in the file before its pin counts as finished: the pin whose end
    // completes the set closes the file, and must not close it under this pin's EndStream.
    if (WmvFileWriter* file = m_file.get()) {
        HRESULT hr = file->EndStream(pin.m_fileStream);
        if (FAILED(hr)) ReportFailure(hr);
    }
    {
        // Marking this pin and looking at the others happen under one lock, so when two pins end
        // together, the later one sees both finished. If sound ends first, it returns in the loop,
        // and the end of the video closes the file. Unconnected pins do not count.
        std::lock_guard<std::mutex> lock(m_fileLock);
        pin.m_finished = true;
        for (auto& other : m_pins) {
            if (other->IsConnected() && !other->m_finished) return;
        }
        if (m_completed) return;
        m_completed = true;
    }
    // Every connected stream ended: the file is complete. (The other pins' threads
    // are done with it, and Stop waits for this one.)
    FinishFile(true);
}

HRESULT AsfWriter::GetCapabilities(DWORD* capabilities) {
    if (!capabilities) return E_POINTER;
    *capabilities = AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos;
    return S_OK;
}

// Asks upstream of each pin and keeps the longest answer: 10 s of sound and 12 s of video give 12
// s. If no pin gets an answer, the result is E_NOTIMPL and the duration 0.
HRESULT AsfWriter::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    AutoLock lock(m_stateLock);
    *duration = 0;
    HRESULT result = E_NOTIMPL;
    for (auto& pin : m_pins) {
        IMediaSeeking* upstream = FindUpstreamSeeking(pin.get());
        if (!upstream) continue;
        LONGLONG one = 0;
        if (SUCCEEDED(upstream->GetDuration(&one))) {
            *duration = std::max(*duration, one);
            result = S_OK;
        }
        upstream->Release();
    }
    return result;
}

HRESULT AsfWriter::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }

HRESULT AsfWriter::GetCurrentPosition(LONGLONG* current) {
    if (!current) return E_POINTER;
    AutoLock lock(m_stateLock);
    // The slowest stream still being written; once all ended, the furthest.
    REFERENCE_TIME slowest = -1, furthest = 0;
    for (auto& pin : m_pins) {
        if (!pin->IsConnected()) continue;
        furthest = std::max<REFERENCE_TIME>(furthest, pin->m_lastStop);
        // A negative slowest means no unfinished pin has been seen yet. With sound at 8 s and
        // video at 6 s the position is 6 s; once the video has ended it is 8 s.
        if (!pin->m_finished && (slowest < 0 || pin->m_lastStop < slowest)) slowest = pin->m_lastStop;
    }
    *current = slowest >= 0 ? slowest : furthest;
    return S_OK;
}

HRESULT AsfWriter::GetPositions(LONGLONG* current, LONGLONG* stop) {
    if (current) GetCurrentPosition(current);
    // An unknown duration becomes a stop position of 0, and the call still succeeds.
    if (stop && FAILED(GetStopPosition(stop))) *stop = 0;
    return S_OK;
}

HRESULT AsfWriter::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    if (earliest) *earliest = 0;
    if (latest) GetCurrentPosition(latest);
    return S_OK;
}

HRESULT AsfWriter::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = 1.0;
    return S_OK;
}

}  // namespace karvo::media
