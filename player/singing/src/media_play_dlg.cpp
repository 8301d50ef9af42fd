/*
 * Builds a video graph with lyrics laid over the picture and shows it in a pop-up dialog. PlayFile
 * drops the former graph, wires source and lyric filter by hand, lets the graph render the rest,
 * then collects the control interfaces and fits the video into the client area. It leaves the
 * graph ready without calling Run itself. Graph events arrive as a window message, and painting is
 * passed to the presenter if there is one. The interface members hold references until
 * ReleaseMembers.
 */
#include "singing/media_play_dlg.h"

#include <mutex>
#include <utility>
#include <vector>

#include "graph_parts.h"
#include "karvo/filters/lyric_overlay.h"
#include "karvo/lyric/lyrics_data.h"
#include "karvo/media/filter_graph.h"
#include "kvwin/message_map.h"
#include "kvwin/paint.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "singing/video_fit.h"
#include "uikit/image_res_manager.h"
#include "uikit/ocx_manager.h"
#include "uikit/skin_names.h"

using singing::AsOaWindow;

namespace {

// Used with UnitPixel, so the size is in pixels and does not follow the screen's DPI.
constexpr float kLyricFontPixels = 30.0f;

// The dialog's template: a pop-up without controls (253 x 165 dialog units of the
// 8-point system font); the audition sizes and places it before PlayFile.
void RegisterMediaPlayTemplate() {
    // The template is registered once per process, however many dialogs are constructed.
    static std::once_flag once;
    std::call_once(once, [] {
        kvwin::DialogTemplate dialog;
        dialog.style = WS_POPUP;
        dialog.width = 380;
        dialog.height = 268;
        kvwin::RegisterDialogTemplate(CMediaPlayDlg::IDD, std::move(dialog));
    });
}

}  // namespace

CMediaPlayDlg::CMediaPlayDlg(kvwin::Wnd* parent, const std::wstring& fontFamily)
    : kvwin::Dialog(IDD, parent),
      m_font(std::make_unique<kvgdi::Font>(fontFamily.c_str(), kLyricFontPixels, kvgdi::FontStyleRegular,
                                           kvgdi::UnitPixel)) {
    RegisterMediaPlayTemplate();
    karvo::media::RegisterMediaClasses();
}

CMediaPlayDlg::~CMediaPlayDlg() {
    // The graph is stopped while its control interface is still held; after the release there
    // would be nothing left to stop it with.
    if (m_pMediaControl) m_pMediaControl->Stop();
    ReleaseMembers();
}

// Runs at destruction and before each new graph. PlayFile relies on the pointers being null
// afterwards: it tests m_pLyricFilter even when no component manager exists to fill it.
void CMediaPlayDlg::ReleaseMembers() {
    kvcom::SafeRelease(m_pGraph);
    kvcom::SafeRelease(m_pMediaControl);
    kvcom::SafeRelease(m_pMediaEvent);
    kvcom::SafeRelease(m_pBasicVideo);
    kvcom::SafeRelease(m_pVideoWindow);
    kvcom::SafeRelease(m_pPresenter);
    kvcom::SafeRelease(m_pMediaSeeking);
    kvcom::SafeRelease(m_pLyricFilter);
}

BOOL CMediaPlayDlg::OnInitDialog() {
    kvwin::Dialog::OnInitDialog();
    // Keeps the dialog's own drawing from covering the video window, which becomes its child.
    ModifyStyle(0, WS_CLIPCHILDREN);
    return TRUE;
}

void CMediaPlayDlg::PlayFile(const std::wstring& path) {
    m_videoPath = path;
    if (m_pMediaControl) m_pMediaControl->Stop();
    ReleaseMembers();

    // The dialog's window handle goes into the graph manager here and into the calls further down,
    // so the window has to exist before PlayFile is called.
    auto* manager = new CFGManagerPlayer(L"CFGManagerPlayer", nullptr, m_settings.map, AsOaWindow(GetSafeHwnd()));
    manager->QueryInterface(IID_IGraphBuilder2, reinterpret_cast<void**>(&m_pGraph));
    IBaseFilter* source = nullptr;
    m_pGraph->AddSourceFilter(path.c_str(), L"VideoSrc", &source);

    if (const COcxManager* components = COcxManager::GetInstance())
        components->CreateInstance(CLSID_LyricBlendFilter, IID_IBaseFilter, reinterpret_cast<void**>(&m_pLyricFilter));
    if (m_pLyricFilter) {
        // The filter joins the graph before its pins are used, since a graph only connects pins of
        // filters it contains. Its lyrics, font and colours are set before the connection is made.
        m_pGraph->AddFilter(m_pLyricFilter, L"Lyric Filter");
        SetupLyricFilter(m_pLyricFilter);
        // A null source gives a null pin here, so the connection is skipped.
        IPin* output = singing::FirstFreePin(source, PINDIR_OUTPUT);
        IPin* input = singing::FirstFreePin(m_pLyricFilter, PINDIR_INPUT);
        if (output && input) m_pGraph->Connect(output, input);
        kvcom::SafeRelease(output);
        kvcom::SafeRelease(input);
        IPin* lyricOutput = singing::OutputPinAt(m_pLyricFilter, 0);
        // Only the lyric filter's first output is rendered; the graph adds whatever is needed
        // downstream of it.
        if (lyricOutput) m_pGraph->Render(lyricOutput);
        kvcom::SafeRelease(lyricOutput);
    } else {
        // Without the filter the video plays without lyrics.
        IPin* output = singing::OutputPinAt(source, 0);
        if (output) m_pGraph->Render(output);
        kvcom::SafeRelease(output);
    }

    // Comes after rendering, because the video interfaces and the presenter depend on the filters
    // that are now in the graph.
    singing::QueryGraphMembers(m_pGraph, m_pMediaControl, m_pMediaEvent, m_pBasicVideo, m_pVideoWindow, m_pPresenter);
    m_pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pMediaSeeking));
    if (m_pMediaEvent) m_pMediaEvent->SetNotifyWindow(AsOaWindow(GetSafeHwnd()), kGraphEventMessage, 0);
    singing::AttachVideoWindow(m_pVideoWindow, GetSafeHwnd(), GetSafeHwnd());
    RECT client{};
    GetClientRect(&client);
    // Follows the attachment, so the video is placed relative to the dialog's client area.
    FitGraphVideo(client, m_nFitMode, m_pPresenter, m_pBasicVideo, m_pVideoWindow);
    // Gives back only the local reference; the graph holds its own on the filter.
    kvcom::SafeRelease(source);
}

// Hands the lyric file's contents to the filter through its overlay interface. Returns S_FALSE
// when the filter does not offer that interface; PlayFile ignores the result and still connects
// the filter.
HRESULT CMediaPlayDlg::SetupLyricFilter(IBaseFilter* filter) {
    ILyricOverlay2* overlay = nullptr;
    if (!filter || FAILED(filter->QueryInterface(IID_ILyricOverlay2, reinterpret_cast<void**>(&overlay))) || !overlay)
        return S_FALSE;
    // A missing or damaged file leaves the document empty: no lyrics and no title.
    CLyricsData document;
    document.LoadFile(m_lyricPath);

    const CImageResManager* store = CImageResManager::GetInstance();
    const kvgdi::Bitmap* beats = store ? store->GetImage(uikit::kPictureSmallBigBeatBat) : nullptr;
    // A missing picture is passed on as null, and the rest of the setup continues.
    overlay->SetBeatImage(beats ? &beats->GetQImage() : nullptr);
    overlay->SetFont(&m_font->GetQFont());
    overlay->SetTitle(document.SongName.c_str(), document.SingerName.c_str());
    std::vector<ILyrics*> parts;
    document.GetLyricsList(parts);
    for (ILyrics* part : parts) overlay->AddLyrics(part);
    // The filter copies each set; the copy lives until the loop ends.
    CLyricsData::ColorTable colors = document.Colors;
    for (auto& [name, color] : colors) overlay->SetLyricColor(name.c_str(), &color);
    overlay->Release();
    return S_OK;
}

// ---- messages ----

LRESULT CMediaPlayDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    static const kvwin::MessageEntry<CMediaPlayDlg> kMessages[] = {
        {kGraphEventMessage, &CMediaPlayDlg::OnGraphEvent},
        {WM_PAINT, &CMediaPlayDlg::OnPaintMessage},
    };
    return kvwin::RouteMessage<kvwin::Dialog>(this, kMessages, message, wParam, lParam);
}

LRESULT CMediaPlayDlg::OnGraphEvent(WPARAM, LPARAM) {
    // Nothing changes on any event: the video stops at its end.
    long code = 0;
    LONG_PTR param1 = 0;
    LONG_PTR param2 = 0;
    // One message can stand for several queued events, so the queue is emptied each time. The
    // timeout of 0 keeps the window thread from waiting, and the parameters of each event are
    // freed because they may own memory.
    while (m_pMediaEvent && m_pMediaEvent->GetEvent(&code, &param1, &param2, 0) == S_OK)
        m_pMediaEvent->FreeEventParams(code, param1, param2);
    return 0;
}

LRESULT CMediaPlayDlg::OnPaintMessage(WPARAM, LPARAM) {
    // BeginPaint and EndPaint run even without a presenter: they validate the window, and without
    // them WM_PAINT would keep coming back.
    PAINTSTRUCT paint;
    ::BeginPaint(GetSafeHwnd(), &paint);
    if (m_pPresenter) m_pPresenter->Paint(false);
    ::EndPaint(GetSafeHwnd(), &paint);
    return 0;
}
