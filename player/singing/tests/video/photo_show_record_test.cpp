// The slide show recorded while it shows: what ffprobe finds in the file after two
// seconds, a file still made without the profile, and no graph and no file without the
// slide show module.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "video/video_fixture.h"
#include "writer/ffprobe.h"

namespace {

using namespace singing_test;

// Records for the time given, as the recording entry runs the graph (paused first, while
// the song starts), then closes it as the song's end does.
void RecordFor(CVidoePlayer& player, int ms) {
    ASSERT_NE(player.m_pMediaControl, nullptr);
    ASSERT_TRUE(SUCCEEDED(player.m_pMediaControl->Pause()));
    ASSERT_EQ(player.m_pMediaControl->Run(), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    player.m_pMediaControl->StopWhenReady();
    player.CloseGraph();
}

int Frames(const std::map<std::string, std::string>& probe) {
    const auto found = probe.find("nb_read_frames");
    return found == probe.end() ? -1 : std::atoi(found->second.c_str());
}

// One test for both, as it alone puts the profile into the program folder and takes it out
// again: the other tests of the program run beside it.
TEST(PhotoShowRecording, WritesTwoSecondsOfVgaWmv2WithoutSoundAndAPlayableFileWithoutTheProfile) {
    RegisterMediaForTests();
    ComponentList components;
    Photos photos(3);
    TempFolder folder;
    MainWindowStandIn main;
    {
        RecordProfile profile(true);
        ASSERT_TRUE(main.player.RecordPhotoShow(photos.Pointers(), photos.Count(), karvo::Utf8ToWide(folder.File("take.wmv"))));
        RecordFor(main.player, 2000);
    }
    const auto video = media_test::Probe(folder.File("take.wmv"), "v");
    EXPECT_EQ(video.count("codec_name") ? video.at("codec_name") : "", "wmv2");
    EXPECT_EQ(video.count("width") ? video.at("width") : "", "640");
    EXPECT_EQ(video.count("height") ? video.at("height") : "", "480");
    EXPECT_NEAR(Frames(video), 40, 2);
    EXPECT_EQ(media_test::Probe(folder.File("take.wmv"), "a").count("codec_name"), 0u) << "the recording has sound";

    RecordProfile noProfile(false);
    ASSERT_TRUE(main.player.RecordPhotoShow(photos.Pointers(), photos.Count(), karvo::Utf8ToWide(folder.File("bare.wmv"))));
    RecordFor(main.player, 600);
    EXPECT_GT(Frames(media_test::Probe(folder.File("bare.wmv"), "v")), 0);
}

TEST(PhotoShowRecording, WithoutTheSlideShowModuleHoldsNoGraphAndMakesNoFile) {
    RegisterMediaForTests();
    ComponentList components(true, false);
    Photos photos(3);
    TempFolder folder;
    MainWindowStandIn main;
    EXPECT_FALSE(main.player.RecordPhotoShow(photos.Pointers(), photos.Count(), karvo::Utf8ToWide(folder.File("take.wmv"))));
    EXPECT_FALSE(main.player.HasGraph());
    EXPECT_EQ(main.player.m_pMediaControl, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.File("take.wmv")));
    EXPECT_FALSE(main.player.OpenPhotoShow(photos.Pointers(), photos.Count()));
    EXPECT_FALSE(main.player.HasGraph());
}

}  // namespace
