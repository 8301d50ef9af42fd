// Styles, messages and notification codes of the standard controls (button, edit,
// static, tool tip) and of dialogs, with their documented values.
#pragma once

#include "kvwin/types.h"

// Button styles (the low four bits are the button type).
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
inline constexpr DWORD BS_CHECKBOX = 0x0002;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
inline constexpr DWORD BS_RADIOBUTTON = 0x0004;
inline constexpr DWORD BS_3STATE = 0x0005;
inline constexpr DWORD BS_AUTO3STATE = 0x0006;
inline constexpr DWORD BS_GROUPBOX = 0x0007;
// Button types are numbers, not flags. 0x0009 shares bit 0 with BS_DEFPUSHBUTTON, so testing style
// & BS_DEFPUSHBUTTON would also hit an auto radio button. Mask with BS_TYPEMASK first, then
// compare for equality.
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
inline constexpr DWORD BS_OWNERDRAW = 0x000B;
inline constexpr DWORD BS_TYPEMASK = 0x000F;
// Lies outside BS_TYPEMASK, so it combines with a type: 0x4003 & 0x000F gives 3, BS_AUTOCHECKBOX.
inline constexpr DWORD BS_NOTIFY = 0x4000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;

inline constexpr WPARAM BST_UNCHECKED = 0x0000;
inline constexpr WPARAM BST_CHECKED = 0x0001;
inline constexpr WPARAM BST_INDETERMINATE = 0x0002;
// The check state takes the values 0 to 2 in the low two bits, and this bit and BST_FOCUS sit
// above them. A checked, pushed and focused button is therefore 1 + 4 + 8 = 0x000D, and masking
// with 3 gives the check state back.
inline constexpr LRESULT BST_PUSHED = 0x0004;
inline constexpr LRESULT BST_FOCUS = 0x0008;

// Notification codes travel in the high word of WM_COMMAND's wParam. As this one is 0, a click on
// button 5 has wParam 5, just like menu command 5; the control's handle in lParam tells them
// apart.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_DOUBLECLICKED = 5;

// Owner-drawn controls (WM_DRAWITEM).
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODA_SELECT = 0x0002;
inline constexpr UINT ODA_FOCUS = 0x0004;
// State bits combine, so test each with &: a pressed button with the focus has 0x0001 + 0x0010 =
// 0x0011.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;

// What WM_DRAWITEM's lParam points to. The draw code reads itemState for the look and paints
// rcItem through hDC; itemID has no meaning for a button.
struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};

// Edit styles, messages and notifications.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_UPPERCASE = 0x0008;
inline constexpr DWORD ES_LOWERCASE = 0x0010;
inline constexpr DWORD ES_PASSWORD = 0x0020;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr DWORD ES_NUMBER = 0x2000;

inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// Same number as EM_LIMITTEXT, so a switch can have a case for only one of the two names.
inline constexpr UINT EM_SETLIMITTEXT = 0x00C5;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;

inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;

// Static styles and notifications.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;
// The text alignment is a number under this mask, while the styles from 0x0080 up are separate
// bits: 0x0301 is SS_CENTER with SS_NOTIFY and SS_CENTERIMAGE, and 0x0301 & 0x001F gives 1.
inline constexpr DWORD SS_TYPEMASK = 0x001F;
inline constexpr DWORD SS_NOPREFIX = 0x0080;
inline constexpr DWORD SS_NOTIFY = 0x0100;
inline constexpr DWORD SS_CENTERIMAGE = 0x0200;
inline constexpr WORD STN_CLICKED = 0;

// WM_GETDLGCODE results.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Shares its value with DLGC_WANTALLKEYS; a dialog manager cannot tell which name the control
// answered with.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Tool tips.
inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
// Changes how TOOLINFOW is read: uId then holds a window handle cast to an integer, and rect is
// not used.
inline constexpr UINT TTF_IDISHWND = 0x0001;
inline constexpr UINT TTF_SUBCLASS = 0x0010;
// The TTDT_ values select which delay TTM_SETDELAYTIME sets; they go in its wParam and are not
// bits to combine.
inline constexpr WPARAM TTDT_AUTOMATIC = 0;
inline constexpr WPARAM TTDT_RESHOW = 1;
inline constexpr WPARAM TTDT_AUTOPOP = 2;
inline constexpr WPARAM TTDT_INITIAL = 3;
// Tool tip messages live in the window's private range.
inline constexpr UINT TTM_ACTIVATE = 0x0400 + 1;
// Numbers from 0x0400 (WM_USER) up have a meaning only within one window class, so these must go
// to a tool tip window alone. To a Windows dialog, for example, 0x0400 + 1 means setting the
// default button.
inline constexpr UINT TTM_SETDELAYTIME = 0x0400 + 3;
inline constexpr UINT TTM_RELAYEVENT = 0x0400 + 7;
inline constexpr UINT TTM_SETTIPBKCOLOR = 0x0400 + 19;
inline constexpr UINT TTM_SETTIPTEXTCOLOR = 0x0400 + 20;
inline constexpr UINT TTM_SETMAXTIPWIDTH = 0x0400 + 24;
inline constexpr UINT TTM_POP = 0x0400 + 28;
inline constexpr UINT TTM_ADDTOOLW = 0x0400 + 50;
inline constexpr UINT TTM_DELTOOLW = 0x0400 + 51;
inline constexpr UINT TTM_NEWTOOLRECTW = 0x0400 + 52;
inline constexpr UINT TTM_UPDATETIPTEXTW = 0x0400 + 57;

// hwnd and uId together name a tool, so deleting it, moving its area or changing its text takes
// the same pair it was added with. The caller sets cbSize to the structure's size.
struct TOOLINFOW {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;       // the window that holds the tool
    UINT_PTR uId;    // the tool's id, or its window when TTF_IDISHWND
    RECT rect;       // the tool's area in hwnd's client coordinates (unless TTF_IDISHWND)
    void* hinst;
    const wchar_t* lpszText;
    LPARAM lParam;
};
