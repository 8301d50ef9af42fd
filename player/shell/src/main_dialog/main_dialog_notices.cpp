// The main dialog's two notice windows and the tips of network errors.
#include <cstdio>
#include <memory>

#include "kvwin/window_api.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"

namespace {

// Shows short messages over the main dialog in two ways. ShowNotice and ShowBottomNotice share
// ShowNoticeIn, which makes each notice window at its first use and then reuses it. Network errors
// go from OnNetError through the table of tips to the message dialogs and do not touch the notice
// windows.
constexpr int kNoticeDisplayMs = 5000;
constexpr int kNoticeOpacity = 255;
// The bottom notice stands this far above the client area's bottom.
constexpr int kBottomNoticeRise = 200;

struct NetErrorTip {
    const wchar_t* text;
    std::uint32_t colour;   // ARGB of the outline
    int displayMs;
};

constexpr std::uint32_t kAlarmColour = 0xFEFF0000;
constexpr std::uint32_t kInfoColour = 0xFE1C6AAD;

// UM_NET_ERROR's codes 0 to 7; code 5 fills in the number it carries, code 6 shows the
// text it carries.
constexpr NetErrorTip kNetErrorTips[] = {
    {L"数据获取失败，请检查网络或重试！", kAlarmColour, 3000},
    {L"没有找到您想要的结果，请返回！", kAlarmColour, 3000},
    {L"收藏歌曲成功", kInfoColour, 3000},
    {L"收藏歌曲失败", kAlarmColour, 3000},
    {L"获得用户权限失败", kAlarmColour, 3000},
    {L"歌曲文件上传请求失败:代码%d", kAlarmColour, 10000},
    {nullptr, kInfoColour, 10000},
    {L"歌曲已经收藏", kAlarmColour, 3000},
};
// Both codes are also row numbers in kNetErrorTips, so reordering that table means changing them
// too.
constexpr WPARAM kNetErrorUploadCode = 5;
constexpr WPARAM kNetErrorTextCode = 6;

}  // namespace

void CKarvonaPlayerDlg::ShowNoticeIn(std::unique_ptr<player::NoticeWindow>& notice, const wchar_t* windowName,
                                     const std::wstring& text, bool bottom) {
    if (!notice) {
        notice = player::TheMessageDialogs().NewNotice(this, windowName, player::kNoticeTextItem);
        if (!notice) return;
    }
    // The notice object can exist without a window. If creation fails the object is kept, and the
    // next notice tries again.
    if (notice->GetSafeHwnd() == nullptr && !notice->Create(this)) return;
    // The window is hidden while its text and place change and shown again last, so no
    // half-changed notice is seen.
    const HWND window = notice->GetSafeHwnd();
    ::ShowWindow(window, SW_HIDE);
    notice->SetDisplayTime(kNoticeDisplayMs);
    notice->SetOpacity(kNoticeOpacity);
    notice->RestartHideTimer();
    notice->SetText(player::kNoticeTextItem, text);
    constexpr UINT kQuiet = SWP_NOZORDER | SWP_NOACTIVATE;
    // The bottom notice spans the client's width, and its top is 200 above the client's bottom:
    // 568 below the page origin for a client height of 768. The other notice keeps its own size.
    if (bottom) {
        RECT client{};
        GetClientRect(&client);
        ::SetWindowPos(window, nullptr, m_ptPageOrigin.x, m_ptPageOrigin.y + client.bottom - kBottomNoticeRise,
                       client.right, notice->RecordHeight(), kQuiet);
    } else {
        ::SetWindowPos(window, nullptr, m_ptPageOrigin.x, m_ptPageOrigin.y, 0, 0, kQuiet | SWP_NOSIZE);
    }
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    PostMessage(WM_SETFOCUS);
}

void CKarvonaPlayerDlg::ShowNotice(const std::wstring& text) { ShowNoticeIn(m_noticeDlg, L"CNextInfoDlg", text, false); }

void CKarvonaPlayerDlg::ShowBottomNotice(const std::wstring& text) {
    ShowNoticeIn(m_bottomNoticeDlg, L"CNextKeyInfoDlg", text, true);
}

LRESULT CKarvonaPlayerDlg::OnNetError(WPARAM wParam, LPARAM lParam) {
    // Code 6's text is the sender's heap block: freed here whatever happens to it.
    std::unique_ptr<std::wstring> carried;
    // Done before the range check, and for this code alone: with code 5, lParam is a number and
    // not a pointer.
    if (wParam == kNetErrorTextCode) carried.reset(reinterpret_cast<std::wstring*>(lParam));
    // WPARAM is unsigned, so a negative code arrives as a huge one and is dropped here as well.
    if (wParam >= std::size(kNetErrorTips)) return 0;
    const NetErrorTip& tip = kNetErrorTips[wParam];
    std::wstring text;
    if (wParam == kNetErrorUploadCode) {
        wchar_t line[128];
        std::swprintf(line, std::size(line), tip.text, static_cast<int>(lParam));
        text = line;
    } else if (wParam == kNetErrorTextCode) {
        // This row's text is null, so it must not reach the last branch. A null lParam leaves the
        // tip's text empty.
        if (carried) text = *carried;
    } else {
        text = tip.text;
    }
    player::TheMessageDialogs().ShowTipText(player::kNoticeTextItem, tip.displayMs, text, tip.colour);
    return 0;
}

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::NoticesArea() {
    static const MessageEntry messages[] = {
        {UM_NET_ERROR, &CKarvonaPlayerDlg::OnNetError},
    };
    return {messages, {}, {}};
}
