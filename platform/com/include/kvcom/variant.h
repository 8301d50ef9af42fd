// BSTR and VARIANT: the string and the tagged value that component interfaces pass,
// for the few that carry text or a value of a type named at run time (property bags).
// A BSTR points to wide characters after a length prefix, ending in a zero.
#pragma once

#include <cstdint>

#include "kvcom/types.h"

using BSTR = wchar_t*;
using VARTYPE = uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_BSTR = 8;

// A new string with a copy of text (null for null text, or when memory ran out).
BSTR SysAllocString(const wchar_t* text);
// A new string of length characters copied from text (zeros when text is null).
BSTR SysAllocStringLen(const wchar_t* text, uint32_t length);
void SysFreeString(BSTR text);
// Characters in the string, without the terminator; 0 for null.
uint32_t SysStringLen(BSTR text);

struct VARIANT {
    VARTYPE vt;
    uint16_t reserved1;
    uint16_t reserved2;
    uint16_t reserved3;
    union {
        LONG lVal;
        BSTR bstrVal;
    };
};

void VariantInit(VARIANT* value);
// Frees what the value owns (a BSTR) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* value);
