// Feeds the upload resume file reader and writer arbitrary files: rows nested in rows or
// fields, other roots, repeated and missing fields. Each input becomes a document built
// from its bytes (libxml2 is not instrumented, so random bytes alone rarely parse), is
// written to a file and then read, written and deleted from, as the upload service does.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "karvo/testing/temp_folder.h"
#include "services/break_info_file.h"

namespace {

std::string BuildDocument(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"NewDataSet", "V_MusicList", "UploadID", "Filename", "Blockseq", "Other"};
    static const char* const kTexts[] = {"1", "2", "7", "-3", "2147483648", "a.wav", "", " 9"};
    std::string doc;
    std::vector<const char*> open;
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        const uint8_t arg = at < size ? data[at++] : 0;
        switch (op % 3) {
            case 0:
                open.push_back(kNames[arg % 6]);
                doc += std::string("<") + open.back() + ">";
                break;
            case 1:
                doc += kTexts[arg % 8];
                break;
            default:
                if (!open.empty()) {
                    doc += std::string("</") + open.back() + ">";
                    open.pop_back();
                }
                break;
        }
    }
    while (!open.empty()) {
        doc += std::string("</") + open.back() + ">";
        open.pop_back();
    }
    return doc;
}

const std::string& ResumePath() {
    static const std::string path = ProgramTempFolder().File("resume.xml");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file's messages ("Failed to load XML file") would bury the fuzzer's report.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const std::string& path = ResumePath();
    const std::string doc = BuildDocument(data, size);
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(doc.data(), 1, doc.size(), file);
        std::fclose(file);
    }
    for (int uploadId : {7, 2}) {
        BreakInfo row;
        row.uploadID = uploadId;
        ReadBreakInfoRow(path, row);
        DeleteBreakInfoRows(path, uploadId);
        WriteBreakInfoRow(path, {uploadId, 3, "b.wav"});
        ReadBreakInfoRow(path, row);
        if (row.blockseq != 3) std::abort();   // a row just written must be found
    }
    return 0;
}
