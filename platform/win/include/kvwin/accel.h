// Accelerator tables: keys that become WM_COMMAND. Tables are data in code; a program
// registers its tables under their resource ids and loads them by id.
#pragma once

#include "kvwin/types.h"

inline constexpr BYTE FVIRTKEY = 0x01;   // key is a virtual-key code; otherwise a character
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);

// A key-down matching a virtual-key entry (with exactly the entry's Shift, Ctrl and Alt)
// or a character matching a character entry sends WM_COMMAND (command, 1) to hwnd and
// returns nonzero; the message is then consumed.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* message);

namespace kvwin {

// Makes a table loadable by its resource id; the entries are copied.
void RegisterAcceleratorResource(UINT id, const ACCEL* entries, int count);

}  // namespace kvwin

// The registered table of that id (one shared handle per id, never destroyed); null when
// none is registered. The instance argument is ignored.
HACCEL LoadAccelerators(void* instance, UINT id);
