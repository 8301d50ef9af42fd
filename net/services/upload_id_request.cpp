// The upload id request: the file is measured on the caller's thread, the server asked
// on a thread of its own, and the grant handed to the callback.
#include <cstdio>
#include <memory>

#include "core/network_log.h"
#include "core/packet.h"
#include "core/reply_items.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "core/text_convert.h"
#include "karvonet/upload_records.h"
#include "main/reply_pattern.h"
#include "main/request_worker.h"
#include "services/upload_block.h"
#include "services/upload_net_work.h"

namespace {

// Lives on the stack of ConnectServerFun, and GetKey points into m_key, so a callback has to copy
// what it wants to keep after it returns.
class UploadFileRequestBack : public IUploadFileRequestBack {
public:
    int GetUploadID() override { return m_uploadID; }
    int GetFileBlock() override { return m_fileBlock; }
    const wchar_t* GetKey() override { return m_key.c_str(); }

    int32_t m_uploadID = 0;
    int32_t m_fileBlock = 0;
    std::wstring m_key;
};

// The file's size in bytes, or -1 when it cannot be opened or measured.
int64_t MeasureFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    int64_t size = -1;
    // A failed seek leaves size at -1, and ftello gives -1 on failure as well, so the caller has
    // one value to test.
    if (::fseeko(file, 0, SEEK_END) == 0) size = static_cast<int64_t>(::ftello(file));
    std::fclose(file);
    return size;
}

}  // namespace

// A file that cannot be measured is reported on the caller's own thread before -1 is returned;
// later outcomes arrive from the request thread.
int UploadNetWork::RequestUploadID(const wchar_t* fileType, const wchar_t* filePath, const wchar_t* key) {
    KARVO_LOG_ENTER("UploadNetWork::RequestUploadID");
    const std::string path = WideToUtf8String(filePath ? filePath : L"");
    const int64_t size = MeasureFile(path);
    // The upper limit has to hold before the size is cast to int for FLIESIZES below. It is also
    // the limit with which the transfer reads the file.
    if (size < 0 || size > kUploadFileSizeCap) {
        std::fputs("文件打开失败，没有找到要读的文件！", stdout);
        CallBack(nullptr, 0, kCmdUploadID, kResultLocalFileFailed);
        return -1;
    }
    UploadThreadParam param;
    param.command = kCmdUploadID;
    param.blockCount = UploadBlockCount(size);
    std::string session;
    {
        // SetSessionID may replace the string from another thread, so it is copied under the lock,
        // which is released before the packet is built.
        std::lock_guard<std::mutex> guard(m_stateLock);
        session = m_sessionID;
    }
    // A file of 25,000 bytes is announced with FLIESIZES 25000 and FLIEBLOCK 3, the count by which
    // UploadFileWorkFun will later cut the same file.
    param.packet = BuildPacket(kCmdUploadID, RequestBody()
                                                  .AddText("SESSIONID", session)
                                                  .AddTextW("FLIETYPE", fileType ? fileType : L"")
                                                  .AddInt("FLIESIZES", static_cast<int>(size))
                                                  .AddInt("FLIEBLOCK", param.blockCount)
                                                  .AddTextW("KEY", key ? key : L"")
                                                  .Dump());
    // The parameters move into the closure, so the thread does not depend on this frame. Capturing
    // this holds because the destructor joins the workers before the members go.
    return m_workers.Start([this, param = std::move(param)](RequestControl& control) {
        ConnectServerFun(param, control);
    });
}

// Makes one exchange and reports its outcome once under event 6201, whether it is a failure, the
// server's own result code or the grant. Only a cancelled request ends without a report.
void UploadNetWork::ConnectServerFun(const UploadThreadParam& param, RequestControl& control) {
    KARVO_LOG_ENTER("UploadNetWork::ConnectServerFun");
    std::optional<SockAddr> address = UploadServer();
    if (!address) {
        NetLog().Write(1, "m_UploadSrvAddr=NULL");
        Report(control, nullptr, 0, kCmdUploadID, kResultNetworkFailed);
        return;
    }

    ExchangeSettings settings;
    settings.passes = 1;
    settings.connectAttempts = 1;
    settings.setUpSendTimeOutSeconds = kUploadSocketTimeOutSeconds;
    settings.sendTimeOutSeconds = kUploadSocketTimeOutSeconds;
    settings.recvTimeOutSeconds = kUploadSocketTimeOutSeconds;
    ExchangeResult exchange = RunExchange(*address, param.packet, control, settings);
    if (!exchange.ok) {
        // A cancel also makes the exchange fail; that is no network error, so it is neither logged
        // nor reported.
        if (control.Cancelled()) return;
        LogExchangeFailure(param.command, exchange.lastError);
        Report(control, nullptr, 0, kCmdUploadID, kResultNetworkFailed);
        return;
    }
    if (exchange.header.result != 0) {
        Report(control, nullptr, 0, kCmdUploadID, exchange.header.result);
        return;
    }
    const std::string& body = exchange.body;
    std::optional<InflatedReply> reply = InflateReply(body.data(), static_cast<int>(body.size()), false);
    if (!reply) {
        NetLog().Write(4, "ConnectServerFun:DE_GZIP_FAIL");
        Report(control, nullptr, 0, kCmdUploadID, kResultBadReplyBody);
        return;
    }
    ReplyItems rows = ReadItemRows(reply->text.data(), reply->text.size());
    if (rows.Empty()) {
        Report(control, nullptr, 0, kCmdUploadID, kResultNoUploadRows);
        return;
    }
    UploadFileRequestBack grant;
    grant.m_fileBlock = param.blockCount;
    // Each row overwrites the one before, so the last row's id and key win. The block count is the
    // one computed from the file, not a field of the reply.
    for (const XmlNodeList& fields : rows.Rows()) {
        grant.m_uploadID = XmlFindChildInt(fields, "UPLOADID");
        grant.m_key = XmlFindChildTextW(fields, "KEY");
        // Stored before the report, so LastUploadID already gives the new id when the callback
        // runs.
        SetLastUploadID(grant.m_uploadID);
    }
    // The callback receives a void pointer, so the conversion to the interface has to happen here:
    // the receiver casts back to IUploadFileRequestBack, and the address must be that of this
    // base.
    Report(control, static_cast<IUploadFileRequestBack*>(&grant), 40, kCmdUploadID, 0);
    KARVO_LOG_LEAVE("UploadNetWork::ConnectServerFun");
}
