// The shapes every main-service reply handler shares: the error check, acknowledgement
// replies, row replies (with or without the 12-byte list header), text and raw replies.
// A family's handler is one call of these with its own names, codes and row reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/network_log.h"
#include "core/reply_items.h"
#include "core/xml_doc.h"
#include "main/request_param.h"

// What a worker hands to a handler.
struct ReplyArgs {
    const char* body;
    int length;
    int result;
    RequestThreadParam& request;
    int command;
};

// The 12-byte prefix of a paged reply, as records carry it.
struct ListHeader {
    int pageTotal = 0;     // first word
    int currentPage = 0;   // second word
    int listValue = 0;     // third word, carried without reading

    // Into the record's members of the same names.
    template <typename Record>
    void CopyTo(Record& record) const {
        record.pageTotal = pageTotal;
        record.currentPage = currentPage;
        record.listValue = listValue;
    }
};
inline constexpr int kListHeaderSize = 12;

// Calls the request owner's callback, when one is set.
void CallBack(RequestThreadParam& request, void* data, int count, int event, int result);

// How a handler reports and logs.
struct ReplySpec {
    const char* name = nullptr;          // "RecvMainNetWork::RecvGetAlbumInfo"
    const char* logPrefix = nullptr;     // "RecvGetAlbumInfo," in front of its log texts, or none
    int count = 0;                       // the callback's count argument
    std::optional<int> failureCount{};   // a count of the failure reports in place of count
    void* failureData = nullptr;         // the data of the failure reports (a request's input record)
    std::optional<int> event{};          // a fixed event in place of the reply's command
    std::optional<int> successEvent{};   // a fixed event of the success report only
    bool paged = false;                  // a 12-byte list header precedes the compressed rows
    int noRowsCode = -15007;             // no rows is a failure reported with this code ...
    const char* noRowsText = "NO ROWS";  // ... and this log text (null: none)
    bool silentWhileClosing = false;     // failure reports are dropped while the main object closes
    const char* successText = nullptr;   // logged before a successful row report
};

// The count that the row reports of the data, tone and picture families pass, whatever
// the number of rows (their failures pass 0).
inline constexpr int kRowReportCount = 4;

// The missing-rows report that most families share: -2206, logged as this text.
inline constexpr const char* kNoFamilyRowsText = "NOT_FOUND_FRIEND OR Data Overflow";
// A spec with that report; count is that of a success, failures pass 0.
ReplySpec FamilyRowSpec(const char* name, int count = 0);

// A non-zero result: (null, count, event, result), logged; true when it reported.
bool ReportServerResult(const ReplyArgs& args, const ReplySpec& spec);

// An acknowledgement reply: only the result reaches the caller.
int AckReply(const ReplyArgs& args, const ReplySpec& spec);

// Inflates a reply body, after its list header when paged. Empty when the body is
// missing, shorter than its header or not a compressed stream.
struct InflatedReply {
    std::string text;
    ListHeader header;
};
std::optional<InflatedReply> InflateReply(const char* body, int length, bool paged);

// Reports a body that cannot be inflated: "DE_GZIP_FAIL" and -15003.
int ReportBadBody(const ReplyArgs& args, const ReplySpec& spec);

// The opening every row reply shares: the server's result, then the body inflated
// (after its list header when paged) and its "ITEM" rows. Empty once it has reported
// the server's refusal or a body that cannot be inflated; the rows may be none.
struct ReplyRows {
    ListHeader header;
    ReplyItems items;
};
std::optional<ReplyRows> OpenRowReply(const ReplyArgs& args, const ReplySpec& spec);

// Reports a reply without rows: the spec's text and code. -1.
int ReportNoRows(const ReplyArgs& args, const ReplySpec& spec);

// A row reply: inflate, read every "ITEM" into a Record with readRow, and hand the
// vector over. readRow(const XmlNodeList& fields, const ListHeader& header) -> Record.
template <typename Record, typename ReadRow>
int RowReply(const ReplyArgs& args, const ReplySpec& spec, ReadRow readRow);

// A row reply reduced to one record that the caller's data points at: readRow(const
// XmlNodeList& fields) runs for every row in order (so the last row wins), or for the
// first row only; no rows is a failure with the spec's code.
template <typename ReadRow>
int OneRecordReply(const ReplyArgs& args, const ReplySpec& spec, void* data, ReadRow readRow,
                   bool firstRowOnly = false);

// A text reply: the whole inflated body as one narrow string (up to its first zero).
int TextReply(const ReplyArgs& args, const ReplySpec& spec);

// A raw reply: the body as it came.
int RawReply(const ReplyArgs& args, const ReplySpec& spec);

// Helpers of the row readers.
int ReplyEvent(const ReplyArgs& args, const ReplySpec& spec);
int SuccessEvent(const ReplyArgs& args, const ReplySpec& spec);
// Calls back unless the spec silences failures while the main object closes; a failure
// report carries the spec's failure data and count.
void Report(const ReplyArgs& args, const ReplySpec& spec, void* data, int event, int result);
void LogReplyText(const ReplySpec& spec, const char* text);
void LogReplyCode(const ReplySpec& spec, int command, int result);
void LogLeave(const ReplySpec& spec);

template <typename Record, typename ReadRow>
int RowReply(const ReplyArgs& args, const ReplySpec& spec, ReadRow readRow) {
    std::optional<ReplyRows> rows = OpenRowReply(args, spec);
    if (!rows) return -1;
    if (rows->items.Empty()) return ReportNoRows(args, spec);
    std::vector<Record> records;
    records.reserve(rows->items.Rows().size());
    for (const XmlNodeList& fields : rows->items.Rows()) records.push_back(readRow(fields, rows->header));
    if (spec.successText) NetLog().Write(4, "%s", spec.successText);
    CallBack(args.request, &records, spec.count, SuccessEvent(args, spec), 0);
    LogLeave(spec);
    return 0;
}

template <typename ReadRow>
int OneRecordReply(const ReplyArgs& args, const ReplySpec& spec, void* data, ReadRow readRow, bool firstRowOnly) {
    std::optional<ReplyRows> rows = OpenRowReply(args, spec);
    if (!rows) return -1;
    if (rows->items.Empty()) return ReportNoRows(args, spec);
    for (const XmlNodeList& fields : rows->items.Rows()) {
        readRow(fields);
        if (firstRowOnly) break;
    }
    CallBack(args.request, data, spec.count, SuccessEvent(args, spec), 0);
    LogLeave(spec);
    return 0;
}
