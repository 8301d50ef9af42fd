// Message boxes. A box is a dialog window ("#32770") titled with its caption, so other
// windows, and other processes, find it by that caption; it answers WM_COMMAND with the
// id of one of its buttons, and IDCANCEL and WM_CLOSE as Esc does (Cancel when it has
// one, OK for a box with OK alone), so a box is pressed from outside as from inside.
#pragma once

#include "kvwin/types.h"

// Buttons (the low four bits).
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONSTOP = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
// Default button.
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
// Modality and placement.
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;   // also topmost
inline constexpr UINT MB_TASKMODAL = 0x00002000;     // without an owner: modal to the main window
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;

// Shows a box modal to the owner (disabled meanwhile; null: no owner) and returns the id
// of the button that closed it (IDOK, IDCANCEL, IDYES, ...), or 0 when the box could not
// be shown or a quit message ended it. Called on a thread other than the GUI thread, the
// box is shown by the GUI thread while the caller waits answering its own sends (see
// kvwin/modal.h for a thread that keeps its boxes).
int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// A box captioned with the application's title and owned by the main window of the
// thread that shows it.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK, UINT helpId = 0);

namespace kvwin {

// The title AfxMessageBox gives its boxes; the program's file name until set.
void SetApplicationTitle(const wchar_t* title);

}  // namespace kvwin
