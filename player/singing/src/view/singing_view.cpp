// The singing view behind the shell's neighbour class: each of its objects wraps the
// window or player of this library that does the work.
#include "singing/singing_view.h"

#include <utility>

#include "kvgdi/font.h"
#include "player/karvona_player_app.h"
#include "player/neighbours/page_makers.h"
#include "player/play_queue.h"
#include "player_context.h"
#include "singing/dd_choice.h"
#include "singing/ding_diao_dlg.h"
#include "singing/engine_lyrics.h"
#include "singing/score_window.h"
#include "singing/sing_curved_line.h"
#include "singing/tuning_dlg.h"
#include "singing/video_player.h"
#include "singing/wnd_lyrics.h"
#include "uikit/skin_names.h"

namespace singing {
namespace {

// The window is constructed without a parent and with the alternate font family; the parent comes
// with Create, so the object can be configured before any window exists.
class LyricWindowPart : public player::LyricWindow {
public:
    LyricWindowPart() : m_window(nullptr, AlternateFontFamily()) {}

    BOOL Create(kvwin::Wnd* parent) override { return m_window.Create(CWndLyrics::IDD, parent); }
    HWND GetSafeHwnd() const override { return m_window.GetSafeHwnd(); }
    void SetRowRects(const RECT& upper, const RECT& lower) override { m_window.SetRowRects(upper, lower); }
    void SetRowFont(const std::wstring& family, float pixels) override {
        // Each call makes a new font and hands it over as a shared pointer, so it lives as long as
        // someone still uses it. The size is in pixels, not points.
        m_window.SetLyricFont(
            std::make_shared<kvgdi::Font>(family.c_str(), pixels, kvgdi::FontStyleRegular, kvgdi::UnitPixel));
    }
    void SetTimeSource(int (*timeSource)()) override { m_window.SetTimeSource(timeSource); }
    void Reset() override { m_window.Reset(); }
    void LoadFromEngine() override { m_window.LoadFromEngine(); }
    bool StartThread() override { return m_window.StartThread(); }
    void StopThread() override { m_window.StopThread(); }
    bool SaveLyricFile(const std::wstring& path) override { return m_window.GetLyricsData().SaveFile(path); }

private:
    CWndLyrics m_window;
};

class VideoPlayerPart : public player::VideoPlayer {
public:
    void SetHost(HWND videoControl) override { m_player.SetHostWindow(videoControl); }
    bool OpenFile(const std::wstring& path) override { return m_player.OpenFile(path); }
    bool OpenCamera(int cameraIndex) override { return m_player.OpenCamera(cameraIndex); }
    bool OpenPhotoShow(void** photos, int count) override { return m_player.OpenPhotoShow(photos, count); }
    bool RecordCamera(int cameraIndex, const std::wstring& outputPath) override {
        return m_player.RecordCamera(cameraIndex, outputPath);
    }
    bool RecordPhotoShow(void** photos, int count, const std::wstring& outputPath) override {
        return m_player.RecordPhotoShow(photos, count, outputPath);
    }
    void CloseGraph() override { m_player.CloseGraph(); }
    void FitVideo() override { m_player.FitVideo(); }
    // These three return the player's own pointers without adding a reference. Callers must not
    // release them and must not keep them past the next open, record or CloseGraph call, which
    // releases them. They are null while nothing is open, and MediaSeeking is filled for files
    // only.
    IMediaControl* MediaControl() const override { return m_player.m_pMediaControl; }
    IMediaSeeking* MediaSeeking() const override { return m_player.m_pMediaSeeking; }
    IMediaEventEx* MediaEvents() const override { return m_player.m_pMediaEvent; }

private:
    CVidoePlayer m_player;
};

class PitchCurvePart : public player::PitchCurve {
public:
    void LoadImages() override { m_curve.LoadImages(kCurveLive); }
    BOOL Create(kvwin::Wnd* parent, const RECT& rect, UINT id) override {
        return m_curve.Create(L"", CSingCurvedLine::kStyle, rect, parent, id);
    }
    void Start() override { m_curve.Start(); }
    // The engine's records stay the engine's: the curve only lets go of them.
    void TakeDown() override {
        // The live feed is stopped first, even when no window was created, so that the curve no
        // longer works on the engine's records while its window goes. The check below makes a call
        // without a window, or a second call, harmless.
        m_curve.StopLive();
        if (m_curve.GetSafeHwnd() == nullptr) return;
        m_curve.ShowWindow(SW_HIDE);
        m_curve.DestroyWindow();
    }

private:
    CSingCurvedLine m_curve;
};

// Indices here are row numbers, not key values: KeyValue translates a row such as ChosenIndex into
// the entry behind it. If only the tone's entries 2 and 5 are filled, row 2 gives 5, and row 0
// gives 0.
class KeyChoicePart : public player::KeyChoicePanel {
public:
    KeyChoicePart(kvwin::Wnd* parent, const ToneState& tone) : m_panel(parent, tone) {}
    INT_PTR DoModal() override { return m_panel.DoModal(); }
    int ChosenIndex() const override { return m_panel.SelectedRow(); }
    int KeyValue(int index) const override { return m_panel.ChoiceValue(index); }

private:
    CDDChoice m_panel;
};

// Acts as a factory: each New method returns a separate object that belongs to the caller, and
// nothing made here is kept.
class SingingViewPart : public player::SingingView {
public:
    std::unique_ptr<player::LyricWindow> NewLyricWindow() override { return std::make_unique<LyricWindowPart>(); }
    std::unique_ptr<player::VideoPlayer> NewVideoPlayer() override { return std::make_unique<VideoPlayerPart>(); }
    std::unique_ptr<player::PitchCurve> NewPitchCurve() override { return std::make_unique<PitchCurvePart>(); }

    INT_PTR RunScoreWindow(kvwin::Wnd* parent, const player::ScoreResult& result) override {
        // The window lives on the stack for the length of the modal loop. The scores and records
        // must be filled in before DoModal, which returns only when the window is closed.
        CScoreWnd window(uikit::kWindowScore, parent);
        window.m_nEmotionScore = result.emotion;
        window.m_nBeatScore = result.beat;
        window.m_nPitchScore = result.pitch;
        window.m_nWeightedScore = result.weighted;
        window.SetScoreRecords(result.recordCount, result.records, result.lowNote, result.highNote, result.summary);
        return window.DoModal();
    }

    std::unique_ptr<player::KeyChoicePanel> NewKeyChoice(kvwin::Wnd* parent) override {
        // Static so that the reference passed on stays valid. The panel picks its rows from the
        // tone state while it is constructed, so a later change of that state does not alter a
        // panel already made.
        static const ToneState kNoTone;
        const CKarvonaPlayerApp* app = GetPlayerApp();
        return std::make_unique<KeyChoicePart>(parent, app != nullptr ? app->m_toneState : kNoTone);
    }
};

// The lyrics, the lyric file saved with a take and the live curve's title name the song
// of the play queue's current entry; with no entry both names stay empty.
void NamesOfTheCurrentEntry(std::wstring& songName, std::wstring& singerName) {
    // With no current entry the function returns without writing to its arguments, so names left
    // over from an earlier song would stay; the caller has to pass empty strings.
    const CMissonManager* queue = CMissonManager::GetInstance();
    const CBaseMisson* current = queue != nullptr ? queue->GetCurrentMisson() : nullptr;
    if (current == nullptr) return;
    songName = current->m_song.m_strSongName;
    singerName = current->m_song.m_strSingerName;
}

}  // namespace

// Makes the singing view available to the shell, tells the lyrics where to find the current names,
// and registers makers for two pages. A page is not built here but each time its maker is called,
// and the maker hands back a plain pointer to a new object.
void AddSingingView(player::Neighbours& parts) {
    parts.singingView = std::make_unique<SingingViewPart>();
    SetCurrentSongNamesSource(&NamesOfTheCurrentEntry);
    player::RegisterPageMaker(player::kPageTuningConsole, [](const player::PageRequest& request) -> CListBase* {
        auto* console = new CTuningDlg;
        // The audio configuration is handed over before the page is returned, so whoever asked for
        // the console receives it already configured.
        console->SetAudioConfig(request.audioConfig);
        return console;
    });
    player::RegisterPageMaker(player::kPageVoiceKeyTest,
                              [](const player::PageRequest&) -> CListBase* { return new CDingDiaoDlg; });
}

}  // namespace singing
