// An update service in a fresh folder whose config.ini points its server at the
// stand-in, with every callback decoded into an UpdateEvent.
#pragma once

#include <gtest/gtest.h>

#include <any>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "karvonet/exported_structs.h"
#include "services/update_net_work.h"
#include "support/main_service_fixture.h"

namespace testing_support {

// Turns each callback of the update service into a plain value that tests can compare, and builds
// the byte bodies its server would send. The decoder runs inside the callback and copies text and
// data out of the records, so an event stays usable after the call has returned. UpdateServiceTest
// ties this together: it writes the configuration, makes the client on first use and hands the
// recorded calls back as UpdateEvent values. Changing the servers drops the client, so a reference
// taken from Update() earlier must not be used afterwards.
struct UpdateEvent {
    int event = 0;
    int result = 0;
    int count = 0;
    bool hadData = false;
    std::wstring version;                 // 5605, 5608
    std::vector<int32_t> values;          // 5603: first, block, last, count, fifth; 5610: first, second, number, last
    std::string name;                     // 5610
    std::string savePath;                 // 5610
    std::string data;                     // 5603, 5610
};

inline std::any DecodeUpdateEvent(void* data, int count, int event, int result) {
    UpdateEvent decoded;
    decoded.event = event;
    decoded.result = result;
    decoded.count = count;
    decoded.hadData = data != nullptr;
    // hadData is set before this return, so a test can tell whether a failure came with a pointer.
    // The data itself is read only when the result is 0.
    if (!data || result != 0) return decoded;
    if (event == 5605 || event == 5608) {
        decoded.version = *static_cast<std::wstring*>(data);
    } else if (event == 5603) {
        auto* block = static_cast<SCENE_INFO_T*>(data);
        decoded.values = {block->firstValue, block->blockNumber, block->lastFlag, block->blockCount, block->fifthValue};
        // Copying by length keeps zero bytes in the data and needs no terminator. Name and data of
        // a fragment are taken the same way, while savePath is read as zero-terminated text.
        decoded.data.assign(block->data, static_cast<size_t>(block->dataLength));
    } else if (event == 5610) {
        auto* fragment = static_cast<FILE_DOWNLOAD_INFO_T*>(data);
        decoded.values = {fragment->firstValue, fragment->secondValue, fragment->fragmentNumber, fragment->lastFlag};
        decoded.name.assign(fragment->name, static_cast<size_t>(fragment->nameLength));
        decoded.savePath = fragment->savePath;
        decoded.data.assign(fragment->data, static_cast<size_t>(fragment->dataLength));
    }
    return decoded;
}

inline std::string LittleU32(uint32_t value) {
    std::string out(4, '\0');
    // The lowest byte goes first whatever the byte order of the machine: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    return out;
}

// A file fragment (answer 5610) as the update server sends it.
inline std::string FragmentBody(const std::string& name, uint32_t number, bool last, const std::string& data,
                                uint32_t first = 11, uint32_t second = 22, uint32_t third = 33) {
    // Both lengths are taken from the strings, so a broken body is made by cutting or replacing
    // bytes afterwards. The last flag is one byte here but four in a scene block. Name f.bin with
    // data AB gives 32 bytes.
    return LittleU32(static_cast<uint32_t>(name.size())) + name + LittleU32(first) + LittleU32(second) +
           LittleU32(third) + LittleU32(number) + std::string(1, last ? '\1' : '\0') +
           LittleU32(static_cast<uint32_t>(data.size())) + data;
}

// A scene block (answer 5603).
inline std::string SceneBlockBody(uint32_t number, bool last, uint32_t count, const std::string& data) {
    // Six 4-byte numbers make a 24-byte prefix, the last of them being the data length. The values
    // 5 and 6 are fixed so that tests can recognise them in the event.
    return LittleU32(5) + LittleU32(number) + LittleU32(last ? 1 : 0) + LittleU32(count) + LittleU32(6) +
           LittleU32(static_cast<uint32_t>(data.size())) + data;
}

class UpdateServiceTest : public MainServiceTest {
protected:
    void SetUp() override {
        MainServiceTest::SetUp();
        UseServers({"SUS"});
        ResetEvents();
    }
    void TearDown() override {
        m_update.reset();
        MainServiceTest::TearDown();
    }
    // config.ini naming these servers, with short time-outs.
    void UseServers(const std::vector<std::string>& servers) {
        WriteConfig(servers, m_server.IP(), m_server.Port(), "[time_out]\ns_connect_time_out = 2\ns_recv_time_out = 2\n");
        m_update.reset();
    }
    UpdateNetWork& Update() {
        if (!m_update) {
            m_update = std::make_unique<UpdateNetWork>();
            // The callback is set before the client is handed out, so no request can start without
            // a receiver.
            m_update->SetCallBackFunc(&CallbackRecorder::Callback);
            m_update->SetRetryPause(5);
            m_update->SetFragmentPartPause(0);
        }
        return *m_update;
    }
    void ResetEvents() {
        Calls().Reset();
        // The decoder must be in place before the next request, because Events() casts every
        // recorded value to UpdateEvent and any_cast throws on another type.
        Calls().SetDecoder(&DecodeUpdateEvent);
    }
    std::vector<UpdateEvent> Events() {
        std::vector<UpdateEvent> events;
        for (const RecordedCall& call : Calls().Calls()) events.push_back(std::any_cast<UpdateEvent>(call.data));
        return events;
    }
    static void WriteTextFile(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        // A missing file also reads as empty text, so only a comparison with non-empty text proves
        // that the file exists.
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::unique_ptr<UpdateNetWork> m_update;
};

}  // namespace testing_support
