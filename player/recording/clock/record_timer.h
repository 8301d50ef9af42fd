// CRecordTimer: the small layered window near the main dialog's bottom right that counts
// a recording's time in minutes and seconds, in the definition's "RecordTimer\Time" text.
#pragma once

#include <string>

#include "uikit/list_base.h"

class CRecordTimer : public CListBase {
public:
    static constexpr UINT IDD = 165;

    explicit CRecordTimer(kvwin::Wnd* parent);

    // From 0, redrawn at once, counting every second.
    void Start();
    // Redrawn at once and counting again from where it stood.
    void Resume();
    // The owner's pause and end: the count stops (and for the end goes back to 0).
    void StopCounting();
    void ResetCount() { m_seconds = 0; }
    int Seconds() const { return m_seconds; }

    // "00:59", "01:00", "100:00".
    static std::wstring TimeText(int seconds);

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    void UpdateText();
    void RedrawNow();

    int m_seconds = 0;
};
