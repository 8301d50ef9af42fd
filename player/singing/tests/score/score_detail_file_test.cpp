// The score detail file as a table of files, the grade rule, the colour texts of the score
// rows and the movies a total plays.
#include "singing/score_detail_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "singing/score_texts.h"
#include "singing/score_window.h"

namespace {

// Gives the four bytes low byte first on any host: 87 becomes 57 00 00 00, and -1 four bytes FF.
std::string Le32(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

// A record is six integers, 24 bytes, and field f of record i holds 10 * i + f. A value thus tells
// where it came from: 21 is field 1 of record 2, its melody note.
std::string Record(int i) {
    std::string bytes;
    for (int field = 0; field < 6; ++field) bytes += Le32(i * 10 + field);
    return bytes;
}

// Nine lines (the 7th and 8th numbers), the summary whose total is 87, the header.
std::string Header(std::int32_t count, const std::string& lineEnd = "\n") {
    std::string text;
    // The seventh line has a leading blank and a trailing letter and the eighth a minus sign, to
    // show how the numbers are read.
    for (const char* line : {"Song", "Singer", "3", "4", "5", "Six", " 42x", "-7", "Nine"}) text += line + lineEnd;
    // The summary is seven integers, 28 bytes: 1 to 6 and then the total. The last 12 bytes are
    // the record count, the highest note 72 and the lowest note 48.
    for (int i = 0; i < 6; ++i) text += Le32(i + 1);
    text += Le32(87);
    return text + Le32(count) + Le32(72) + Le32(48);
}

// The count written and the number of records that follow are separate, so a test can promise more
// records than the file holds.
std::string WithRecords(std::int32_t count, int present) {
    std::string text = Header(count);
    for (int i = 0; i < present; ++i) text += Record(i);
    return text;
}

// Starts from the types' own defaults, so a part of the file that isn't reached shows up as a
// default, such as the lowest note 100.
struct Read {
    bool opened = false;
    std::vector<ScoreRecord> records;
    ScoreDetail detail;
    ScoreDetailHeader header;
    ScoreSummary summary;
};

// The stream is a temporary, so the file is written out and closed before it is read. Binary mode
// keeps line ends and number bytes as given.
Read ReadBytes(const std::string& bytes) {
    TempFolder folder;
    const std::string path = folder.File("detail.dat");
    std::ofstream(path, std::ios::binary) << bytes;
    Read read;
    read.opened = ReadScoreDetailFile(karvo::Utf8ToWide(path), read.records, read.detail, read.header, read.summary);
    return read;
}

TEST(ScoreDetailFile, ReadsAsATableOfFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t records;     // read
        int count;               // the header's count as read
        int total;               // the summary's seventh value
        int lowest;              // the header's lowest note (100 when not read)
    };
    const std::string full = WithRecords(9999, 9999);
    // A count outside 1 to 9999 is kept in the header but reads no records. A count of 5 gives
    // five records even if the file ends sooner. The header cut by 10 bytes has only two bytes of
    // its count left, so the count stays 0; the cut by 18 takes the whole header and the last 6
    // bytes of the summary, the total among them.
    const Case cases[] = {
        {"9999 records, read whole", full, 9999, 9999, 87, 48},
        {"count 10000 reads none", WithRecords(10000, 3), 0, 10000, 87, 48},
        {"count -1 reads none", WithRecords(-1, 3), 0, -1, 87, 48},
        {"count 0 reads none", WithRecords(0, 0), 0, 0, 87, 48},
        {"cut inside the records", WithRecords(5, 2) + Record(2).substr(0, 10), 5, 5, 87, 48},
        {"cut inside the header", Header(5).substr(0, Header(5).size() - 10), 0, 0, 87, 100},
        {"cut inside the summary", Header(5).substr(0, Header(5).size() - 12 - 6), 0, 0, 0, 100},
        {"empty", "", 0, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBytes(c.bytes);
        // Opening succeeds even for a cut or empty file; what is missing shows only in the values.
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.records.size(), c.records);
        EXPECT_EQ(read.header.count, c.count);
        EXPECT_EQ(read.summary.Total(), c.total);
        EXPECT_EQ(read.header.lowestNote, c.lowest);
    }
    const Read whole = ReadBytes(full);
    ASSERT_EQ(whole.records.size(), 9999u);
    EXPECT_EQ(whole.records[9998].time, 99980);
    EXPECT_EQ(whole.records[9998].sungVolume, 99985);
    EXPECT_EQ(whole.header.highestNote, 72);
    EXPECT_EQ(whole.header.lowestNote, 48);

    // The record cut in two keeps the bytes that came; the records after it stay zero.
    const Read cut = ReadBytes(WithRecords(5, 2) + Record(2).substr(0, 10));
    EXPECT_EQ(cut.records[1].sungVolume, 15);
    // The ten bytes hold the time 20, the melody note 21 and half of the third field. The sung
    // volume, the sixth, never came and stays 0.
    EXPECT_EQ(cut.records[2].melodyNote, 21);
    EXPECT_EQ(cut.records[2].sungVolume, 0);
    EXPECT_EQ(cut.records[4].time, 0);
}

TEST(ScoreDetailFile, TextLinesKeepTheirCarriageReturnsAndNumbersStillRead) {
    const Read read = ReadBytes(Header(0, "\r\n"));
    EXPECT_EQ(read.detail.texts[0], L"Song\r");
    EXPECT_EQ(read.detail.texts[4], L"5\r");
    EXPECT_EQ(read.detail.texts[6], L"Six\r") << "line 6 is the seventh text";
    EXPECT_EQ(read.detail.texts[5], L"") << "the sixth text is never filled";
    EXPECT_EQ(read.detail.texts[7], L"Nine\r");
    EXPECT_EQ(read.detail.numbers[1], 42) << "line 7, read to its first other character";
    EXPECT_EQ(read.detail.numbers[0], -7) << "line 8";
    EXPECT_EQ(read.header.count, 0);
    EXPECT_EQ(read.summary.Total(), 87);
}

TEST(ScoreDetailFile, TextsAreGbkAndALineThatIsNotStaysEmpty) {
    std::string bytes = Header(0);
    const std::string gbkSong = karvo::WideToAnsi(L"茉莉花");
    bytes.replace(0, 4, gbkSong);
    // The place is searched for after the first replacement, because the three GBK characters take
    // six bytes where "Song" took four. Only this line's text is lost; the lines after it keep
    // their slots.
    bytes.replace(bytes.find("Singer"), 6, "\x81\x20\xFF");   // a lead byte with no trail byte
    const Read read = ReadBytes(bytes);
    EXPECT_EQ(read.detail.texts[0], L"茉莉花");
    EXPECT_EQ(read.detail.texts[1], L"");
    EXPECT_EQ(read.detail.texts[2], L"3");
    EXPECT_EQ(read.summary.Total(), 87);
}

TEST(ScoreDetailFile, AMegabyteLineIsCutAndTheRestOfTheFileStillReads) {
    std::string bytes = Header(3);
    // The first line is now a megabyte of x followed by "Song". The text keeps only the cap's
    // length, but the reader still has to skip to the line's end, or the remainder would be taken
    // for the second line.
    bytes.insert(0, std::string(1 << 20, 'x'));
    bytes += Record(0) + Record(1) + Record(2);
    const Read read = ReadBytes(bytes);
    EXPECT_EQ(read.detail.texts[0], std::wstring(kScoreDetailLineCap, L'x'));
    EXPECT_EQ(read.detail.texts[1], L"Singer");
    ASSERT_EQ(read.records.size(), 3u);
    EXPECT_EQ(read.records[2].time, 20);
}

TEST(ScoreDetailFile, NothingIsReadFromAMissingFileOrFromAnythingButARegularFile) {
    TempFolder folder;
    // A directory and /dev/zero both exist, so a check for existence isn't enough. The device
    // would supply zeros without end and never a line break.
    for (const std::string& path : {folder.File("missing.dat"), folder.Path().string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        std::vector<ScoreRecord> records;
        ScoreDetail detail;
        ScoreDetailHeader header;
        ScoreSummary summary;
        EXPECT_FALSE(ReadScoreDetailFile(karvo::Utf8ToWide(path), records, detail, header, summary));
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(header.lowestNote, 100);
        EXPECT_EQ(header.highestNote, 0);
        EXPECT_EQ(summary.Total(), 0);
    }
}

TEST(ScoreRecords, ANullArrayOrACountBelowOneIsNoRecords) {
    const std::string bytes = Record(0) + Record(1);
    // The null array comes with a large count, which must not lead to a read. With real bytes,
    // counts of -1 and 0 give no records either.
    EXPECT_TRUE(CopyScoreRecords(nullptr, 10000).empty());
    EXPECT_TRUE(CopyScoreRecords(bytes.data(), -1).empty());
    EXPECT_TRUE(CopyScoreRecords(bytes.data(), 0).empty());
    const std::vector<ScoreRecord> copy = CopyScoreRecords(bytes.data(), 2);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(copy[1].melodyNote, 11);
    EXPECT_EQ(copy[1].sungNote, 13);
}

TEST(ScoreToGrade, GivesTheGradeOfATotal) {
    // Both edges of each band are listed: a grade starts at its multiple of ten, so 90 is grade 1
    // and 89 grade 2. Below 60 the grade is 0, negative totals included.
    const std::pair<int, int> cases[] = {{100, 1}, {90, 1}, {89, 2}, {80, 2}, {79, 3}, {70, 3},
                                         {69, 4}, {60, 4}, {59, 0}, {0, 0},  {-5, 0}};
    for (const auto& [score, grade] : cases) EXPECT_EQ(ScoreToGrade(score), grade) << score;
}

TEST(ParseColorText, ReadsARGBBetweenSeparators) {
    // The fields are alpha, red, green and blue, and a missing or empty alpha is 255. Each keeps
    // only its low byte: 300 becomes 2C and -1 becomes FF. With fewer than three separators the
    // last field is not used and blue takes the first number, so "16,1,2" gives alpha 16, red 1,
    // green 0 and blue 16.
    const struct {
        const wchar_t* text;
        std::uint32_t argb;
    } cases[] = {
        {L"255,10,5,200", 0xFF0A05C8}, {L"128", 0xFF000080},     {L"", 0xFF000000},
        {L",1,2,3", 0xFF010203},       {L"16,,,9", 0x10000009},   {L"16,1,2", 0x10010010},
        {L"300,256,257,-1", 0x2C0001FF}, {L"7,200,100", 0x07C80007},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColorText(L',', c.text), c.argb) << karvo::WideToUtf8(c.text);
}

TEST(ChooseAnimation, PicksTheMoviesByTheTotal) {
    // The edges lie differently above and below 70. From 70 up a multiple of ten opens the higher
    // band, so 80 shares its face with 89. Further down it closes the lower one: 61 still has
    // ScoreF4, while 60 already has ScoreF5. The two movies also change at different totals: 51
    // and 50 share the score movie but not the face.
    const struct {
        int total;
        const wchar_t* score;
        const wchar_t* face;
    } cases[] = {
        {100, L"ScoreF0.swf", L"ExpressionGif0.swf"}, {90, L"ScoreF0.swf", L"ExpressionGif0.swf"},
        {89, L"ScoreF0.swf", L"ExpressionGif1.swf"},  {80, L"ScoreF0.swf", L"ExpressionGif1.swf"},
        {70, L"ScoreF0.swf", L"ExpressionGif2.swf"},  {69, L"ScoreF4.swf", L"ExpressionGif6.swf"},
        {61, L"ScoreF4.swf", L"ExpressionGif6.swf"},  {60, L"ScoreF5.swf", L"ExpressionGif7.swf"},
        {51, L"ScoreF5.swf", L"ExpressionGif7.swf"},  {50, L"ScoreF5.swf", L"ExpressionGif8.swf"},
        {41, L"ScoreF5.swf", L"ExpressionGif8.swf"},  {40, L"ScoreF6.swf", L"ExpressionGif9.swf"},
        {21, L"ScoreF6.swf", L"ExpressionGif10.swf"}, {20, L"ScoreF7.swf", L"ExpressionGif11.swf"},
        {11, L"ScoreF7.swf", L"ExpressionGif11.swf"}, {10, L"ScoreF7.swf", L"ExpressionGif12.swf"},
        {0, L"ScoreF7.swf", L"ExpressionGif12.swf"},
    };
    for (const auto& c : cases) {
        const ScoreAnimation animation = ChooseAnimation(c.total);
        // The names are plain character pointers, so they are compared by content and not by
        // address.
        EXPECT_STREQ(animation.scoreMovie, c.score) << c.total;
        EXPECT_STREQ(animation.faceMovie, c.face) << c.total;
    }
}

}  // namespace
