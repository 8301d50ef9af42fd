/*
 * Checks the choice of background videos against temporary folders holding tiny files: which paths
 * the listing gives for some codes, and which single path the pick settles on. The listed paths go
 * into a set before they are compared, so neither order nor repeats count. The folder tests seed
 * the C random generator, and where more than one outcome is allowed they accept a set of them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "player/player_utilities.h"
#include "support/shell_temp_dir.h"

namespace {

std::vector<std::wstring> Five(const wchar_t* code) { return std::vector<std::wstring>(5, code); }

std::set<std::wstring> Listed(const std::wstring& folder, const std::vector<std::wstring>& codes) {
    std::vector<std::wstring> paths;
    ListBackgroundVideos(folder, codes, paths);
    return std::set<std::wstring>(paths.begin(), paths.end());
}

TEST(BackgroundVideos, ListTheTablesFilesOfTheCodeThatExist) {
    shelltest::TempFolder folder;
    for (const char* name : {"B01_102_01.wmv", "B03_102_01.wmv", "D04_205_01.wmv", "A08_111_01.wmv"}) folder.Write(name, "v");
    const std::wstring f = folder.Path();
    std::srand(1);
    struct Case {
        const wchar_t* code;
        std::set<std::wstring> files;
    };
    const Case cases[] = {
        {L"B04", {f + L"B01_102_01.wmv", f + L"B03_102_01.wmv"}},   // B02 is missing
        {L"B04xyz", {f + L"B01_102_01.wmv", f + L"B03_102_01.wmv"}},   // three characters count
        {L"X77", {f + L"D04_205_01.wmv"}},                          // X: any number
        {L"A08", {f + L"A08_111_01.wmv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.code)));
        EXPECT_EQ(Listed(f, Five(c.code)), c.files);
    }
    // A backslash folder is read with '/'.
    std::wstring backslashed = f;
    for (wchar_t& c : backslashed) {
        if (c == L'/') c = L'\\';
    }
    // The expected path is built from the untouched folder, so the listing has to give back
    // forward slashes too, not merely accept backslashes.
    EXPECT_EQ(Listed(backslashed, Five(L"A08")), std::set<std::wstring>{f + L"A08_111_01.wmv"});
}

TEST(BackgroundVideos, FallBackToAFolderVideoOfTheCodesLetterThenAnyThenTheLastResort) {
    shelltest::TempFolder folder;
    const std::wstring f = folder.Path();
    folder.Write("C09_own.wmv", "v");
    folder.Write("Q01_other.WMV", "v");
    folder.Write("C10_notes.txt", "t");
    std::srand(2);
    EXPECT_EQ(Listed(f, Five(L"C09")), std::set<std::wstring>{f + L"C09_own.wmv"});   // no row: the letter
    EXPECT_EQ(Listed(f, Five(L"Q12")), std::set<std::wstring>{f + L"Q01_other.WMV"});   // its name as it is
    for (const wchar_t* code : {L"Z99", L"b04"}) {   // no file of the letter (letters are exact): any video
        SCOPED_TRACE(testing::PrintToString(std::wstring(code)));
        // Five equal codes must still settle on one path; either video will do, but the text file
        // never counts.
        const std::set<std::wstring> any = Listed(f, Five(code));
        ASSERT_EQ(any.size(), 1u);
        EXPECT_TRUE(*any.begin() == f + L"C09_own.wmv" || *any.begin() == f + L"Q01_other.WMV");
    }

    shelltest::TempFolder empty;
    EXPECT_EQ(Listed(empty.Path(), Five(L"C09")), std::set<std::wstring>{empty.Path() + L"D04_205_01.wmv"});
    std::wstring picked;
    PickBackgroundVideo(empty.Path(), picked, Five(L"B01"));
    EXPECT_EQ(picked, empty.Path() + L"D04_205_01.wmv");
}

TEST(BackgroundVideos, FewerThanFiveCodesMayEndWithoutAVideoAndPickTheDefault) {
    shelltest::TempFolder folder;
    folder.Write("K01_own.wmv", "v");
    std::set<std::wstring> picks;
    // Both outcomes have to turn up over the forty seeds: a single K01 sometimes finds its video
    // and sometimes leaves the pick with the default.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        std::wstring path;
        PickBackgroundVideo(folder.Path(), path, {L"K01"});
        picks.insert(path);
    }
    EXPECT_EQ(picks, (std::set<std::wstring>{folder.Path() + L"K01_own.wmv", folder.Path() + L"Default.wmv"}));
    std::wstring none;
    // Without codes the K01 video is passed over, and the default path comes back although no such
    // file was written.
    PickBackgroundVideo(folder.Path(), none, {});
    EXPECT_EQ(none, folder.Path() + L"Default.wmv");
    std::vector<std::wstring> parts;
    SplitCommaList(L"a,,b,", parts);
    // The empty part between two commas is kept; the one after the last comma is dropped.
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"a", L"", L"b"}));
}

}  // namespace
