// An upload service in a fresh folder whose config.ini points at the stand-in server,
// with every callback decoded into an UploadEvent.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "karvonet/upload_records.h"
#include "services/upload_net_work.h"
#include "support/main_service_fixture.h"
#include "support/upload_script.h"
#include "support/wait_until.h"

namespace testing_support {

struct UploadEvent {
    int event = 0;
    int result = 0;
    int count = 0;
    bool hadData = false;
    std::vector<int32_t> ints;                 // the 32-bit values the data points at
    std::vector<UploadResultItem> items;       // a final reply's rows
    int grantId = 0;
    int grantBlocks = 0;
    std::wstring grantKey;
};

inline std::any DecodeUploadEvent(void* data, int count, int event, int result) {
    UploadEvent decoded;
    decoded.event = event;
    decoded.result = result;
    decoded.count = count;
    decoded.hadData = data != nullptr;
    if (!data) return decoded;
    auto* ints = static_cast<int32_t*>(data);
    if (event == 6201 && result == 0 && count == 40) {
        auto* grant = static_cast<IUploadFileRequestBack*>(data);
        decoded.grantId = grant->GetUploadID();
        decoded.grantBlocks = grant->GetFileBlock();
        decoded.grantKey = grant->GetKey();
    } else if (event == 6202 && result == 0) {
        decoded.items = *static_cast<std::vector<UploadResultItem>*>(data);
    } else if ((event == 6203 || event == 6204) && count == 8) {
        decoded.ints = {ints[0], ints[1]};
    } else {
        decoded.ints = {ints[0]};
    }
    return decoded;
}

class UploadServiceTest : public MainServiceTest {
protected:
    void SetUp() override {
        MainServiceTest::SetUp();
        Calls().SetDecoder(&DecodeUploadEvent);
    }
    void TearDown() override {
        m_upload.reset();
        MainServiceTest::TearDown();
    }

    UploadNetWork& Upload() {
        if (!m_upload) {
            m_upload = std::make_unique<UploadNetWork>();
            m_upload->SetCallBackFunc(&CallbackRecorder::Callback);
            m_upload->SetSessionID("S1");
        }
        return *m_upload;
    }
    // Destroys the service, as a program exit or crash between two runs would.
    void Restart() {
        m_upload.reset();
        Upload();
    }

    void ResetEvents() {
        Calls().Reset();
        Calls().SetDecoder(&DecodeUploadEvent);
    }
    std::vector<UploadEvent> Events() {
        std::vector<UploadEvent> events;
        for (const RecordedCall& call : Calls().Calls()) events.push_back(std::any_cast<UploadEvent>(call.data));
        return events;
    }
    // Waits until n callbacks of this event arrived; false on time-out.
    bool WaitForEvent(int event, size_t n = 1, int timeoutMs = 20000) {
        return testing_support::WaitUntil([&] { return EventsOf(event).size() >= n; }, timeoutMs);
    }
    std::vector<UploadEvent> EventsOf(int event) {
        std::vector<UploadEvent> found;
        for (const UploadEvent& e : Events())
            if (e.event == event) found.push_back(e);
        return found;
    }
    // Block requests the server received, in order.
    std::vector<BlockRequest> Blocks() {
        std::vector<BlockRequest> blocks;
        for (const RecordedRequest& r : m_server.RequestsFor(6202))
            if (auto block = ParseBlockRequest(r.body)) blocks.push_back(*block);
        return blocks;
    }

    // A file whose byte i is i * 7 modulo 251, so a block from a wrong offset shows.
    static std::string Pattern(size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7) % 251);
        return bytes;
    }
    std::string MakeFile(const std::string& name, size_t size) {
        std::ofstream(name, std::ios::binary) << Pattern(size);
        return name;
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::unique_ptr<UploadNetWork> m_upload;
};

}  // namespace testing_support
