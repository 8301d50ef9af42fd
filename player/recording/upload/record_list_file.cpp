/*
 * Turns the queue's records into XML text and back, and decides which paths a list may name.
 * Writing builds a TinyXML tree of one Task per record with a Time child, then prints it. Reading
 * runs the other way in a fixed order: size and shape checks on the raw text, the TinyXML parse, a
 * check of each task's path, and then the fields. A text that fails as a whole gives an empty
 * list, while a task with an unacceptable path is dropped by itself. The functions share no state,
 * so they take no lock; a caller with shared records must hold its own.
 */
#include "record_list_file.h"

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <optional>
#include <tinyxml.h>

#include "karvo/line_ends.h"
#include "karvo/text_codec.h"
#include "uikit/ui_numbers.h"
#include "xml_print.h"
#include "xml_shape.h"

namespace recording {

namespace {

constexpr const char* kDeclaration = "<?xml version='1.0' encoding='UTF-8'?>";

// ---- writing ----

std::string Utf8(const std::wstring& text) { return karvo::WideToUtf8(text); }

// The moment is written as local calendar fields, so a list read under another time zone gives
// another absolute time. tm counts years from 1900 and months from 0: 124 and 0 become Year 2024,
// Month 1.
std::unique_ptr<TiXmlElement> TimeElement(std::int64_t recordTime) {
    auto element = std::make_unique<TiXmlElement>("Time");
    const std::time_t time = static_cast<std::time_t>(recordTime);
    std::tm local{};
    if (localtime_r(&time, &local) != nullptr) {
        element->SetAttribute("Year", local.tm_year + 1900);
        element->SetAttribute("Month", local.tm_mon + 1);
        element->SetAttribute("Day", local.tm_mday);
        element->SetAttribute("Hour", local.tm_hour);
        element->SetAttribute("Minute", local.tm_min);
        element->SetAttribute("Second", local.tm_sec);
    } else {
        // Year 0 lies below the range ReadTime accepts, so this filler reads back as no time, not
        // as a false date.
        element->SetAttribute("Year", 0);
        element->SetAttribute("Month", 0);
        element->SetAttribute("Day", 0);
        element->SetAttribute("Hour", -1);
        element->SetAttribute("Minute", -1);
        element->SetAttribute("Second", -1);
    }
    return element;
}

std::unique_ptr<TiXmlElement> TaskElement(const UploadRecord& record) {
    auto task = std::make_unique<TiXmlElement>("Task");
    task->SetAttribute("SongName", Utf8(record.SongName));
    task->SetAttribute("SongID", Utf8(record.SongID));
    task->SetAttribute("Pinyin", Utf8(record.Pinyin));
    task->SetAttribute("FileUploadPackets", record.FileUploadPackets);
    task->SetAttribute("FileBlockTotal", record.FileBlockTotal);
    task->SetAttribute("RecMode", record.RecMode);
    task->SetAttribute("FileKey", Utf8(record.FileKey));
    task->SetAttribute("FilePath", Utf8(record.FilePath));
    task->SetAttribute("FileuploadID", record.FileuploadID);
    task->SetAttribute("FiletotalRecTime", record.FiletotalRecTime);
    task->SetAttribute("UploadUrl", Utf8(record.UploadUrl));
    task->SetAttribute("Weighted_Score", record.Weighted_Score);
    task->SetAttribute("ScoreOfGVolShape", record.ScoreOfGVolShape);
    task->SetAttribute("ScoreOfPitch", record.ScoreOfPitch);
    task->SetAttribute("ScoreOfBeatOn", record.ScoreOfBeatOn);
    // LinkEndChild takes ownership of the node, hence release(); keeping the unique_ptr as owner
    // would delete the element twice.
    task->LinkEndChild(TimeElement(record.recordTime).release());
    return task;
}

// ---- reading ----

std::wstring Text(const TiXmlElement& element, const char* name) {
    // Attribute gives null when the name is absent, so a missing text reads as empty and can't be
    // told from one written empty.
    const char* value = element.Attribute(name);
    return value ? karvo::Utf8ToWide(value) : std::wstring();
}

// An absent attribute leaves the field as the UploadRecord constructor set it, so lists lacking
// some numbers can still be read.
void ReadNumber(const TiXmlElement& element, const char* name, std::int32_t& field) {
    if (const char* value = element.Attribute(name)) field = uikit::ReadDecimal(karvo::Utf8ToWide(value));
}

// The six values as a local time; nothing unless they name a real moment, which mktime
// gives back unchanged (it would move day 31 of February into March).
std::optional<std::int64_t> ReadTime(const TiXmlElement& element) {
    const char* names[] = {"Year", "Month", "Day", "Hour", "Minute", "Second"};
    int values[6];
    for (int i = 0; i < 6; ++i) {
        const char* value = element.Attribute(names[i]);
        if (value == nullptr) return std::nullopt;
        values[i] = uikit::ReadDecimal(karvo::Utf8ToWide(value));
    }
    // Checked before 1900 is subtracted, which keeps tm_year within 0 to 8099.
    if (values[0] < 1900 || values[0] > 9999) return std::nullopt;
    std::tm wanted{};
    wanted.tm_year = values[0] - 1900;
    wanted.tm_mon = values[1] - 1;
    wanted.tm_mday = values[2];
    wanted.tm_hour = values[3];
    wanted.tm_min = values[4];
    wanted.tm_sec = values[5];
    // A negative value makes mktime work out whether daylight saving applies. It fills in the
    // answer, which is why tm_isdst is left out of the comparison below.
    wanted.tm_isdst = -1;
    std::tm made = wanted;
    const std::time_t time = std::mktime(&made);
    // -1 is mktime's failure value but also a real moment, one second before the epoch. It is
    // accepted when the fields show 31 December 1969, as they do in UTC and zones west of it.
    if (time == static_cast<std::time_t>(-1) && !(made.tm_year == 69 && made.tm_mon == 11 && made.tm_mday == 31)) {
        return std::nullopt;
    }
    // mktime normalizes in place, so any field out of range shows up as a difference. Month 13 of
    // 2023 goes in as year 123, month 12 and comes back as year 124, month 0, which is refused.
    const bool same = made.tm_year == wanted.tm_year && made.tm_mon == wanted.tm_mon && made.tm_mday == wanted.tm_mday &&
                      made.tm_hour == wanted.tm_hour && made.tm_min == wanted.tm_min && made.tm_sec == wanted.tm_sec;
    if (!same) return std::nullopt;
    return static_cast<std::int64_t>(time);
}

// The path comes in as a parameter because the caller has already normalized and checked it;
// reading FilePath from the task again would bypass that. The uploading flag is not part of the
// list, so a loaded record has the constructor's value for it.
UploadRecord ReadTask(const TiXmlElement& task, std::wstring filePath) {
    UploadRecord record;
    record.FilePath = std::move(filePath);
    record.SongName = Text(task, "SongName");
    record.SongID = Text(task, "SongID");
    record.Pinyin = Text(task, "Pinyin");
    // Without a usable Time the record keeps the time its constructor took, the moment of reading.
    if (const TiXmlElement* time = task.FirstChildElement("Time")) {
        if (std::optional<std::int64_t> read = ReadTime(*time)) record.recordTime = *read;
    }
    ReadNumber(task, "FileUploadPackets", record.FileUploadPackets);
    ReadNumber(task, "FileBlockTotal", record.FileBlockTotal);
    ReadNumber(task, "RecMode", record.RecMode);
    record.FileKey = Text(task, "FileKey");
    ReadNumber(task, "FileuploadID", record.FileuploadID);
    ReadNumber(task, "FiletotalRecTime", record.FiletotalRecTime);
    record.UploadUrl = Text(task, "UploadUrl");
    ReadNumber(task, "Weighted_Score", record.Weighted_Score);
    ReadNumber(task, "ScoreOfGVolShape", record.ScoreOfGVolShape);
    ReadNumber(task, "ScoreOfPitch", record.ScoreOfPitch);
    ReadNumber(task, "ScoreOfBeatOn", record.ScoreOfBeatOn);
    return record;
}

// Both separators are taken on reading, as a list may come from a backslash system.
std::wstring WithSlashes(std::wstring path) {
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

// Stops at one character so that "/" stays a path; "/rec//" becomes "/rec".
std::wstring WithoutTrailingSeparators(std::wstring folder) {
    while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
    return folder;
}

}  // namespace

std::string RecordListText(const RecordList& records) {
    TiXmlDocument xml;
    xml.Parse(kDeclaration);
    auto root = std::make_unique<TiXmlElement>("Root");
    // The map's order is the order of the tasks, so equal records give the same sequence in the
    // file.
    for (const auto& [key, record] : records) root->LinkEndChild(TaskElement(record).release());
    xml.LinkEndChild(root.release());
    return PrintedXmlWithCrLf(xml);
}

bool IsFileOfRecordFolder(const std::wstring& path, const std::wstring& recordFolder) {
    const std::wstring normalized = WithSlashes(path);
    const std::wstring folder = WithoutTrailingSeparators(recordFolder);
    // Needs at least one character after the separator, which also keeps the index at
    // folder.size() below in range.
    if (folder.empty() || normalized.size() <= folder.size() + 1) return false;
    // The separator test stops a folder from matching a longer name. With folder "/rec",
    // "/rec/a.wmv" has '/' at index 4 and passes, while "/record/a.wmv" has 'o' there and fails.
    if (normalized.compare(0, folder.size(), folder) != 0 || normalized[folder.size()] != L'/') return false;
    const std::wstring name = normalized.substr(folder.size() + 1);
    if (name == L"." || name == L".." || name.find(L'/') != std::wstring::npos) return false;
    struct stat info {};
    // lstat looks at the entry itself, so a link is refused even when its target is a regular
    // file. The answer holds for the moment of the call; the file may go later.
    return ::lstat(karvo::WideToUtf8(normalized).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

RecordList ReadRecordList(std::string_view text, const std::wstring& recordFolder) {
    RecordList records;
    // A list nests three deep and has sixteen attributes a task.
    XmlShapeLimits limits;
    // These sit above what a written list uses, so extra attributes or a little more nesting still
    // read, while depth stays bounded before TinyXML's recursive parser sees the text.
    limits.maxDepth = 8;
    limits.maxItems = 100000;
    limits.maxAttributesPerElement = 32;
    if (text.size() > kRecordListFileCap || !IsPlainXml(text, limits)) return records;
    const std::string normalized = karvo::WithLf(text);
    TiXmlDocument xml;
    xml.Parse(normalized.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (xml.Error()) return records;
    const TiXmlElement* root = xml.FirstChildElement();
    if (root == nullptr) return records;
    for (const TiXmlElement* task = root->FirstChildElement(); task; task = task->NextSiblingElement()) {
        // Other elements under the root are passed over, and the root's own name is not tested.
        if (task->ValueStr() != "Task") continue;
        std::wstring filePath = WithSlashes(Text(*task, "FilePath"));
        if (!IsFileOfRecordFolder(filePath, recordFolder)) continue;
        UploadRecord record = ReadTask(*task, std::move(filePath));
        // Tasks without a FileKey all read as the empty key, so among them the last one stays.
        records.insert_or_assign(record.FileKey, std::move(record));
    }
    return records;
}

}  // namespace recording
