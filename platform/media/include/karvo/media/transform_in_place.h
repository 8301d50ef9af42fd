// A filter that changes each sample in place: "Input" and "Output" carry the same type,
// and the upstream pin's allocator passes through to the downstream pin, so no frame is
// copied. Derived filters decide the input type and transform the samples.
#pragma once

#include <memory>

#include "karvo/media/base_pins.h"

namespace karvo::media {

class TransformInPlaceFilter;

class TransformInPlaceInputPin final : public BaseInputPin {
public:
    TransformInPlaceInputPin(TransformInPlaceFilter* filter, CritSec* lock);

    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

private:
    TransformInPlaceFilter* const m_owner;
};

class TransformInPlaceOutputPin final : public BaseOutputPin {
public:
    TransformInPlaceOutputPin(TransformInPlaceFilter* filter, CritSec* lock);

    // Only the input's type, and only once the input is connected.
    HRESULT CheckMediaType(const MediaType& type) override;
    HRESULT GetMediaTypeAt(int index, MediaType* type) override;
    HRESULT SetMediaType(const MediaType& type) override;
    HRESULT CompleteConnect(IPin* receivePin) override;
    HRESULT BreakConnect() override;
    // Hands the upstream allocator on; there is nothing to size.
    HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator) override;
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return S_OK; }
    // The output shares the upstream allocator: committing it is the upstream pin's job.
    HRESULT Active() override { return S_OK; }
    HRESULT Inactive() override { return S_OK; }

    // Passes a new upstream allocator on to a connected downstream pin.
    HRESULT PassAllocator(IMemAllocator* allocator, BOOL readOnly);

private:
    TransformInPlaceFilter* const m_owner;
};

class TransformInPlaceFilter : public BaseFilter {
public:
    TransformInPlaceFilter(const wchar_t* name, IUnknown* outer, REFCLSID clsid);
    ~TransformInPlaceFilter() override;

    int PinCount() override { return 2; }
    BasePin* PinAt(int index) override;
    HRESULT Stop() override;

    // What derived filters decide. Types come as pointers so a filter can answer a
    // missing one as it chooses.
    virtual HRESULT CheckInputType(const MediaType* type) = 0;
    virtual HRESULT Transform(IMediaSample* sample) = 0;
    virtual HRESULT SetMediaType(PIN_DIRECTION direction, const MediaType* type);
    // After a pin connected; the input's connection holds the type from here on.
    virtual HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receivePin);
    virtual HRESULT BreakConnect(PIN_DIRECTION direction);

    // Streaming, on the upstream thread. Receive transforms under the receive lock and
    // delivers; the others pass downstream.
    virtual HRESULT Receive(IMediaSample* sample);
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    // Held while a sample is transformed; setters that change what Transform reads take
    // it too, so a frame never sees half a change.
    CritSec& ReceiveLock() { return m_receiveLock; }

    TransformInPlaceInputPin* InputPin() { return m_input.get(); }
    TransformInPlaceOutputPin* OutputPin() { return m_output.get(); }

private:
    CritSec m_stateLock;
    CritSec m_receiveLock;
    std::unique_ptr<TransformInPlaceInputPin> m_input;
    std::unique_ptr<TransformInPlaceOutputPin> m_output;
};

}  // namespace karvo::media
