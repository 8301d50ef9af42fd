/*
 * Converts frames between 24 and 32 bits per pixel in a filter with one input and one output pin.
 * A sample arrives at the input pin's Receive, is copied by Convert into a buffer from the output
 * pin and is delivered downstream within the same call. Flushes, segments and the end of the
 * stream are forwarded by the input pin while the output is connected. The output's types derive
 * from the input's current type, so the input has to be connected first.
 */
#include "graph/colour_converter.h"

#include <cstring>

#include "graph/builtin_filters.h"
#include "karvo/media/frame_view.h"

namespace karvo::media {

namespace {

// Copies picture rows from one layout to another, converting 3 and 4 bytes per pixel.
void ConvertFrame(const FrameView& from, const FrameView& to) {
    // The source's width and height drive both views, so the two pictures must be of equal size.
    // OutputTypeFor keeps to this by taking the output's size from the input.
    const int width = from.Width();
    for (int y = 0; y < from.Height(); ++y) {
        const uint8_t* in = from.Row(y);
        uint8_t* out = to.Row(y);
        if (from.BytesPerPixel() == to.BytesPerPixel()) {
            // Only the pixels are copied, not any padding at the end of a row: 5 pixels of 3 bytes
            // move 15 bytes.
            std::memcpy(out, in, static_cast<size_t>(width) * from.BytesPerPixel());
        } else if (from.BytesPerPixel() == 3) {
            for (int x = 0; x < width; ++x, in += 3, out += 4) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                // A 3-byte pixel has nothing for the fourth byte; 0xFF makes it opaque to a reader
                // that takes it for alpha.
                out[3] = 0xFF;
            }
        } else {
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
        }
    }
}

}  // namespace

ConverterInputPin::ConverterInputPin(ColourConverter* converter, CritSec* lock)
    : BaseInputPin(L"Input", converter, lock), m_converter(converter) {}

HRESULT ConverterInputPin::CheckMediaType(const MediaType& type) {
    return RgbLayoutOf(type) ? S_OK : MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT ConverterInputPin::Receive(IMediaSample* sample) {
    HRESULT hr = BaseInputPin::Receive(sample);
    // Any answer but S_OK, the success code S_FALSE included, goes back upstream and the sample is
    // not converted.
    return hr == S_OK ? m_converter->Convert(sample) : hr;
}

HRESULT ConverterInputPin::EndOfStream() {
    if (CheckStreaming() != S_OK) return S_OK;
    return m_converter->Output()->IsConnected() ? m_converter->Output()->DeliverEndOfStream() : S_OK;
}

HRESULT ConverterInputPin::BeginFlush() {
    BaseInputPin::BeginFlush();
    return m_converter->Output()->IsConnected() ? m_converter->Output()->DeliverBeginFlush() : S_OK;
}

HRESULT ConverterInputPin::EndFlush() {
    // The reverse of BeginFlush: downstream ends its flush before this pin does, so samples are
    // not let in here while the next filter is still flushing.
    if (m_converter->Output()->IsConnected()) m_converter->Output()->DeliverEndFlush();
    return BaseInputPin::EndFlush();
}

HRESULT ConverterInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    BaseInputPin::NewSegment(start, stop, rate);
    return m_converter->Output()->IsConnected() ? m_converter->Output()->DeliverNewSegment(start, stop, rate) : S_OK;
}

ConverterOutputPin::ConverterOutputPin(ColourConverter* converter, CritSec* lock)
    : BaseOutputPin(L"Output", converter, lock), m_converter(converter) {}

HRESULT ConverterOutputPin::GetMediaTypeAt(int index, MediaType* type) {
    ConverterInputPin* input = m_converter->Input();
    if (!input->IsConnected() || index < 0 || index > 1) return MEDIA_S_NO_MORE_ITEMS;
    std::optional<RgbLayout> layout = RgbLayoutOf(input->CurrentMediaType());
    if (!layout) return MEDIA_S_NO_MORE_ITEMS;
    const int own = layout->bytesPerPixel * 8;
    // Index 0 keeps the input's depth and index 1 gives the other one: a 32-bit input offers 32
    // and then 24, a 24-bit input 24 and then 32.
    std::optional<MediaType> made = ColourConverter::OutputTypeFor(input->CurrentMediaType(), index == 0 ? own : (own == 24 ? 32 : 24));
    if (!made) return MEDIA_S_NO_MORE_ITEMS;
    *type = *made;
    return S_OK;
}

HRESULT ConverterOutputPin::CheckMediaType(const MediaType& type) {
    ConverterInputPin* input = m_converter->Input();
    if (!input->IsConnected()) return MEDIA_E_NOT_CONNECTED;
    // Comparing with the two offered types leaves the rules for size, frame time and depth to
    // OutputTypeFor alone.
    for (int i = 0; i < 2; ++i) {
        MediaType offered;
        if (GetMediaTypeAt(i, &offered) == S_OK && offered == type) return S_OK;
    }
    return MEDIA_E_TYPE_NOT_ACCEPTED;
}

HRESULT ConverterOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) {
    // The size comes from the output's own type, which must be set by now; a 24-bit input turned
    // into 32 bits needs larger buffers than it arrived in.
    std::optional<RgbLayout> layout = RgbLayoutOf(CurrentMediaType());
    if (!layout) return E_FAIL;
    return SetBufferSizes(allocator, properties, 2, static_cast<long>(layout->imageSize));
}

ColourConverter::ColourConverter(IUnknown* outer, HRESULT* hr)
    : BaseFilter(L"Colour Space Converter", outer, &m_stateLock, CLSID_Colour),
      m_input(std::make_unique<ConverterInputPin>(this, &m_stateLock)),
      m_output(std::make_unique<ConverterOutputPin>(this, &m_stateLock)) {
    if (hr) *hr = S_OK;
}

ColourConverter::~ColourConverter() = default;

BasePin* ColourConverter::PinAt(int index) {
    if (index == 0) return m_input.get();
    if (index == 1) return m_output.get();
    return nullptr;
}

HRESULT ColourConverter::Stop() {
    // The base stops before the lock is taken. In the other order, Stop could wait for a Convert
    // that holds the lock while it waits for a buffer, and that wait ends only through the stop.
    HRESULT hr = BaseFilter::Stop();
    std::lock_guard<std::mutex> wait(m_receiveLock);   // a conversion in progress ends first
    return hr;
}

std::optional<MediaType> ColourConverter::OutputTypeFor(const MediaType& input, int bitCount) {
    std::optional<RgbLayout> layout = RgbLayoutOf(input);
    std::optional<VideoInfoHeader> header = input.VideoInfo();
    if (!layout || !header) return std::nullopt;
    return MakeRgbVideoType(layout->width, layout->height, bitCount, header->AvgTimePerFrame, true);
}

HRESULT ColourConverter::Convert(IMediaSample* sample) {
    std::lock_guard<std::mutex> receiving(m_receiveLock);
    // With nothing connected downstream the sample is dropped but reported as taken, so the source
    // goes on streaming.
    if (!m_output->IsConnected()) return S_OK;
    std::optional<RgbLayout> inLayout = RgbLayoutOf(m_input->CurrentMediaType());
    std::optional<RgbLayout> outLayout = RgbLayoutOf(m_output->CurrentMediaType());
    if (!inLayout || !outLayout) return E_UNEXPECTED;
    IMediaSample* converted = nullptr;
    HRESULT hr = m_output->GetDeliveryBuffer(&converted, nullptr, nullptr, 0);
    if (FAILED(hr)) return S_FALSE;   // stopping
    uint8_t* inBits = nullptr;
    uint8_t* outBits = nullptr;
    sample->GetPointer(&inBits);
    converted->GetPointer(&outBits);
    // The input is bounded by the bytes that were filled in, the output by its whole capacity,
    // since nothing has been written to it yet.
    auto from = FrameView::Of(inBits, static_cast<size_t>(sample->GetActualDataLength()), *inLayout);
    auto to = FrameView::Of(outBits, static_cast<size_t>(converted->GetSize()), *outLayout);
    if (!from || !to) {
        // A short sample from upstream: skip it rather than read past it.
        converted->Release();
        return S_OK;
    }
    ConvertFrame(*from, *to);
    converted->SetActualDataLength(static_cast<long>(outLayout->imageSize));
    REFERENCE_TIME start = 0, stop = 0;
    // A start without a stop time is passed on as such; the stop variable holds no usable value in
    // that case.
    HRESULT timed = sample->GetTime(&start, &stop);
    if (timed == S_OK) {
        converted->SetTime(&start, &stop);
    } else if (timed == MEDIA_S_NO_STOP_TIME) {
        converted->SetTime(&start, nullptr);
    }
    converted->SetSyncPoint(sample->IsSyncPoint() == S_OK);
    converted->SetDiscontinuity(sample->IsDiscontinuity() == S_OK);
    converted->SetPreroll(sample->IsPreroll() == S_OK);
    hr = m_output->Deliver(converted);
    converted->Release();
    return hr;
}

IBaseFilter* CreateColourConverter() {
    auto* converter = new (std::nothrow) ColourConverter(nullptr, nullptr);
    // This is the reference the caller receives and must release.
    if (converter) converter->NonDelegatingAddRef();
    return converter;
}

}  // namespace karvo::media
