// The record list reader on any bytes: the file is the member's, but anything may have
// written it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    recording::RecordList records = recording::ReadRecordList(text, L"/nonexistent-record-folder");
    // A list read back is written again as the queue would.
    if (!records.empty()) (void)recording::RecordListText(records);
    return 0;
}
