#include "karvo/prompt/key_test_prompts.h"

namespace karvo::prompt {

std::filesystem::path KeyTestPromptFile(const std::filesystem::path& programFolder, int code) {
    for (const KeyTestPrompt& prompt : kKeyTestPrompts) {
        if (prompt.code == code) return programFolder / prompt.file;
    }
    return {};
}

int PlayKeyTestPrompt(PromptPlayer& player, const std::filesystem::path& programFolder, int code) {
    const std::filesystem::path file = KeyTestPromptFile(programFolder, code);
    if (file.empty()) {
        player.PlaySound(nullptr, SND_PURGE);
        return 0;
    }
    // The new prompt ends the old one itself; a purge first would only open a gap.
    player.Play(file);
    return 0;
}

}  // namespace karvo::prompt
