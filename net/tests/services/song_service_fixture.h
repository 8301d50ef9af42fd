// A song service in a fresh current folder whose config.ini points the song and scene
// servers (and every other) at one stand-in server, with its callback recorded and the
// data of each event copied inside the call.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "karvonet/song_records.h"
#include "services/song_net_work.h"
#include "support/main_service_fixture.h"

namespace testing_support {

// The text handed with event 5024.
struct MenuText {
    std::string text;
    size_t pointers = 0;
};

// A song file handed with event 30002, copied.
struct MidiFileCopy {
    uint32_t headValue = 0;
    std::string data;
    int dataLength = 0;
};

// A scene block handed with event 5603, its data copied.
struct SceneBlockCopy {
    SceneBlockRecord record;
    std::string data;
};

inline std::any DecodeSongEvent(void* data, int, int event, int) {
    if (!data) return {};
    switch (event) {
        case 30000: case 30001: return *static_cast<std::vector<SongInfoRecord>*>(data);
        case 30003: return *static_cast<std::vector<SingerInfoRecord>*>(data);
        case 30004: return *static_cast<std::vector<MenuInfoRecord>*>(data);
        case 5006: case 5007: return *static_cast<std::vector<ClassItemRecord>*>(data);
        case 5011: return *static_cast<std::vector<SongRowRecord>*>(data);
        case 5012: return *static_cast<std::vector<SingerRowRecord>*>(data);
        case 5023: return *static_cast<std::vector<std::wstring>*>(data);
        case 5605: return *static_cast<std::wstring*>(data);
        case 5024: {
            auto& texts = *static_cast<std::vector<char*>*>(data);
            return MenuText{texts.empty() ? std::string() : std::string(texts[0]), texts.size()};
        }
        case 30002: {
            auto& block = *static_cast<MidiFileBlock*>(data);
            return MidiFileCopy{block.headValue, std::string(block.data, static_cast<size_t>(block.dataLength)),
                                block.dataLength};
        }
        case 5603: {
            auto& block = *static_cast<SceneBlockRecord*>(data);
            return SceneBlockCopy{block, std::string(block.data, static_cast<size_t>(block.dataLength))};
        }
        default: return {};
    }
}

class SongServiceTest : public MainServiceTest {
protected:
    void SetUp() override {
        MainServiceTest::SetUp();
        Calls().SetDecoder(&DecodeSongEvent);
    }
    void TearDown() override {
        m_song.reset();
        MainServiceTest::TearDown();
    }

    // Made on first use, after the test adjusted config.ini.
    SongNetWork& Song() {
        if (!m_song) {
            m_song = std::make_unique<SongNetWork>();
            m_song->SetCallBackFunc(&CallbackRecorder::Callback);
        }
        return *m_song;
    }

    // The single call the test waits for.
    RecordedCall OnlyCall() {
        EXPECT_TRUE(Calls().WaitFor(1));
        auto calls = Calls().Calls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? RecordedCall{} : calls[0];
    }

    std::unique_ptr<SongNetWork> m_song;
};

// A body of the song service's own shape.
inline std::string MusicListBody(const std::string& fields, const char* item = "T_MusicList") {
    return std::string("<?xml version=\"1.0\"?>\n<NewDataSet><") + item + ">" + fields + "</" + item +
           "></NewDataSet>\n";
}

// A 24-byte scene block prefix and its data.
inline std::string SceneBlock(uint32_t first, uint32_t number, uint32_t last, uint32_t count, uint32_t fifth,
                              const std::string& data, int64_t announcedDataExtra = 0) {
    std::string out = ListHeader(first, number, last) + ListHeader(count, fifth,
        static_cast<uint32_t>(static_cast<int64_t>(data.size()) + announcedDataExtra));
    return out + data;
}

}  // namespace testing_support
