/*
 * Prints a message of the start to standard output as UTF-8, then shows it in a box.
 */
#include "startup_message.h"

#include <cstdio>

#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"

namespace player {

void ShowStartupMessage(const std::wstring& text, UINT icon) {
    std::printf("KarvonaPlayer: %s\n", karvo::WideToUtf8(text).c_str());
    // Flushed first, because the box blocks until it is closed.
    std::fflush(stdout);
    ::MessageBox(nullptr, text.c_str(), kStartupBoxTitle, MB_OK | icon);
}

}  // namespace player
