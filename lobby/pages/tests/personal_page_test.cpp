// The personal page offscreen: what it opens on from the account, the birthday's and the
// place's lists as the member changes them, the two tabs, the save's requests as the
// stand-in service receives them, the head picture's links and the voice key links.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "karvo/copydata_protocol.h"
#include "karvo/text_codec.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_state.h"
#include "lobby/page_resources.h"
#include "lobby/personal_infor_dlg.h"
#include "support/page_fixture.h"
#include "support/page_services.h"

namespace {

using lobby::CPersonalInforDlg;
using lobby::LockLobby;
using lobby::test::BoxAnswerer;
using lobby::test::RequestFields;
using lobby::test::StandInServices;
using uikit::test::Settle;

// A page whose head picture links run no real editor or icon window: the editor "saves"
// a picture of one colour, the icons answer OK.
class TestPersonalPage : public CPersonalInforDlg {
public:
    using CPersonalInforDlg::CPersonalInforDlg;
    // Counts cancelled runs too: a cancel followed by an OK leaves 2 here.
    int editorRuns = 0;
    std::wstring editorBaseName;
    // Set to IDCANCEL before a click, this makes the run return without touching the slot, as a
    // member who closes the editor would.
    INT_PTR editorAnswer = IDOK;

protected:
    // Stands in for the modal editor, which would wait for a person. The slot belongs to the
    // caller and receives a new 100 x 100 bitmap only on IDOK, so after a cancel it still holds
    // what it held before.
    INT_PTR RunImageEditor(const std::wstring& baseName, std::unique_ptr<kvgdi::Bitmap>& slot) override {
        ++editorRuns;
        editorBaseName = baseName;
        if (editorAnswer == IDOK) slot = std::make_unique<kvgdi::Bitmap>(100, 100);
        return editorAnswer;
    }
};

// The account's texts in their stored form, before any list shows them. Sex, marriage and blood
// are codes, the birthday is year-month-day, and the place is province, city and area codes joined
// by dashes, where a 0 stands for no area. The defaults all have a matching choice on the page, so
// a test changes only the values it is about.
struct Profile {
    std::wstring nickname = L"小明";
    std::wstring sex = L"2";
    std::wstring birthday = L"2012-02-29";
    std::wstring marriage = L"2";
    std::wstring place = L"440000-440300-0";
    std::wstring constellation = L"双鱼座";
    std::wstring blood = L"X";
    // One value for all the fields except the nickname, which Open stores with 1 whatever stands
    // here.
    int visibility = 1;
};

class PersonalPageTest : public lobby::test::PageTest {
protected:
    // The page was built on *m_main, so it is destroyed before the base class takes the rest of
    // the fixture down.
    void TearDown() override {
        m_page.reset();
        PageTest::TearDown();
    }
    // Stores the profile as the signed-in member's account and opens a page on it. The account has
    // to be filled first, because the page takes its opening choices from it. A test may call this
    // again: the main window is made once and kept, while a new page replaces the earlier one.
    void Open(const Profile& profile) {
        {
            // The inner block ends the lock before the page is created, so the lock is not held
            // while the page's own code runs.
            auto lobby = LockLobby();
            lobby::LobbyAccount& account = lobby->account;
            account.email = L"member@karvo.example";
            account.nickname = {profile.nickname, 1};
            account.sex = {profile.sex, profile.visibility};
            account.birthday = {profile.birthday, profile.visibility};
            account.marriage = {profile.marriage, profile.visibility};
            account.place = {profile.place, profile.visibility};
            account.constellation = {profile.constellation, profile.visibility};
            account.blood = {profile.blood, profile.visibility};
            lobby->session.signedInAccount = L"member@karvo.example";
        }
        if (!m_main) OpenMain();
        m_page = std::make_unique<TestPersonalPage>(L"CPersonalInforDlg", *m_main);
        // A failed ASSERT returns from this helper only. The test that called it goes on, with a
        // page that has no window.
        ASSERT_TRUE(m_page->Create(lobby::IDD_PERSONAL_INFOR, m_main.get()));
        Settle(30);
    }
    // The text of the chosen row. It needs a list with a choice: where none is expected, the tests
    // compare GetCurSel with CB_ERR or the row count with 0 instead.
    std::wstring Chosen(int id) {
        kvwin::ComboBox& list = m_page->List(id);
        return list.GetLBText(list.GetCurSel());
    }
    // The member picks a row as a click in the open list does.
    void Choose(int id, const std::wstring& text) {
        kvwin::ComboBox& list = m_page->List(id);
        // Starting from -1 searches the whole list, and the match is on the full text, so a row
        // that merely begins with the text is not taken.
        const int row = list.FindStringExact(-1, text.c_str());
        ASSERT_NE(row, CB_ERR) << karvo::WideToUtf8(text);
        list.SetCurSel(row);
        // SetCurSel does not notify the parent, so the CBN_SELCHANGE a real click would cause is
        // sent by hand. Without it the dependent lists, such as the days or the cities, would not
        // be refilled.
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list.GetSafeHwnd()));
    }
    std::vector<std::wstring> Rows(int id) {
        std::vector<std::wstring> rows;
        kvwin::ComboBox& list = m_page->List(id);
        for (int row = 0; row < list.GetCount(); ++row) rows.push_back(list.GetLBText(row));
        return rows;
    }
    // Presses the left button 2 px inside the link's top left corner, so the page has to find the
    // link by its rectangle as it does for a real click. The rectangle is looked up at each call
    // because links can move with the text before them.
    void Click(int resId) {
        const UIStringDef* link = m_page->FindString(resId);
        ASSERT_NE(link, nullptr);
        m_page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(link->rect.left + 2, link->rect.top + 2));
    }

    std::unique_ptr<TestPersonalPage> m_page;
};

// Follows each stored code to the row it selects: sex 2 to 女, marriage 2 to 已婚, blood X to 其他, and
// 440000-440300-0 to the province, the city and an empty area list. The birthday is 29 February of
// a leap year, so the day list must already have its 29 rows when the day is chosen.
TEST_F(PersonalPageTest, OpensOnTheStoredProfile) {
    Open(Profile{});
    EXPECT_EQ(m_page->NicknameEdit().GetWindowText(), L"小明");
    EXPECT_EQ(Chosen(1040), L"女");
    EXPECT_EQ(Chosen(1030), L"2012");
    EXPECT_EQ(Chosen(1031), L"02");
    EXPECT_EQ(m_page->List(1032).GetCount(), 29);
    EXPECT_EQ(Chosen(1032), L"29");
    EXPECT_EQ(Chosen(1033), L"已婚");
    EXPECT_EQ(Chosen(1034), L"广东省");
    EXPECT_EQ(Chosen(1035), L"深圳市");
    EXPECT_EQ(m_page->List(1036).GetCount(), 0);   // Shenzhen has no areas in the dictionary
    EXPECT_EQ(m_page->AreaCode(), 0);
    EXPECT_EQ(Chosen(1038), L"双鱼座");
    EXPECT_EQ(Chosen(1037), L"其他");
    // These are the lists that say who may see a field. A stored visibility of 1 selects 公开 in
    // each of them.
    for (int id : {1024, 1025, 1026, 1027, 1028, 1029}) EXPECT_EQ(Chosen(id), L"公开") << id;
    EXPECT_EQ(m_page->CurrentTab(), 1);
}

TEST_F(PersonalPageTest, AMemberWithoutABirthdaySeesTodayInUtcAndBadStoredValuesFallBack) {
    Profile profile;
    // Longer than the nickname box takes: only 15 characters may be left in it.
    profile.nickname = L"这个昵称有十六个字符长长长长长长长长长";
    profile.sex = L"";
    profile.birthday = L"";
    profile.marriage = L"7";
    // The province code has five characters instead of six. That discards the whole place,
    // including the city and area codes, and the page shows Beijing's 110000-110100-110101.
    profile.place = L"44000-440300-0";
    profile.constellation = L"";
    profile.blood = L"Q";
    // Neither 1 nor 2, so no row stands for it and the visibility lists open with nothing chosen.
    profile.visibility = 0;
    Open(profile);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // The date is broken down in UTC because the page's default is the UTC day, which near
    // midnight can differ from the local one.
    gmtime_r(&now, &utc);
    EXPECT_EQ(Chosen(1030), std::to_wstring(utc.tm_year + 1900));
    // Month and day are compared as numbers, since the rows carry a leading zero, as in "02".
    EXPECT_EQ(std::stoi(Chosen(1031)), utc.tm_mon + 1);
    EXPECT_EQ(std::stoi(Chosen(1032)), utc.tm_mday);
    EXPECT_EQ(m_page->NicknameEdit().GetWindowText().size(), 15u);
    EXPECT_EQ(Chosen(1040), L"男");
    EXPECT_EQ(Chosen(1033), L"保密");
    EXPECT_EQ(Chosen(1034), L"北京市");
    EXPECT_EQ(Chosen(1035), L"北京市");
    EXPECT_EQ(Chosen(1036), L"东城区");
    EXPECT_EQ(m_page->ProvinceCode(), 110000);
    EXPECT_EQ(Chosen(1038), L"水瓶座");   // an empty constellation: the first
    EXPECT_EQ(Chosen(1037), L"A");        // an unknown blood type: the first
    for (int id : {1024, 1025, 1026, 1027, 1028, 1029}) EXPECT_EQ(m_page->List(id).GetCurSel(), CB_ERR) << id;
}

// A change of year or month refills the day list and puts the choice back to 01, even when the old
// day still exists in the new month. The constellation is worked out again from the month and day
// then chosen.
TEST_F(PersonalPageTest, TheDaysFollowTheYearAndMonthAndDayOneOfTheMonthIsChosen) {
    Profile profile;
    profile.birthday = L"2000-02-15";
    Open(profile);
    EXPECT_EQ(m_page->List(1032).GetCount(), 29);
    // The steps build on each other, starting from February 2000. The three years are tried with
    // the month still at February: 1900 is divisible by 100 but not by 400 and has 28 days, 2011
    // has 28 and 2012 has 29. The months that follow are those of 2012.
    const struct {
        int list;
        const wchar_t* choice;
        int days;
    } steps[] = {{1030, L"1900", 28}, {1030, L"2011", 28}, {1030, L"2012", 29}, {1031, L"04", 30}, {1031, L"12", 31}};
    for (const auto& step : steps) {
        SCOPED_TRACE(karvo::WideToUtf8(step.choice));
        Choose(step.list, step.choice);
        EXPECT_EQ(m_page->List(1032).GetCount(), step.days);
        EXPECT_EQ(Chosen(1032), L"01");
    }
    EXPECT_EQ(Chosen(1038), L"射手座");   // 1 December
    // Choosing a day alone also moves the constellation: 22 December is the first day of 摩羯座,
    // while 21 December would still be 射手座.
    Choose(1032, L"22");
    EXPECT_EQ(Chosen(1038), L"摩羯座");
}

// A province chosen by the member fills the cities, then the areas of the first city shown, each
// list with the dictionary's last entry on top. The top row is chosen in both, so the codes the
// page holds change along with the lists.
TEST_F(PersonalPageTest, AProvinceChosenRefillsCitiesAndAreasInReverseFileOrder) {
    Open(Profile{});
    Choose(1034, L"北京市");
    EXPECT_EQ(Rows(1035), std::vector<std::wstring>{L"北京市"});
    EXPECT_EQ(m_page->CityCode(), 110100);
    const std::vector<std::wstring> areas = Rows(1036);
    ASSERT_GE(areas.size(), 16u);
    EXPECT_EQ(areas.back(), L"东城区");   // the first area of the file is now last
    EXPECT_EQ(Chosen(1036), areas.front());
    // 110101 is 东城区, which now stands at the bottom, so the area chosen from the top must have
    // another code.
    EXPECT_NE(m_page->AreaCode(), 110101);

    Choose(1034, L"广东省");
    const std::vector<std::wstring> cities = Rows(1035);
    ASSERT_GE(cities.size(), 3u);
    EXPECT_EQ(cities.back(), L"广州市");
    EXPECT_EQ(Chosen(1035), cities.front());
    // The city on top has no areas in the dictionary. The areas of Beijing must be cleared away,
    // and the area code goes back to 0 instead of keeping Beijing's.
    EXPECT_EQ(m_page->List(1036).GetCount(), 0);
    EXPECT_EQ(m_page->AreaCode(), 0);
    Choose(1035, L"深圳市");
    EXPECT_EQ(m_page->CityCode(), 440300);
}

TEST_F(PersonalPageTest, ThePreviewShowsTheChoicesOthersMaySee) {
    Open(Profile{});
    // Choosing the province again refills the cities and chooses the top one, so Shenzhen has to
    // be picked afterwards. In the other order the choice would be lost.
    Choose(1034, L"广东省");
    Choose(1035, L"深圳市");
    // Row 1 is set without a notification, so the preview has to read the lists themselves when it
    // is opened. The expected lines then hold neither the birthday nor the blood type.
    m_page->List(1025).SetCurSel(1);   // the birthday kept private
    m_page->List(1028).SetCurSel(1);
    m_page->OnButtonClick(1022);
    EXPECT_EQ(m_page->CurrentTab(), 2);
    EXPECT_FALSE(m_page->List(1040).IsWindowVisible());
    EXPECT_EQ(m_page->FindString(CPersonalInforDlg::kOwnPictureString)->shown, 0);
    // The area code is 0 here, which the preview writes as 无 after the city.
    const std::vector<std::wstring> expected{L"性别:  女", L"婚姻状况:  已婚", L"现居地:  广东省-深圳市-无", L"星座:  双鱼座"};
    EXPECT_EQ(m_page->PreviewLines(), expected);
    // 1022 opens the preview tab and 1039 goes back to the editing tab, where the lists hidden
    // meanwhile are shown again.
    m_page->OnButtonClick(1039);
    EXPECT_EQ(m_page->CurrentTab(), 1);
    EXPECT_TRUE(m_page->List(1040).IsWindowVisible());
}

// Each save makes two requests, 6315 with the profile and 6314 with the visibility flags. NICKNAME
// is among the profile fields only when the typed text differs from the stored one.
TEST_F(PersonalPageTest, SavingSendsTheProfileAndTheFlagsWithTheNicknameOnlyWhenChanged) {
    StandInServices services(*m_app);
    struct Case {
        const char* name;
        Profile profile;
        std::wstring typedNickname;
        RequestFields profileFields;
        RequestFields flagFields;
    };
    Profile plain;
    Profile odd;   // stored values no list can show: they are sent as stored
    odd.birthday = L"2011-02-30";
    odd.place = L"999999-1-2";
    // Unlike the birthday and the place, an empty constellation is not sent as stored: the list
    // falls back to its first row, and that row's 水瓶座 is what goes out.
    odd.constellation = L"";
    odd.visibility = 3;
    const Case cases[] = {
        {"unchanged nickname",
         plain,
         L"小明",
         {{"USERID", "u42"}, {"EMAIL", "member@karvo.example"}, {"SEX", "2"}, {"BIRTHDAY", "2012-02-29"},
          {"MARRIAGE", "2"}, {"JOBPROVINCE", "440000"}, {"JOBCITY", "440300"}, {"JOBAREA", "0"},
          {"CONSTELLATION", "双鱼座"}, {"BLOOD", "X"}},
         {{"USERID", "u42"}, {"IS_NICKNAME", "1"}, {"IS_SEX", "1"}, {"IS_BIRTHDAY", "1"}, {"IS_MARRY", "1"},
          {"IS_PROVINCE", "1"}, {"IS_CONSTELLATION", "1"}, {"IS_BLOOD", "1"}}},
        {"stored values without a list row",
         odd,
         L"小红",
         {{"USERID", "u42"}, {"EMAIL", "member@karvo.example"}, {"NICKNAME", "小红"}, {"SEX", "2"},
          {"BIRTHDAY", "2011-02-30"}, {"MARRIAGE", "2"}, {"JOBPROVINCE", "999999"}, {"JOBCITY", "1"}, {"JOBAREA", "2"},
          {"CONSTELLATION", "水瓶座"}, {"BLOOD", "X"}},
         {{"USERID", "u42"}, {"IS_NICKNAME", "1"}, {"IS_SEX", "2"}, {"IS_BIRTHDAY", "2"}, {"IS_MARRY", "2"},
          {"IS_PROVINCE", "2"}, {"IS_CONSTELLATION", "2"}, {"IS_BLOOD", "2"}}},
    };
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.profile);
        {
            auto lobby = LockLobby();
            // Open stores the nickname with visibility 1, so the case's own value is put in here.
            // With 3 the nickname's flag still goes out as 1, while the same 3 on the other fields
            // goes out as 2.
            lobby->account.nickname.visibility = c.profile.visibility;
        }
        m_page->NicknameEdit().SetWindowText(c.typedNickname.c_str());
        m_page->OnButtonClick(1018);
        ++sent;
        ASSERT_TRUE(services.WaitFor(6315, sent));
        ASSERT_TRUE(services.WaitFor(6314, sent));
        EXPECT_EQ(services.Rows(6315).back(), c.profileFields);
        EXPECT_EQ(services.Rows(6314).back(), c.flagFields);
        EXPECT_EQ(m_page->GetSafeHwnd(), nullptr);   // the page is closed
        // The new nickname is also written back into the shared account, so the rest of the lobby
        // sees it without signing in again.
        EXPECT_EQ(LockLobby()->account.nickname.text, c.typedNickname);
    }
}

TEST_F(PersonalPageTest, EscapeClosesWithoutSendingAndEnterSavesFromThePreviewTab) {
    StandInServices services(*m_app);
    Open(Profile{});
    // The messages are built by hand and given to PreTranslateMessage, where the page takes Escape
    // and Enter before the focused control gets them. A true result means the key was used up.
    MSG escape{m_page->NicknameEdit().GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    EXPECT_TRUE(m_page->PreTranslateMessage(&escape));
    EXPECT_EQ(m_page->GetSafeHwnd(), nullptr);
    // Escape destroyed the first page's window, so Enter needs a page of its own.
    Open(Profile{});
    m_page->OnButtonClick(1022);
    MSG enter{m_page->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_TRUE(m_page->PreTranslateMessage(&enter));
    ASSERT_TRUE(services.WaitFor(6315, 1));
    ASSERT_TRUE(services.WaitFor(6314, 1));
    // Gives a late request from the escaped page time to arrive. Without the pause the count of
    // one below could pass too early.
    Settle(100);
    EXPECT_EQ(services.server.RequestsFor(6315).size(), 1u);   // only the save after Enter
}

TEST_F(PersonalPageTest, AnEditedHeadPictureIsPendingAndItsFileIsUploaded) {
    StandInServices services(*m_app);
    Open(Profile{});
    // A cancelled editor changes nothing.
    m_page->editorAnswer = IDCANCEL;
    Click(CPersonalInforDlg::kOwnPictureString);
    EXPECT_TRUE(m_main->m_chosenHeadPicturePath.empty());
    EXPECT_FALSE(LockLobby()->pendingHeadPicture);

    m_page->editorAnswer = IDOK;
    Click(CPersonalInforDlg::kOwnPictureString);
    // Two runs: the cancelled one and the one that answered OK. The base name checked below is
    // that of the second.
    ASSERT_EQ(m_page->editorRuns, 2);
    // Twenty numbers from 0 to 19, one after another: twenty to forty digits.
    const std::wstring& name = m_page->editorBaseName;
    EXPECT_GE(name.size(), 20u);
    EXPECT_LE(name.size(), 40u);
    EXPECT_EQ(name.find_first_not_of(L"0123456789"), std::wstring::npos);
    EXPECT_TRUE(LockLobby()->pendingHeadPicture);
    // The picture's path is the program folder, Data/headicon and the base name the editor was
    // given, with .png added. The page and the editor must agree on it, since the name is random
    // and stored nowhere else in the test.
    const std::wstring expected = lobby::test::ProgramFolder().wstring() + L"/Data/headicon/" + m_page->editorBaseName + L".png";
    EXPECT_EQ(m_main->m_chosenHeadPicturePath, expected);
}

TEST_F(PersonalPageTest, WithThePlayerRunningTheVoiceKeyLinksSendTheMemberThere) {
    // The player's window must exist before the link is clicked, as the page answers differently
    // when the player is running.
    OpenPlayerWindow();
    Open(Profile{});
    ASSERT_EQ(m_page->FindString(CPersonalInforDlg::kTestToneString)->shown, 1);   // no tone yet
    // Has to be in place before the click, because the message box opens inside it and would
    // otherwise wait for someone to answer.
    BoxAnswerer boxes;
    Click(CPersonalInforDlg::kTestToneString);
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"请去Karvona Player中定调"});
}

TEST_F(PersonalPageTest, AKnownToneShowsItsTextWithTheRetestAndPageLinksAfterIt) {
    {
        auto lobby = LockLobby();
        // Set before the page opens, which chooses its links from the tone it finds. The 392 is
        // the frequency that appears in the text as 392Hz.
        lobby->tone = lobby::ToneState{1, 1, 3, 392, 25};
    }
    Open(Profile{});
    const UIStringDef* anchor = m_page->FindString(CPersonalInforDlg::kToneTextString);
    const UIStringDef* retest = m_page->FindString(CPersonalInforDlg::kRetestToneString);
    const UIStringDef* page = m_page->FindString(CPersonalInforDlg::kTonePageString);
    EXPECT_EQ(retest->shown, 1);
    EXPECT_EQ(page->shown, 1);
    EXPECT_EQ(m_page->FindString(CPersonalInforDlg::kTestToneString)->shown, 0);
    EXPECT_EQ(m_page->FindString(CPersonalInforDlg::kNoToneString)->shown, 0);
    // "男中音(392Hz)" at 14 px stands before the retest link, and the page link 20 px after it.
    EXPECT_GT(retest->rect.left, anchor->rect.left + 60);
    EXPECT_EQ(page->rect.left, retest->rect.right + 20);
    EXPECT_EQ(page->rect.right - page->rect.left, retest->rect.right - retest->rect.left);
}

}  // namespace
