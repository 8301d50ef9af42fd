// The player's session text, byte for byte as the player reads it.
#include <gtest/gtest.h>

#include "lobby/player_link.h"

namespace {

// Fills one set of launch values and compares the built text with the expected one as a whole, so
// param order, indentation, quote style and the final line break all count. The tone level and sex
// are left unset to show their defaults.
TEST(LobbyLaunchParams, PrintsTheTenParamsInOrderWithTheirValuesEscaped) {
    lobby::LaunchValues values;
    values.sessionId = "S-1";
    values.userId = L"u1";
    values.secretKey = L"k&y";
    values.outputIndex = 1;
    values.inputIndex = 0;
    // Holds quotes, an ampersand and angle brackets, which must come out as entities, and Chinese
    // characters, which must come out as UTF-8 bytes. In the expected text this param alone stands
    // in single quotes.
    values.outputName = L"耳机 \"A&B\" <USB>";
    values.inputName = L"麦克风";
    values.camera = 2;
    // A member without a voice key test: level 0, sex 1.
    const std::string expected =
        "<Set>\n"
        "    <Param Name=\"SessionID\" Value=\"S-1\" />\n"
        "    <Param Name=\"UserID\" Value=\"u1\" />\n"
        "    <Param Name=\"SecretKey\" Value=\"k&amp;y\" />\n"
        "    <Param Name=\"userToneLevel\" Value=\"0\" />\n"
        "    <Param Name=\"userToneSex\" Value=\"1\" />\n"
        "    <Param Name=\"DeviceIDOut\" Value=\"1\" />\n"
        "    <Param Name=\"DeviceIDIn\" Value=\"0\" />\n"
        "    <Param Name=\"DeviceOut\" Value='\xE8\x80\xB3\xE6\x9C\xBA &quot;A&amp;B&quot; &lt;USB&gt;' />\n"
        "    <Param Name=\"DeviceIn\" Value=\"\xE9\xBA\xA6\xE5\x85\x8B\xE9\xA3\x8E\" />\n"
        "    <Param Name=\"DeviceVideo\" Value=\"2\" />\n"
        "</Set>\n";
    EXPECT_EQ(lobby::BuildLaunchParams(values), expected);
}

}  // namespace
