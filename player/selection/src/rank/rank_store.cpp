/*
 * Keeps the sung performances on disk and in the shared lists that the rank pages show. Load reads
 * the XML list into the record list; Keep writes one detail file per performance, adds its row,
 * drops the oldest rows beyond the limit and saves the list again. Both sort the rows and then
 * rebuild the singer totals from them, so the totals are derived data and are not stored. Load
 * should come before Keep, because it finds the highest sequence number in use and Save replaces
 * the whole list file.
 */
#include "selection/rank/rank_store.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "karvo/replace_file.h"
#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "player/neighbours/singing_view.h"
#include "uikit/xml_document.h"

namespace {

constexpr const wchar_t* kListFile = L"/Data/RankList.xml";
constexpr const wchar_t* kScoreFolder = L"/Data/Score/";
constexpr const char* kRowElement = "Rank";
constexpr int kTextCount = 8;
constexpr int kSummaryValues = 7;

// Writes the low byte first whatever the machine's own order: 258 becomes the bytes 2, 1, 0, 0.
// The unsigned copy keeps the shifts well defined for negative values.
void PutInt32(std::string& bytes, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((bits >> shift) & 0xFF));
}

std::string Attribute(const char* prefix, int index) { return prefix + std::to_string(index); }

// Highest total first; of equal totals the newer first.
void SortRows(std::vector<RankRecord>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const RankRecord& a, const RankRecord& b) {
        if (a.column2 != b.column2) return a.column2 > b.column2;
        return std::wcstoull(a.texts[0].c_str(), nullptr, 10) > std::wcstoull(b.texts[0].c_str(), nullptr, 10);
    });
}

// Text that does not start with a number counts as 0, so such a row is the first to go when the
// list is full.
std::uint64_t SequenceOf(const RankRecord& row) { return std::wcstoull(row.texts[0].c_str(), nullptr, 10); }

}  // namespace

RankStore::RankStore(std::wstring programFolder) : m_folder(std::move(programFolder)) {}

std::wstring RankStore::ListPath() const { return m_folder + kListFile; }
std::wstring RankStore::ScoreFolder() const { return m_folder + kScoreFolder; }

// Gives an empty path when the row's name is not a plain file name, so an edited list cannot lead
// outside the score folder. Keep then skips the removal.
std::wstring RankStore::DetailPath(const RankRecord& record) const {
    return kvcom::IsPlainFileName(karvo::WideToUtf8(record.DetailFile())) ? ScoreFolder() + record.DetailFile() : std::wstring();
}

// The parts have no markers, so their sizes must stay fixed: nine lines, padded with empty ones,
// then kSummaryBytes of summary, zeros if there is none, three integers and the records. The
// caller's buffers must hold kSummaryBytes and recordCount * kRecordBytes.
std::string RankStore::DetailFileBytes(const std::vector<std::wstring>& lines, const void* summary, int recordCount,
                                       const void* records, int highNote, int lowNote) {
    std::string bytes;
    for (int line = 0; line < 9; ++line) {
        std::string text = line < int(lines.size()) ? karvo::WideToAnsi(lines[line]) : std::string();
        // A line ends at its LF: one inside a text would shift every later part.
        std::replace(text.begin(), text.end(), '\n', ' ');
        bytes += text;
        bytes.push_back('\n');
    }
    if (summary != nullptr) bytes.append(static_cast<const char*>(summary), kSummaryBytes);
    else bytes.append(kSummaryBytes, '\0');
    const int count = records != nullptr && recordCount > 0 ? std::min(recordCount, kDetailRecordLimit - 1) : 0;
    PutInt32(bytes, count);
    PutInt32(bytes, highNote);
    PutInt32(bytes, lowNote);
    if (count > 0) bytes.append(static_cast<const char*>(records), std::size_t(count) * kRecordBytes);
    return bytes;
}

// Replaces what was in memory. A document without a RankList root leaves the list empty, and
// missing attributes read as empty text or 0.
void RankStore::Load() {
    std::vector<RankRecord>& rows = RankRecordList();
    rows.clear();
    m_sequence = 0;
    const uikit::XmlDocument document = uikit::XmlDocument::LoadFile(ListPath());
    const uikit::XmlElement root = document.Root();
    if (root && root.Name() == L"RankList") {
        for (const uikit::XmlElement& element : root.Children()) {
            if (element.Name() != L"Rank") continue;
            RankRecord row;
            for (int i = 0; i < kTextCount; ++i) row.texts[i] = element.Attribute(Attribute("T", i + 1)).value_or(L"");
            row.column2 = std::wcstol(element.Attribute("C2").value_or(L"0").c_str(), nullptr, 10);
            row.column3 = std::wcstol(element.Attribute("C3").value_or(L"0").c_str(), nullptr, 10);
            for (int i = 0; i < kSummaryValues; ++i)
                row.summary[i] = std::int32_t(std::wcstol(element.Attribute(Attribute("S", i + 1)).value_or(L"0").c_str(),
                                                          nullptr, 10));
            m_sequence = std::max(m_sequence, SequenceOf(row));
            rows.push_back(std::move(row));
        }
    }
    SortRows(rows);
    RebuildTotals();
}

bool RankStore::Keep(const player::ScoreResult& result, const std::wstring& userId) {
    std::error_code error;
    std::filesystem::create_directories(karvo::WideToUtf8(ScoreFolder()), error);
    // Clock seconds times 1000, but above the last number used: two performances in second 500 get
    // 500000 and 500001. A clock set back cannot repeat a number, so file names stay unique and
    // age order holds.
    const std::uint64_t sequence = std::max<std::uint64_t>(m_sequence + 1, std::uint64_t(std::time(nullptr)) * 1000);
    const std::wstring fileName = L"score_" + std::to_wstring(sequence) + L".kvsc";
    const int pitch = result.pitch;
    const int total = result.weighted;
    const std::vector<std::wstring> lines = {result.songId, result.songName, userId, L"", L"", L"",
                                             std::to_wstring(pitch), std::to_wstring(total), L""};
    const std::string bytes =
        DetailFileBytes(lines, result.summary, result.recordCount, result.records, result.highNote, result.lowNote);
    // The detail file comes first, so a failed write leaves the list and the sequence as they
    // were.
    if (!karvo::ReplaceFileWhole(karvo::WideToUtf8(ScoreFolder() + fileName), bytes, karvo::FileFlush::Cached))
        return false;
    m_sequence = sequence;

    RankRecord row;
    row.texts[0] = std::to_wstring(sequence);
    row.texts[1] = result.songId;
    row.texts[2] = result.songName;
    row.texts[3] = userId;
    row.texts[6] = fileName;
    row.column2 = total;
    row.column3 = pitch;
    if (result.summary != nullptr) std::memcpy(row.summary.data(), result.summary, kSummaryBytes);
    std::vector<RankRecord>& rows = RankRecordList();
    rows.push_back(std::move(row));
    // The oldest go, with their files.
    while (rows.size() > kKeptPerformances) {
        auto oldest = std::min_element(rows.begin(), rows.end(), [](const RankRecord& a, const RankRecord& b) {
            return SequenceOf(a) < SequenceOf(b);
        });
        // Read before the erase, since the path comes from the row. A failed removal is ignored
        // and the row still goes.
        const std::wstring path = DetailPath(*oldest);
        if (!path.empty()) std::filesystem::remove(karvo::WideToUtf8(path), error);
        rows.erase(oldest);
    }
    SortRows(rows);
    RebuildTotals();
    return Save();
}

// Linked elements belong to the TinyXML document, which frees them. The attribute names must match
// those that Load reads.
bool RankStore::Save() const {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("RankList");
    document.LinkEndChild(root);
    for (const RankRecord& row : RankRecordList()) {
        auto* element = new TiXmlElement(kRowElement);
        for (int i = 0; i < kTextCount; ++i)
            element->SetAttribute(Attribute("T", i + 1).c_str(), karvo::WideToUtf8(row.texts[i]).c_str());
        element->SetAttribute("C2", row.column2);
        element->SetAttribute("C3", row.column3);
        for (int i = 0; i < kSummaryValues; ++i) element->SetAttribute(Attribute("S", i + 1).c_str(), row.summary[i]);
        root->LinkEndChild(element);
    }
    TiXmlPrinter printer;
    document.Accept(&printer);
    return karvo::ReplaceFileWhole(karvo::WideToUtf8(ListPath()), printer.Str(), karvo::FileFlush::Cached);
}

void RankStore::RebuildTotals() {
    TotalPointsMap().clear();
    std::map<std::wstring, std::int64_t> sums;
    // Summed in 64 bits and clamped afterwards: two rows of 2,000,000,000 make 4,000,000,000,
    // stored as 2,147,483,647.
    for (const RankRecord& row : RankRecordList()) sums[row.SingerName()] += row.column2;
    // A hand-edited list must not overflow the points.
    for (const auto& [singer, sum] : sums)
        TotalPointsOf(singer).points = std::int32_t(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}
