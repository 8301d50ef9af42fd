/*
 * Turns the result and body of a server reply into one callback to the request's owner, plus log
 * lines. Each reply shape starts at ReportServerResult, which ends the handler early on a non-zero
 * result; the row and text shapes then inflate the body. Failures go through Report, while
 * successes call CallBack directly. Nothing is kept between replies: what differs between message
 * families comes in through ReplySpec.
 */
#include "main/reply_pattern.h"

#include "core/inflate.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/result_codes.h"
#include "main/main_net_work.h"

// Runs the callback on the calling thread and passes the data pointer as it is. That pointer may
// lead to a local of the handler, such as the string in TextReply, so it is valid only during the
// call.
void CallBack(RequestThreadParam& request, void* data, int count, int event, int result) {
    if (!request.owner) return;
    if (NetCallback callback = request.owner->Callback()) callback(data, count, event, result);
}

ReplySpec FamilyRowSpec(const char* name, int count) {
    ReplySpec spec;
    spec.name = name;
    spec.count = count;
    spec.failureCount = 0;
    spec.noRowsCode = kResultNoRowsFamily;
    spec.noRowsText = kNoFamilyRowsText;
    return spec;
}

int ReplyEvent(const ReplyArgs& args, const ReplySpec& spec) { return spec.event.value_or(args.command); }

// Falls back in three steps: successEvent, then event, then the reply's command.
int SuccessEvent(const ReplyArgs& args, const ReplySpec& spec) {
    return spec.successEvent.value_or(ReplyEvent(args, spec));
}

void Report(const ReplyArgs& args, const ReplySpec& spec, void* data, int event, int result) {
    if (result == 0) {
        CallBack(args.request, data, spec.count, event, result);
        return;
    }
    // Tested for failures only, so a success is still reported while the main object closes.
    if (spec.silentWhileClosing && args.request.owner && args.request.owner->IsClosing()) return;
    // With count 4 and failureCount 0 a failure passes 0; without a failureCount it passes 4.
    CallBack(args.request, data ? data : spec.failureData, spec.failureCount.value_or(spec.count), event, result);
}

void LogReplyCode(const ReplySpec& spec, int command, int result) {
    if (spec.logPrefix) NetLog().Write(4, "%sCMD = %d, ERRCODE = %d", spec.logPrefix, command, result);
    else NetLog().Write(4, "CMD = %d, ERRCODE = %d", command, result);
}

void LogReplyText(const ReplySpec& spec, const char* text) {
    NetLog().Write(4, "%s%s", spec.logPrefix ? spec.logPrefix : "", text);
}

void LogLeave(const ReplySpec& spec) { NetLog().Write(5, "%s(Line:%d)-LEAVE:%s", __FILE__, __LINE__, spec.name); }

// After true the handler must return at once, or the owner would get a second callback for the
// same reply.
bool ReportServerResult(const ReplyArgs& args, const ReplySpec& spec) {
    NetLog().Write(5, "%s(Line:%d)-ENTER:%s", __FILE__, __LINE__, spec.name);
    if (args.result == 0) return false;
    // A failed exchange carries the request's command; a refused one the reply's. The
    // failure codes of the workers carry no body, a server's refusal ignores its body.
    const int event = ReplyEvent(args, spec);
    Report(args, spec, nullptr, event, args.result);
    LogReplyCode(spec, event, args.result);
    return true;
}

int AckReply(const ReplyArgs& args, const ReplySpec& spec) {
    if (ReportServerResult(args, spec)) return -1;
    CallBack(args.request, nullptr, spec.count, SuccessEvent(args, spec), 0);
    LogLeave(spec);
    return 0;
}

std::optional<InflatedReply> InflateReply(const char* body, int length, bool paged) {
    if (!body || length <= 0) return std::nullopt;
    InflatedReply reply;
    if (paged) {
        // The header words are read at offsets 0, 4 and 8, so a shorter body would be read past
        // its end.
        if (length < kListHeaderSize) return std::nullopt;
        reply.header.pageTotal = static_cast<int>(ReadLittleU32(body));
        reply.header.currentPage = static_cast<int>(ReadLittleU32(body + 4));
        reply.header.listValue = static_cast<int>(ReadLittleU32(body + 8));
        body += kListHeaderSize;
        length -= kListHeaderSize;
    }
    char* output = nullptr;
    size_t outputLength = 0;
    int rc = InflateBuffer(body, static_cast<size_t>(length), &output, &outputLength);
    InflatedBlock block(output);
    if (rc != 0) return std::nullopt;
    // Copied by length, so zero bytes inside the text survive and size() is the full inflated
    // length.
    reply.text.assign(output ? output : "", outputLength);
    return reply;
}

int ReportBadBody(const ReplyArgs& args, const ReplySpec& spec) {
    LogReplyText(spec, "DE_GZIP_FAIL");
    Report(args, spec, nullptr, ReplyEvent(args, spec), kResultBadReplyBody);
    return -1;
}

std::optional<ReplyRows> OpenRowReply(const ReplyArgs& args, const ReplySpec& spec) {
    if (ReportServerResult(args, spec)) return std::nullopt;
    std::optional<InflatedReply> inflated = InflateReply(args.body, args.length, spec.paged);
    if (!inflated) {
        ReportBadBody(args, spec);
        return std::nullopt;
    }
    return ReplyRows{inflated->header, ReadItemRows(inflated->text.data(), inflated->text.size())};
}

int ReportNoRows(const ReplyArgs& args, const ReplySpec& spec) {
    if (spec.noRowsText) LogReplyText(spec, spec.noRowsText);
    Report(args, spec, nullptr, ReplyEvent(args, spec), spec.noRowsCode);
    return -1;
}

int TextReply(const ReplyArgs& args, const ReplySpec& spec) {
    if (ReportServerResult(args, spec)) return -1;
    std::optional<InflatedReply> inflated = InflateReply(args.body, args.length, false);
    if (!inflated) return ReportBadBody(args, spec);
    std::string text(inflated->text.c_str());   // ends at the first zero byte
    // The count is the inflated size, not the string's length: for the bytes "abc", zero, "de" the
    // caller gets "abc" with count 6.
    CallBack(args.request, &text, static_cast<int>(inflated->text.size()), SuccessEvent(args, spec), 0);
    LogLeave(spec);
    return 0;
}

int RawReply(const ReplyArgs& args, const ReplySpec& spec) {
    if (ReportServerResult(args, spec)) return -1;
    // The callback gets the worker's own buffer, not a copy; the cast only fits the void*
    // parameter.
    CallBack(args.request, const_cast<char*>(args.body), args.length, SuccessEvent(args, spec), 0);
    LogLeave(spec);
    return 0;
}
