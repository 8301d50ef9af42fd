// The system device enumerator: lists the video input devices as monikers.
#pragma once

#include "karvo/media/capture_interfaces.h"

namespace karvo::media {

class DeviceEnumerator final : public ICreateDevEnum, public kvcom::CUnknown {
public:
    DeviceEnumerator(IUnknown* outer, HRESULT* hr);

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    HRESULT CreateClassEnumerator(REFCLSID category, IEnumMoniker** enumerator, DWORD flags) override;
};

}  // namespace karvo::media
