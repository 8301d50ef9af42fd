// The order of the settings files' names: UTF-16 code units compared one by one, as the
// files have always been sorted (a character past U+FFFF sorts as its high surrogate, so
// before U+E000..U+FFFF).
#pragma once

#include <string>

struct Utf16Less {
    bool operator()(const std::wstring& left, const std::wstring& right) const;
};
