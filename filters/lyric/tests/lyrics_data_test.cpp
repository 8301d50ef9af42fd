/*
 * Checks the lyric document in memory: which line a row shows at a given time, how far it is sung,
 * which colours it gets, how beats are found, and how parts are copied through their interfaces.
 * Row tests call GetRow with a part, a time and a row index, and it fills a LyricLine. Lengths
 * within a line are counted in UTF-16 units, whatever the width of wchar_t. Many tests walk a
 * table of cases over one shared document, so earlier lookups must not spoil later ones.
 */
#include "karvo/lyric/lyrics_data.h"

#include <gtest/gtest.h>

#include "karvo/lyric/utf16_units.h"
#include "lyric_builders.h"

namespace {

using lyric_test::MakeLine;
using lyric_test::MakePart;

// Two lines in the upper row: "ab"+"cd" from 1000 to 2500 and "ef" from 3000 to 4000.
CLyricsData TwoLineDocument() {
    CLyricsData document;
    // The first line has pauses on purpose: 1000 to 1100 before "ab", 1500 to 1700 between the
    // syllables and 2100 to 2500 after "cd". The lower row gets no lines.
    document.Parts.push_back(MakePart(L"Mail", {MakeLine(1000, 2500, {{1100, 1500, L"ab"}, {1700, 2100, L"cd"}}),
                                                MakeLine(3000, 4000, {{3000, 4000, L"ef"}})}));
    return document;
}

TEST(LyricRows, ShowTheLineHoldingTheTimeWithBothEndsInclusive) {
    CLyricsData document = TwoLineDocument();
    struct Case {
        int time;
        const wchar_t* text;   // null: the row is empty
    };
    const Case cases[] = {
        {999, nullptr},  {1000, L"abcd"}, {2500, L"abcd"}, {2501, nullptr}, {3000, L"ef"},
        {4000, L"ef"},   {4001, nullptr}, {1800, L"abcd"},  // back in time: found again
        {-1, nullptr},   // a negative time is later than every line
    };
    // The same object is reused for each case, so a miss has to reset Active left over from an
    // earlier hit.
    LyricLine row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const bool shown = document.GetRow(0, c.time, 0, row);
        EXPECT_EQ(shown, c.text != nullptr);
        EXPECT_EQ(row.Active, shown);
        if (c.text) {
            EXPECT_EQ(row.Text, c.text);
        }
    }
    EXPECT_FALSE(document.GetRow(1, 1000, 0, row));    // no such part
    EXPECT_FALSE(document.GetRow(-1, 1000, 0, row));
    EXPECT_FALSE(document.GetRow(0, 1000, 2, row));    // no such row
    // Row 1 exists but has no line, row 2 does not exist; both give false, and the caller cannot
    // tell them apart.
    EXPECT_FALSE(document.GetRow(0, 1000, 1, row));    // the lower row is empty
}

TEST(LyricRows, ProgressCountsSungSyllablesAndTheFractionOfTheCurrentOne) {
    CLyricsData document = TwoLineDocument();
    struct Case {
        int time;
        int sung;
        int length;
        float fraction;
    };
    // SungChars counts only what lies before the current syllable, and the fraction covers the
    // current one. At 1300 that is (1300 - 1100) / (1500 - 1100) = 0.5, at 1800 it is (1800 -
    // 1700) / 400 = 0.25. At 1500 "ab" is still current because its end is inclusive. At 1600 "cd"
    // is already current with fraction 0, so the wipe waits at its left edge.
    const Case cases[] = {
        {1000, 0, 2, 0.0f},   // the pause before the first syllable
        {1300, 0, 2, 0.5f},   //
        {1500, 0, 2, 1.0f},   //
        {1600, 2, 2, 0.0f},   // between two syllables
        {1800, 2, 2, 0.25f},  //
        {2300, 0, 0, 0.0f},   // past the last syllable, line still showing: not yet sung
    };
    LyricLine row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_TRUE(document.GetRow(0, c.time, 0, row));
        EXPECT_EQ(row.SungChars, c.sung);
        EXPECT_EQ(row.CurLength, c.length);
        EXPECT_FLOAT_EQ(row.Fraction, c.fraction);
    }
}

TEST(LyricRows, CountCharactersOutsideTheBmpAsTwoUnits) {
    // U+1D11E takes two UTF-16 units, so the second syllable starts at unit 3.
    CLyricTrack line = MakeLine(0, 3000, {{0, 1000, L"\U0001D11Ea"}, {1000, 2000, L"\U0001F600"}});
    // Impossible start values make an output that was never set stand out.
    int sung = -1, length = -1;
    float fraction = -1;
    ASSERT_TRUE(line.GetProgress(1500, sung, length, fraction));
    // The clef's two units and the one of "a" come before the current syllable. The emoji is one
    // character of two units, so the whole line has 2 + 1 + 2 = 5.
    EXPECT_EQ(sung, 3);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(Utf16Length(line.Txt), 5);
    EXPECT_EQ(WideIndexOfUtf16(line.Txt, 3), 2u);   // unit 3 starts the third character
    EXPECT_EQ(WideIndexOfUtf16(line.Txt, 4), 2u);   // and its low surrogate is in it too
}

TEST(LyricRows, SyllableWithoutLengthIsSungWhenItBegins) {
    // Dividing the elapsed time by this syllable's length would be 0 / 0, so the full fraction
    // needs a case of its own.
    CLyricTrack line = MakeLine(0, 3000, {{1000, 1000, L"x"}});
    int sung = 0, length = 0;
    float fraction = 0;
    ASSERT_TRUE(line.GetProgress(1000, sung, length, fraction));
    EXPECT_EQ(fraction, 1.0f);
}

TEST(LyricRows, TakeTheLinesColourSetThenThePartsThenDefThenTheDefaultSet) {
    CLyricsData document;
    LYRIC_COLOR custom;
    // Only this colour is changed. The sung fill keeps its default, which is why the case at 650
    // expects 0xFF4000FF beside 0xFF010203.
    custom.ClrsingIn = 0xFF010203;
    custom.Name = L"Mine";
    ASSERT_TRUE(document.SetColor(&custom, L"Mine"));
    document.Parts.push_back(MakePart(L"FMail", {MakeLine(0, 100, {{0, 100, L"a"}}),
                                                 MakeLine(200, 300, {{200, 300, L"b"}}, L"Chorus"),
                                                 MakeLine(400, 500, {{400, 500, L"c"}}, L"Nobody"),
                                                 MakeLine(600, 700, {{600, 700, L"d"}}, L"Mine")}));
    struct Case {
        int time;
        LyricArgb sangIn;
        LyricArgb singIn;
    };
    // The part's set is used only when the line names none. "Nobody" is a name without a set, so
    // the line at 450 goes straight to "Def" and does not take the part's FMail.
    const Case cases[] = {
        {50, kFemaleSangColor, 0xFFFFFFFF},   // empty: the part's set
        {250, kChorusSangColor, 0xFFFFFFFF},
        {450, kMaleSangColor, 0xFFFFFFFF},    // unknown: "Def"
        {650, 0xFF4000FF, 0xFF010203},
    };
    LyricLine row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_TRUE(document.GetRow(0, c.time, 0, row));
        EXPECT_EQ(row.ClrsangIn, c.sangIn);
        EXPECT_EQ(row.ClrsingIn, c.singIn);
    }

    // Without "Def" an unknown name gets the default set, and the table stays as it was.
    document.Colors.erase(L"Def");
    // The first line has no colour name of its own, so the lookup now meets an unknown part name
    // and no "Def" either.
    document.Parts[0].ColorType = L"Unknown";
    ASSERT_TRUE(document.GetRow(0, 50, 0, row));
    EXPECT_EQ(row.ClrsingIn, 0xFFFFFFFFu);
    EXPECT_EQ(row.ClrsingBor, 0xFF000000u);
    EXPECT_EQ(row.ClrsangIn, 0xFF4000FFu);
    EXPECT_EQ(row.ClrsangBor, 0xFFFFFFFFu);
    // The lookup must not insert a missing key, as the map's operator[] would.
    EXPECT_EQ(document.Colors.count(L"Def"), 0u);
}

TEST(LyricBeats, FindTheMarkWhoseTimeHasComeButNotTheLast) {
    CLyrics part;
    part.PlayCounts = {CPlayCount(0, 1000, 1), CPlayCount(0, 2000, 2), CPlayCount(0, 3000, 3)};
    struct Case {
        int time;
        int beatCount;   // 0: none
    };
    // A mark holds from its own time until just before the next: 1000 to 1999 gives the first,
    // 2000 to 2999 the second. The last mark only closes the one before it, so 3000 finds none. A
    // negative time finds none either.
    const Case cases[] = {{999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {2999, 2}, {3000, 0}, {9000, 0}, {-5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const CPlayCount* beat = part.FindBeat(c.time);
        // A null result is turned into 0, which no beat in the list uses as its count.
        EXPECT_EQ(beat ? beat->BeatCount : 0, c.beatCount);
    }
    EXPECT_EQ(CLyrics().FindBeat(0), nullptr);
}

TEST(LyricInterfaces, GettersByIndexRefuseIndexesOutsideTheCount) {
    CLyricsData document = TwoLineDocument();
    CLyrics& part = document.Parts[0];
    // With a single beat, index 1 is the first one outside; with the two channels from MakePart it
    // is index 2.
    part.PlayCounts.emplace_back(0, 10, 1);
    ILyrics* lyrics = &part;
    EXPECT_EQ(lyrics->GetChannel(-1), nullptr);
    EXPECT_EQ(lyrics->GetChannel(2), nullptr);
    ASSERT_NE(lyrics->GetChannel(1), nullptr);
    EXPECT_EQ(lyrics->GetPlayCount(1), nullptr);
    EXPECT_EQ(lyrics->GetPlayCount(-1), nullptr);
    ILyricChannel* channel = lyrics->GetChannel(0);
    EXPECT_EQ(channel->GetTrack(2), nullptr);
    ILyricTrack* track = channel->GetTrack(0);
    EXPECT_EQ(track->GetScanTrack(2), nullptr);
    EXPECT_STREQ(track->GetScanTrack(1)->GetText(), L"cd");
}

TEST(LyricInterfaces, CopyThroughTheInterfacesIsDeepAndStartsItsSearchAfresh) {
    CLyricsData source = TwoLineDocument();
    // Reserved is set to 7 because copying through the interfaces must keep it, even though the
    // XML does not.
    source.Parts[0].PlayCounts = {CPlayCount(7, 100, 2)};
    LyricLine row;
    ASSERT_TRUE(source.GetRow(0, 3500, 0, row));   // the source remembers its second line

    std::vector<ILyrics*> parts;
    source.GetLyricsList(parts);
    ASSERT_EQ(parts.size(), 1u);
    CLyricsData copy;
    copy.AddLyrics(parts[0]);
    // A null part is ignored, so the copy still has one part below.
    copy.AddLyrics(nullptr);
    // The copy is made while the source still holds its parts, and the checks run after they are
    // gone.
    source.Parts.clear();   // nothing of the copy points into the source

    ASSERT_EQ(copy.Parts.size(), 1u);
    const CLyrics& part = copy.Parts[0];
    EXPECT_EQ(part.ColorType, L"Mail");
    ASSERT_EQ(part.PlayCounts.size(), 1u);
    EXPECT_EQ(part.PlayCounts[0].Reserved, 7);
    EXPECT_EQ(part.PlayCounts[0].BeatCount, 2);
    ASSERT_EQ(part.Channels.size(), 2u);
    ASSERT_EQ(part.Channels[0].Tracks.size(), 2u);
    const CLyricTrack& line = part.Channels[0].Tracks[0];
    EXPECT_EQ(line.Txt, L"abcd");
    EXPECT_EQ(line.TmBegin, 1000);
    EXPECT_EQ(line.TmEnd, 2500);
    ASSERT_EQ(line.ScanTracks.size(), 2u);
    EXPECT_EQ(line.ScanTracks[1].Txt, L"cd");
    EXPECT_EQ(line.ScanTracks[1].TmBegin, 1700);
    // The copy finds its first line although the source was last asked for its second.
    EXPECT_TRUE(copy.GetRow(0, 1000, 0, row));

    // Null interfaces are accepted by both constructors and give an empty part and the default
    // colour set.
    EXPECT_TRUE(CLyrics(static_cast<ILyrics*>(nullptr)).Channels.empty());
    EXPECT_EQ(LYRIC_COLOR(static_cast<ILyricColor*>(nullptr)).ClrsangIn, 0xFF4000FFu);
}

TEST(LyricDocument, StartsWithFourColourSetsInUtf16OrderAndClearsThem) {
    CLyricsData document;
    std::vector<std::wstring> names;
    for (const auto& [name, color] : document.Colors) {
        names.push_back(name);
        EXPECT_EQ(color.Name, name);
        EXPECT_EQ(color.ClrsingIn, 0xFFFFFFFFu);
    }
    // Walking the table yields the names sorted, which is also the order in which a save writes
    // them.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Chorus", L"Def", L"FMail", L"Mail"}));
    EXPECT_EQ(document.Colors.at(L"FMail").ClrsangIn, kFemaleSangColor);
    EXPECT_EQ(document.Colors.at(L"Chorus").ClrsangIn, kChorusSangColor);

    // The table's own order: by UTF-16 units, where U+10000 comes before U+E000.
    EXPECT_TRUE(Utf16OrdinalLess()(L"\U00010000", L"\uE000"));
    // U+10000 is the pair D800 DC00, and D800 is below E000. Comparing whole code points would
    // give the opposite order.
    EXPECT_FALSE(Utf16OrdinalLess()(L"\uE000", L"\U00010000"));
    EXPECT_TRUE(Utf16OrdinalLess()(L"Mai", L"Mail"));

    LYRIC_COLOR named;
    named.Name = L"Own";
    EXPECT_FALSE(document.SetColor(nullptr, L"X"));
    EXPECT_TRUE(document.SetColor(&named, L"Key"));
    // The set keeps its own Name and does not take over the key it is stored under.
    EXPECT_EQ(document.Colors.at(L"Key").Name, L"Own");

    document.SongName = L"Song";
    document.Parts.emplace_back();
    // Clearing removes the parts and also the seeded colour sets, but leaves the song name alone.
    document.Clear();
    EXPECT_TRUE(document.Parts.empty());
    EXPECT_TRUE(document.Colors.empty());
    EXPECT_EQ(document.SongName, L"Song");
}

TEST(MelodyTypes, NameAndColourBothPartsByTheirKinds) {
    struct Case {
        int type1, type2;
        const wchar_t *name1, *name2;
        LyricArgb color1, color2;
    };
    // Kinds 1, 2 and 3 stand for Mail, FMail and Chorus. When both parts are 1, or both are 2, the
    // second takes the other solo name and the colour 0xFF8000FF, so the two can be told apart;
    // two choruses stay alike. A kind outside 1 to 3 has an empty name and the colour 0xFF4000FF.
    // That equals Mail's, so for 0,1 the second part again changes to 0xFF8000FF.
    const Case cases[] = {
        {1, 1, L"Mail", L"FMail", 0xFF4000FF, 0xFF8000FF},   {1, 2, L"Mail", L"FMail", 0xFF4000FF, 0xFFFF0040},
        {1, 3, L"Mail", L"Chorus", 0xFF4000FF, 0xFF00A000},  {2, 1, L"FMail", L"Mail", 0xFFFF0040, 0xFF4000FF},
        {2, 2, L"FMail", L"Mail", 0xFFFF0040, 0xFF8000FF},   {2, 3, L"FMail", L"Chorus", 0xFFFF0040, 0xFF00A000},
        {3, 1, L"Chorus", L"Mail", 0xFF00A000, 0xFF4000FF},  {3, 2, L"Chorus", L"FMail", 0xFF00A000, 0xFFFF0040},
        {3, 3, L"Chorus", L"Chorus", 0xFF00A000, 0xFF00A000}, {0, 1, L"", L"Mail", 0xFF4000FF, 0xFF8000FF},
        {2, 7, L"FMail", L"", 0xFFFF0040, 0xFF4000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type1 << "," << c.type2);
        const auto names = MelodyTypeNames(c.type1, c.type2);
        EXPECT_EQ(names.first, c.name1);
        EXPECT_EQ(names.second, c.name2);
        const auto colors = MelodyTypeColors(c.type1, c.type2);
        EXPECT_EQ(colors.first, c.color1);
        EXPECT_EQ(colors.second, c.color2);
    }
}

}  // namespace
