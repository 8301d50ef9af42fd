// Score detail files of any shape: the reader must take what the file holds and nothing
// more, and the records it gives must be as many as the header said, or none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "singing/score_detail_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ProgramTempFolder().Path().string() + "/detail.dat";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::vector<ScoreRecord> records;
    ScoreDetail detail;
    ScoreDetailHeader header;
    ScoreSummary summary;
    ReadScoreDetailFile(karvo::Utf8ToWide(path), records, detail, header, summary);
    const bool counted = header.count > 0 && header.count < kScoreDetailRecordLimit;
    if (!records.empty() && (!counted || records.size() != static_cast<std::size_t>(header.count))) std::abort();
    for (const std::wstring& text : detail.texts)
        if (text.size() > kScoreDetailLineCap) std::abort();
    return 0;
}
