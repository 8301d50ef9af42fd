/*
 * Checks the tone and local settings requests of MainNetWork against a scripted server, in both
 * directions: the XML body a call sends and the callback a reply ends in. The first two tests hand
 * tables of cases to ExpectRequests and ExpectReplies after SignedIn has set the identity that the
 * expected bodies repeat. The last two call the service directly, because they look at what a
 * table does not show: the thread of the callback, and the absence of any traffic. SampleSettings
 * and kSettingFields describe the same record, so a change to one needs the same change in the
 * other.
 */
#include "main/pitch_setting_messages.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/result_codes.h"
#include "karvonet/pitch_setting_records.h"
#include "support/main_service_fixture.h"
#include "support/message_cases.h"

using namespace testing_support;

class PitchSettingMessages : public MainServiceTest {
protected:
    // The bodies below depend on these values: S-1 returns as SESSIONID in the tone requests, the
    // machine id and the user name as MACHINENO and USERID in the settings requests. The name ends
    // in a non-ASCII character, so the bodies must show it as &#x5F20;.
    MainNetWork& SignedIn() {
        MainNetWork& main = Main();
        main.SetSessionInfo("S-1", L"u\u5F20");
        main.SetMachineID("00:1A:2B:3C:4D:5E");
        return main;
    }
};

namespace {

// The five volumes run from 80 down to 40, so two swapped fields would change the body. The empty
// PATHPIC must still go out, as <PATHPIC/>, and the negative KEY must keep its sign.
LocalSettingRecord SampleSettings() {
    LocalSettingRecord settings;
    settings.ISGRADEAFSING = 1;
    settings.SINGBKTYPE = 2;
    settings.PATHVIDEO = "D:\\Video";
    settings.PATHFLASH = "D:\\\xE5\x8A\xA8\xE7\x94\xBB";   // UTF-8 bytes, sent as they are
    settings.PATHPIC = "";
    settings.PATHUSB = "E:\\";
    settings.VOL = 80;
    settings.MICVOL = 70;
    settings.RECVOL = 60;
    settings.MUSICVOL = 50;
    settings.MELODYVOL = 40;
    settings.KEY = -2;
    settings.ECHOLEVEL = 3;
    settings.ECHODEEP = 4;
    settings.EFFECTTYPE = 5;
    settings.ISMUTE = 0;
    settings.ISTONEASK = 1;
    return settings;
}

const std::string kMachineAndUser = "<MACHINENO>00:1A:2B:3C:4D:5E</MACHINENO><USERID>u&#x5F20;</USERID>";
// The order here is the order of sending, not just a set of fields. The six UTF-8 bytes in
// PATHFLASH come out as two character references, 52A8 and 753B.
const std::string kSettingFields =
    "<ISGRADEAFSING>1</ISGRADEAFSING><SINGBKTYPE>2</SINGBKTYPE><PATHVIDEO>D:\\Video</PATHVIDEO>"
    "<PATHFLASH>D:\\&#x52A8;&#x753B;</PATHFLASH><PATHPIC/><PATHUSB>E:\\</PATHUSB><VOL>80</VOL><MICVOL>70</MICVOL>"
    "<RECVOL>60</RECVOL><MUSICVOL>50</MUSICVOL><MELODYVOL>40</MELODYVOL><KEY>-2</KEY><ECHOLEVEL>3</ECHOLEVEL>"
    "<ECHODEEP>4</ECHODEEP><EFFECTTYPE>5</EFFECTTYPE><ISMUTE>0</ISMUTE><ISTONEASK>1</ISTONEASK>";

// Copies the int out of the callback's data so that the check can read it afterwards. Null gives
// an empty any instead of being dereferenced, which matters because the refused and unreadable
// replies use this decoder too.
std::any SeeTone(void* data, int, int, int) {
    if (!data) return {};
    return *static_cast<int*>(data);
}

}  // namespace

// The last argument of the settings calls picks the variant: 1 returns 0, while 0, 2 and -1 all
// return -1. The command and the body are the same either way.
TEST_F(PitchSettingMessages, SendEachRequestAsTheServerExpects) {
    const LocalSettingRecord settings = SampleSettings();
    const std::string session = "<SESSIONID>S-1</SESSIONID>";
    // The setting requests return -1 when they ran on the caller's thread.
    ExpectRequests(SignedIn(), m_server, {
        {"add pitch", [](MainNetWork& m) { return m.AddMyPitch(-3); }, 0, 2556, XmlBody(session + "<TONE>-3</TONE>")},
        {"change pitch", [](MainNetWork& m) { return m.ChangeMyPitch(4); }, 0, 2557, XmlBody(session + "<TONE>4</TONE>")},
        {"delete pitch", [](MainNetWork& m) { return m.DeleteMyPitch(); }, 0, 2558, XmlBody(session)},
        {"read pitch", [](MainNetWork& m) { return m.GetMyPitch(); }, 0, 2559, XmlBody(session)},
        {"add settings", [&](MainNetWork& m) { return m.AddLocalSetting(&settings, 1); }, 0, 2564,
         XmlBody(kMachineAndUser + kSettingFields)},
        {"add settings here", [&](MainNetWork& m) { return m.AddLocalSetting(&settings, 0); }, -1, 2564,
         XmlBody(kMachineAndUser + kSettingFields)},
        {"read settings", [](MainNetWork& m) { return m.GetLocalSetting(1); }, 0, 2565, XmlBody(kMachineAndUser)},
        {"read settings here", [](MainNetWork& m) { return m.GetLocalSetting(2); }, -1, 2565, XmlBody(kMachineAndUser)},
        {"change settings", [&](MainNetWork& m) { return m.ChangeLocalSetting(&settings, 1); }, 0, 2566,
         XmlBody(kMachineAndUser + kSettingFields)},
        {"change settings here", [&](MainNetWork& m) { return m.ChangeLocalSetting(&settings, -1); }, -1, 2566,
         XmlBody(kMachineAndUser + kSettingFields)},
    });
}

// Each case lists the reply, the call, and then the expected count, event and result. The count is
// 4 for one settings row as well as for three, so it is no row count. A refusal passes the
// server's -5 on as the result with count 0.
TEST_F(PitchSettingMessages, TurnEachReplyIntoItsCallback) {
    auto getPitch = [](MainNetWork& m) { return m.GetMyPitch(); };
    auto getSettings = [](MainNetWork& m) { return m.GetLocalSetting(1); };
    // The inner lambda holds its own copy of tone, as it runs after expectTone has returned. An
    // empty any makes any_cast throw, so a callback without data cannot pass.
    auto expectTone = [](int tone) {
        return [tone](const std::any& data) { EXPECT_EQ(std::any_cast<int>(data), tone); };
    };
    // The second row has KEY but no V_KEY, and the third is empty; both must still become records.
    const std::string threeSettingRows =
        "<ROOT><ITEM><ISGRADEAFSING>1</ISGRADEAFSING><PATHVIDEO>D:\\视频</PATHVIDEO><VOL>80</VOL><V_KEY>2</V_KEY>"
        "<ISTONEASK>1</ISTONEASK></ITEM>"
        "<ITEM><KEY>5</KEY><ECHODEEP>9</ECHODEEP></ITEM><ITEM/></ROOT>";
    ExpectReplies(SignedIn(), m_server, {
        {"pitch of two rows: the last counts", 2559,
         ScriptedAnswer::Compressed("<ROOT><ITEM><TONE>3</TONE></ITEM><ITEM><TONE>5</TONE></ITEM></ROOT>"), getPitch, 4,
         2559, 0, SeeTone, expectTone(5)},
        {"pitch row without tone", 2559, ScriptedAnswer::Compressed("<ROOT><ITEM><X>3</X></ITEM></ROOT>"), getPitch, 4,
         2559, 0, SeeTone, expectTone(0)},
        {"pitch refused", 2559, ScriptedAnswer::Packet(-5, "ignored"), getPitch, 0, 2559, -5, SeeTone, {}},
        {"pitch without body", 2559, ScriptedAnswer::Packet(0), getPitch, 0, 2559, kResultBadReplyBody, SeeTone, {}},
        {"pitch that is not XML", 2559, ScriptedAnswer::Compressed("no xml"), getPitch, 0, 2559, kResultNoRowsFamily,
         SeeTone, {}},
        {"settings of three rows", 2565, ScriptedAnswer::Compressed(threeSettingRows), getSettings, 4, 2565, 0,
         VectorDecoder<LocalSettingRecord>(),
         [](const std::any& data) {
             const auto rows = std::any_cast<std::vector<LocalSettingRecord>>(data);
             // Returns from this lambda before rows[0] to rows[2] could index past a shorter
             // vector.
             ASSERT_EQ(rows.size(), 3u);
             EXPECT_EQ(rows[0].ISGRADEAFSING, 1);
             EXPECT_EQ(rows[0].PATHVIDEO, "D:\\\xE8\xA7\x86\xE9\xA2\x91");   // the reply's bytes, unconverted
             EXPECT_EQ(rows[0].VOL, 80);
             EXPECT_EQ(rows[0].KEY, 2);
             EXPECT_EQ(rows[0].ISTONEASK, 1);
             EXPECT_EQ(rows[1].KEY, 0);   // only "V_KEY" carries the key back
             EXPECT_EQ(rows[1].ECHODEEP, 9);
             EXPECT_EQ(rows[2].PATHVIDEO, "");
         }},
        {"settings of one row", 2565, ScriptedAnswer::Compressed("<ROOT><ITEM><V_KEY>-1</V_KEY></ITEM></ROOT>"),
         getSettings, 4, 2565, 0, VectorDecoder<LocalSettingRecord>(),
         [](const std::any& data) {
             const auto rows = std::any_cast<std::vector<LocalSettingRecord>>(data);
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0].KEY, -1);
         }},
        {"settings refused", 2565, ScriptedAnswer::Packet(-5), getSettings, 0, 2565, -5, {}, {}},
        {"settings without rows", 2565, ScriptedAnswer::Compressed("<ROOT/>"), getSettings, 0, 2565,
         kResultNoRowsFamily, {}, {}},
        {"pitch added", 2556, ScriptedAnswer::Packet(0), [](MainNetWork& m) { return m.AddMyPitch(1); }, 0, 2556, 0,
         {}, {}},
        {"pitch change refused", 2557, ScriptedAnswer::Packet(-5), [](MainNetWork& m) { return m.ChangeMyPitch(1); },
         0, 2557, -5, {}, {}},
        {"pitch deleted", 2558, ScriptedAnswer::Packet(0), [](MainNetWork& m) { return m.DeleteMyPitch(); }, 0, 2558,
         0, {}, {}},
    });
}

// The server's verdict reaches the caller through the callback alone: the accepted 2564 and the
// refused 2566 both return -1, but their results are 0 and -5.
TEST_F(PitchSettingMessages, SynchronousVariantCallsBackOnTheCallersThreadBeforeReturning) {
    m_server.Script(2564, ScriptedAnswer::Packet(0));
    m_server.Script(2565, ScriptedAnswer::Compressed("<ROOT><ITEM><V_KEY>2</V_KEY></ITEM></ROOT>"));
    m_server.Script(2566, ScriptedAnswer::Packet(-5));
    MainNetWork& main = SignedIn();
    const LocalSettingRecord settings = SampleSettings();
    EXPECT_EQ(main.AddLocalSetting(&settings, 0), -1);   // -1 although the server accepted
    EXPECT_EQ(main.GetLocalSetting(2), -1);
    EXPECT_EQ(main.ChangeLocalSetting(&settings, -1), -1);
    const auto calls = Calls().Calls();   // no waiting: all three are already there
    ASSERT_EQ(calls.size(), 3u);
    // Columns are event, count and result, in the order of the calls.
    const int expected[][3] = {{2564, 0, 0}, {2565, 4, 0}, {2566, 0, -5}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].event, expected[i][0]);
        EXPECT_EQ(calls[i].count, expected[i][1]);
        EXPECT_EQ(calls[i].result, expected[i][2]);
        EXPECT_EQ(calls[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(main.ThreadRecordCount(), 0u);
}

// A synchronous call returns -1 as well, so the return value alone proves nothing here; the
// callback and connection counts show that nothing was sent.
TEST_F(PitchSettingMessages, NullSettingsSendNothing) {
    MainNetWork& main = Main();
    EXPECT_EQ(main.AddLocalSetting(nullptr, 1), -1);
    EXPECT_EQ(main.ChangeLocalSetting(nullptr, 0), -1);
    EXPECT_EQ(Calls().Count(), 0u);
    EXPECT_EQ(m_server.ConnectionCount(), 0);
}
