// Device-change notices: a window registered for a class of device interfaces is sent
// WM_DEVICECHANGE when a device of that class arrives or is removed (a sound card, a
// camera), with a DEV_BROADCAST_DEVICEINTERFACE valid during the message.
#pragma once

#include <cstdint>

#include "kvwin/types.h"

struct HDEVNOTIFY__;
using HDEVNOTIFY = HDEVNOTIFY__*;

// WM_DEVICECHANGE wParam.
inline constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
inline constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
inline constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x00000005;
inline constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;

// A device interface class id, laid out as a GUID.
struct DeviceClassId {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    friend bool operator==(const DeviceClassId&, const DeviceClassId&) = default;
};

// The published kernel-streaming categories the programs watch.
inline constexpr DeviceClassId KSCATEGORY_AUDIO = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
inline constexpr DeviceClassId KSCATEGORY_VIDEO = {0x6994AD05, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

struct DEV_BROADCAST_DEVICEINTERFACE {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    DeviceClassId dbcc_classguid;
    wchar_t dbcc_name[64];   // the device's node, e.g. "/dev/snd/controlC1"
};

// Registers the window for the filter's class (a DEV_BROADCAST_DEVICEINTERFACE with
// DBT_DEVTYP_DEVICEINTERFACE). Sound cards count for KSCATEGORY_AUDIO, video devices for
// KSCATEGORY_VIDEO; other classes are accepted and never notified. Null on failure.
HDEVNOTIFY RegisterDeviceNotification(HWND window, const void* filter, DWORD flags);
// Ends the notices; only a notice already on its way may still arrive.
BOOL UnregisterDeviceNotification(HDEVNOTIFY handle);
