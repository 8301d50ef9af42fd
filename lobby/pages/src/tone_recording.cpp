// The voice key test's recording as MP3, for the upload of the result.
#include <cstdio>
#include <filesystem>

#include "lobby/ding_diao_dlg.h"
#include "lobby/window_helpers.h"
#include "recording/mp3_encoder.h"

namespace lobby {
namespace {

// The encoder's words (a missing library, a refused chunk) reach the member in the lobby's box.
void ShowEncoderMessage(const wchar_t* text) { detail::ShowPromptBox(nullptr, text != nullptr ? text : L""); }

}  // namespace

bool EncodeToneRecording(const std::string& wavPath, const std::string& mp3Path) {
    SetMp3MessageSink(&ShowEncoderMessage);
    const std::string partPath = mp3Path + ".part";
    std::error_code error;
    bool encoded;
    {
        CMp3Encoder encoder;
        encoded = encoder.EncodeWavFile(wavPath, partPath);
    }
    if (encoded) {
        std::filesystem::rename(partPath, mp3Path, error);
        encoded = !error;
    }
    if (!encoded) std::filesystem::remove(partPath, error);
    return encoded;
}

}  // namespace lobby
