// The steps every data-carrying notice shares: the result check, inflation with a cap,
// the "//ITEM" rows, one record per row, and the report without rows.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "core/inflate.h"
#include "core/network_log.h"
#include "core/reply_items.h"
#include "room/room_notices.h"

// What a notice without ITEM does.
enum class NoItem {
    NoRows,     // reports (null, 0, command, -15007) after "RECV_DATA_NULL OR Data Overflow"
    Empty,      // goes on without rows (a list notice reports an empty vector, 0, command, 0)
    Null,       // reports (null, 0, command, 0)
    NoFriend,   // reports (null, 0, command, -2206) after "NOT_FOUND_FRIEND OR Data Overflow"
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

// The ITEM rows of a pushed body (none for a text that is not XML) and the length of its
// inflated text.
struct PushRows {
    ReplyItems items;
    size_t textLength = 0;
};

// Where a notice's reports go: (data, size, event, result).
using NoticeReport = std::function<void(void* data, int size, int event, int result)>;

// The family's first steps for a pushed command with its result and body: a result code,
// a body that does not inflate and, unless spec.noItem is Empty, a body without ITEM are
// reported through report (as spec.noItem says) and give none; otherwise the rows.
std::optional<PushRows> OpenPush(const NoticeReport& report, int command, int result, const char* body,
                                 size_t length, const NoticeSpec& spec);
// OpenPush for a room notice, reported through it.
std::optional<ReplyItems> OpenNotice(const RoomNotice& notice, const NoticeSpec& spec);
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
    notice.Report(&records, 0, notice.command, 0);
    LogNoticeLeave(spec);
    return 0;
}
