// The block transfer: the file in 10,240-byte blocks, one answer awaited per block,
// the resume row rewritten as the server acknowledges, pause and cancel between blocks.
#include <cerrno>
#include <cstdio>

#include "core/local_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "karvo/socket_errors.h"
#include "main/reply_pattern.h"
#include "services/upload_block.h"
#include "services/upload_net_work.h"
#include "services/upload_replies.h"

namespace {

// With 3, refusals alone let one packet go out four times: the first send and three resends.
constexpr int kRefusalAllowance = 3;          // resends of one block after a refusal
constexpr int kUnknownAnswerAllowance = 3;    // resends of one block after answers we do not know
// Bodies of acknowledgements, refusals and unknown answers; the final reply may be
// as large as any reply.
constexpr uint32_t kBlockAnswerBodyCap = 64 * 1024;

// One answer to a block: its header and body.
struct BlockAnswer {
    CMD_HEADER_T header;
    std::string body;
    int socketError = 0;
};

bool ReadAnswer(BaseSock& sock, BlockAnswer& answer, uint32_t bodyCap) {
    // Cleared so that a connection closed without an error does not pick up the code of an earlier
    // call. The 0 is then turned into kResultNetworkFailed by networkFailure.
    errno = 0;
    if (RecvReply(sock, answer.header, answer.body, bodyCap)) return true;
    answer.socketError = karvo::LastSocketError();
    return false;
}

// The block number an acknowledgement or refusal names; none when its body is short.
std::optional<int64_t> AnsweredBlock(const BlockAnswer& answer) {
    if (answer.body.size() < 4) return std::nullopt;
    // Widened from u32 to 64 bits, so a large number stays positive and the + 1 in the transfer
    // cannot overflow.
    return static_cast<int64_t>(ReadLittleU32(answer.body.data()));
}

}  // namespace

// Blocks the caller until an earlier transfer has ended. It must not be called from that
// transfer's own callback: the running flag is cleared only after UploadFileWorkFun returns, so
// the thread would wait for itself.
int UploadNetWork::SongFileUpload(int uploadId, const std::string& path) {
    KARVO_LOG_ENTER("UploadNetWork::SongFileUpload");
    m_transferState = kStateRun;
    {
        std::unique_lock<std::mutex> guard(m_transferLock);
        m_transferEnded.wait(guard, [this] { return !m_transferRunning; });
        m_transferRunning = true;
    }
    UploadThreadParam param;
    param.command = kCmdUploadBlock;
    param.uploadId = uploadId;
    param.path = path;
    int started = m_workers.Start([this, param = std::move(param)](RequestControl& control) {
        UploadFileWorkFun(param, control);
        // Placed after the call and not inside it, so each early return of UploadFileWorkFun also
        // frees the slot.
        EndTransfer();
    });
    // Without a thread nobody else would clear the flag, and the next call would wait for ever.
    if (started != 0) EndTransfer();
    return started;
}

void UploadNetWork::EndTransfer() {
    {
        // The flag changes under the lock, so a waiter cannot miss the change between its test and
        // its sleep.
        std::lock_guard<std::mutex> guard(m_transferLock);
        m_transferRunning = false;
    }
    m_transferEnded.notify_all();
}

// Connects, reads the file, finds the starting block and sends. Blocks before the last go through
// the while loop, the last one goes separately with its flag set: 25,000 bytes make blocks 1 and 2
// in the loop and block 3 after it. After a pause or a lost connection the kept row lets a new
// call with the same id go on from there.
void UploadNetWork::UploadFileWorkFun(const UploadThreadParam& param, RequestControl& control) {
    KARVO_LOG_ENTER("UploadNetWork::UploadFileWorkFun");
    int32_t uploadId = param.uploadId;
    auto networkFailure = [&](int socketError) {
        // The callback's result is the general network failure; the socket's own error, if there
        // is one, is passed through the data pointer.
        int code = socketError != 0 ? socketError : kResultNetworkFailed;
        NetLog().Write(3, "UploadFile:NETWORK_ERROR");
        Report(control, &code, 0, kCmdUploadBlock, kResultNetworkFailed);
    };
    std::optional<SockAddr> address = UploadServer();
    if (!address) {
        NetLog().Write(1, "m_UploadSrvAddr=NULL");
        return networkFailure(0);
    }

    BaseSock sock;
    control.SetActiveSocket(&sock);
    // Declared after sock and so destroyed before it: on every return the control lets go of the
    // pointer while the socket still exists.
    struct Withdraw {
        RequestControl& control;
        ~Withdraw() { control.SetActiveSocket(nullptr); }
    } withdraw{control};
    errno = 0;
    if (!sock.CreateStream()) return networkFailure(karvo::LastSocketError());
    sock.SetSendTimeOut(kUploadSocketTimeOutSeconds);
    if (!sock.Connect(&*address)) return networkFailure(karvo::LastSocketError());

    // The blocks are cut from this one copy, so a change to the file on disk during the transfer
    // does not mix two versions.
    std::optional<std::string> file = ReadWholeFile(param.path, static_cast<size_t>(kUploadFileSizeCap));
    if (!file) {
        sock.Close();
        std::fputs("LOCAL_FILE_ERROR/n", stdout);
        Report(control, nullptr, 0, kCmdUploadBlock, kResultLocalFileFailed);
        return;
    }
    const int blockCount = UploadBlockCount(static_cast<int64_t>(file->size()));
    const int lastBlock = LastBlockNumber(blockCount);

    BreakInfo record;
    record.uploadID = uploadId;
    record.blockseq = 1;
    record.filename = param.path;
    BreakInfo found;
    found.uploadID = uploadId;
    // The row is looked up by the id set just above. If it says block 9 and the file now has 4
    // blocks, the transfer starts at 4; without a row it starts at 1.
    if (ReadBreakInfo(found) == 1) {
        record.blockseq = KeepBlockInFile(found.blockseq, lastBlock);
        record.filename = found.filename;
    }
    int next = record.blockseq;
    auto keepAt = [&](int block) {
        record.blockseq = block;
        KeepResumeRow(record);
    };

    std::string packet;
    // Room for a full block, so the resize in BuildBlockPacket does not allocate again for each
    // one.
    packet.reserve(kCmdHeaderSize + kBlockPrefixSize + kUploadBlockSize);
    // Pause and cancel take effect between blocks: the block in packet goes out only
    // when neither came. False when the transfer ends here.
    auto sendBlock = [&](int block, const char* pauseTrace) {
        // Read once, so both tests judge the same value even if the caller changes the state
        // meanwhile.
        const int state = m_transferState;
        if (state == kStatePause) {
            // The row names the block that was not sent, so a resumed transfer begins with exactly
            // that one.
            keepAt(block);
            if (pauseTrace) std::fputs(pauseTrace, stdout);
            Report(control, &uploadId, 4, kEventUploadPaused, 0);
            return false;
        }
        if (state == kStateCancel) {
            record.blockseq = block;
            ForgetResumeRows(record);
            std::fputs("6206 breakout/n", stdout);
            Report(control, nullptr, 0, kEventUploadCancelled, 0);
            return false;
        }
        if (control.Cancelled()) return false;
        sock.Send(packet.data(), static_cast<int>(packet.size()));
        sock.SetRecvTimeOut(kUploadSocketTimeOutSeconds);
        return true;
    };
    BlockAnswer answer;
    // The fourth refusal of one block ends the transfer, its resume row at keepBlock.
    auto reportRefusal = [&](int keepBlock, const char* trace, int64_t named) {
        keepAt(keepBlock);
        std::printf(trace, static_cast<int>(named));
        // Two 32-bit values, the block number and then the upload id, 8 bytes in all;
        // acknowledgements are reported in the same layout.
        int32_t refused[2] = {static_cast<int32_t>(named), uploadId};
        Report(control, refused, 8, kCmdUploadBlockRefused, answer.header.result);
    };
    // Counted outside the loop because an unknown answer leaves the inner loop and the block is
    // built anew; a counter inside would start again each time. unknownFor records the block the
    // count belongs to.
    int unknownAnswers = 0;
    int unknownFor = next;

    // With a block count of 0 or 1 the loop is skipped and the file goes out as the last block
    // alone.
    while (next < blockCount) {
        BuildBlockPacket(packet, uploadId, next, false, *file);
        if (!sendBlock(next, nullptr)) return;
        int refusalsLeft = kRefusalAllowance;
        for (bool answered = false; !answered;) {
            if (!ReadAnswer(sock, answer, kBlockAnswerBodyCap)) return networkFailure(answer.socketError);
            const uint16_t command = answer.header.command;
            // Empty when the body has fewer than 4 bytes; such a refusal or acknowledgement then
            // falls through to the unknown answers.
            std::optional<int64_t> named = AnsweredBlock(answer);
            if (command == kCmdUploadBlockRefused && named) {
                next = KeepBlockInFile(*named, lastBlock);
                if (refusalsLeft > 0) {
                    --refusalsLeft;
                    // The same packet goes out again without being rebuilt, and the inner loop
                    // waits for the next answer.
                    sock.Send(packet.data(), static_cast<int>(packet.size()));
                    continue;
                }
                return reportRefusal(next, "6204 blocknum = %d/n", *named);
            }
            if (command == kCmdUploadBlockAck && named) {
                // After a resend the server may acknowledge a block twice. While block 6 is
                // awaited, a second answer for 5 is passed over; taking it would report 5 again
                // and send 6 once more.
                if (*named < next) continue;   // a late acknowledgement of an earlier block
                std::printf("6203 backblock = %d/n", static_cast<int>(*named));
                int32_t acknowledged[2] = {static_cast<int32_t>(*named), uploadId};
                Report(control, acknowledged, 8, kCmdUploadBlockAck, 0);
                // An acknowledgement of 6 leads to block 7. Held to the last block, next can at
                // most reach the block count, which ends the outer loop.
                next = KeepBlockInFile(*named + 1, lastBlock);
            } else {
                // An answer we do not know: the block goes again, but not for ever.
                if (unknownFor != next) {
                    unknownFor = next;
                    unknownAnswers = 0;
                }
                // The fourth unknown answer for the same block gives up, with the row kept at that
                // block.
                if (++unknownAnswers > kUnknownAnswerAllowance) {
                    keepAt(next);
                    return networkFailure(0);
                }
            }
            // Written before the next block is sent, so a break from here on resumes at the first
            // block without an acknowledgement. After an unknown answer next has not moved and the
            // same block goes again.
            keepAt(next);
            answered = true;
        }
    }

    // The last block: all that is left of the file (nothing for an empty file).
    const int number = next;
    // For an empty file this is block 1 at offset 0 with no data, which still carries the last
    // flag.
    BuildBlockPacket(packet, uploadId, number, true, *file);
    if (!sendBlock(number, "6205 breakout/n")) return;
    int refusalsLeft = kRefusalAllowance;
    for (;;) {
        // Uses the larger body limit because the answer may already be the final reply with its
        // rows.
        if (!ReadAnswer(sock, answer, kReplyBodyCap)) return networkFailure(answer.socketError);
        const uint16_t command = answer.header.command;
        std::optional<int64_t> named = AnsweredBlock(answer);
        if (command == kCmdUploadBlockRefused && named) {
            if (refusalsLeft > 0) {
                --refusalsLeft;
                sock.Send(packet.data(), static_cast<int>(packet.size()));
                continue;
            }
            // Here the row is kept at the last block whatever number the refusal names; that
            // number only goes to the callback.
            return reportRefusal(number, "6204 breaknum = %d/n", *named);
        }
        if (command != kCmdUploadBlock) {
            DeleteBreakInfo(uploadId);
            return;
        }
        break;
    }

    std::optional<InflatedReply> reply =
        InflateReply(answer.body.data(), static_cast<int>(answer.body.size()), false);
    if (!reply) {
        NetLog().Write(4, "1_GetKISSrvList:DE_GZIP_FAIL");
        std::printf("DE_GZIP_FAIL cmd = %d/n", answer.header.command);
        Report(control, nullptr, 0, kCmdUploadBlock, kResultBadReplyBody);
        return;
    }
    std::vector<UploadResultItem> items = ReadUploadResultItems(reply->text);
    std::printf("MSG_SUCCESS cmd = %d/n", answer.header.command);
    // Only a final reply with rows goes on to DeleteBreakInfo below. Without rows, or with a body
    // that cannot be inflated, an existing resume row stays, and a new call with the same id
    // starts from it.
    if (items.empty()) {
        Report(control, &items, 0, kCmdUploadBlock, 0);
        return;
    }
    Report(control, &items, static_cast<int>(reply->text.size()), kCmdUploadBlock, 0);
    // Follows the report, so the row is still in the file while the callback handles the result.
    DeleteBreakInfo(uploadId);
    KARVO_LOG_LEAVE("UploadNetWork::UploadFileWorkFun");
}
