// IDispatch, the base of dual interfaces, by its slots. There is no type library and no
// late binding here: callers reach dual interfaces through their own slots.
#pragma once

#include "kvcom/unknown.h"

using UINT = unsigned int;
using WORD = uint16_t;
using LCID = DWORD;
using DISPID = LONG;
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
// A wide text; only what comes before its terminating zero is read.
using BSTR = OLECHAR*;

// Known here only by pointer.
struct ITypeInfo;
struct DISPPARAMS;
struct VARIANT;
struct EXCEPINFO;

inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
inline constexpr DISPID DISPID_UNKNOWN = -1;

inline constexpr IID IID_IDispatch = kvcom::GuidLiteral("00020400-0000-0000-C000-000000000046");

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                           EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
    ~IDispatch() = default;
};
