// Window message numbers and their parameter codes, with their documented values, so
// ranges such as "WM_KEYDOWN through WM_KEYLAST" hold. Only the messages the programs
// and this layer use.
#pragma once

#include "kvwin/types.h"

// Fixes the numeric vocabulary that window procedures and their callers share. Everything but
// three structs is a compile-time constant, usable as a case label or in a message table, and
// inline, so many sources can include the header without clashing definitions. A message number
// selects the handler; the code groups after the messages then interpret its wParam or its result.
// CREATESTRUCTW and MINMAXINFO are reached through lParam, which a handler casts to the matching
// pointer, so the cast is right only for that one message.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;

// Same value as WM_KEYDOWN, so a switch can't have a case for both. A MessageEntry from
// WM_KEYFIRST with lastMessage WM_KEYLAST takes 0x0100 to 0x0109, character messages included;
// WM_INITDIALOG at 0x0110 stays outside.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_UNICHAR = 0x0109;
inline constexpr UINT WM_KEYLAST = 0x0109;

inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;

inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The wheel sits between the middle and X buttons, so a range from WM_MOUSEFIRST to WM_MOUSELAST
// catches it along with moves and clicks.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
inline constexpr UINT WM_MOUSELAST = 0x020D;

// Above WM_MOUSELAST, as are WM_MOUSEHOVER and WM_MOUSELEAVE: a handler for the mouse range
// doesn't see these three, so each needs its own entry.
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
// By Windows convention, numbers from here to 0x7FFF belong to the window class that defines them,
// and those from WM_APP to 0xBFFF to the application.
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// WM_SIZE wParam.
inline constexpr WPARAM SIZE_RESTORED = 0;
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;

// WM_ACTIVATE wParam (low word).
inline constexpr WORD WA_INACTIVE = 0;
// Compare with the low word only: the high word tells whether the window is minimized, so
// 0x00010000 still means WA_INACTIVE.
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_MOUSEACTIVATE results.
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_SYSCOMMAND wParam (the low four bits are the system's own).
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
// Mask before comparing: 0xF032 & 0xFFF0 gives 0xF030, SC_MAXIMIZE.
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Hit-test codes (WM_NCHITTEST results, WM_NCLBUTTONDOWN wParam).
inline constexpr LRESULT HTTRANSPARENT = -1;   // the window below (the parent) gets the input
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;

// Key and button state flags of mouse messages (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// Single bits that combine, so test with & and not ==: left button plus Ctrl is 0x0009.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr WPARAM MK_XBUTTON1 = 0x0020;
inline constexpr WPARAM MK_XBUTTON2 = 0x0040;
// Names the button that changed, in the high word of wParam; MK_XBUTTON1 in the low word says it
// is held. The values differ, and this one equals MK_LBUTTON.
inline constexpr WORD XBUTTON1 = 0x0001;
inline constexpr WORD XBUTTON2 = 0x0002;
// One wheel notch. The distance is the signed high word of wParam: -240 is two notches towards the
// user. Finer wheels send less, so add up the parts: three of 40 make one notch.
inline constexpr int WHEEL_DELTA = 120;

// Dialog box command identifiers (WM_COMMAND low word, DoModal results).
inline constexpr int IDOK = 1;
// Numbering starts at 1, which leaves 0 free for MessageBox to report that no button was chosen.
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Mouse tracking (TrackMouseEvent).
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
inline constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT {
    // The caller sets this to sizeof(TRACKMOUSEEVENT) before the call.
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;   // ms; HOVER_DEFAULT for the system's hover time
};

// WM_CREATE's lParam.
struct CREATESTRUCTW {
    void* lpCreateParams;
    void* hInstance;
    void* hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, so a positional initializer in the usual order
    // would swap them.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    const wchar_t* lpszName;
    const wchar_t* lpszClass;
    DWORD dwExStyle;
};

// WM_GETMINMAXINFO's lParam.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    // The track sizes limit what dragging the border can reach; ptMaxSize and ptMaxPosition apply
    // to the maximized window. A handler changes the fields in place.
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
