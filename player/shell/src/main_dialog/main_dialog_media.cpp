// The background video's graph events, sound device changes and the main background
// picture of the main dialog.
#include "karvo/media/graph_interfaces.h"
#include "karvo/media/media_results.h"
#include "karvona/karvona.h"
#include "kvwin/devices.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/main_dialog_messages.h"
#include "player/neighbours/neighbours.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"
#include "uikit/skin_names.h"

CKarvonaPlayerDlg::Area CKarvonaPlayerDlg::MediaArea() {
    static const MessageEntry messages[] = {
        {UM_GRAPH_EVENT, &CKarvonaPlayerDlg::OnGraphEvent},
        {WM_DEVICECHANGE, &CKarvonaPlayerDlg::OnDeviceChange},
        {UM_MAIN_BACKGROUND, &CKarvonaPlayerDlg::OnMainBackground},
    };
    return {messages, {}, {}};
}

// A background video that ends starts again from its beginning.
LRESULT CKarvonaPlayerDlg::OnGraphEvent(WPARAM, LPARAM) {
    IMediaEventEx* events = m_pVideoPlayer ? m_pVideoPlayer->MediaEvents() : nullptr;
    if (events == nullptr) return 0;
    long code = 0;
    LONG_PTR first = 0;
    LONG_PTR second = 0;
    while (events->GetEvent(&code, &first, &second, 0) == S_OK) {
        if (code == EC_COMPLETE) {
            if (IMediaSeeking* seeking = m_pVideoPlayer->MediaSeeking()) {
                LONGLONG start = 0;
                seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
            }
        }
        events->FreeEventParams(code, first, second);
    }
    return 0;
}

// A sound card that comes or goes: the engine learns of it.
LRESULT CKarvonaPlayerDlg::OnDeviceChange(WPARAM wParam, LPARAM lParam) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (header != nullptr && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(lParam);
        if (device->dbcc_classguid == KSCATEGORY_AUDIO) {
            if (wParam == DBT_DEVICEARRIVAL) KarvoSetDeviceError(0);
            else if (wParam == DBT_DEVICEREMOVECOMPLETE) KarvoSetDeviceError(1);
        }
    }
    return DefWindowProc(WM_DEVICECHANGE, wParam, lParam);
}

LRESULT CKarvonaPlayerDlg::OnMainBackground(WPARAM, LPARAM) {
    CKarvonaPlayerApp* app = GetPlayerApp();
    if (app == nullptr) return 0;
    const std::wstring& relative = app->m_settings.uiConfig.m_mainBK.m_path;
    if (relative.empty() || !StaysUnderProgramFolder(relative)) return 0;
    std::unique_ptr<kvgdi::Bitmap> picture;
    if (LoadImageFile(ProgramPath(relative), picture) == 0) return 0;
    CImageResManager::GetInstance()->SetImage(uikit::kPictureMainBackground, std::move(picture));
    // The record borrowed the picture it replaced; it takes the new one at once.
    LoadBackground(m_records.background.stretch);
    RedrawWindow();
    return 0;
}
