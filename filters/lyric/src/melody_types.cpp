// Names and sung colours of the engine's two parts from their melody types.
#include "karvo/lyric/lyrics_data.h"

namespace {

constexpr int kMelodyMale = 1;
constexpr int kMelodyFemale = 2;
constexpr int kMelodyChorus = 3;

std::wstring NameOfMelody(int type) {
    switch (type) {
    case kMelodyMale: return kColorMale;
    case kMelodyFemale: return kColorFemale;
    case kMelodyChorus: return kColorChorus;
    default: return {};
    }
}

}  // namespace

std::pair<std::wstring, std::wstring> MelodyTypeNames(int type1, int type2) {
    std::wstring first = NameOfMelody(type1);
    std::wstring second = NameOfMelody(type2);
    // Two voices of the same kind are still told apart as male and female.
    if (second == first && second == kColorMale)
        second = kColorFemale;
    else if (second == first && second == kColorFemale)
        second = kColorMale;
    return {first, second};
}

std::pair<LyricArgb, LyricArgb> MelodyTypeColors(int type1, int type2) {
    LyricArgb first = kMaleSangColor;
    if (type1 == kMelodyFemale) first = kFemaleSangColor;
    if (type1 == kMelodyChorus) first = kChorusSangColor;
    // Part 1 of any other type counts as male.
    const int firstType = (type1 == kMelodyFemale || type1 == kMelodyChorus) ? type1 : kMelodyMale;

    LyricArgb second;
    if (type2 == kMelodyChorus)
        second = kChorusSangColor;
    else if (type2 == kMelodyFemale)
        second = firstType == kMelodyFemale ? kSecondSameVoiceSangColor : kFemaleSangColor;
    else
        second = firstType == kMelodyMale ? kSecondSameVoiceSangColor : kMaleSangColor;
    return {first, second};
}
