/*
 * Allocates, measures and frees BSTRs, and clears VARIANTs that own one. Each string is a single
 * malloc block: the prefix, whose first four bytes hold the length in bytes, then the characters
 * and a zero. Callers hold a pointer to the characters and PrefixOf steps back to the block's
 * start, so SysFreeString and SysStringLen need a pointer that came from these allocators.
 */
#include "kvcom/variant.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {
// The length prefix sits just before the characters; the block starts there.
constexpr size_t kBstrPrefixBytes = sizeof(uint64_t);   // keeps the characters aligned

uint32_t* PrefixOf(BSTR text) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kBstrPrefixBytes);
}
}  // namespace

BSTR SysAllocStringLen(const wchar_t* text, uint32_t length) {
    // Keeps the byte count within the 32-bit prefix. With a 4-byte wchar_t the longest length
    // accepted is (4294967295 - 8) / 4 - 1 = 1073741820.
    if (length > (std::numeric_limits<uint32_t>::max() - kBstrPrefixBytes) / sizeof(wchar_t) - 1) return nullptr;
    char* block = static_cast<char*>(std::malloc(kBstrPrefixBytes + (static_cast<size_t>(length) + 1) * sizeof(wchar_t)));
    if (!block) return nullptr;
    auto* chars = reinterpret_cast<wchar_t*>(block + kBstrPrefixBytes);
    *reinterpret_cast<uint32_t*>(block) = length * static_cast<uint32_t>(sizeof(wchar_t));
    if (text) {
        std::memcpy(chars, text, length * sizeof(wchar_t));
    } else {
        std::memset(chars, 0, length * sizeof(wchar_t));
    }
    chars[length] = L'\0';
    return chars;
}

BSTR SysAllocString(const wchar_t* text) {
    if (!text) return nullptr;
    const size_t length = std::wcslen(text);
    // Must come before the cast, which could cut a huge length down to a small one that the next
    // function accepts.
    if (length > std::numeric_limits<uint32_t>::max() / sizeof(wchar_t)) return nullptr;
    return SysAllocStringLen(text, static_cast<uint32_t>(length));
}

void SysFreeString(BSTR text) {
    if (text) std::free(PrefixOf(text));
}

// Taken from the prefix, so zeros inside the string count too. With a 4-byte wchar_t, "abc" stores
// 12 and gives 3.
uint32_t SysStringLen(BSTR text) { return text ? *PrefixOf(text) / static_cast<uint32_t>(sizeof(wchar_t)) : 0; }

void VariantInit(VARIANT* value) {
    if (!value) return;
    std::memset(value, 0, sizeof(*value));
    value->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* value) {
    if (!value) return E_POINTER;
    if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
    // Also drops the freed pointer, so clearing the same value twice frees the string once.
    VariantInit(value);
    return S_OK;
}
