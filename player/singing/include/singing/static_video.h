// CStaticVideo: the static control (1000 of the main dialog) the background video shows
// in. It paints nothing of its own; a new size places the video again.
#pragma once

#include "kvwin/static_control.h"

class CVidoePlayer;

class CStaticVideo : public kvwin::Static {
public:
    static constexpr UINT IDC = 1000;

    // The player whose video this control hosts (the main dialog sets both pointers).
    void SetPlayer(CVidoePlayer* player) { m_pPlayer = player; }
    CVidoePlayer* GetPlayer() const { return m_pPlayer; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);
    LRESULT OnSizeMessage(WPARAM wParam, LPARAM lParam);

    CVidoePlayer* m_pPlayer = nullptr;
};
