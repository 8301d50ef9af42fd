// CMediaPlayDlg: the borderless pop-up of the recording audition that plays the recorded
// background video with the lyrics drawn in: a file graph through the lyric blend filter,
// fed from the recording's lyric file. Its owner sizes and places it, calls PlayFile, then
// runs and seeks the graph through m_pMediaControl and m_pMediaSeeking. The video stops at
// its end.
#pragma once

#include <memory>
#include <string>

#include "karvo/media/graph_host.h"
#include "kvgdi/font.h"
#include "kvwin/dialog.h"
#include "singing/graph_settings.h"

class CMediaPlayDlg : public kvwin::Dialog {
public:
    static constexpr UINT IDD = 107;
    // The message the graph posts its events to the dialog with.
    static constexpr UINT kGraphEventMessage = 5148;

    // fontFamily is the application's font family: the lyrics draw in it at 30 px.
    CMediaPlayDlg(kvwin::Wnd* parent, const std::wstring& fontFamily);
    // Stops the graph and releases it; the font goes last, as the filter draws with it.
    ~CMediaPlayDlg() override;

    // The lyric file handed to the filter by the next PlayFile.
    void SetLyricFile(const std::wstring& path) { m_lyricPath = path; }
    // Builds the graph of the video file (stopped), after stopping and releasing the last.
    void PlayFile(const std::wstring& path);
    // Hands the lyric file, the beat picture, the font, the title and the colours to the
    // lyric filter: S_OK, or S_FALSE when it is no lyric overlay.
    HRESULT SetupLyricFilter(IBaseFilter* filter);

    // Read and driven by the audition.
    IMediaControl* m_pMediaControl = nullptr;
    IMediaSeeking* m_pMediaSeeking = nullptr;
    int m_nFitMode = 4;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;

private:
    LRESULT OnGraphEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnPaintMessage(WPARAM wParam, LPARAM lParam);
    void ReleaseMembers();

    IGraphBuilder2* m_pGraph = nullptr;
    IMediaEventEx* m_pMediaEvent = nullptr;
    IBasicVideo* m_pBasicVideo = nullptr;
    IVideoWindow* m_pVideoWindow = nullptr;
    IVideoPresenter* m_pPresenter = nullptr;
    IBaseFilter* m_pLyricFilter = nullptr;
    GraphSettings m_settings;
    std::unique_ptr<kvgdi::Font> m_font;
    std::wstring m_videoPath;
    std::wstring m_lyricPath;
};
