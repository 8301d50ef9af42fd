/*
 * Shows the same score rows as the score window in a panel of its own, together with the pitch
 * curve, but without timers, movies or replay. SetScoreRecords has to fill the data before the
 * dialog is created, because OnInitDialog hands it to the curve through ShowScores.
 */
#include "singing/wnd_score_static.h"

#include <utility>

#include "karvona/karvona.h"
#include "kvwin/styles.h"
#include "singing/score_window.h"
#include "singing/sing_curved_line.h"
#include "uikit/kit_context.h"
#include "uikit/skin_names.h"

namespace {

constexpr const wchar_t* kCurveArea = L"RectCurvedLine";

}  // namespace

CWndScoreStatic::CWndScoreStatic(kvwin::Wnd* parent, const std::wstring& windowName)
    : CListBase(CScoreWnd::RegisterTemplate(), windowName, parent) {
    m_layered = 1;
}

// The curve is a child window, so it is released before the panel's own window.
CWndScoreStatic::~CWndScoreStatic() {
    m_pCurve.reset();
    DestroyWindow();
}

void CWndScoreStatic::SetScoreRecords(int count, const void* records, const void* summary, int lowestNote,
                                      int highestNote) {
    // Decodes the raw buffers into copies and passes them to the overload below, which takes over
    // the vector without copying it again.
    SetScoreRecords(CopyScoreRecords(records, count), DecodeScoreSummary(summary), lowestNote, highestNote);
}

void CWndScoreStatic::SetScoreRecords(std::vector<ScoreRecord> records, const ScoreSummary& summary, int lowestNote,
                                      int highestNote) {
    m_scoreRecords = std::move(records);
    m_summary = summary;
    m_lowestNote = lowestNote;
    m_highestNote = highestNote;
}

BOOL CWndScoreStatic::OnInitDialog() {
    CListBase::OnInitDialog();
    // The rows are the score window's, taken as they are written.
    const UIDefinitionTable* table = uikit::GetUIDefinitionTable();
    // Uses the overload without a client size, so the positions are not scaled to the panel.
    if (const UIDefinitionTable::Definition* rows = table ? table->Find(uikit::kWindowScore) : nullptr)
        m_scoreTexts = ReadScoreTextDefs(*rows);
    m_grades = GradePictures::FromStore();

    m_pCurve = std::make_unique<CSingCurvedLine>();
    RECT area{};
    // Without such an entry the curve is created with an empty rectangle.
    if (const UIStringDef* curveArea = m_records.FindStringByKey(kCurveArea)) area = curveArea->rect;
    m_pCurve->Create(L"", CSingCurvedLine::kStyle, area, this, kCurveId);
    m_pCurve->ShowWindow(SW_SHOW);
    ShowScores();
    return TRUE;
}

void CWndScoreStatic::ShowScores() {
    m_pCurve->LoadImages(kCurveResult);
    m_pCurve->SetScoreRecords(m_scoreRecords, m_summary, m_lowestNote, m_highestNote);
    m_scores = {KarvoGetScoreOfEmotion(), KarvoGetScoreOfPitch(), KarvoGetScoreOfBeat(), KarvoGetWeightedScore()};
    // All rows show at once, with no reveal.
    m_shown = m_scoreTexts.size();
    m_pCurve->m_mode = kCurvePanel;
    m_pCurve->SendMessage(uikit::GetKitProfile().messages.layeredRedraw);
}

int CWndScoreStatic::DrawBackground(kvgdi::Graphics* graphics) {
    CListBase::DrawBackground(graphics);
    DrawScoreTexts(*graphics, m_scoreTexts, m_shown, m_scores, m_grades, kScorePanelTextStyle);
    return 1;
}

void CWndScoreStatic::OnButtonClick(int id) {
    if (id == kCloseButton) OnOK();
}
