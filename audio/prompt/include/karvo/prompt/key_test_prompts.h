// The voice key test's spoken prompts, which the player's test and the lobby's share: the
// prompt codes, the wave file of each under the program folder, and the playing of a
// prompt by its code. The build makes the files (Data/DD in the program folder).
#pragma once

#include <filesystem>

#include "karvo/prompt/prompt_player.h"

namespace karvo::prompt {

// Ends the prompt that plays.
inline constexpr int kKeyTestPromptStop = -1;

struct KeyTestPrompt {
    int code;
    const char* file;   // under the program folder
};

inline constexpr KeyTestPrompt kKeyTestPrompts[] = {
    {10, "Data/DD/StartSexSelectTip.wav"},       // the sex question
    {11, "Data/DD/SexMaleTip.wav"},              // male chosen
    {12, "Data/DD/SexFemaleTip.wav"},            // female chosen
    {20, "Data/DD/StartVocalitySelectTip.wav"},  // the voice training question
    {21, "Data/DD/VocalityYesTip.wav"},          // trained
    {22, "Data/DD/VocalityNoTip.wav"},           // not trained
    {30, "Data/DD/StartHowDDTip.wav"},           // how the test goes
    {40, "Data/DD/StartDDResultTip.wav"},        // the result
    {50, "Data/DD/StartDDPictureTip.wav"},       // the pictures of the test
};

// The sound the settings and device pages play to test an output, under the program folder.
inline constexpr const char* kDeviceTestSoundFile = "Data/DD/DevSoundTest.wav";

// The prompt's file under the program folder; empty for -1 and for codes of no prompt.
std::filesystem::path KeyTestPromptFile(const std::filesystem::path& programFolder, int code);

// What the key test's prompt thread did, without a thread of its own since the player
// plays in the background: the sound that plays is purged, then the code's prompt plays;
// -1 and codes of no prompt only end the sound. Returns 0.
int PlayKeyTestPrompt(PromptPlayer& player, const std::filesystem::path& programFolder, int code);

}  // namespace karvo::prompt
