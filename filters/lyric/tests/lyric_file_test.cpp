/*
 * Checks how a lyric document is written to and read from XML: the exact bytes of a save, a full
 * round trip, lenient number reading, refusal of damaged text and the handling of files on disk.
 * Documents are built with the lyric_test helpers or parsed from literal text. Describe flattens
 * them to strings so that two states can be compared in one step. Tests of the parser call
 * ReadLyricXml directly, while those about paths, size or leftovers go through SaveFile and
 * LoadFile inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QFile>
#include <fstream>
#include <iterator>

#include "karvo/lyric/lyrics_data.h"
#include "karvo/testing/fifo_reader.h"
#include "karvo/text_codec.h"
#include "lyric_builders.h"
#include "lyric_xml.h"
#include "support/temp_dir.h"

namespace {

using lyric_test::MakeLine;
using lyric_test::MakePart;

// Binary mode keeps CR LF pairs as they are on disk. A file that cannot be opened yields an empty
// string, so the caller's comparison fails instead of the helper.
std::string ReadBytes(const std::wstring& path) {
    std::ifstream in(QString::fromStdWString(path).toStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream's destructor flushes and closes it, so the bytes are in
// place when the function returns.
void WriteBytes(const std::wstring& path, std::string_view bytes) {
    std::ofstream out(QString::fromStdWString(path).toStdString(), std::ios::binary);
    out << bytes;
}

// What a document holds, as text, for comparing two documents.
std::wstring Describe(const CLyricsData& document) {
    std::wstring out = L"song=" + document.SongName + L" singer=" + document.SingerName + L"\n";
    // The table's key and the set's own Name are both printed because SetColor lets them differ.
    // The map's order makes the result independent of the order of insertion.
    for (const auto& [key, c] : document.Colors)
        out += L"color " + key + L"/" + c.Name + L" " + std::to_wstring(c.ClrsingIn) + L" " + std::to_wstring(c.ClrsingBor) +
               L" " + std::to_wstring(c.ClrsangIn) + L" " + std::to_wstring(c.ClrsangBor) + L"\n";
    for (const CLyrics& part : document.Parts) {
        out += L"part " + part.ColorType + L"\n";
        // A channel prints its heading even when it has no lines, so losing an empty channel shows
        // as a difference.
        for (const LyricsChannel& channel : part.Channels) {
            out += L" channel\n";
            for (const CLyricTrack& line : channel.Tracks) {
                out += L"  line [" + line.Txt + L"] " + std::to_wstring(line.TmBegin) + L"-" + std::to_wstring(line.TmEnd) +
                       L" (" + line.ColorType + L")\n";
                for (const CLyricsScanTrack& s : line.ScanTracks)
                    out += L"   [" + s.Txt + L"] " + std::to_wstring(s.TmBegin) + L"-" + std::to_wstring(s.TmEnd) + L"\n";
            }
        }
        // Reserved is printed too, although the saved XML has no attribute for it. A round trip
        // can therefore match only for beats whose Reserved is what the reader fills in, 0.
        for (const CPlayCount& beat : part.PlayCounts)
            out += L" beat " + std::to_wstring(beat.Reserved) + L" " + std::to_wstring(beat.TmEnd) + L" x" +
                   std::to_wstring(beat.BeatCount) + L"\n";
    }
    return out;
}

TEST(LyricFileWrite, PrintsTheTinyXmlLayoutWithCrLf) {
    CLyricsData document;
    document.SongName = L"S";
    document.SingerName = L"T";
    // MakePart adds an empty second channel, which is why the expected text has Channel 1 closed
    // in one tag. MakeLine joins the syllables, giving Txt "ab".
    document.Parts.push_back(MakePart(L"Mail", {MakeLine(1024, 2048, {{1024, 1500, L"a"}, {1500, 2048, L"b"}})}));
    // The arguments are Reserved, TmEnd and BeatCount: 512 lands in TmEnd and 2 in BeatCount.
    document.Parts[0].PlayCounts.emplace_back(0, 512, 2);
    // Colour sets come first, in the order of their names, and the four seeded ones are written
    // though the test sets none. Colours are eight lowercase hex digits with leading zeros kept,
    // and an element without children closes with " />".
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<LyricsData SongName=\"S\" SingerName=\"T\">\r\n"
        "    <LyricsColor Name=\"Chorus\" ClrsingBor=\"ff000000\" ClrsingIn=\"ffffffff\" ClrsangBor=\"ffffffff\" ClrsangIn=\"ff00a000\" />\r\n"
        "    <LyricsColor Name=\"Def\" ClrsingBor=\"ff000000\" ClrsingIn=\"ffffffff\" ClrsangBor=\"ffffffff\" ClrsangIn=\"ff4000ff\" />\r\n"
        "    <LyricsColor Name=\"FMail\" ClrsingBor=\"ff000000\" ClrsingIn=\"ffffffff\" ClrsangBor=\"ffffffff\" ClrsangIn=\"ffff0040\" />\r\n"
        "    <LyricsColor Name=\"Mail\" ClrsingBor=\"ff000000\" ClrsingIn=\"ffffffff\" ClrsangBor=\"ffffffff\" ClrsangIn=\"ff4000ff\" />\r\n"
        "    <Lyrics ColorType=\"Mail\">\r\n"
        "        <Channel Index=\"0\">\r\n"
        "            <LyricsTracks Txt=\"ab\" TmBegin=\"1024\" TmEnd=\"2048\" ColorType=\"\">\r\n"
        "                <LyricsScanTrack Txt=\"a\" TmBegin=\"1024\" TmEnd=\"1500\" />\r\n"
        "                <LyricsScanTrack Txt=\"b\" TmBegin=\"1500\" TmEnd=\"2048\" />\r\n"
        "            </LyricsTracks>\r\n"
        "        </Channel>\r\n"
        "        <Channel Index=\"1\" />\r\n"
        "        <PlayCount BeatCount=\"2\" TmEnd=\"512\" />\r\n"
        "    </Lyrics>\r\n"
        "</LyricsData>\r\n";
    kvgdi::test::TempDir dir;
    ASSERT_TRUE(document.SaveFile(dir.Path("song.lyr")));
    EXPECT_EQ(ReadBytes(dir.Path("song.lyr")), expected);
    // A finished save must leave nothing under the side name next to the target.
    EXPECT_FALSE(QFile::exists(dir.QtPath("song.lyr.part")));
}

TEST(LyricFileWrite, RoundTripsTextsTimesColoursAndEmptyParts) {
    CLyricsData document;
    // Quotes, an ampersand and angle brackets have to be escaped on writing, since the reader
    // refuses a raw '<' inside a value.
    document.SongName = L"月亮代表我的心 \"live\" & <more>";
    document.SingerName = L"邓'丽'君 \U0001F3A4\ttab";
    LYRIC_COLOR odd;
    // A value with seven leading zeros and no alpha must come back as 1, not as a default.
    odd.ClrsingIn = 0x00000001;
    odd.ClrsangBor = 0xFF00A000;
    odd.Name = L"Odd & \"named\"";
    // Key and Name are the same here on purpose: the file has a single Name per set, and the
    // reader uses it for both.
    document.SetColor(&odd, L"Odd & \"named\"");
    // The times cover a negative start, the largest 32-bit int and a line with no syllables at
    // all.
    document.Parts.push_back(MakePart(L"FMail", {MakeLine(-5, 7000, {{0, 10, L"你"}, {10, 2147483647, L"好\U0001D11E"}}, L"Chorus"),
                                                 MakeLine(8000, 9000, {})}));
    // The second beat lies before the first, so the comparison also shows that beats keep their
    // order and are not sorted by time.
    document.Parts[0].PlayCounts = {CPlayCount(0, 100, 1), CPlayCount(0, -200, 4)};
    document.Parts.push_back(CLyrics());   // no channels, no beats

    kvgdi::test::TempDir dir;
    ASSERT_TRUE(document.SaveFile(dir.Path("round.lyr")));
    CLyricsData loaded;
    // A new document already has the four seeded sets, and reading adds to them. Emptying the
    // table first proves that the sets compared below came from the file.
    loaded.Colors.clear();
    ASSERT_TRUE(loaded.LoadFile(dir.Path("round.lyr")));
    EXPECT_EQ(Describe(loaded), Describe(document));
}

TEST(LyricFileRead, AddsPartsReplacesColoursAndReadsNumbersTheOldWay) {
    // One text gathers the odd cases. The root may have any name, and a Lyrics element inside an
    // unknown one is not a part. Numbers take a leading blank and sign and stop at the first
    // character that does not fit: ' +3x' is 3, '-12abc' is -12, 'abc' is 0, and 99999999999 is
    // held at 2147483647.
    const std::string text =
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<Anything SongName='歌' >\n"
        "  <Unknown><Lyrics ColorType='Nested'/></Unknown>\n"
        "  <Lyrics ColorType='Mail'>\n"
        "    <PlayCount BeatCount=' +3x' TmEnd='99999999999'/>\n"
        "    <Channel Index='1'><LyricsTracks Txt='lower' TmBegin='-12abc' TmEnd='abc'/></Channel>\n"
        "    <Channel Index='1'/>\n"
        "    <Channel><LyricsTracks><LyricsScanTrack/></LyricsTracks></Channel>\n"
        "  </Lyrics>\n"
        "  <LyricsColor Name='Mail' ClrsingIn='FF00A000' ClrsangIn='0xff00a000' ClrsangBor='  0Xzz' ClrsingBor='123456789'/>\n"
        "  <LyricsColor ClrsingIn='1'/>\n"
        "</Anything>\n";
    CLyricsData document;
    // The root has no SingerName, so reading must empty this value rather than leave it; the last
    // check looks for that.
    document.SingerName = L"kept?";
    ASSERT_TRUE(ReadLyricXml(text, document));
    ASSERT_TRUE(ReadLyricXml(text, document));   // a second read adds the parts again

    // One part for each read; counting the nested Lyrics element as well would give four.
    ASSERT_EQ(document.Parts.size(), 2u);
    const CLyrics& part = document.Parts[1];
    EXPECT_EQ(part.ColorType, L"Mail");
    ASSERT_EQ(part.Channels.size(), 3u);   // where they stand, whatever their Index says
    ASSERT_EQ(part.Channels[0].Tracks.size(), 1u);
    EXPECT_EQ(part.Channels[0].Tracks[0].Txt, L"lower");
    EXPECT_EQ(part.Channels[0].Tracks[0].TmBegin, -12);
    EXPECT_EQ(part.Channels[0].Tracks[0].TmEnd, 0);
    EXPECT_TRUE(part.Channels[1].Tracks.empty());
    // Elements without attributes still count: the bare line is kept with an empty text and its
    // one bare syllable.
    const CLyricTrack& bare = part.Channels[2].Tracks.at(0);
    EXPECT_EQ(bare.Txt, L"");
    EXPECT_EQ(bare.ScanTracks.size(), 1u);
    ASSERT_EQ(part.PlayCounts.size(), 1u);
    EXPECT_EQ(part.PlayCounts[0].BeatCount, 3);
    EXPECT_EQ(part.PlayCounts[0].TmEnd, 2147483647);

    // The hex prefix is optional and case does not matter, so 'FF00A000' and '0xff00a000' give the
    // same colour.
    const LYRIC_COLOR& mail = document.Colors.at(L"Mail");
    EXPECT_EQ(mail.ClrsingIn, 0xFF00A000u);
    EXPECT_EQ(mail.ClrsangIn, 0xFF00A000u);
    EXPECT_EQ(mail.ClrsangBor, 0u);            // present without digits
    EXPECT_EQ(mail.ClrsingBor, 0xFFFFFFFFu);   // too large: saturates
    // A set without a Name is filed under the empty key. An absent colour attribute takes the
    // default, unlike one that is present but has no digits, which reads as 0.
    const LYRIC_COLOR& unnamed = document.Colors.at(L"");
    EXPECT_EQ(unnamed.ClrsingIn, 1u);
    EXPECT_EQ(unnamed.ClrsangIn, 0xFF4000FFu);   // missing: the default
    EXPECT_EQ(document.Colors.size(), 5u);       // the seeded four kept, one added
    EXPECT_EQ(document.SongName, L"歌");
    EXPECT_EQ(document.SingerName, L"");
}

TEST(LyricFileRead, RefusesDamagedFilesAndLeavesTheDocumentAsItWas) {
    // Each tag is properly closed, so the nesting depth is the only thing wrong with this text.
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "<a>";
    for (int i = 0; i < 100; ++i) deep += "</a>";
    // The attributes are named a0 to a64, all different, so the refusal cannot come from a
    // repeated name.
    std::string crowded = "<LyricsData";
    for (int i = 0; i < 65; ++i) crowded += " a" + std::to_string(i) + "=''";
    crowded += "/>";
    // The root counts as well: 200,000 children and one root make 200,001 elements.
    std::string many = "<LyricsData>";
    for (int i = 0; i < 200000; ++i) many += "<a/>";
    many += "</LyricsData>";
    struct Case {
        const char* what;
        std::string text;
    };
    // The NUL case is joined from std::string pieces because a plain literal would end at the zero
    // byte. Among the UTF-8 cases, E6 9C is a three-byte character lacking its last byte, C0 AF
    // spells '/' in two bytes, and ED A0 80 encodes the surrogate U+D800.
    const Case cases[] = {
        {"empty", ""},
        {"no markup", "lyrics"},
        {"cut off", "<LyricsData SongName='x'"},
        {"unterminated value", "<LyricsData SongName='x/>"},
        {"crossed", "<LyricsData><Lyrics></LyricsData></Lyrics>"},
        {"unclosed", "<LyricsData><Lyrics>"},
        {"too deep", deep},
        {"65 attributes on an element", crowded},
        {"200,001 elements", many},
        {"NUL byte", std::string("<LyricsData SongName='a") + '\0' + "b'/>"},
        {"cut UTF-8", "<LyricsData SongName='\xE6\x9C'/>"},
        {"overlong UTF-8", "<LyricsData SongName='\xC0\xAF'/>"},
        {"lone surrogate", "<LyricsData SongName='\xED\xA0\x80'/>"},
        {"document type", "<!DOCTYPE x [<!ENTITY e 'x'>]><LyricsData/>"},
        {"instruction", "<LyricsData><?pi > <a><a><a> ?></LyricsData>"},
        {"unquoted value", "<LyricsData SongName=x/>"},
        {"no blank between values", "<LyricsData a='1'b='2'/>"},
        {"'<' in a value", "<LyricsData SongName='<'/>"},
        {"declaration with '>'", "<?xml version='>' ?><LyricsData/>"},
        {"text beside the root", "<LyricsData/>tail"},
        {"unterminated comment", "<LyricsData/><!-- "},
        {"CDATA outside", "<![CDATA[x]]><LyricsData/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLyricsData document;
        // A name set beforehand makes a half-applied read visible: several cases carry a SongName
        // of their own before the damage comes.
        document.SongName = L"before";
        const std::wstring before = Describe(document);
        EXPECT_FALSE(ReadLyricXml(c.text, document));
        EXPECT_EQ(Describe(document), before);
    }
}

TEST(LyricFileRead, TakesTheXmlThatWritersMake) {
    // Covers a byte order mark, an upper-case declaration, blanks around '=', both kinds of quote,
    // and markup inside CDATA and comments. The closing tag within the comment must not end the
    // root.
    const char* const texts[] = {
        "\xEF\xBB\xBF<LyricsData SongName=\"bom\"/>",
        "<?XML version=\"1.0\"?>\r\n<LyricsData/>",
        "<!-- made by hand --><LyricsData><![CDATA[<not><markup>]]><!-- </LyricsData> --></LyricsData ><!-- end -->",
        "<LyricsData\r\n\tSongName = 'a&amp;b&#x4E2D;' />",
        "<LyricsData SongName=\"it's\" SingerName='say \"hi\"'/>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CLyricsData document;
        EXPECT_TRUE(ReadLyricXml(text, document));
    }
    // The loop only checks that the texts are accepted; here the values are checked too. The
    // reference &#x4E2D; becomes 中, and CR LF inside a value becomes one line feed.
    CLyricsData document;
    ASSERT_TRUE(ReadLyricXml("<L SongName = 'a&amp;b&#x4E2D;' SingerName='line\r\nend'/>", document));
    EXPECT_EQ(document.SongName, L"a&b中");
    EXPECT_EQ(document.SingerName, L"line\nend");   // line ends as text-mode reading made them
}

TEST(LyricFileRead, RefusesMissingOversizedAndNonRegularFiles) {
    kvgdi::test::TempDir dir;
    CLyricsData document;
    // One snapshot serves the missing file, the folder and the oversized file, since the same
    // document goes through all three.
    const std::wstring before = Describe(document);
    EXPECT_FALSE(document.LoadFile(dir.Path("missing.lyr")));
    EXPECT_FALSE(document.LoadFile(dir.Path("")));   // the folder itself

    std::string big = "<LyricsData SongName='";
    // The value alone fills the cap, so the markup around it takes the file over. The XML itself
    // is well formed.
    big.append(kLyricFileCap, 'x');
    big += "'/>";
    WriteBytes(dir.Path("big.lyr"), big);
    EXPECT_FALSE(document.LoadFile(dir.Path("big.lyr")));
    EXPECT_EQ(Describe(document), before);

    // A pipe nobody writes to is refused at once rather than holding the reader.
    bool pipeLoaded = true;
    EXPECT_TRUE(karvo::testing::ReturnsWithoutAWriter(karvo::WideToUtf8(dir.Path("pipe.lyr")), [&] {
        CLyricsData other;
        pipeLoaded = other.LoadFile(dir.Path("pipe.lyr"));
    }));
    // The flag starts as true, so this also fails if the load never ran.
    EXPECT_FALSE(pipeLoaded);

    // The document that went through the refusals can still load a good file.
    WriteBytes(dir.Path("fine.lyr"), "<LyricsData SongName='ok'/>");
    EXPECT_TRUE(document.LoadFile(dir.Path("fine.lyr")));
    EXPECT_EQ(document.SongName, L"ok");
}

TEST(LyricFileWrite, NeverWritesThroughAFileSomeoneLeftBesideTheTarget) {
    kvgdi::test::TempDir dir;
    WriteBytes(dir.Path("victim.txt"), "keep");
    const std::string part = dir.QtPath("song.lyr.part").toStdString();
    // The link sits at the side name that a save must leave free. Opening that name plainly for
    // writing would follow the link and overwrite victim.txt.
    ASSERT_EQ(::symlink(dir.QtPath("victim.txt").toStdString().c_str(), part.c_str()), 0);
    CLyricsData document;
    document.SongName = L"song";
    // The occupied side name must not make the save fail either; the reload below shows that the
    // song reached its target.
    ASSERT_TRUE(document.SaveFile(dir.Path("song.lyr")));
    EXPECT_EQ(ReadBytes(dir.Path("victim.txt")), "keep");
    CLyricsData loaded;
    ASSERT_TRUE(loaded.LoadFile(dir.Path("song.lyr")));
    EXPECT_EQ(loaded.SongName, L"song");
}

TEST(LyricFileWrite, LeavesNoFileWhereItCannotWrite) {
    kvgdi::test::TempDir dir;
    CLyricsData document;
    // The parent folders do not exist, and saving reports failure instead of creating them.
    EXPECT_FALSE(document.SaveFile(dir.Path("no/such/folder.lyr")));
    EXPECT_FALSE(QFile::exists(dir.QtPath("no/such/folder.lyr")));
}

}  // namespace
