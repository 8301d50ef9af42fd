// CMakeWavProg: the bar of the engine writing a recording's mix ("CDlgPross"), polling the
// engine every 100 ms until the file is complete; the ring tone maker drives one of its
// own with the poll off. Enter and Escape never close it.
#pragma once

#include <string>

#include "progress_bar.h"
#include "uikit/list_base.h"

inline constexpr UINT_PTR TIMER_MIX_SAVE_POLL = 65561;

class CMakeWavProg : public CListBase {
public:
    static constexpr UINT IDD = 208;

    CMakeWavProg();

    // The definition's "StrTitle" text; redrawn when the window exists.
    void SetTitle(const std::wstring& title);
    // Takes the position when it lies within the range; redraws in every case. The
    // position in force.
    int SetPos(int position);
    void SetRange(int minimum, int maximum) {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void SetEnginePoll(bool poll) { m_enginePoll = poll; }
    int Position() const { return m_position; }
    const RECT& BarRect() const { return m_barRect; }

    void DrawContent(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    int m_position = 0;
    int m_minimum = 0;
    int m_maximum = 0;
    recording::ProgressBarPictures m_pictures;
    RECT m_barRect{20, 168, 462, 199};
    bool m_enginePoll = false;
};
