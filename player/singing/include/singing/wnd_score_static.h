// CWndScoreStatic: the modal score panel of one song, for a rank list's score detail file
// or the song just auditioned: the score rows of the score window (read as written), the
// grade pictures and the whole song's pitch curve.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "singing/score_records.h"
#include "singing/score_texts.h"
#include "uikit/list_base.h"

class CSingCurvedLine;

class CWndScoreStatic : public CListBase {
public:
    static constexpr UINT IDD = 216;
    static constexpr int kCurveId = 100;
    static constexpr int kCloseButton = 113;

    // windowName selects the panel's own definition ("CScoreDetailWnd").
    CWndScoreStatic(kvwin::Wnd* parent, const std::wstring& windowName);
    ~CWndScoreStatic() override;

    // A copy of the records (null or a count below 1: none; a rank list passes a file's
    // count even when no records were read), the summary (28 bytes; null: zeros) and the
    // note range.
    void SetScoreRecords(int count, const void* records, const void* summary, int lowestNote, int highestNote);
    void SetScoreRecords(std::vector<ScoreRecord> records, const ScoreSummary& summary, int lowestNote, int highestNote);

    CSingCurvedLine* Curve() const { return m_pCurve.get(); }
    const std::vector<ScoreTextDef>& ScoreRows() const { return m_scoreTexts; }
    const ScoreValues& Scores() const { return m_scores; }

    int DrawBackground(kvgdi::Graphics* graphics) override;
    void OnButtonClick(int id) override;

protected:
    BOOL OnInitDialog() override;

private:
    void ShowScores();

    GradePictures m_grades;
    ScoreValues m_scores;
    std::unique_ptr<CSingCurvedLine> m_pCurve;
    std::vector<ScoreTextDef> m_scoreTexts;
    std::size_t m_shown = 0;
    ScoreSummary m_summary;
    std::vector<ScoreRecord> m_scoreRecords;
    int m_lowestNote = 0;
    int m_highestNote = 0;
};
