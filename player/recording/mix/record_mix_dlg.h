// CRecordMixDlg: the music video's progress, watching the render job on the mix worker
// every half second. It ends with IDOK at 100 percent, or with IDCANCEL when the job
// ended below it (a failed build, an aborted graph).
#pragma once

#include "mix_manager.h"
#include "progress_bar.h"
#include "uikit/list_base.h"

inline constexpr UINT_PTR TIMER_MIX_PROGRESS = 65560;

class CRecordMixDlg : public CListBase {
public:
    static constexpr UINT IDD = 104;

    explicit CRecordMixDlg(kvwin::Wnd* parent);

    // The job watched, set before DoModal (not owned).
    void SetJob(IMix* job) { m_pMix = job; }
    int Position() const { return m_position; }
    const RECT& BarRect() const { return m_barRect; }

    void DrawContent(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    recording::ProgressBarPictures m_pictures;
    int m_position = 0;   // thousandths
    RECT m_barRect{20, 168, 462, 199};
    IMix* m_pMix = nullptr;
};
