// The parsers of what clients send the local service: request bodies read as fields,
// web request targets, search keywords and file types.
#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/title_keys.h"
#include "core/request_fields.h"
#include "store/uploads.h"
#include "web/http_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (std::optional<karvo::service::RequestFields> fields = karvo::service::RequestFields::Parse(input)) {
        (void)fields->Text("SESSIONID");
        (void)fields->Int("CURRPAGE");
        (void)fields->Has("ID");
    }
    (void)karvo::service::ParseHttpTarget(input);
    (void)karvo::service::ParseCountRange(input);
    (void)karvo::service::ComputeTitleKeys(input);
    (void)karvo::service::RecordingExtension(input);
    (void)karvo::service::HtmlEscape(input);
    return 0;
}
