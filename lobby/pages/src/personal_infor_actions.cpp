// What the personal page does: the head picture's two links, the voice key links, and the
// save with its two requests to the pay service.
#include <cstdlib>
#include <ctime>
#include <random>

#include "karvo/text_codec.h"
#include "karvonet/main_interface.h"
#include "karvonet/parse_packet.h"
#include "karvonet/user_data_interface.h"
#include "kvwin/cursor.h"
#include "kvwin/shell.h"
#include "lobby/image_editer_dlg.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/pages.h"
#include "lobby/personal_infor_dlg.h"
#include "lobby/player_link.h"
#include "lobby/sys_head_icon.h"
#include "lobby/web_addresses.h"
#include "lobby/window_helpers.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

// The main window's nickname, repainted at once when the nickname changes.
constexpr RECT kMainNicknameArea{145, 75, 295, 100};
// Side of the blank bitmap that ChooseOwnPicture() puts in the slot before the editor runs.
constexpr int kHeadPictureSide = 100;

// The file name of a newly edited picture: twenty random numbers 0 to 19, one after another.
std::wstring RandomBaseName() {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    std::uniform_int_distribution<int> number(0, 19);
    std::wstring name;
    // No separator and no padding: 3, 17, 0 become "3170". Twenty numbers of one or two digits
    // give a name of 20 to 40 characters.
    for (int i = 0; i < 20; ++i) name += std::to_wstring(number(generator));
    return name;
}

std::string Ansi(const std::wstring& text) { return karvo::WideToAnsi(text); }

// One generic request of one row to the pay service; the record set goes once the call returned.
void SendProfileRequest(int command, const std::vector<std::pair<const char*, std::string>>& fields) {
    CKarvoMobileApp* app = CKarvoMobileApp::Get();
    CMainInterface* main = app != nullptr ? app->Services().main : nullptr;
    // Without the application or its main service the request is dropped silently, and the caller
    // is not told.
    if (main == nullptr) return;
    ICParsePacket* records = ICParsePacket::CreateInstance(false);
    if (records == nullptr) return;
    records->SetNodeName("ROOT", "ITEM");
    for (const auto& [name, value] : fields) records->SetValue(name, value.c_str());
    // The values are set first and then closed into a row; the command is added last, before the
    // call.
    records->AddRow();
    records->SetCmd(command);
    main->KpsPublicFun(records);
    ICParsePacket::ReleaseInstance(records);
}

// Returns an empty text when there is no application or main service.
std::string SignedInUserAnsi() {
    CKarvoMobileApp* app = CKarvoMobileApp::Get();
    std::string userId;
    if (app != nullptr && app->Services().main != nullptr) app->Services().main->GetUserIDAnsi(userId);
    return userId;
}

}  // namespace

bool CPersonalInforDlg::OverActiveArea(POINT point) {
    // The two picture links are tested by rectangle alone, without a shown flag, so the tab check
    // is what keeps them from reacting on the preview tab.
    if (m_tab != 1) return false;
    if (detail::PointInRect(m_ownPictureRect, point) || detail::PointInRect(m_systemPictureRect, point)) return true;
    for (int resId : {kTestToneString, kRetestToneString, kTonePageString}) {
        const UIStringDef* link = FindString(resId);
        // ShowToneStrings() shows and hides these links, so a hidden one must not turn the cursor
        // into a hand.
        if (link != nullptr && link->shown != 0 && detail::PointInRect(link->rect, point)) return true;
    }
    return false;
}

void CPersonalInforDlg::OnMouseMove(UINT flags, POINT point) {
    ::SetCursor(::LoadCursor(nullptr, OverActiveArea(point) ? IDC_HAND : IDC_ARROW));
    CLobbyPage::OnMouseMove(flags, point);
}

void CPersonalInforDlg::OnLButtonDown(UINT flags, POINT point) {
    // Taken before the actions below, some of which run modal dialogs. The later check can then
    // ask about the window through this copy without touching the page's members.
    const HWND self = GetSafeHwnd();
    if (m_tab == 1) {
        const UIStringDef* test = FindString(kTestToneString);
        const UIStringDef* retest = FindString(kRetestToneString);
        const UIStringDef* page = FindString(kTonePageString);
        auto on = [&point](const UIStringDef* link) {
            return link != nullptr && link->shown != 0 && detail::PointInRect(link->rect, point);
        };
        if (detail::PointInRect(m_ownPictureRect, point)) {
            ChooseOwnPicture();
        } else if (detail::PointInRect(m_systemPictureRect, point)) {
            ChooseSystemPicture();
        } else if (on(retest) || on(test)) {
            RunToneTest();
        } else if (on(page)) {
            detail::OpenWebPage(kWebTone, true);
        }
    }
    // The page may have been closed meanwhile (the main window logged off).
    if (!::IsWindow(self)) return;
    CLobbyPage::OnLButtonDown(flags, point);
    detail::DragWindow(*this, point);
}

// The editor writes through the slot's address just before it ends with IDOK; with another result
// the caller's bitmap is still the one it passed in.
INT_PTR CPersonalInforDlg::RunImageEditor(const std::wstring& baseName, std::unique_ptr<kvgdi::Bitmap>& slot) {
    CImageEditerDlg editor(baseName, &slot);
    return editor.DoModal();
}

INT_PTR CPersonalInforDlg::RunSystemIcons() {
    CSysHeadIcon icons(this, L"CSysHeadIcon", m_main);
    return icons.DoModal();
}

void CPersonalInforDlg::RunToneTest() {
    // The voice test is not started while the player's window exists; the user is told to set the
    // key there.
    if (PlayerWindowExists()) {
        detail::ShowPromptBox(this, L"请去Karvona Player中定调");
        return;
    }
    RunVoiceKeyTest(m_main, this);
}

void CPersonalInforDlg::ChooseOwnPicture() {
    std::unique_ptr<kvgdi::Bitmap> picture =
        std::make_unique<kvgdi::Bitmap>(kHeadPictureSide, kHeadPictureSide, kvgdi::PixelFormat32bppARGB);
    const std::wstring baseName = RandomBaseName();
    // Until the editor answers IDOK, picture is the blank placeholder, so another result must end
    // here or the blank would be published.
    if (RunImageEditor(baseName, picture) != IDOK || !picture) return;
    {
        // The lock covers the hand-over alone and is released before the upload. As a shared
        // pointer to a const bitmap, the picture can be held by readers after they let go of the
        // lock.
        LockedLobby lobby = LockLobby();
        lobby->pendingHeadPicture = std::shared_ptr<const kvgdi::Bitmap>(std::move(picture));
    }
    // Must give the same path as CImageEditerDlg::ResultPath(), where the editor has just written
    // the file. Folder, name and extension have to change in both places together.
    m_main.m_chosenHeadPicturePath = ProgramPath(L"\\Data\\headicon\\" + baseName + L".png");
    UploadChosenHeadImage();
}

void CPersonalInforDlg::ChooseSystemPicture() {
    // No path is passed along: the upload takes it from the main window, which the icon dialog was
    // also given.
    if (RunSystemIcons() == IDOK) UploadChosenHeadImage();
}

void CPersonalInforDlg::UploadChosenHeadImage() {
    if (m_main.m_chosenHeadPicturePath.empty()) return;
    CKarvoMobileApp* app = CKarvoMobileApp::Get();
    if (app == nullptr || app->Services().userData == nullptr) return;
    const std::wstring path = m_main.m_chosenHeadPicturePath;
    // The record holds a bare pointer into path, so the local copy has to live until
    // UploadHeadImg() has returned.
    const UploadImageRecord record{2, 3, path.c_str()};
    app->Services().userData->UploadHeadImg(&record);
}

// Works on a copy of the account: lists and edit are read into it, the page's fields are written
// back, and two requests go out from it before the page closes. The button 1018 and the Enter key
// both lead here.
void CPersonalInforDlg::SavePersonalInfo() {
    const std::wstring nickname = m_nickname.GetWindowText();
    LobbyAccount stored;
    std::wstring signedInAccount;
    {
        LockedLobby lobby = LockLobby();
        // Copied under the lock and edited outside it, so no control is read while the lobby is
        // locked.
        stored = lobby->account;
        signedInAccount = lobby->session.signedInAccount;
    }
    const bool nicknameChanged = nickname != stored.nickname.text;

    // A list without a choice (a stored day the month does not have, a year before the
    // list's, a place the dictionary lacks) keeps what the account holds.
    auto chosen = [this](int id) { return List(id).GetCurSel() != CB_ERR; };
    auto choiceOr = [this, &chosen](int id, const std::wstring& stored) { return chosen(id) ? SelectedText(id) : stored; };
    LobbyAccount account = stored;
    if (nicknameChanged) account.nickname.text = nickname;
    if (chosen(1040)) account.sex.text = List(1040).GetCurSel() == 0 ? L"1" : L"2";
    // The date is replaced as a whole or not at all. With a year and month chosen but no day, the
    // stored birthday stays, rather than a mix of old and new parts.
    if (chosen(1030) && chosen(1031) && chosen(1032)) {
        account.birthday.text = SelectedText(1030) + L"-" + SelectedText(1031) + L"-" + SelectedText(1032);
    }
    if (chosen(1033)) {
        const std::wstring marriage = SelectedText(1033);
        // The first two names map to "1" and "2", and the remaining choice to "0", the reverse of
        // the row picked in OnInitDialog().
        account.marriage.text = marriage == kMarriageNames[0] ? L"1" : marriage == kMarriageNames[1] ? L"2" : L"0";
    }
    // An empty list doesn't count as lacking a choice. A province without cities has an empty city
    // list and code 0, and that is a valid answer to save.
    auto listHasNoChoice = [this](int id) { return List(id).GetCount() > 0 && List(id).GetCurSel() == CB_ERR; };
    PlaceCodes place{m_provinceCode, m_cityCode, m_areaCode};
    // One filled list without a choice brings back all three stored codes, so a new province is
    // not combined with an old city.
    if (listHasNoChoice(1034) || listHasNoChoice(1035) || listHasNoChoice(1036)) place = ParsePlaceCodes(stored.place.text);
    account.place.text = PlaceText(place);
    account.constellation.text = choiceOr(1038, stored.constellation.text);
    account.blood.text = choiceOr(1037, stored.blood.text);
    ProfileItem* const flags[] = {&account.sex, &account.birthday, &account.marriage,
                                  &account.place, &account.constellation, &account.blood};
    // Runs parallel to flags, entry by entry. 1029 stands before 1028 because constellation comes
    // before blood there.
    const int flagLists[] = {1024, 1025, 1026, 1027, 1029, 1028};
    for (int i = 0; i < 6; ++i) {
        // Row 0 is stored as 1 and row 1 as 2, undoing the flag - 1 of OnInitDialog(). Without a
        // choice the stored flag stays.
        if (chosen(flagLists[i])) flags[i]->visibility = List(flagLists[i]).GetCurSel() + 1;
    }
    {
        LockedLobby lobby = LockLobby();
        // Writes just the fields this page edits into the live account, so changes made to its
        // other fields since the copy are not overwritten. Of the nickname it takes the text and
        // leaves the visibility.
        LobbyAccount& live = lobby->account;
        live.nickname.text = account.nickname.text;
        live.sex = account.sex;
        live.birthday = account.birthday;
        live.marriage = account.marriage;
        live.place = account.place;
        live.constellation = account.constellation;
        live.blood = account.blood;
    }
    // Comes after the live account has the new name and the lock is released.
    if (nicknameChanged) {
        RECT area = kMainNicknameArea;
        m_main.RedrawRect(&area);
    }

    const std::string userId = SignedInUserAnsi();
    std::vector<std::pair<const char*, std::string>> profile{{"USERID", userId}, {"EMAIL", Ansi(signedInAccount)}};
    if (nicknameChanged) profile.emplace_back("NICKNAME", Ansi(nickname));
    // The list shows its own word for this blood type, while the request uses kOtherBlood.
    // OnInitDialog() translates the other way.
    const std::wstring blood = account.blood.text == L"其他" ? std::wstring(kOtherBlood) : account.blood.text;
    profile.insert(profile.end(), {{"SEX", Ansi(account.sex.text)},
                                   {"BIRTHDAY", Ansi(account.birthday.text)},
                                   {"MARRIAGE", Ansi(account.marriage.text)},
                                   {"JOBPROVINCE", std::to_string(place.province)},
                                   {"JOBCITY", std::to_string(place.city)},
                                   {"JOBAREA", std::to_string(place.area)},
                                   {"CONSTELLATION", Ansi(account.constellation.text)},
                                   {"BLOOD", Ansi(blood)}});
    SendProfileRequest(6315, profile);
    // The second request carries the visibility flags. There is no list for the nickname's flag,
    // so it goes out as stored.
    SendProfileRequest(6314, {{"USERID", userId},
                              {"IS_NICKNAME", VisibilityFlagText(account.nickname.visibility, 1)},
                              {"IS_SEX", VisibilityFlagText(account.sex.visibility, 2)},
                              {"IS_BIRTHDAY", VisibilityFlagText(account.birthday.visibility, 2)},
                              {"IS_MARRY", VisibilityFlagText(account.marriage.visibility, 2)},
                              {"IS_PROVINCE", VisibilityFlagText(account.place.visibility, 2)},
                              {"IS_CONSTELLATION", VisibilityFlagText(account.constellation.visibility, 2)},
                              {"IS_BLOOD", VisibilityFlagText(account.blood.visibility, 2)}});
    // Last, because the steps above read the page's controls.
    DestroyWindow();
}

}  // namespace lobby
