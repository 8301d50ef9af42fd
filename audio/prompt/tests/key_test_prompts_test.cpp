// The key test's prompt table and the sounds the build makes for it in the program folder.
#include "karvo/prompt/key_test_prompts.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "wave_file.h"

namespace karvo::prompt {
namespace {

TEST(KeyTestPromptFile, NamesTheFileOfEachPromptCodeAndNoneForTheOthers) {
    const std::filesystem::path folder = "/opt/karvo";
    const struct {
        int code;
        const char* file;   // null: no prompt
    } cases[] = {
        {10, "Data/DD/StartSexSelectTip.wav"},  {11, "Data/DD/SexMaleTip.wav"},
        {12, "Data/DD/SexFemaleTip.wav"},       {20, "Data/DD/StartVocalitySelectTip.wav"},
        {21, "Data/DD/VocalityYesTip.wav"},     {22, "Data/DD/VocalityNoTip.wav"},
        {30, "Data/DD/StartHowDDTip.wav"},      {40, "Data/DD/StartDDResultTip.wav"},
        {50, "Data/DD/StartDDPictureTip.wav"},  {-1, nullptr},
        {0, nullptr},                           {13, nullptr},
        {41, nullptr},                          {-10, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyTestPromptFile(folder, c.code), c.file ? folder / c.file : std::filesystem::path());
    }
}

// Each generated sound is a mono or stereo 16-bit PCM wave of a few seconds at most: the
// member hears it out before the next step.
TEST(KeyTestPromptSounds, AreShortPcmWavesInTheProgramFolder) {
    const char* programFolder = std::getenv("KARVO_PROGRAM_DIR");
    ASSERT_NE(programFolder, nullptr) << "KARVO_PROGRAM_DIR is not set";
    std::vector<std::string> files{kDeviceTestSoundFile};
    for (const KeyTestPrompt& prompt : kKeyTestPrompts) files.push_back(prompt.file);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::optional<wave::LoadedWave> sound = wave::ReadWaveFile(std::string(programFolder) + "/" + file);
        ASSERT_TRUE(sound.has_value());
        ASSERT_TRUE(sound->pcm);
        EXPECT_EQ(sound->format.bitsPerSample, 16);
        ASSERT_GE(sound->format.channels, 1);
        EXPECT_LE(sound->format.channels, 2);
        EXPECT_GE(sound->format.sampleRate, 16000u);
        const double seconds = static_cast<double>(sound->data.size()) /
                               (sound->format.sampleRate * sound->format.channels * 2.0);
        EXPECT_GT(seconds, 0.3);
        EXPECT_LT(seconds, 6.0);
        // Not silence: the loudest sample reaches at least a tenth of full scale.
        int loudest = 0;
        for (size_t i = 0; i + 1 < sound->data.size(); i += 2) {
            const auto sample = static_cast<int16_t>(sound->data[i] | sound->data[i + 1] << 8);
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        EXPECT_GT(loudest, 3276);
    }
}

}  // namespace
}  // namespace karvo::prompt
