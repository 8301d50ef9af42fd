/*
 * Shows a bar that fills while a mix is written and closes itself when the writing ends. With the
 * poll on, a timer reads the engine's state and play time into the position, which DrawContent
 * turns into a width. With it off, the owner feeds SetPos and nothing here ends the dialog. The
 * range has to be set first, since it starts as 0 to 0 and then admits no position but 0.
 */
#include "make_wav_prog.h"

#include <chrono>
#include <thread>

#include "karvona/karvona.h"
#include "kvgdi/graphics.h"
#include "kvwin/window_api.h"
#include "uikit/kit_utilities.h"

namespace {

constexpr UINT kSavePollMs = 100;
// The engine renames its file into place as it reports the end.
constexpr auto kAfterSaveWait = std::chrono::milliseconds(500);

}  // namespace

CMakeWavProg::CMakeWavProg() : CListBase(IDD, L"CDlgPross", nullptr) { m_layered = 1; }

BOOL CMakeWavProg::OnInitDialog() {
    CListBase::OnInitDialog();
    CenterWindow(kvwin::Wnd::FromHandle(kvwin::GetMainWindow()));
    SetAutoHide(0, m_idleTimeoutMs);
    m_pictures = recording::LoadProgressBarPictures();
    m_barRect = recording::ProgressBarRect(*this, m_barRect);
    // The flag is read only here, so changing it once the dialog is open has no effect.
    if (m_enginePoll) SetTimer(TIMER_MIX_SAVE_POLL, kSavePollMs);
    return TRUE;
}

void CMakeWavProg::SetTitle(const std::wstring& title) {
    UIStringDef* element = Records().FindStringByKey(L"StrTitle");
    if (element == nullptr) return;
    element->text = title;
    if (GetSafeHwnd() != nullptr) RedrawRect(&element->rect);
}

int CMakeWavProg::SetPos(int position) {
    // A value outside the range is dropped, not clamped: with 0 to 120, a call with 130 leaves the
    // bar where it was.
    if (position >= m_minimum && position <= m_maximum) m_position = position;
    if (GetSafeHwnd() != nullptr) RedrawRect(nullptr);
    return m_position;
}

void CMakeWavProg::OnTimer(UINT_PTR id) {
    if (id != TIMER_MIX_SAVE_POLL) {
        CListBase::OnTimer(id);
        return;
    }
    if (GetRecMixState() != 0) {
        const int written = GetRecMixPlayTime();
        if (written >= m_minimum && written <= m_maximum) m_position = written;
        RedrawRect(nullptr);
        return;
    }
    std::this_thread::sleep_for(kAfterSaveWait);
    KillTimer(TIMER_MIX_SAVE_POLL);
    EndDialog(IDOK);
}

void CMakeWavProg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr || !m_pictures.Loaded()) return;
    const int barWidth = m_barRect.right - m_barRect.left;
    const int barHeight = m_barRect.bottom - m_barRect.top;
    if (barWidth <= 0 || barHeight <= 0) return;
    DrawImageNinePatch(m_pictures.back, graphics, 10, 5, m_barRect.left, m_barRect.top, barWidth, barHeight);
    // A take under a second has no range: its bar stays empty rather than divide by it.
    const int range = m_maximum - m_minimum;
    if (range <= 0) return;
    kvgdi::Bitmap band(barWidth, barHeight, kvgdi::PixelFormat32bppARGB);
    {
        // The inner scope ends the drawing on the band before the band is read as an image below.
        kvgdi::Graphics bandGraphics(&band);
        DrawImageNinePatch(m_pictures.fill, &bandGraphics, 10, 2, 0, 0, barWidth, barHeight);
    }
    // Position 30 in a range of 0 to 120 on a bar 442 wide gives 110 pixels; in whole numbers 30 /
    // 120 would be 0.
    const int shown = static_cast<int>(static_cast<double>(m_position) / range * barWidth);
    if (shown > 0) graphics->DrawImage(&band, m_barRect.left, m_barRect.top, 0, 0, shown, barHeight, kvgdi::UnitPixel);
}
