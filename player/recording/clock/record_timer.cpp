/*
 * Counts the ticks of a one-second window timer and puts the count into the window's text before
 * each repaint. Opening the dialog already starts the timer; Start and Resume set it again, Start
 * from zero and Resume from the kept count. StopCounting ends only the ticks, so the count
 * survives a pause.
 */
#include "record_timer.h"

#include <cwchar>

#include "player/main_dialog_messages.h"
#include "uikit/kit_context.h"

namespace {

constexpr UINT kSecondMs = 1000;
// The clock stands this far left of and above the main dialog's client bottom right.
constexpr int kFromRight = 72;
constexpr int kFromBottom = 257;

}  // namespace

CRecordTimer::CRecordTimer(kvwin::Wnd* parent) : CListBase(IDD, L"CRecordTimer", parent) { m_layered = 1; }

std::wstring CRecordTimer::TimeText(int seconds) {
    wchar_t text[32];
    // Minutes never roll over into hours: 75 gives 01:15 and 3725 gives 62:05.
    if (seconds >= 60) std::swprintf(text, 32, L"%02d:%02d", seconds / 60, seconds % 60);
    else std::swprintf(text, 32, L"00:%02d", seconds);
    return text;
}

BOOL CRecordTimer::OnInitDialog() {
    CListBase::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    if (kvwin::Wnd* main = m_parentWnd) {
        RECT window{};
        RECT client{};
        main->GetWindowRect(&window);
        main->GetClientRect(&client);
        // With the main window at 100,50 and a client area of 1024 x 768, the clock lands at
        // 1052,561.
        MoveWindow(window.left + client.right - kFromRight, window.top + client.bottom - kFromBottom,
                   m_records.background.width, m_records.background.height, TRUE);
    }
    SetTimer(TIMER_RECORD_CLOCK, kSecondMs);
    return TRUE;
}

void CRecordTimer::UpdateText() {
    if (UIStringDef* text = m_records.FindStringByKey(L"RecordTimer\\Time")) text->text = TimeText(m_seconds);
}

void CRecordTimer::RedrawNow() {
    const uikit::KitMessages& messages = uikit::GetKitProfile().messages;
    SendMessage(messages.redrawAll);
    SendMessage(messages.layeredRedraw);
}

void CRecordTimer::Start() {
    m_seconds = 0;
    UpdateText();
    RedrawNow();
    // Setting the same timer id replaces the running timer, so the first second is a full one.
    SetTimer(TIMER_RECORD_CLOCK, kSecondMs);
}

void CRecordTimer::Resume() {
    UpdateText();
    RedrawNow();
    SetTimer(TIMER_RECORD_CLOCK, kSecondMs);
}

void CRecordTimer::StopCounting() { KillTimer(TIMER_RECORD_CLOCK); }

void CRecordTimer::OnTimer(UINT_PTR id) {
    if (id == TIMER_RECORD_CLOCK) {
        ++m_seconds;
        UpdateText();
        RedrawRect(nullptr);
    }
    CListBase::OnTimer(id);
}
