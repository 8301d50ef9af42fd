// Sharing a recording: the share addresses of the six services (each value percent-encoded
// as UTF-8, the recording page "<base><user id>/<album id>.shtml"), the hosts of the
// settings file, and the dialog offscreen ticking badges and opening the pages through a
// stand-in browser on PATH that records what it was given.
#include "recording/share_dialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "kvgdi/graphics.h"
#include "kvwin/shell.h"
#include "kvwin/window_api.h"
#include "player/karvona_player_app.h"
#include "share_addresses.h"
#include "support/kvwin_test_support.h"
#include "support/put_whole.h"
#include "support/when_open.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/ui_definition.h"

namespace {

namespace fs = std::filesystem;
using recording::ShareRequest;

// Baseline for the address cases: all six sites are ticked and have a host, so an unchanged
// request gives one address per site, and each case alters only its own copy.
ShareRequest Request() {
    ShareRequest request;
    // The position in this list is the site's index, the same one that ticked uses. The second
    // host ends in a slash, yet the expected address has a single slash before "share", so the
    // builder has to join both forms alike.
    request.hosts = {L"https://k.example", L"https://s.example/", L"https://r.example", L"https://q.example",
                     L"https://q.example", L"https://t.example"};
    request.pageBase = L"https://b.example/rec/";
    request.userId = L"123456";
    request.albumId = 789;
    request.title = L"我的歌";
    request.ticked.fill(true);
    return request;
}

// Percent-encoded: https://b.example/rec/123456/789.shtml
constexpr const wchar_t* kPage = L"https%3A%2F%2Fb.example%2Frec%2F123456%2F789.shtml";
// Karvona【翻唱分享】 as UTF-8, percent-encoded.
constexpr const wchar_t* kPrefix = L"Karvona%E3%80%90%E7%BF%BB%E5%94%B1%E5%88%86%E4%BA%AB%E3%80%91";
// 我的歌
constexpr const wchar_t* kTitle = L"%E6%88%91%E7%9A%84%E6%AD%8C";

TEST(ShareAddresses, OnePagePerTickedSiteInTheSitesOrderWithEveryValueEncoded) {
    EXPECT_EQ(recording::RecordingPage(L"https://b.example/rec/", L"123456", 789), L"https://b.example/rec/123456/789.shtml");
    // Copies as std::wstring, because a literal plus a wide character pointer does not compile.
    const std::wstring page = kPage, prefix = kPrefix, title = kTitle;
    // The sites differ in where the prefix goes: the first puts it before the page in rcontent,
    // the next four put it before the title, and the last takes no title at all.
    const std::vector<std::wstring> expected = {
        L"https://k.example/repaste/share.php?rurl=" + page + L"&rcontent=" + prefix + page + L"&rtitle=" + title,
        L"https://s.example/share/share.php?url=" + page + L"&content=" + page + L"&title=" + prefix + title,
        L"https://r.example/share/sharer?url=" + page + L"&content=" + page + L"&title=" + prefix + title,
        L"https://q.example/cgi-bin/qzshare/cgi_qzshare_onekey?to=QZONE&url=" + page + L"&site=" + page + L"&title=" + prefix +
            title,
        L"https://q.example/cgi-bin/qzshare/cgi_qzshare_onekey?to=pengyou&url=" + page + L"&site=" + page + L"&title=" +
            prefix + title,
        L"https://t.example/index.php?c=share&a=index&url=" + page + L"&site=" + page,
    };
    EXPECT_EQ(recording::ShareAddresses(Request()), expected);

    struct Case {
        const char* name;
        // Applied to a fresh Request(), so a case states just its difference from the baseline.
        std::function<void(ShareRequest&)> change;
        std::vector<std::wstring> addresses;
    };
    const Case cases[] = {
        {"Sina Weibo and Tencent Weibo: Sina's first",
         [](ShareRequest& r) { r.ticked = {false, true, false, false, false, true}; }, {expected[1], expected[5]}},
        {"nothing ticked", [](ShareRequest& r) { r.ticked.fill(false); }, {}},
        {"a site without a host is skipped",
         [](ShareRequest& r) {
             // Sites 0 and 1 are both ticked but only site 1 has a host left. The result is the
             // second address alone: no address with an empty host, and no shift of the later
             // sites.
             r.hosts[0].clear();
             r.ticked = {true, true, false, false, false, false};
         },
         {expected[1]}},
        {"no recording page base: nothing", [](ShareRequest& r) { r.pageBase.clear(); }, {}},
        {"a title that would break the address",
         [](ShareRequest& r) {
             // Each of these characters would change the query if left bare: & would start a new
             // parameter and # would begin the fragment. The space becomes %20, not a plus sign,
             // and the letters and the digit stay as they are.
             r.title = L"A&B #1 ?=%";
             r.ticked = {true, false, false, false, false, false};
         },
         {L"https://k.example/repaste/share.php?rurl=" + page + L"&rcontent=" + prefix + page + L"&rtitle=A%26B%20%231%20%3F%3D%25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew on each pass, so that one case's cleared host or page base does not reach the
        // next.
        ShareRequest request = Request();
        c.change(request);
        EXPECT_EQ(recording::ShareAddresses(request), c.addresses);
    }
    // The user id is read as a number.
    EXPECT_EQ(recording::RecordingPage(L"B/", L"0042x", 7), L"B/42/7.shtml");
}

// The keys step by ten per site: Host5002 is index 0, Host5022 index 2, Host5052 index 5. Host5042
// is not written, and index 4 is still filled, from Host5032.
TEST(ShareHosts, AreTheSettingsHttpsBasesAndPengyouSharesQZones) {
    TempFolder folder;
    const std::string settings = folder.File("SystemConfg.ini");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // hosts are read.
    std::ofstream(settings) << "[Share]\r\nHost5002=https://k.example\r\nHost5012=http://plain.example\r\n"
                               "Host5022=https://r.example/a b\r\nHost5032=https://q.example\r\nHost5052=javascript:x\r\n";
    const auto hosts = recording::ReadShareHosts(settings);
    EXPECT_EQ(hosts[0], L"https://k.example");
    EXPECT_EQ(hosts[1], L"") << "not https";
    EXPECT_EQ(hosts[2], L"") << "not a bare base";
    EXPECT_EQ(hosts[3], L"https://q.example");
    EXPECT_EQ(hosts[4], L"https://q.example") << "Pengyou on QZone's host";
    EXPECT_EQ(hosts[5], L"");
    // A missing settings file gives an empty host for each site, which the address builder then
    // skips.
    for (const std::wstring& host : recording::ReadShareHosts(folder.File("none.ini"))) EXPECT_EQ(host, L"");
}

// The dialog with the shipped skin's definition of its window, the program folder's
// settings naming every host, and a stand-in browser first on PATH.
class ShareDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadUIDefinitionFile(karvo::Utf8ToWide(PLAYER_PROGRAM_FOLDER "/Data/UIXML/Chs.xml"), m_app.m_texts), 1);
        uikit::SetUIDefinitionTable(&m_app.m_texts);
        m_app.m_strUserID = L"123456";
        // Entry 12 of the service addresses is the recording page base; the pages expected below
        // begin with it.
        m_app.m_serviceAddresses[12] = L"https://b.example/rec/";
        recording_test::PutWhole(fs::path(kvcom::ProgramFolder()) / "Data" / "SystemConfg.ini",
                                 "[Share]\r\nHost5002=https://k.example\r\nHost5012=https://s.example\r\n"
                                 "Host5022=https://r.example\r\nHost5032=https://q.example\r\nHost5052=https://t.example\r\n");
        // The name matters: the opener finds its browser by looking up this command on PATH.
        const fs::path browser = m_bin.Path() / "xdg-open";
        // $0 is the script's own path, so the log lies beside it as xdg-open.log. Appending one
        // line per call keeps the pages of several launches.
        std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.log\"\n";
        ::chmod(browser.c_str(), 0700);
        // Copied into a string before setenv replaces the value getenv points to. An unset PATH
        // becomes an empty string, since a std::string must not be built from null.
        m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (m_bin.Path().string() + ":" + m_path).c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", m_path.c_str(), 1); }

    // The pages the stand-in browser was asked to open, once count of them came (five
    // seconds at most).
    std::vector<std::string> Opened(size_t count) {
        std::vector<std::string> lines;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The body runs before the deadline is tested, so the log is read at least once. With a
        // count of 0 the first read is enough and nothing is waited for.
        do {
            // Each pass reads the log from its start, so lines kept from the pass before would be
            // counted twice.
            lines.clear();
            // Until the first browser has run there is no log; the stream then fails to open and
            // yields no lines, which counts as not yet.
            std::ifstream log(m_bin.File("xdg-open.log"));
            for (std::string line; std::getline(log, line);) lines.push_back(line);
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        // After a timeout this holds fewer lines than asked for, and the caller's comparison
        // reports it.
        return lines;
    }

    // Presses and releases at the middle of the site's click area, so the tests follow the skin's
    // layout instead of fixed coordinates. The callers check the tick right afterwards and rely on
    // both messages having been handled by then.
    static void Click(CShareDlg& dialog, int site) {
        const RECT& r = dialog.ClickRect(site);
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        dialog.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        dialog.SendMessage(WM_LBUTTONUP, 0, at);
    }

    CKarvonaPlayerApp m_app;
    TempFolder m_bin;
    std::string m_path;
};

TEST_F(ShareDialog, ClicksTickAndUntickBadgesAndShareOpensTheTickedPagesInOrder) {
    // Plain single-colour marks: one pixel from the middle of a mark is enough to tell which of
    // the two images was drawn.
    QImage ticked(12, 12, QImage::Format_ARGB32);
    ticked.fill(0xFF00C000);
    QImage unticked(12, 12, QImage::Format_ARGB32);
    unticked.fill(0xFF808080);
    CImageResManager::GetInstance()->SetImage(L"RememberY", std::make_unique<kvgdi::Bitmap>(ticked));
    CImageResManager::GetInstance()->SetImage(L"RememberN", std::make_unique<kvgdi::Bitmap>(unticked));
    CShareDlg dialog;
    dialog.SetShareInfo(L"A&B", 789);
    // The order is the dialog's; each page then starts its own browser process, and those
    // may write their log lines either way round.
    std::vector<std::wstring> asked;
    // Notes the address and still passes it on to the real opener, so one click checks both the
    // dialog's order and the launch of the browser.
    dialog.SetAddressOpener([&asked](const std::wstring& address) {
        asked.push_back(address);
        return kvwin::OpenWebAddress(address.c_str());
    });
    // Set up before DoModal, which does not return until the dialog closes. The action therefore
    // has to end with a button that closes it.
    recording_test::WhenOpen(dialog, [&] {
        for (int site = 0; site < CShareDlg::kSiteCount; ++site) {
            // Checked first, because an empty area would make the clicks below meaningless.
            const RECT& r = dialog.ClickRect(site);
            EXPECT_GT(r.right - r.left, 0) << "site " << site << " has no click area";
            EXPECT_GT(r.bottom - r.top, 0);
        }
        // Site 5 is ticked before site 1 on purpose: the pages must come in site order, 1 then 5,
        // not in click order.
        Click(dialog, 5);   // Tencent Weibo
        Click(dialog, 2);   // Renren, then again: not ticked
        Click(dialog, 2);
        Click(dialog, 1);   // Sina Weibo
        EXPECT_FALSE(dialog.IsTicked(2));
        EXPECT_TRUE(dialog.IsTicked(1));
        // Each site's mark shows whether it is ticked.
        kvgdi::Bitmap canvas(1280, 800, kvgdi::PixelFormat32bppARGB);
        {
            // The inner scope ends the drawing object before the canvas is read.
            kvgdi::Graphics graphics(&canvas);
            dialog.DrawContent(&graphics);
        }
        const QImage drawn = canvas.GetQImage().convertToFormat(QImage::Format_ARGB32);
        // The mark's record id is 5003 plus ten times the site, so site 5 has 5053.
        const int marks[] = {5003, 5013, 5023, 5033, 5043, 5053};
        for (int site = 0; site < CShareDlg::kSiteCount; ++site) {
            const UIStringDef* mark = dialog.Records().FindString(marks[site]);
            ASSERT_NE(mark, nullptr);
            const QPoint centre((mark->rect.left + mark->rect.right) / 2, (mark->rect.top + mark->rect.bottom) / 2);
            // Sites 0, 3 and 4 were never clicked, so this also shows that the dialog opens with
            // them unticked.
            EXPECT_EQ(drawn.pixel(centre), site == 1 || site == 5 ? 0xFF00C000u : 0xFF808080u) << "site " << site;
        }
        dialog.OnButtonClick(201);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    const std::vector<std::string> expected = {
        "https://s.example/share/share.php?url=https%3A%2F%2Fb.example%2Frec%2F123456%2F789.shtml"
        "&content=https%3A%2F%2Fb.example%2Frec%2F123456%2F789.shtml"
        "&title=Karvona%E3%80%90%E7%BF%BB%E5%94%B1%E5%88%86%E4%BA%AB%E3%80%91A%26B",
        "https://t.example/index.php?c=share&a=index&url=https%3A%2F%2Fb.example%2Frec%2F123456%2F789.shtml"
        "&site=https%3A%2F%2Fb.example%2Frec%2F123456%2F789.shtml"};
    // Stops the test here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(karvo::WideToUtf8(asked[0]), expected[0]);
    EXPECT_EQ(karvo::WideToUtf8(asked[1]), expected[1]);
    std::vector<std::string> opened = Opened(2);
    std::sort(opened.begin(), opened.end());
    // A sorted copy, as the log lines are compared without regard to order.
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(opened, sorted) << "the browser did not get both pages";
}

TEST_F(ShareDialog, ClosingOrAMissingRecordingPageOpensNothing) {
    // Both buttons close the dialog, and DoModal gives IDOK just as sharing does, so only the
    // browser's log can tell the two apart.
    for (int button : {202, 101}) {
        CShareDlg dialog;
        dialog.SetShareInfo(L"t", 1);
        recording_test::WhenOpen(dialog, [&] {
            // A ticked site gives the dialog a page it could open; without one, an empty log would
            // prove nothing.
            Click(dialog, 0);
            dialog.OnButtonClick(button);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // With an empty page base the address list is empty, even though a site is ticked and has a
    // host.
    m_app.m_serviceAddresses[12].clear();   // the lobby sent too short a list
    CShareDlg dialog;
    recording_test::WhenOpen(dialog, [&] {
        Click(dialog, 0);
        dialog.OnButtonClick(201);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // A browser started by mistake would write its line a little later, and Opened(0) reads the
    // log just once without waiting. The pause comes first for that reason, and the one log also
    // covers the two dialogs closed above.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Opened(0).empty());
}

}  // namespace
