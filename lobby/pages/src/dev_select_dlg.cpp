/*
 * Runs the modal page on which the member picks the playback and recording devices and looks at
 * the camera; a second class uses the same code with another dialog template. Buttons, list
 * choices and clicks all work on one DevicePagePart, which holds the lists and the preview, while
 * m_tab says which device kind is showing. The selected rows stay in the lists until Confirm or
 * CancelChoice writes an input and an output into the main window's devices and closes the page.
 */
#include "lobby/dev_select_dlg.h"

#include "device_page_part.h"
#include "karvona/karvona.h"
#include "kvgdi/graphics.h"
#include "kvwin/window_api.h"
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/window_helpers.h"
#include "lobbykit/lobby_kit.h"
#include "page_layout.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

// The strings that mark the active tab: entry i belongs to the tab whose value is i + 1.
constexpr int kTabStrings[] = {5002, 5003, 5004};

}  // namespace

CDevSelectAvailable::CDevSelectAvailable(CKarvoMobileDlg& main)
    : CDevSelectAvailable(IDD_DEV_SELECT_AVAILABLE, main) {}

CDevSelectAvailable::CDevSelectAvailable(UINT templateId, CKarvoMobileDlg& main)
    : CLobbyPage(templateId, L"CDevSelectAvailable", &main), m_main(main) {
    RegisterPageResources();
    m_part = std::make_unique<DevicePagePart>(*this);
}

// The window has to go while this class is still whole: DestroyWindow leads to OnDestroy, which
// needs m_part, and from the base destructor this override would no longer be reached.
CDevSelectAvailable::~CDevSelectAvailable() {
    DestroyWindow();
    m_part.reset();
}

CDevSelectDisAvailable::CDevSelectDisAvailable(CKarvoMobileDlg& main)
    : CDevSelectAvailable(IDD_DEV_SELECT_DISAVAILABLE, main) {}

DeviceTab CDevSelectAvailable::Tab() const { return DeviceTab(m_tab); }

int CDevSelectAvailable::FirstOutputRow() const { return m_main.Devices().m_currentOutputIndex; }
int CDevSelectAvailable::FirstInputRow() const { return m_main.Devices().m_currentInputIndex; }

void CDevSelectAvailable::DoDataExchange(kvwin::DataExchange* exchange) {
    CLobbyPage::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, 1006, m_micInButton);
    kvwin::DDX_Control(exchange, 1007, m_micOutButton);
    kvwin::DDX_Control(exchange, 1008, m_videoButton);
}

// Loads nothing; SelectTab names and loads the background each time the tab changes.
void CDevSelectAvailable::LoadImages() {}

BOOL CDevSelectAvailable::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    SetWindowText(kDevSelectWindowText);
    BecomeLayeredPopup();
    DevicePagePart::PlaceTabPushButtons(m_micInButton, m_micOutButton, m_videoButton);
    LobbyDevices& devices = m_main.Devices();
    // The lists must exist before the first tab is chosen below, since OnButtonClick and SelectTab
    // work on them through the part.
    m_part->MakeSoundLists(devices.m_outputMap, FirstOutputRow(), devices.m_inputMap, FirstInputRow());
    // Names are remembered, not rows, because the index of a device can shift while the page is
    // open; CancelChoice looks them up again.
    m_outputNameAtOpening = devices.m_currentOutputName;
    m_inputNameAtOpening = devices.m_currentInputName;
    m_part->MakeCameraList(0);
    // The test sound belongs to the page for devices that have gone.
    if (!HasTestSound()) {
        if (kvwin::Wnd* test = GetDlgItem(107)) test->ShowWindow(SW_HIDE);
    }
    CentreOnScreen();
    ShowWindow(SW_SHOW);
    m_part->MakeHost();
    // The first tab is opened by the same path as a click, so the strings, tab pictures and
    // background are set in one place.
    OnButtonClick(101);
    for (CxSkinButtonKarvo* push : {&m_micInButton, &m_micOutButton, &m_videoButton}) push->ShowWindow(SW_HIDE);
    return TRUE;
}

// The tab strings are set even when the tab stays the same, and the fallback below depends on it.
// If the camera tab is asked for from the speaker tab and RefillCameras returns false, string 5004
// has already been marked; the inner call marks 5002 again and returns at once, with m_tab never
// changed.
void CDevSelectAvailable::SelectTab(DeviceTab tab) {
    for (int i = 0; i < 3; ++i) {
        if (UIStringDef* string = FindString(kTabStrings[i])) string->shown = int(tab) == i + 1 ? 1 : 0;
    }
    if (tab == Tab()) return;
    if (tab == DeviceTab::Camera) {
        if (!m_part->RefillCameras(m_main.Devices().m_cameraIndex)) {
            ::SetFocus(nullptr);
            // Goes only one level deep, as the speaker tab does not enter the camera branch.
            SelectTab(DeviceTab::Speaker);
            return;
        }
        m_part->StartPreview(m_main.Devices().m_cameraIndex);
        m_records.background.imageName = L"SettingBK_Video";
    } else {
        m_part->HideLists();
        // Leaving the camera tab ends the preview, so the camera does not keep running behind the
        // sound tabs.
        m_part->StopPreview();
        m_records.background.imageName = tab == DeviceTab::Speaker ? L"DevChangeBK_AudioOut" : L"DevChangeBK_AudioIn";
    }
    // Set before the repaint, because DrawContent asks Tab() which device box to draw.
    m_tab = int(tab);
    m_part->SetTabImages(tab);
    LoadBackground(0);
    RedrawRect(nullptr);
}

// Any button first closes an open list. 101 to 103 change the tab, 104 confirms, and 105 and 106
// both cancel.
void CDevSelectAvailable::OnButtonClick(int id) {
    m_part->HideLists();
    switch (id) {
    case 101: SelectTab(DeviceTab::Speaker); break;
    case 102: SelectTab(DeviceTab::Microphone); break;
    case 103: SelectTab(DeviceTab::Camera); break;
    case 104: Confirm(); break;
    case 105:
    case 106: CancelChoice(); break;
    case 107:
        if (HasTestSound() && m_part->OutputList() != nullptr) {
            // Uses the row selected in the list at this moment, so a device can be heard before it
            // is confirmed.
            KarvoPlayWavDev(m_part->OutputList()->m_selectedRow, ProgramPath(L"\\Data\\DD\\DevSoundTest.wav").c_str(), 1);
        }
        break;
    default: break;
    }
}

// Stores each device as its row with the name the main window gives for it: input row 2 becomes
// {2, GetInputDeviceName(2)}. Without a list the row the page opened with is used. The choice is
// written before OnOK, so it is in place when the modal call returns.
void CDevSelectAvailable::Confirm() {
    LobbyDevices& devices = m_main.Devices();
    const int input = m_part->InputList() != nullptr ? m_part->InputList()->m_selectedRow : FirstInputRow();
    const int output = m_part->OutputList() != nullptr ? m_part->OutputList()->m_selectedRow : FirstOutputRow();
    devices.m_chosenInput = {input, m_main.GetInputDeviceName(input)};
    devices.m_chosenOutput = {output, m_main.GetOutputDeviceName(output)};
    OnOK();
}

// Cancelling writes a choice too, so nothing from an earlier opening of the page remains in the
// chosen devices.
void CDevSelectAvailable::CancelChoice() {
    // The devices in use when the page opened, found again by name: a device that has
    // gone keeps its name with no index (-1).
    LobbyDevices& devices = m_main.Devices();
    devices.m_chosenInput = {m_main.FindInputDeviceIndex(m_inputNameAtOpening), m_inputNameAtOpening};
    devices.m_chosenOutput = {m_main.FindOutputDeviceIndex(m_outputNameAtOpening), m_outputNameAtOpening};
    OnCancel();
}

LRESULT CDevSelectAvailable::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The list's message carries the owner id in wParam and the chosen row in lParam; it is
    // handled here and goes no further.
    if (message == lobbykit::UM_LIST_SELECTED) {
        OnDeviceListChoice(int(wParam), int(lParam));
        return 0;
    }
    return CLobbyPage::WindowProc(message, wParam, lParam);
}

void CDevSelectAvailable::OnDeviceListChoice(int ownerId, int row) {
    // A camera choice takes effect at once by restarting the preview. A sound choice needs only
    // the repaint, as Confirm reads its row from the list later.
    if (ownerId == kCameraListOwner) {
        if (CMyListDlg* cameras = m_part->CameraList()) cameras->m_selectedRow = row;
        m_part->StartPreview(row);
    }
    RedrawRect(nullptr);
}

void CDevSelectAvailable::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    const LobbyDevices& devices = m_main.Devices();
    m_part->DrawDeviceBox(*graphics, Tab(), !devices.m_outputMap.empty(), !devices.m_inputMap.empty());
}

void CDevSelectAvailable::OnMouseMove(UINT flags, POINT point) {
    m_part->SetHover(point);
    CLobbyPage::OnMouseMove(flags, point);
}

void CDevSelectAvailable::OnLButtonDown(UINT flags, POINT point) {
    // A click in the device box opens or closes the current tab's list, and a click elsewhere
    // closes the lists. The base class and the window drag come after that.
    if (detail::PointInRect(kDeviceBox, point)) {
        m_part->ToggleList(Tab());
    } else {
        m_part->HideLists();
    }
    CLobbyPage::OnLButtonDown(flags, point);
    RECT client{};
    GetClientRect(&client);
    if (detail::PointInRect(client, point)) detail::DragWindow(*this, point);
}

void CDevSelectAvailable::OnMove(int x, int y) {
    CLobbyPage::OnMove(x, y);
    // The test covers a move that arrives while there is no part, such as before the constructor
    // has made it.
    if (m_part) m_part->FollowPage();
}

void CDevSelectAvailable::OnDestroy() {
    // The part's windows are destroyed before the base class handles the end of the page they
    // belong to.
    if (m_part) m_part->DestroyAll();
    CLobbyPage::OnDestroy();
}

}  // namespace lobby
