// What the tests of messages between processes and their other process agree on.
#pragma once

#include <cstddef>

#include "kvwin/types.h"

namespace kvwin::ipctest {

// Copy-data codes the other process answers.
inline constexpr ULONG_PTR kCodeEcho = 100;          // result: EchoResult of the data
inline constexpr ULONG_PTR kCodeShowQuitBox = 101;   // result: the box's answer
inline constexpr ULONG_PTR kCodeHang = 102;          // never answers in time
inline constexpr ULONG_PTR kCodePlayerReady = 9219;  // answered by 9220 and 9222 inside the send
inline constexpr ULONG_PTR kCodeStateRecord = 9220;
inline constexpr ULONG_PTR kCodeServerList = 9222;
inline constexpr size_t kStateRecordBytes = 88;
inline constexpr const wchar_t* kQuitBoxCaption = L"Karvona Player    ";

// A result that depends on every byte and on the length.
inline LRESULT EchoResult(const unsigned char* bytes, size_t size) {
    unsigned long sum = 0;
    for (size_t i = 0; i < size; ++i) sum = (sum * 31 + bytes[i]) % 997;
    return static_cast<LRESULT>(size % 1000000) * 1000 + static_cast<LRESULT>(sum);
}

}  // namespace kvwin::ipctest
