// The graph's clock: the system's steady clock in 100 ns units.
#pragma once

#include "karvo/media/interfaces.h"

namespace karvo::media {

class SystemClock final : public IReferenceClock, public kvcom::CUnknown {
public:
    explicit SystemClock(IUnknown* outer = nullptr) : CUnknown(outer) {}
    // A new clock with one reference.
    static SystemClock* Create();

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
    HRESULT GetTime(REFERENCE_TIME* time) override;

    // The same time without the interface.
    static REFERENCE_TIME Now();
};

}  // namespace karvo::media
