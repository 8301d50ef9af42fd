// The names of the voice tone's levels, as the panel, the personal page and the voice key
// test show them.
#pragma once

namespace lobby {

// 1 "低音" to 5 "高音"; an empty text for any other level.
const wchar_t* ToneLevelName(int level);

}  // namespace lobby
