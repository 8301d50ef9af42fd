// What the search pages look titles and names up by: the pinyin initials (one letter per
// Chinese character, the first letter of each Latin word, digits as they are), the number
// of characters (each Chinese character and each Latin word counts one) and the strokes
// of the first character.
#pragma once

#include <string>
#include <string_view>

namespace karvo::service {

struct TitleKeys {
    std::string initials;   // upper case A-Z and 0-9
    int characters = 0;
    int firstStrokes = 0;   // 0 when the first character is not Chinese
};

// From UTF-8 text; bytes that are not well-formed UTF-8 are passed over.
TitleKeys ComputeTitleKeys(std::string_view utf8);

// Whether the text holds a Chinese character (one the Unihan table knows).
bool HasChineseCharacter(std::string_view utf8);

}  // namespace karvo::service
