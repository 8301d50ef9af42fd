// The player's notices and questions: the timed notice windows (CInfoDlg), the tip over
// the main dialog, the OK/Cancel question and the notice with OK and Cancel. The message
// dialogs implement this class and the program's main installs it (neighbours.h); until
// then a stand-in shows nothing and answers IDCANCEL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kvwin/types.h"

namespace kvwin {
class Wnd;
}

namespace player {

// A timed notice window (dialog 180).
class NoticeWindow {
public:
    virtual ~NoticeWindow() = default;
    // Hidden until shown.
    virtual BOOL Create(kvwin::Wnd* parent) = 0;
    virtual HWND GetSafeHwnd() const = 0;
    // False when the notice's definition has no such text item.
    virtual bool SetText(int itemId, const std::wstring& text) = 0;
    virtual void SetDisplayTime(int ms) = 0;
    virtual void SetOpacity(int alpha) = 0;
    // Stops its hide and fade timers and starts the hide timer with the display time.
    virtual void RestartHideTimer() = 0;
    // The height of its window record.
    virtual int RecordHeight() const = 0;
    // The colour (ARGB) of the outline around its text; a notice without one ignores it.
    virtual void SetOutlineColour(std::uint32_t /*argb*/) {}
};

inline constexpr int kNoticeTextItem = 1024;

class MessageDialogs {
public:
    virtual ~MessageDialogs() = default;
    // Null when none can be made; the shell then shows no notice.
    virtual std::unique_ptr<NoticeWindow> NewNotice(kvwin::Wnd* parent, const std::wstring& windowName, int itemId) = 0;
    // The main dialog's one tip: the item's text followed by this text, outlined in the
    // colour, for the display time (0: until the next tip).
    virtual void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb) = 0;
    // CDlgOkCancel, modal: IDOK or IDCANCEL.
    virtual INT_PTR RunOkCancel(kvwin::Wnd* parent, const std::wstring& windowName) = 0;
    // CDlgWav2mp3Over, modal, with its auto-hide time (0: off).
    virtual INT_PTR RunNoticeOkCancel(kvwin::Wnd* parent, const std::wstring& windowName, int hideMs) = 0;
};

}  // namespace player
