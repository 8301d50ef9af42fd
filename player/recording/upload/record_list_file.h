// The record list file: the member's records as TinyXML prints them (a "Task" per record
// with its "Time"), with CR LF line ends, and read back with every byte from outside
// checked before TinyXML parses it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "player/utf16_order.h"
#include "recording/upload_manager.h"

namespace recording {

using RecordList = std::map<std::wstring, UploadRecord, Utf16Less>;

// A list is a few records; a file far larger is not one.
inline constexpr std::size_t kRecordListFileCap = 4u << 20;

// The file's text for the records, in key order.
std::string RecordListText(const RecordList& records);

// The records of a file's text, each under its key (a later one replaces an earlier).
// A record is taken only when its music video is a regular file right in the record
// folder: a list names files that deleting a record deletes and uploading sends.
RecordList ReadRecordList(std::string_view text, const std::wstring& recordFolder);

// Whether the path names a regular file (not a link) directly in the folder.
bool IsFileOfRecordFolder(const std::wstring& path, const std::wstring& recordFolder);

}  // namespace recording
