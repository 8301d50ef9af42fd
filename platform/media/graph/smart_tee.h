// The Smart Tee: one input, "Capture" (0) and "Preview" (1). Each sample goes to the
// capture branch first, then to the preview, shared and read-only: no copy is made.
// The preview's clocked sink paces the source, so a recording lasts as long as it ran.
#pragma once

#include <memory>

#include "karvo/media/base_pins.h"

namespace karvo::media {

class SmartTee;

class TeeInputPin final : public BaseInputPin {
public:
    TeeInputPin(SmartTee* tee, CritSec* lock);
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT BreakConnect() override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    SmartTee* const m_tee;
};

class TeeOutputPin final : public BaseOutputPin {
public:
    TeeOutputPin(SmartTee* tee, CritSec* lock, const wchar_t* name);
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override;
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    HRESULT BreakConnect() override;
    HRESULT Active() override { return S_OK; }     // the upstream pin commits the shared allocator
    HRESULT Inactive() override { return S_OK; }

private:
    SmartTee* const m_tee;
};

class SmartTee final : public BaseFilter {
public:
    SmartTee(IUnknown* outer, HRESULT* hr);
    ~SmartTee() override;

    int PinCount() override { return 3; }
    BasePin* PinAt(int index) override;

    TeeInputPin* Input() { return m_input.get(); }
    TeeOutputPin* Output(int index) { return index == 0 ? m_capture.get() : m_preview.get(); }

private:
    CritSec m_stateLock;
    std::unique_ptr<TeeInputPin> m_input;
    std::unique_ptr<TeeOutputPin> m_capture;
    std::unique_ptr<TeeOutputPin> m_preview;
};

}  // namespace karvo::media
