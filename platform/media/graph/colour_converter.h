// The colour converter: RGB24 and RGB32 frames in, the same picture as RGB24 or RGB32
// bottom-up frames out (the input's own format first, so a pass-through is a row copy).
// Its output has buffers of its own.
#pragma once

#include <memory>

#include "karvo/media/base_pins.h"

namespace karvo::media {

class ColourConverter;

class ConverterInputPin final : public BaseInputPin {
public:
    ConverterInputPin(ColourConverter* converter, CritSec* lock);
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    ColourConverter* const m_converter;
};

class ConverterOutputPin final : public BaseOutputPin {
public:
    ConverterOutputPin(ColourConverter* converter, CritSec* lock);
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties) override;

private:
    ColourConverter* const m_converter;
};

class ColourConverter final : public BaseFilter {
public:
    ColourConverter(IUnknown* outer, HRESULT* hr);
    ~ColourConverter() override;

    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;
    HRESULT Stop() override;

    ConverterInputPin* Input() { return m_input.get(); }
    ConverterOutputPin* Output() { return m_output.get(); }
    // The output type for the input type, with bitCount bits per pixel.
    static std::optional<MediaType> OutputTypeFor(const MediaType& input, int bitCount);
    HRESULT Convert(IMediaSample* sample);

private:
    CritSec m_stateLock;
    std::mutex m_receiveLock;
    std::unique_ptr<ConverterInputPin> m_input;
    std::unique_ptr<ConverterOutputPin> m_output;
};

}  // namespace karvo::media
