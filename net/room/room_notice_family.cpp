// The shared steps of the notice handlers.
#include "room/room_notice_family.h"

#include "core/result_codes.h"
#include "room/room_link.h"

std::optional<PushText> InflatePush(const char* body, size_t length) {
    if (!body || length == 0) return std::nullopt;
    char* text = nullptr;
    PushText push;
    const int inflated = InflateBuffer(body, length, &text, &push.length, kRoomNoticeInflateCap);
    // The owning block takes the buffer before the code is checked, so whatever a failed inflation
    // left in text is released on that path too.
    push.block.reset(text);
    if (inflated != 0) return std::nullopt;
    return push;
}

namespace {

// None means only that the body did not inflate. A text without ITEM still gives a PushRows with
// empty items, which lets OpenPush tell a broken body from one that carries no rows.
std::optional<PushRows> ReadPushRows(const char* body, size_t length) {
    std::optional<PushText> text = InflatePush(body, length);
    if (!text) return std::nullopt;
    PushRows rows;
    rows.textLength = text->length;
    rows.items = ReadItemRows(text->block.get(), text->length);
    return rows;
}

// Empty is no report: the handler goes on without rows.
void ReportNoItem(const NoticeReport& report, int command, NoItem noItem) {
    switch (noItem) {
        case NoItem::NoRows:
            NetLog().Write(4, "RECV_DATA_NULL OR Data Overflow");
            report(nullptr, 0, command, kResultNoRows);
            break;
        case NoItem::NoFriend:
            NetLog().Write(4, "NOT_FOUND_FRIEND OR Data Overflow");
            report(nullptr, 0, command, kResultNoRowsFamily);
            break;
        // The callback sees result 0 with a null pointer here, so a receiver of such a notice must
        // test the data and not only the result.
        case NoItem::Null:
            report(nullptr, 0, command, 0);
            break;
        case NoItem::Empty:
            break;
    }
}

}  // namespace

std::optional<PushRows> OpenPush(const NoticeReport& report, int command, int result, const char* body,
                                 size_t length, const NoticeSpec& spec) {
    if (spec.enterLeaveLog) KARVO_LOG_ENTER(spec.name);
    // A result code ends the notice before the body is looked at, so an error that comes without a
    // body is reported with its own code and not as a body that failed to inflate.
    if (result != 0) {
        report(nullptr, 0, command, result);
        NetLog().Write(4, "%sCMD = %d, ERRCODE = %d", spec.codeLogPrefix, command, result);
        return std::nullopt;
    }
    std::optional<PushRows> rows = ReadPushRows(body, length);
    if (!rows) {
        NetLog().Write(4, "%sDE_GZIP_FAIL", spec.gzipLogPrefix);
        report(nullptr, 0, command, kResultBadReplyBody);
        return std::nullopt;
    }
    if (rows->items.Empty() && spec.noItem != NoItem::Empty) {
        ReportNoItem(report, command, spec.noItem);
        return std::nullopt;
    }
    return rows;
}

std::optional<ReplyItems> OpenNotice(const RoomNotice& notice, const NoticeSpec& spec) {
    const NoticeReport report = [&notice](void* data, int size, int event, int result) {
        notice.Report(data, size, event, result);
    };
    // A negative length becomes 0 before the cast; -1 cast directly would be a huge size_t.
    // InflatePush refuses 0, so the notice ends as a bad body.
    std::optional<PushRows> rows = OpenPush(report, notice.command, notice.result, notice.body,
                                            notice.length > 0 ? static_cast<size_t>(notice.length) : 0, spec);
    if (!rows) return std::nullopt;
    return std::move(rows->items);
}

// Handlers call this on their normal way out only, so an ENTER line without its LEAVE marks a
// notice that ended early.
void LogNoticeLeave(const NoticeSpec& spec) {
    if (spec.enterLeaveLog) KARVO_LOG_LEAVE(spec.name);
}
