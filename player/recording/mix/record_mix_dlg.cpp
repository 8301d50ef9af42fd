/*
 * Polls a render job by timer and shows its progress until the job is done or has ended early.
 * OnTimer turns the job's percent into thousandths, and DrawContent derives the fill's width, the
 * picture's crop and the text from that one number. The job is borrowed and read at each tick, so
 * it must outlive the dialog's run.
 */
#include "record_mix_dlg.h"

#include "kvgdi/graphics.h"

namespace {

constexpr UINT kProgressPeriodMs = 500;

}  // namespace

CRecordMixDlg::CRecordMixDlg(kvwin::Wnd* parent) : CListBase(IDD, L"CRecordMixDlg", parent) { m_layered = 1; }

BOOL CRecordMixDlg::OnInitDialog() {
    CListBase::OnInitDialog();
    SetAutoHide(0, m_idleTimeoutMs);
    CenterWindow(m_parentWnd);
    m_pictures = recording::LoadProgressBarPictures();
    m_barRect = recording::ProgressBarRect(*this, m_barRect);
    SetTimer(TIMER_MIX_PROGRESS, kProgressPeriodMs);
    return TRUE;
}

void CRecordMixDlg::OnTimer(UINT_PTR id) {
    if (id != TIMER_MIX_PROGRESS) {
        CListBase::OnTimer(id);
        return;
    }
    // The cast drops the fraction, so 99.9 counts as 99 and does not yet end the dialog. Without a
    // job the percent is 0 and the first tick closes with IDCANCEL.
    const int percent = m_pMix != nullptr ? static_cast<int>(m_pMix->GetProgress()) : 0;
    if (percent < 100) {
        m_position = percent * 1000 / 100;
        RedrawRect(&m_barRect);
        // A job that ended below 100 percent failed: nothing more will come.
        if (m_pMix == nullptr || m_pMix->HasEnded()) {
            KillTimer(TIMER_MIX_PROGRESS);
            EndDialog(IDCANCEL);
        }
        return;
    }
    m_position = 1000;
    RedrawRect(&m_barRect);
    KillTimer(TIMER_MIX_PROGRESS);
    EndDialog(IDOK);
}

void CRecordMixDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr || !m_pictures.Loaded()) return;
    const int barWidth = m_barRect.right - m_barRect.left;
    const int barHeight = m_barRect.bottom - m_barRect.top;
    kvgdi::Bitmap* back = m_pictures.back;
    kvgdi::Bitmap* fill = m_pictures.fill;
    graphics->DrawImage(back, kvgdi::Rect(m_barRect.left, m_barRect.top, barWidth, barHeight), 0, 0,
                        static_cast<kvgdi::INT>(back->GetWidth()), static_cast<kvgdi::INT>(back->GetHeight()), kvgdi::UnitPixel);
    // The fill's left part at its own width share: cropped, never squeezed.
    const int filled = barWidth * m_position / 1000;
    // At 450 thousandths a bar 442 wide is filled for 198 pixels, and a picture 200 wide would
    // give its left 90.
    const int source = static_cast<int>(fill->GetWidth()) * m_position / 1000;
    // Near the start either width can round down to 0, and then no fill is drawn.
    if (filled > 0 && source > 0)
        graphics->DrawImage(fill, kvgdi::Rect(m_barRect.left, m_barRect.top, filled, barHeight), 0, 0, source,
                            static_cast<kvgdi::INT>(fill->GetHeight()), kvgdi::UnitPixel);
    recording::DrawOutlinedPercent(*graphics, m_barRect, m_position * 100 / 1000);
}
