// The capture graph builder: renders the pin of a source that serves a category.
#pragma once

#include "karvo/media/capture_interfaces.h"

namespace karvo::media {

class CaptureGraphBuilder final : public ICaptureGraphBuilder2, public kvcom::CUnknown {
public:
    CaptureGraphBuilder(IUnknown* outer, HRESULT* hr);
    ~CaptureGraphBuilder() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    HRESULT SetFiltergraph(IGraphBuilder* graph) override;
    HRESULT GetFiltergraph(IGraphBuilder** graph) override;
    HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* compressor,
                         IBaseFilter* renderer) override;
    HRESULT FindPin(IUnknown* source, PIN_DIRECTION direction, const GUID* category, const GUID* type, BOOL unconnected,
                    int index, IPin** pin) override;

private:
    IGraphBuilder* m_graph = nullptr;   // with a reference; the builder is used on one thread
};

}  // namespace karvo::media
