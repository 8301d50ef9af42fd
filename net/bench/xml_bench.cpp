// Cost of the XML layer on a song page: a 12-row reply of about 10 fields per row,
// built, read by the ITEM row reader, and read as a record set.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/reply_items.h"
#include "core/request_body.h"
#include "core/xml_doc.h"
#include "core/xml_rows.h"

namespace {

constexpr int kRowsPerPage = 12;

// The text is copied into a std::string before doc goes out of scope, so callers keep the page
// without keeping the tree. Every call gives the same page, which keeps runs comparable.
std::string BuildSongPage() {
    XmlDoc doc = XmlDoc::Create();
    xmlNode* root = doc.CreateRoot("ROOT");
    // Only SONGID differs between rows: it runs from 100000 to 100011 for the 12 rows, so all rows
    // have the same length.
    for (int i = 0; i < kRowsPerPage; ++i) {
        xmlNode* item = XmlNewNode("ITEM");
        XmlAddChild(item, root);
        XmlAddChild(XmlNewIntNode("SONGID", 100000 + i), item);
        XmlAddChild(XmlNewTextNodeW("SONGNAME", L"\u6708\u4EAE\u4EE3\u8868\u6211\u7684\u5FC3"), item);
        XmlAddChild(XmlNewTextNodeW("SINGERNAME", L"\u9093\u4E3D\u541B"), item);
        XmlAddChild(XmlNewTextNode("SINGERID", "2291"), item);
        XmlAddChild(XmlNewTextNode("PINYIN", "YLDBWDX"), item);
        XmlAddChild(XmlNewIntNode("WORDCOUNT", 7), item);
        XmlAddChild(XmlNewIntNode("CLASSID", 3), item);
        XmlAddChild(XmlNewIntNode("PLAYCOUNT", 123456), item);
        XmlAddChild(XmlNewTextNode("FILESIZE", "4187392"), item);
        XmlAddChild(XmlNewTextNode("ADDTIME", "2010-05-21 10:31:07"), item);
    }
    return std::string(doc.DumpMemory());
}

// The record a song list handler would fill from one row.
struct SongRow {
    // The parse benchmark fills this struct by position, so the order of the fields here must
    // match the order of its lookups.
    int songId;
    std::wstring songName;
    std::wstring singerName;
    std::string singerId, pinyin, fileSize, addTime;
    int wordCount, classId, playCount;
};

// The measured time covers creating the tree, dumping it as text and releasing it, since the whole
// document lives inside one call.
void BM_BuildSongPageReply(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BuildSongPage());
}
BENCHMARK(BM_BuildSongPageReply);

void BM_ParseSongPageIntoRecords(benchmark::State& state) {
    // The page is built before the loop, so only reading it is timed.
    const std::string page = BuildSongPage();
    std::vector<SongRow> songs;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity: after the first pass the row array is reused,
        // while the strings of each row are still made anew.
        songs.clear();
        const ReplyItems items = ReadItemRows(page.data(), page.size());
        // Each field is looked up by its name on its own, so a pass makes 10 lookups per row and
        // 120 for the page.
        for (const XmlNodeList& f : items.Rows()) {
            songs.push_back({XmlFindChildInt(f, "SONGID"), XmlFindChildTextW(f, "SONGNAME"),
                             XmlFindChildTextW(f, "SINGERNAME"), XmlFindChildText(f, "SINGERID"),
                             XmlFindChildText(f, "PINYIN"), XmlFindChildText(f, "FILESIZE"),
                             XmlFindChildText(f, "ADDTIME"), XmlFindChildInt(f, "WORDCOUNT"),
                             XmlFindChildInt(f, "CLASSID"), XmlFindChildInt(f, "PLAYCOUNT")});
        }
        benchmark::DoNotOptimize(songs.data());
    }
    // Iterations times page size lets the library report bytes per second, which stays comparable
    // if the page changes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ParseSongPageIntoRecords);

void BM_SongPageToRecordSet(benchmark::State& state) {
    const std::string page = BuildSongPage();
    // The record set is a temporary, so its destruction is part of each measured pass.
    for (auto _ : state) benchmark::DoNotOptimize(XmlTextToRows(page.data(), page.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_SongPageToRecordSet);

void BM_BuildSongPageRequest(benchmark::State& state) {
    for (auto _ : state) {
        // A new body per pass keeps fields from piling up across iterations.
        RequestBody body;
        body.AddText("SESSIONID", "8F3A2C9D41E07B65").AddTextW("USERID", L"10023344")
            .AddInt("CURRPAGE ", 3).AddInt("PAGECOUNT ", 12);
        benchmark::DoNotOptimize(body.Dump());
    }
}
BENCHMARK(BM_BuildSongPageRequest);

}  // namespace
