/*
 * Names the tone levels 1 to 5; other levels get an empty text.
 */
#include "lobby/tone_names.h"

namespace lobby {

const wchar_t* ToneLevelName(int level) {
    static const wchar_t* const kNames[] = {L"", L"低音", L"中低音", L"中音", L"中高音", L"高音"};
    return level >= 1 && level <= 5 ? kNames[level] : L"";
}

}  // namespace lobby
