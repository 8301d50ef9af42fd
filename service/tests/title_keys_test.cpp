// The search keys of titles and names, from Unihan: one initial per Chinese character
// (of its Mandarin reading, tone marks gone), one per Latin word, the strokes of the
// first character.
#include <gtest/gtest.h>

#include "catalogue/title_keys.h"

namespace service_testing {
namespace {

TEST(TitleKeys, InitialsCharactersAndStrokesComeFromTheCharactersReadings) {
    struct Case {
        const char* text;
        const char* initials;
        int characters;
        int firstStrokes;
    };
    const Case cases[] = {
        {"茉莉花", "MLH", 3, 8},
        {"两只老虎", "LZLH", 4, 7},
        {"爱情", "AQ", 2, 10},                 // 爱 reads ài: the letter under the tone mark
        {"Don't Stop 2 Me", "DS2M", 4, 0},     // Latin words and numbers count one each
        {"月亮代表我的心 (Live)", "YLDBWDXL", 8, 4},
        {"", "", 0, 0},
        {"\xff\xfe 中", "Z", 1, 4},            // bytes that are not UTF-8 are passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const karvo::service::TitleKeys keys = karvo::service::ComputeTitleKeys(c.text);
        EXPECT_EQ(keys.initials, c.initials);
        EXPECT_EQ(keys.characters, c.characters);
        EXPECT_EQ(keys.firstStrokes, c.firstStrokes);
    }
}

}  // namespace
}  // namespace service_testing
