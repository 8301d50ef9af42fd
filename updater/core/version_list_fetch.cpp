// The version list request: status, length prefix and list, straight into all.list.
#include "core/version_list_fetch.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "core/http_get.h"
#include "core/list_framing.h"
#include "core/update_config.h"

namespace updater {
namespace {

// Fetches the version list over HTTP and writes it to all.list as it arrives. HttpGet hands the
// status and the body pieces to the sink, which runs them through the frame, writes what the frame
// gives back and ends the transfer once the frame is complete or refused. FetchVersionList then
// keeps the file only when it is whole, and otherwise removes it.
class ListFileSink : public HttpReplySink {
public:
    explicit ListFileSink(std::FILE* file) : m_file(file) {}

    bool OnStatus(long status) override { return status >= 200 && status <= 299; }

    bool OnBody(std::string_view bytes) override {
        std::string_view list = m_frame.Feed(bytes);
        if (!list.empty() && std::fwrite(list.data(), 1, list.size(), m_file) != list.size()) {
            m_writeFailed = true;
            return false;
        }
        // Whatever follows the announced length is not read.
        return m_frame.GetState() != VersionListFrame::State::Refused &&
               m_frame.GetState() != VersionListFrame::State::Complete;
    }

    bool ListComplete() const { return !m_writeFailed && m_frame.GetState() == VersionListFrame::State::Complete; }

private:
    // Borrowed: FetchVersionList opens and closes it.
    std::FILE* m_file;
    VersionListFrame m_frame;
    bool m_writeFailed = false;
};

}  // namespace

ListFetchResult FetchVersionList(const UpdaterPaths& paths, const std::atomic<bool>& cancel) {
    // Read before all.list is opened, because "wb" would already have emptied the file.
    std::optional<UpdateConfig> config = ReadUpdateConfig(paths);
    if (!config) return ListFetchResult::NoConfig;

    std::FILE* file = std::fopen(paths.AllList().c_str(), "wbe");
    if (file == nullptr) return ListFetchResult::Failed;
    ListFileSink sink(file);
    HttpGetOptions options;
    options.connectTimeoutMs = kListConnectTimeoutMs;
    options.connectAttempts = kListConnectAttempts;
    options.cancelled = [&cancel] { return cancel.load(); };
    HttpResult result = HttpGet(config->listAddress, options, sink);

    bool closed = std::fclose(file) == 0;
    // fclose writes out what is still buffered, so a full disk may show only there. StoppedBySink
    // counts as success because the sink itself ends the transfer when the list is complete;
    // ListComplete tells that apart from a refusal or a failed write.
    bool complete = closed && sink.ListComplete() &&
                    (result.outcome == HttpOutcome::Complete || result.outcome == HttpOutcome::StoppedBySink);
    if (complete) return ListFetchResult::Ready;
    std::error_code error;
    std::filesystem::remove(paths.AllList(), error);
    return result.outcome == HttpOutcome::Cancelled ? ListFetchResult::Cancelled : ListFetchResult::Failed;
}

}  // namespace updater
