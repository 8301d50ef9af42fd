// The steps every data-carrying notice shares: the result check, inflation with a cap,
// the "//ITEM" rows, one record per row, and the report without rows.
#pragma once

#include <optional>
#include <vector>

#include "core/inflate.h"
#include "core/network_log.h"
#include "core/reply_items.h"
#include "room/room_notices.h"

// What a notice without ITEM reports.
enum class NoItem {
    NoRows,     // (null, 0, command, -15007) after "RECV_DATA_NULL OR Data Overflow"
    Empty,      // (an empty vector, 0, command, 0)
    Null,       // (null, 0, command, 0)
    NoFriend,   // (null, 0, command, -2206) after "NOT_FOUND_FRIEND OR Data Overflow"
};

struct NoticeSpec {
    const char* name;                 // "RecvRoomNetWork::RecvCutOneSong", for the ENTER and LEAVE lines
    NoItem noItem = NoItem::NoRows;
    const char* codeLogPrefix = "";   // before "CMD = %d, ERRCODE = %d"
    const char* gzipLogPrefix = "";   // before "DE_GZIP_FAIL"
    bool enterLeaveLog = true;
};

// The inflated text of a pushed body.
struct PushText {
    InflatedBlock block;   // null for an empty text
    size_t length = 0;
};
// Inflates a pushed body within the push cap; none when the body is missing or does not
// inflate (the caller logs and reports that).
std::optional<PushText> InflatePush(const char* body, size_t length);

// The ITEM rows of a pushed body and the length of its inflated text.
struct PushRows {
    ReplyItems items;
    size_t textLength = 0;
};
// InflatePush, then the rows of the text (none for a text that is not XML).
std::optional<PushRows> ReadPushRows(const char* body, size_t length);

// The rows of the notice's body; empty when the notice failed, which is then reported.
std::optional<ReplyItems> OpenNotice(const RoomNotice& notice, const NoticeSpec& spec);
// Reports a notice without rows as the spec says (not for NoItem::Empty).
void ReportNoItem(const RoomNotice& notice, const NoticeSpec& spec);
void LogNoticeLeave(const NoticeSpec& spec);

// A list notice: one record per ITEM, handed over as a std::vector.
// readRow(const XmlNodeList& fields) -> Record.
template <typename Record, typename ReadRow>
int ListNotice(const RoomNotice& notice, const NoticeSpec& spec, ReadRow readRow) {
    std::optional<ReplyItems> items = OpenNotice(notice, spec);
    if (!items) return -1;
    std::vector<Record> records;
    records.reserve(items->Rows().size());
    for (const XmlNodeList& fields : items->Rows()) records.push_back(readRow(fields));
    if (records.empty() && spec.noItem != NoItem::Empty) {
        ReportNoItem(notice, spec);
        return -1;
    }
    notice.Report(&records, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}
