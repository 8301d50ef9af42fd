// Reply handlers of the upload service's long link.
#include "services/upload_replies.h"

#include <optional>

#include "core/network_log.h"
#include "core/reply_items.h"
#include "core/result_codes.h"
#include "main/reply_pattern.h"
#include "services/upload_block.h"
#include "services/upload_net_work.h"

// Gives one item per row in the order of the reply. A text without rows gives an empty vector,
// which both callers report as result 0 with a count of 0.
std::vector<UploadResultItem> ReadUploadResultItems(const std::string& text) {
    std::vector<UploadResultItem> items;
    ReplyItems rows = ReadItemRows(text.data(), text.size());
    items.reserve(rows.Rows().size());
    for (const XmlNodeList& fields : rows.Rows()) {
        UploadResultItem item;
        item.ID = XmlFindChildInt(fields, "ID");
        item.URL = XmlFindChildTextW(fields, "URL");
        items.push_back(std::move(item));
    }
    return items;
}

void RecvUploadNetWork::RecvUploadID(UploadNetWork& service, const char* body, int length) {
    KARVO_LOG_ENTER("RecvUploadNetWork::RecvUploadID");
    std::optional<InflatedReply> reply = InflateReply(body, length, false);
    if (!reply) {
        NetLog().Write(4, "DE_GZIP_FAIL");
        service.CallBack(nullptr, 0, kCmdUploadID, kResultBadReplyBody);
        return;
    }
    ReplyItems rows = ReadItemRows(reply->text.data(), reply->text.size());
    // Rows are stored in turn, so the last one stays. Without rows the loop does nothing and the
    // earlier id is kept.
    for (const XmlNodeList& fields : rows.Rows()) service.SetLastUploadID(XmlFindChildInt(fields, "UPLOADID"));
    if (rows.Empty()) return;
    // The callback gets the address of this local copy, valid only until it returns.
    int uploadId = service.LastUploadID();
    service.CallBack(&uploadId, 4, kCmdUploadID, 0);
}

void RecvUploadNetWork::RecvSongFileUpload(UploadNetWork& service, const char* body, int length) {
    KARVO_LOG_ENTER("RecvUploadNetWork::RecvSongFileUpload");
    std::optional<InflatedReply> reply = InflateReply(body, length, false);
    if (!reply) {
        NetLog().Write(4, "DE_GZIP_FAIL");
        service.CallBack(nullptr, 0, kCmdUploadBlock, kResultBadReplyBody);
        return;
    }
    std::vector<UploadResultItem> items = ReadUploadResultItems(reply->text);
    // The count is the length of the inflated text, not the number of items: two rows in a text of
    // 300 bytes are reported with 300. The receiver takes the number of items from the vector;
    // UploadFileWorkFun reports its final reply in the same way.
    const int count = items.empty() ? 0 : static_cast<int>(reply->text.size());
    // The vector is local, so the callback must copy the items it wants to keep.
    service.CallBack(&items, count, kCmdUploadBlock, 0);
}
