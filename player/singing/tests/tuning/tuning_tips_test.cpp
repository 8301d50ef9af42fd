// The tips the console shows for tempo and key, and the engine's microphone level the
// recording volume gives.
#include <gtest/gtest.h>

#include "player/audio_settings_apply.h"
#include "singing/tuning_dlg.h"

namespace {

TEST(TuningTips, TellTheTempoAndTheKey) {
    // The percentage is the change over the new tempo, cut to a whole number: 10 / 110 gives 9, 36
    // / 64 gives 56. For 101 it is 0, which counts as restored, and a tempo of zero or below has
    // no tip.
    const struct {
        int tempo;
        const wchar_t* tip;
    } tempos[] = {
        {110, L"增加原曲速的9%"}, {136, L"增加原曲速的26%"}, {100, L"已恢复原曲速"}, {101, L"已恢复原曲速"},
        {90, L"减少原曲速的11%"}, {64, L"减少原曲速的56%"}, {0, L""},           {-4, L""},
    };
    for (const auto& c : tempos) EXPECT_EQ(TempoTip(c.tempo), c.tip) << c.tempo;
    const struct {
        int key;
        const wchar_t* tip;
    } keys[] = {{3, L"已升了3个调"}, {1, L"已升了1个调"}, {0, L"已恢复原调"}, {-2, L"已降了2个调"}, {-6, L"已降了6个调"}};
    for (const auto& c : keys) EXPECT_EQ(KeyTip(c.key), c.tip) << c.key;
}

TEST(TuningTips, TheRecordingVolumeGivesTheEnginesMicrophoneLevel) {
    // The level is volume * 128 / 65535 rounded down: 10000 gives 19.5, so 19, and 511 stays just
    // under 1, so 0.
    const std::pair<int, int> cases[] = {{65535, 128}, {10000, 19}, {0, 0}, {600, 1}, {511, 0}};
    for (const auto& [volume, level] : cases) EXPECT_EQ(EngineMicLevel(volume), level) << volume;
}

}  // namespace
