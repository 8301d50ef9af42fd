// What the settings page and the device pages have alike: three tabs (speaker,
// microphone, camera), the device box with a drop-down list per tab below it, and the
// camera preview in its host. Each page owns one and calls it from its handlers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "lobby/capture_video.h"
#include "lobby/device_maps.h"
#include "lobbykit/my_list_dlg.h"

class CLobbyPage;
class CxSkinButtonKarvo;

namespace lobby {

enum class DeviceTab { None = 0, Speaker = 1, Microphone = 2, Camera = 3 };

// The lists' owner ids, which UM_LIST_SELECTED carries back.
inline constexpr int kOutputListOwner = 8;
inline constexpr int kInputListOwner = 9;
inline constexpr int kCameraListOwner = 10;

inline constexpr const wchar_t* kNoDeviceText = L"没发现合适的设备";

class DevicePagePart {
public:
    explicit DevicePagePart(CLobbyPage& page);
    ~DevicePagePart();

    // The two sound lists from the device maps (row = device index), made hidden.
    void MakeSoundLists(const DeviceMap& outputs, int outputSelection, const DeviceMap& inputs, int inputSelection);
    // The camera list from the enumeration, made hidden; the names are kept.
    void MakeCameraList(int selection);
    // Lists the cameras again and refills the camera list; false when there is none.
    bool RefillCameras(int selection);
    // The preview host at the page's position plus the preview box, hidden.
    void MakeHost();

    void HideLists();
    // A click in the device box: the tab's list opens below the box, or closes when open.
    void ToggleList(DeviceTab tab);
    // Destroys the preview and starts a new one on the camera inside the host, shown.
    void StartPreview(int cameraIndex);
    // Destroys the preview and hides the host.
    void StopPreview();
    // WM_MOVE: hidden lists below the box, the host over the preview box.
    void FollowPage();
    // The device box's look follows the pointer; true when it changed.
    bool SetHover(POINT point);
    // The tab buttons 101 to 103 of the definition: only the shown tab has its down image.
    void SetTabImages(DeviceTab tab);
    // The pages' own push buttons 1006 to 1008 of the three tabs: their pictures and places.
    static void PlaceTabPushButtons(CxSkinButtonKarvo& micIn, CxSkinButtonKarvo& micOut, CxSkinButtonKarvo& video);

    // The device box and the chosen device's name (or "没发现合适的设备").
    void DrawDeviceBox(kvgdi::Graphics& graphics, DeviceTab tab, bool outputsKnown, bool inputsKnown);
    std::wstring DeviceText(DeviceTab tab, bool outputsKnown, bool inputsKnown) const;

    void DestroyAll();

    CMyListDlg* OutputList() const { return m_output.get(); }
    CMyListDlg* InputList() const { return m_input.get(); }
    CMyListDlg* CameraList() const { return m_camera.get(); }
    CVideoCapture* Host() const { return m_host.get(); }
    CCaptureVideo* Preview() const { return m_preview.get(); }
    const std::vector<std::wstring>& Cameras() const { return m_cameras; }

private:
    std::unique_ptr<CMyListDlg> MakeList(int ownerId, int selection, const std::vector<std::wstring>& rows,
                                          const std::vector<int>& indexes);
    void PlaceList(CMyListDlg& list, bool show);

    CLobbyPage& m_page;
    std::unique_ptr<CMyListDlg> m_output;
    std::unique_ptr<CMyListDlg> m_input;
    std::unique_ptr<CMyListDlg> m_camera;
    std::unique_ptr<CVideoCapture> m_host;
    std::unique_ptr<CCaptureVideo> m_preview;
    std::vector<std::wstring> m_cameras;
    bool m_hover = false;
    kvgdi::Bitmap* m_boxUp = nullptr;      // the picture store's
    kvgdi::Bitmap* m_boxOver = nullptr;
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::SolidBrush m_textBrush;
    kvgdi::StringFormat m_format;
};

}  // namespace lobby
