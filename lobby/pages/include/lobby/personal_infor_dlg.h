// The personal page: the member's nickname, sex, birthday, marriage, place, constellation
// and blood type with whether others may see each, the head picture (own or a system
// one), the voice key result with its links, and a preview of what others see. Saving
// sends the profile (6315) and the visibility flags (6314) to the pay service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "kvwin/combo_box.h"
#include "kvwin/edit.h"
#include "lobby/profile_lists.h"
#include "lobbykit/lobby_page.h"
#include "lobbykit/skin_button_karvo.h"

namespace lobby {

class CKarvoMobileDlg;

class CPersonalInforDlg : public CLobbyPage {
public:
    static constexpr int kNicknameCharacters = 15;
    // The head picture links and the voice key texts of the definition.
    static constexpr int kOwnPictureString = 1050;
    static constexpr int kSystemPictureString = 1051;
    static constexpr int kToneTextString = 1052;
    static constexpr int kTestToneString = 1053;
    static constexpr int kRetestToneString = 1054;
    static constexpr int kNoToneString = 1055;
    static constexpr int kTonePageString = 1056;

    CPersonalInforDlg(const std::wstring& windowName, CKarvoMobileDlg& main);
    ~CPersonalInforDlg() override;

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    BOOL PreTranslateMessage(MSG* message) override;

    // Enter or button 1018: the choices into the account, both requests, the page closed.
    void SavePersonalInfo();
    void ShowEditTab();
    void ShowPreviewTab();
    // Uploads the file the main window holds as the chosen head picture, when there is one.
    void UploadChosenHeadImage();

    int CurrentTab() const { return m_tab; }
    kvwin::ComboBox& List(int id);
    kvwin::Edit& NicknameEdit() { return m_nickname; }
    int ProvinceCode() const { return m_provinceCode; }
    int CityCode() const { return m_cityCode; }
    int AreaCode() const { return m_areaCode; }
    // The lines the preview tab draws below the nickname, in order.
    std::vector<std::wstring> PreviewLines();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;

    // What the own picture's link runs: the editor, modally; IDOK when a picture was saved
    // into the slot. Tests put a stand-in here.
    virtual INT_PTR RunImageEditor(const std::wstring& baseName, std::unique_ptr<kvgdi::Bitmap>& slot);
    virtual INT_PTR RunSystemIcons();
    // The voice key test, or the box that sends the member to the player's.
    virtual void RunToneTest();

private:
    void FillBirthday();
    void FillPlace();
    void FillDays(int year, int month);
    void SelectConstellationOfDay();
    void OnDateChange();
    void OnDayChange();
    void OnProvinceChange();
    void OnCityChange();
    void OnAreaChange();
    void ShowToneStrings();
    void UpdateTabLook();
    void ShowLists(bool show);
    void ChooseOwnPicture();
    void ChooseSystemPicture();
    // Refills a list from the children of the parent, each put in at the top as a change does.
    int RefillFromChildren(kvwin::ComboBox& list, int parentCode);
    std::wstring SelectedText(int listId);
    std::wstring ToneText() const;
    bool OverActiveArea(POINT point);

    CKarvoMobileDlg& m_main;
    CxSkinButtonKarvo m_ok;
    CxSkinButtonKarvo m_close;
    CxSkinButtonKarvo m_editTab;
    CxSkinButtonKarvo m_previewTab;
    kvwin::Edit m_nickname;
    std::vector<std::pair<int, std::unique_ptr<kvwin::ComboBox>>> m_lists;   // by control id

    int m_tab = 1;
    int m_provinceCode = 110000;
    int m_cityCode = 110100;
    int m_areaCode = 110101;
    std::vector<CityEntry> m_cities;
    RECT m_ownPictureRect{};
    RECT m_systemPictureRect{};
    HFONT m_listFont = nullptr;
    std::unique_ptr<kvgdi::Font> m_font12;
    std::unique_ptr<kvgdi::Font> m_font20;
    kvgdi::SolidBrush m_textBrush;
    kvgdi::StringFormat m_format;
};

}  // namespace lobby
