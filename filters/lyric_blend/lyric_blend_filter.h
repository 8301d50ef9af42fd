// CLyricBlendFilter draws the song title, the beat marks and two rows of karaoke lyrics
// into every RGB24 frame that passes through it, in place. The player feeds it through
// ILyricOverlay2 before connecting it; it keeps its own copy of the lyrics.
#pragma once

#include <QImage>
#include <array>
#include <memory>
#include <string>

#include "karvo/filters/lyric_overlay.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvo/lyric/raner_lyric.h"
#include "karvo/media/frame_view.h"
#include "karvo/media/transform_in_place.h"

class CLyricBlendFilter final : public karvo::media::TransformInPlaceFilter, public ILyricOverlay2 {
public:
    CLyricBlendFilter(IUnknown* outer, HRESULT* hr);
    ~CLyricBlendFilter() override;

    KVCOM_DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

    // ILyricOverlay2: each takes the receive lock, so a frame never sees half a change.
    HRESULT SetTimeCallback(int (*timeSource)()) override;
    HRESULT SetBeatImage(const QImage* image) override;
    HRESULT SetFont(const QFont* font) override;
    HRESULT SetTitle(const wchar_t* songName, const wchar_t* singerName) override;
    HRESULT SetTitleTime(int startMs, int endMs) override;
    HRESULT AddLyrics(ILyrics* part) override;
    HRESULT ClearLyrics() override;
    HRESULT SetLyricColor(const wchar_t* name, ILyricColor* color) override;
    HRESULT ClearLyricColors() override;

    // Only VideoInfo RGB24 of 24 bits with a sane layout connects.
    HRESULT CheckInputType(const karvo::media::MediaType* type) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const karvo::media::MediaType* type) override;
    // Lays the rows and titles out for the frame size once the input has connected.
    HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* receivePin) override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    // Draws into the sample; S_OK whatever could be drawn, so video always flows.
    HRESULT Transform(IMediaSample* sample) override;

private:
    HRESULT Layout();
    void SetRendererFont(const kvgdi::Font* font);
    void UpdateLyricTime(bool timed, REFERENCE_TIME start);
    void DrawFrame(const karvo::media::FrameView& frame);

    // Everything below is guarded by ReceiveLock().
    CLyricsData m_lyrics;
    std::wstring m_songName;
    std::wstring m_singerName;
    std::array<CRanerLyric, 2> m_titles{CRanerLyric(kFilterOutlineAlpha), CRanerLyric(kFilterOutlineAlpha)};
    std::array<CRanerLyric, 2> m_rowRenderers{CRanerLyric(kFilterOutlineAlpha), CRanerLyric(kFilterOutlineAlpha)};
    std::array<LyricLine, 2> m_rows;
    std::shared_ptr<const kvgdi::Font> m_defaultFont;    // "宋体" 30 px, or a sans-serif one
    std::shared_ptr<const kvgdi::Font> m_layoutFont;     // sizes the rows
    std::shared_ptr<const kvgdi::Font> m_rendererFont;   // what the renderers draw with
    QImage m_beatImage;                                  // premultiplied; null: none
    int m_beatImageTop = 340;
    int m_frameWidth = 640;
    int m_frameHeight = 480;
    int m_titleStartMs = 0;
    int m_titleEndMs = 10000;
    int (*m_timeSource)() = nullptr;
    REFERENCE_TIME m_segmentStart = 0;
    int m_lyricTime = 0;                    // ms x 1024, the last frame's
    REFERENCE_TIME m_titleTime = 0;         // 100 ns, the last frame's
    karvo::media::RgbLayout m_frameLayout{};   // of the input connection; width 0 until then
};
