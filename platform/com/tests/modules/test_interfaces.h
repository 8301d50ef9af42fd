// What the test module offers, known to the tests by id and slot order only.
#pragma once

#include "kvcom/unknown.h"

struct ICounter : IUnknown {
    virtual HRESULT Increment() = 0;
    virtual HRESULT GetValue(long* value) = 0;

protected:
    ~ICounter() = default;
};

inline constexpr IID IID_ICounter = kvcom::GuidLiteral("5B1C3E0A-7F7D-4E36-9D0B-2A4C6E8F1A01");
inline constexpr CLSID CLSID_Counter = kvcom::GuidLiteral("5B1C3E0A-7F7D-4E36-9D0B-2A4C6E8F1A02");
// A class whose construction always fails with E_ACCESSDENIED-like code 0x80070005.
inline constexpr CLSID CLSID_Refuser = kvcom::GuidLiteral("5B1C3E0A-7F7D-4E36-9D0B-2A4C6E8F1A03");
inline constexpr CLSID CLSID_Missing = kvcom::GuidLiteral("5B1C3E0A-7F7D-4E36-9D0B-2A4C6E8F1AFF");
