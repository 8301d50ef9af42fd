#include "singing/score_detail_file.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "karvo/outside_file.h"
#include "karvo/text_codec.h"
#include "uikit/ui_numbers.h"

namespace {

// The file, read forward once; every read after the end gives nothing.
class DetailReader {
public:
    explicit DetailReader(std::FILE* file) : m_file(file) {}
    ~DetailReader() { std::fclose(m_file); }
    DetailReader(const DetailReader&) = delete;
    DetailReader& operator=(const DetailReader&) = delete;

    // The next line without its LF, its first kScoreDetailLineCap bytes kept; false when
    // the file had ended before it (a last line without LF is read).
    bool ReadLine(std::string& line) {
        line.clear();
        if (m_ended) return false;
        bool any = false;
        for (int c = std::getc(m_file); c != EOF; c = std::getc(m_file)) {
            any = true;
            if (c == '\n') return true;
            if (line.size() < kScoreDetailLineCap) line.push_back(static_cast<char>(c));
        }
        m_ended = true;
        return any;
    }

    // Up to count bytes; fewer once the file ends.
    std::size_t ReadBytes(unsigned char* out, std::size_t count) {
        if (m_ended) return 0;
        const std::size_t got = std::fread(out, 1, count, m_file);
        if (got < count) m_ended = true;
        return got;
    }

private:
    std::FILE* m_file;
    bool m_ended = false;
};

// The int32 fields whose four bytes all arrived take their values; the rest keep theirs.
template <std::size_t N>
void ReadFields(DetailReader& reader, std::int32_t* (&fields)[N]) {
    unsigned char bytes[4 * N] = {};
    const std::size_t got = reader.ReadBytes(bytes, sizeof bytes);
    for (std::size_t i = 0; i < N && 4 * (i + 1) <= got; ++i) *fields[i] = ReadLe32(bytes + 4 * i);
}

std::wstring AnsiLine(const std::string& line) {
    std::wstring text;
    if (!karvo::AnsiToWide(line, text)) text.clear();
    return text;
}

// Decimal as the runtime reads it: the digits are ASCII, whatever the code page.
int NumberLine(const std::string& line) { return uikit::ReadDecimal(std::wstring(line.begin(), line.end())); }

// A regular file only (a pipe or a device never ends); the reader bounds what it keeps
// itself, so the file's size is not capped.
std::FILE* OpenRegularFile(const std::wstring& path) {
    std::string name = karvo::WideToUtf8(path);
    for (char& c : name)
        if (c == '\\') c = '/';
    karvo::OutsideFile opened = karvo::OutsideFile::Open(name, karvo::kAnyFileSize);
    if (!opened.IsOpen()) return nullptr;
    const int fd = opened.Release();
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

bool ReadScoreDetailFile(const std::wstring& path, std::vector<ScoreRecord>& records, ScoreDetail& detail,
                         ScoreDetailHeader& header, ScoreSummary& summary) {
    std::FILE* file = OpenRegularFile(path);
    if (file == nullptr) return false;
    DetailReader reader(file);

    // Lines 1 to 6 fill texts 1 to 5 and 7, line 7 the second number, line 8 the first,
    // line 9 text 8.
    std::string line;
    for (int index : {0, 1, 2, 3, 4, 6}) {
        if (!reader.ReadLine(line)) return true;
        detail.texts[index] = AnsiLine(line);
    }
    if (!reader.ReadLine(line)) return true;
    detail.numbers[1] = NumberLine(line);
    if (!reader.ReadLine(line)) return true;
    detail.numbers[0] = NumberLine(line);
    if (!reader.ReadLine(line)) return true;
    detail.texts[7] = AnsiLine(line);

    std::int32_t* summaryFields[7];
    for (int i = 0; i < 7; ++i) summaryFields[i] = &summary.values[i];
    ReadFields(reader, summaryFields);
    std::int32_t count = header.count;
    std::int32_t highest = header.highestNote;
    std::int32_t lowest = header.lowestNote;
    std::int32_t* headerFields[3] = {&count, &highest, &lowest};
    ReadFields(reader, headerFields);
    header = {count, highest, lowest};

    if (count <= 0 || count >= kScoreDetailRecordLimit) return true;
    std::vector<unsigned char> bytes(kScoreRecordBytes * std::size_t(count), 0);
    reader.ReadBytes(bytes.data(), bytes.size());
    records = CopyScoreRecords(bytes.data(), count);
    return true;
}
