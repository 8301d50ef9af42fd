// The device pages: the member chooses the playback and the recording device when the
// lobby finds several, or when devices come and go. They look like the settings page
// without its sliders, meter, switch and link, and choose nothing themselves: confirm or
// cancel leaves the choice in the main window, which selects the devices.
#pragma once

#include <memory>
#include <string>

#include "lobbykit/lobby_page.h"
#include "lobbykit/skin_button_karvo.h"

namespace lobby {

class CKarvoMobileDlg;
class DevicePagePart;
enum class DeviceTab;

// The pages' window text, by which an open one is found and closed.
inline constexpr const wchar_t* kDevSelectWindowText = L"DevSelectAvailable";

// The current devices are still there: the page opens with them chosen.
class CDevSelectAvailable : public CLobbyPage {
public:
    explicit CDevSelectAvailable(CKarvoMobileDlg& main);
    ~CDevSelectAvailable() override;

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DeviceTab Tab() const;
    DevicePagePart& Part() { return *m_part; }

protected:
    CDevSelectAvailable(UINT templateId, CKarvoMobileDlg& main);
    BOOL OnInitDialog() override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMove(int x, int y) override;
    void OnDestroy() override;

    // The row each sound list opens on: the devices in use here, the first ones on the
    // page for devices that have gone.
    virtual int FirstOutputRow() const;
    virtual int FirstInputRow() const;
    virtual bool HasTestSound() const { return false; }

    CKarvoMobileDlg& m_main;

private:
    void SelectTab(DeviceTab tab);
    void OnDeviceListChoice(int ownerId, int row);
    void Confirm();
    void CancelChoice();

    std::unique_ptr<DevicePagePart> m_part;
    CxSkinButtonKarvo m_micInButton;
    CxSkinButtonKarvo m_micOutButton;
    CxSkinButtonKarvo m_videoButton;
    int m_tab = 0;
    std::wstring m_outputNameAtOpening;
    std::wstring m_inputNameAtOpening;
};

// A device in use has gone: the page opens on the first device of each list and can play
// the test sound through the output chosen.
class CDevSelectDisAvailable : public CDevSelectAvailable {
public:
    explicit CDevSelectDisAvailable(CKarvoMobileDlg& main);

protected:
    int FirstOutputRow() const override { return 0; }
    int FirstInputRow() const override { return 0; }
    bool HasTestSound() const override { return true; }
};

}  // namespace lobby
