// The shared steps of the notice handlers.
#include "room/room_notice_family.h"

#include "core/result_codes.h"
#include "room/room_link.h"

std::optional<PushText> InflatePush(const char* body, size_t length) {
    if (!body || length == 0) return std::nullopt;
    char* text = nullptr;
    PushText push;
    const int inflated = InflateBuffer(body, length, &text, &push.length, kRoomNoticeInflateCap);
    push.block.reset(text);
    if (inflated != 0) return std::nullopt;
    return push;
}

std::optional<PushRows> ReadPushRows(const char* body, size_t length) {
    std::optional<PushText> text = InflatePush(body, length);
    if (!text) return std::nullopt;
    PushRows rows;
    rows.textLength = text->length;
    rows.items = ReadItemRows(text->block.get(), text->length);
    return rows;
}

std::optional<ReplyItems> OpenNotice(const RoomNotice& notice, const NoticeSpec& spec) {
    if (spec.enterLeaveLog) KARVO_LOG_ENTER(spec.name);
    if (notice.result != 0) {
        notice.Report(nullptr, 0, notice.command, notice.result);
        NetLog().Write(4, "%sCMD = %d, ERRCODE = %d", spec.codeLogPrefix, notice.command, notice.result);
        return std::nullopt;
    }
    std::optional<PushRows> rows =
        ReadPushRows(notice.body, notice.length > 0 ? static_cast<size_t>(notice.length) : 0);
    if (!rows) {
        NetLog().Write(4, "%sDE_GZIP_FAIL", spec.gzipLogPrefix);
        notice.Report(nullptr, 0, notice.command, kResultBadReplyBody);
        return std::nullopt;
    }
    return std::move(rows->items);
}

void ReportNoItem(const RoomNotice& notice, const NoticeSpec& spec) {
    switch (spec.noItem) {
        case NoItem::NoRows:
            NetLog().Write(4, "RECV_DATA_NULL OR Data Overflow");
            notice.Report(nullptr, 0, notice.command, kResultNoRows);
            break;
        case NoItem::NoFriend:
            NetLog().Write(4, "NOT_FOUND_FRIEND OR Data Overflow");
            notice.Report(nullptr, 0, notice.command, kResultNoRowsFamily);
            break;
        case NoItem::Null:
            notice.Report(nullptr, 0, notice.command, 0);
            break;
        case NoItem::Empty:
            break;   // ListNotice reports its own empty vector
    }
}

void LogNoticeLeave(const NoticeSpec& spec) {
    if (spec.enterLeaveLog) KARVO_LOG_LEAVE(spec.name);
}
