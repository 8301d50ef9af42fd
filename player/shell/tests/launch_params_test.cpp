/*
 * Checks how the player turns its launch text into session state. Two helpers build an XML text
 * from name and value pairs, and the tests pass it to SetCommandLine as wide text. From there
 * ParseCommandLine yields the bare map of keys, while TakeSession fills the application's members
 * and hands back the camera number. The last test covers the step before these, where
 * ReadLaunchParams gets the text from the arguments or from a pipe. Every table row works on a new
 * application object or a new pipe, so no case sees the state of another.
 */
#include "player/launch_params.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "karvo/copydata_protocol.h"
#include "player/karvona_player_app.h"

namespace {

// The application with its session step open to the test.
class SessionApp : public CKarvonaPlayerApp {
public:
    using CKarvonaPlayerApp::TakeSession;
};

// Pairs are written in order with repeats kept, which the repeated key case needs. Values are not
// escaped, so a quote, '<' or '&' in one would change the XML itself.
std::string Params(const std::vector<std::pair<std::string, std::string>>& params, const std::string& root = "Set") {
    std::string text = "<" + root + ">\n";
    for (const auto& [name, value] : params) text += "    <Param Name=\"" + name + "\" Value=\"" + value + "\" />\n";
    return text + "</" + root + ">\n";
}

// Cases replace values here by name; a change naming a key that is not in this list has no effect.
std::vector<std::pair<std::string, std::string>> FullSession() {
    return {{"SessionID", "S1"},         {"UserID", "10086"},   {"SecretKey", "k"},   {"userToneLevel", "3"},
            {"userToneSex", "2"},        {"DeviceIDOut", "1"},  {"DeviceIDIn", "2"},  {"DeviceOut", "Speakers"},
            {"DeviceIn", "Microphone"},  {"DeviceVideo", "0"}};
}

TEST(LaunchParams, ReadsTheXmlOfAnyRootIntoKeysAndValues) {
    struct Case {
        const char* what;
        std::string text;
        std::map<std::wstring, std::wstring> expected;
    };
    // A Param without Value gives an empty value, one without Name is stored under the empty key,
    // and an element of another name is skipped even when it has both attributes.
    const Case cases[] = {
        {"another root", Params({{"SessionID", "a"}}, "Parameters"), {{L"SessionID", L"a"}}},
        {"a repeated key keeps its last value", Params({{"UserID", "1"}, {"UserID", "2"}}), {{L"UserID", L"2"}}},
        {"missing attributes read as empty", "<Set><Param Name=\"SecretKey\"/><Param Value=\"v\"/><Other Name=\"x\" Value=\"y\"/></Set>",
         {{L"SecretKey", L""}, {L"", L"v"}}},
        {"only the first element's children", "<Set><Param Name=\"a\" Value=\"1\"/><g><Param Name=\"b\" Value=\"2\"/></g></Set>",
         {{L"a", L"1"}}},
        {"not XML", "SessionID=1 UserID=2", {}},
        {"nothing", "", {}},
        {"an entity is not expanded",
         "<!DOCTYPE Set [<!ENTITY k \"secret\">]><Set><Param Name=\"SecretKey\" Value=\"&k;\"/></Set>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKarvonaPlayerApp app;
        app.SetCommandLine(karvo::Utf8ToWide(c.text));
        std::map<std::wstring, std::wstring> params;
        // The result is true for text that is not XML and for no text at all; only the empty map
        // shows that nothing was read.
        EXPECT_TRUE(app.ParseCommandLine(params));
        if (std::string(c.what) == "an entity is not expanded") {
            // Indexing inserts an empty value when the key is absent, so both a dropped and an
            // unexpanded entity pass. The row's expected map is not compared.
            EXPECT_NE(params[L"SecretKey"], L"secret");
            continue;
        }
        EXPECT_EQ(params, c.expected);
    }
}

TEST(LaunchParams, TheSessionKeepsValuesAsTheLobbyMeantThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> changes;
        // A plain function pointer, so the lambdas in the table cannot capture; all they check
        // comes in as arguments.
        void (*check)(const SessionApp&, int camera);
    };
    const Case cases[] = {
        {"a known voice key", {},
         [](const SessionApp& app, int camera) {
             EXPECT_EQ(app.m_strUserID, L"10086");
             EXPECT_EQ(app.m_strSecretKey, L"k");
             EXPECT_EQ(app.m_toneState.known, 1);
             EXPECT_EQ(app.m_toneState.level, 3);
             EXPECT_EQ(app.m_toneState.sex, 2);
             EXPECT_EQ(app.m_toneState.keyRows[0], 2);
             EXPECT_EQ(app.m_waveDevices[0].GetIndex(), 1);
             EXPECT_EQ(app.m_waveDevices[1].GetIndex(), 2);
             EXPECT_EQ(camera, 0);
         }},
        {"tone level 0 leaves the voice key unknown", {{"userToneLevel", "0"}, {"userToneSex", "2"}},
         [](const SessionApp& app, int) {
             // Without a level the sex sent along does not count either: 2 goes in and 1 comes
             // out.
             EXPECT_EQ(app.m_toneState.known, 0);
             EXPECT_EQ(app.m_toneState.level, 0);
             EXPECT_EQ(app.m_toneState.sex, 1);
             EXPECT_EQ(app.m_toneState.keyRows[0], 0);
         }},
        {"numbers from their leading digits", {{"DeviceIDOut", " 12abc"}, {"DeviceVideo", "-3x"}, {"DeviceIDIn", "x9"}},
         [](const SessionApp& app, int camera) {
             // Reading skips the leading blank and stops at the first character that is no digit:
             // " 12abc" gives 12 and "-3x" gives -3, while "x9" starts with no digit and gives 0.
             EXPECT_EQ(app.m_waveDevices[0].GetIndex(), 12);
             EXPECT_EQ(app.m_waveDevices[1].GetIndex(), 0);
             EXPECT_EQ(camera, -3);
         }},
        {"device names in Chinese and outside the ANSI code page",
         {{"DeviceOut", "耳机 Karvo USB 音频"}, {"DeviceIn", "Mic 🎤 ☃ Ω"}},
         [](const SessionApp& app, int) {
             EXPECT_EQ(app.m_waveDevices[0].GetName(), L"耳机 Karvo USB 音频");
             EXPECT_EQ(app.m_waveDevices[1].GetName(), L"Mic 🎤 ☃ Ω");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> params = FullSession();
        for (const auto& change : c.changes)
            for (auto& param : params)
                if (param.first == change.first) param.second = change.second;
        SessionApp app;
        app.SetCommandLine(karvo::Utf8ToWide(Params(params)));
        // No case expects 99, so a camera number that was never set fails the cases that check it.
        int camera = 99;
        ASSERT_TRUE(app.TakeSession(camera));
        c.check(app, camera);
    }
}

TEST(LaunchParams, ComeFromTheArgumentsOrWholeFromStandardInput) {
    // A writer that outlives its reader gets an error, not the end of the test program.
    ::signal(SIGPIPE, SIG_IGN);
    // Arguments are joined with single spaces, and with none given the result is empty; neither
    // call has a descriptor to read from.
    EXPECT_EQ(player::ReadLaunchParams({"<Set>", "<Param", "Name=\"a\"/>", "</Set>"}, -1),
              "<Set> <Param Name=\"a\"/> </Set>");
    EXPECT_EQ(player::ReadLaunchParams({}, -1), "");

    struct Case {
        const char* what;
        std::string input;
        bool close;
        std::string expected;
    };
    // A text of exactly the cap comes back whole; one byte more gives an empty result, not a
    // shortened text.
    const std::string longest(karvo::copydata::kLaunchParamsCap, 'x');
    const Case cases[] = {
        {"read to its end", Params(FullSession()), true, Params(FullSession())},
        {"at the cap", longest, true, longest},
        {"over the cap", longest + "x", true, ""},
        {"an end that never comes", "<Set>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // Writing needs its own thread: a pipe holds a limited amount, and a long text written
        // from this thread would block before the reader starts.
        std::thread writer([&] {
            for (size_t written = 0; written < c.input.size();) {
                const ssize_t sent = ::write(fds[1], c.input.data() + written, c.input.size() - written);
                if (sent <= 0) break;
                written += static_cast<size_t>(sent);
            }
            if (c.close) ::close(fds[1]);
        });
        // In the case that never closes its end no end of file comes, so the 300 ms limit ends the
        // read. The "<Set>" already received is dropped.
        EXPECT_EQ(player::ReadLaunchParams({karvo::copydata::kLaunchParamsStdinArgument}, fds[0],
                                           std::chrono::milliseconds(300)),
                  c.expected);
        ::close(fds[0]);
        // The read end has to be closed before this join. A writer still blocked on a full pipe
        // then gets an error and leaves its loop; otherwise the join could wait forever.
        writer.join();
        // Only the case whose writer left the descriptor open closes it here; closing it twice
        // could hit a number already in use again.
        if (!c.close) ::close(fds[1]);
    }
}

}  // namespace
