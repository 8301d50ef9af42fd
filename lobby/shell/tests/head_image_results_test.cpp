// The head picture answers: the member's picture is kept under Data/headicon and shown,
// a name that is not a plain file name is refused, and a member without a picture gets
// the default one.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "karvo/testing/temp_folder.h"
#include "kvgdi/image.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"
#include "support/kit_window_fixture.h"
#include "support/recording_context.h"

namespace {

namespace fs = std::filesystem;
using lobby::LockLobby;
using lobby::test::PostedMessage;
using lobby::test::RecordingContext;

// Save writes to a path, so the picture goes through a file, and its bytes are read back before
// the scratch folder's object ends.
std::string Png(unsigned color) {
    TempFolder scratch;
    const std::wstring path = (scratch.Path() / "p.png").wstring();
    EXPECT_EQ(uikit::test::SolidPicture(4, 4, color)->Save(path.c_str(), kvgdi::FindImageEncoder(L"image/png")), kvgdi::Ok);
    return FileText(scratch.Path() / "p.png");
}

// Builds the answer's layout: a four-byte name length, the name without a terminator, a four-byte
// image length, then the image. For "member.png" the name takes bytes 4 to 13 and the image length
// starts at 14, which is not a multiple of four, hence memcpy and no direct store.
std::string Record(const std::string& name, const std::string& image) {
    std::string record(4, '\0');
    const std::uint32_t nameLength = std::uint32_t(name.size());
    const std::uint32_t imageLength = std::uint32_t(image.size());
    std::memcpy(record.data(), &nameLength, 4);
    record += name;
    record.append(4, '\0');
    std::memcpy(record.data() + 4 + name.size(), &imageLength, 4);
    return record + image;
}

unsigned HeadPixel() {
    auto lobby = LockLobby();
    // Zero stands for no picture; it cannot be mistaken for the test colours, whose alpha is FF.
    if (!lobby->headPicture) return 0;
    kvgdi::Color color;
    lobby->headPicture->GetPixel(1, 1, &color);
    return color.GetValue();
}

TEST(LobbyHeadImageResults, ThePicturesNameMustBeAPlainFileName) {
    TempFolder folder;
    RecordingContext recording(folder.Path().wstring());
    const std::string png = Png(0xFF112233);

    std::string good = Record("member.png", png);
    // The size passed is that of the image alone, not of the whole record.
    lobby::LobbyNetResultCallback(good.data(), int(png.size()), 2531, 0);
    EXPECT_EQ(FileText(folder.Path() / "Data" / "headicon" / "member.png"), png);
    EXPECT_EQ(HeadPixel(), 0xFF112233u);
    EXPECT_EQ(recording.windows.Posts(), (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_USER_DATA, 0, 0}}));

    // Covers steps to a parent folder, a subfolder, a bare "..", an empty name, and a backslash,
    // which counts as a separator here even where the file system would allow it in a name.
    for (const char* name : {"../escape.png", "sub/dir.png", "..", "", "a\\b.png"}) {
        SCOPED_TRACE(name);
        // A context of its own for each name, so the expected list holds just the one message
        // posted for it.
        RecordingContext refused(folder.Path().wstring());
        std::string bad = Record(name, png);
        lobby::LobbyNetResultCallback(bad.data(), int(png.size()), 2531, 0);
        EXPECT_EQ(refused.windows.Posts(), (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_NET_POOR, 1, 0}}));
    }
    // From Data/headicon, "../escape.png" would land in Data; the folder above is looked at as
    // well.
    EXPECT_FALSE(fs::exists(folder.Path() / "Data" / "escape.png"));
    EXPECT_FALSE(fs::exists(folder.Path() / "escape.png"));
}

TEST(LobbyHeadImageResults, AMemberWithoutAPictureGetsTheDefaultOne) {
    TempFolder folder;
    fs::create_directories(folder.Path() / "Data" / "headicon");
    const std::string face = Png(0xFF445566);
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // handler reads it.
    std::ofstream(folder.Path() / "Data" / "headicon" / "Face2.png", std::ios::binary) << face;
    RecordingContext recording(folder.Path().wstring());
    // -119 is the one failure here that is met with the default picture: Face2.png is loaded and
    // the windows are told as if a picture had come.
    lobby::LobbyNetResultCallback(nullptr, 0, 2531, -119);
    EXPECT_EQ(HeadPixel(), 0xFF445566u);
    EXPECT_EQ(recording.windows.Posts(), (std::vector<PostedMessage>{{true, lobby::UM_LOBBY_USER_DATA, 0, 0}}));
    // Another failure asks the main window to try again.
    lobby::LobbyNetResultCallback(nullptr, 0, 2531, -15004);
    EXPECT_EQ(recording.windows.Posts().back(), (PostedMessage{true, lobby::UM_LOBBY_NET_POOR, 1, 0}));
}

}  // namespace
