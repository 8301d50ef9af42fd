// The display mode and the screen saver, as far as a program may see and change them
// here: the display modes are the primary screen's current mode alone (nothing changes
// the desktop's mode), and switching the screen saver off asks the desktop to hold it
// back while the program runs.
#pragma once

#include "kvwin/types.h"

inline constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

// The fields of a display mode that the programs read.
struct DEVMODEW {
    wchar_t dmDeviceName[32];
    WORD dmSize;
    DWORD dmFields;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFrequency;
};

// Mode 0 and ENUM_CURRENT_SETTINGS are the primary screen's mode; later numbers end the
// list (FALSE), as does a program without a screen. The device name is ignored.
BOOL EnumDisplaySettings(const wchar_t* device, DWORD modeNumber, DEVMODEW* mode);

// SystemParametersInfo actions.
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
inline constexpr UINT SPI_SETSCREENSAVEACTIVE = 0x0011;

// SPI_GETSCREENSAVEACTIVE writes to *(BOOL*)parameter whether the screen saver may run
// (TRUE unless this program held it back); SPI_SETSCREENSAVEACTIVE with value FALSE holds
// it back through the desktop's screen saver service, TRUE lets it go again, and the
// process's end lets it go in any case. Other actions are FALSE.
BOOL SystemParametersInfo(UINT action, UINT value, void* parameter, UINT winIni);
