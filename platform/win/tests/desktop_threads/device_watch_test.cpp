// Device-change notices: sound cards and video devices appearing and going in a device
// folder reach the windows registered for their class, once per card, and stop when the
// registration ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/device_watch.h"
#include "kvwin/devices.h"
#include "kvwin/messages.h"
#include "support/kvwin_test_support.h"

namespace {

namespace fs = std::filesystem;
using kvwin::test::PumpFor;
using kvwin::test::PumpUntil;
using kvwin::test::RecordingWnd;

struct Notice {
    WPARAM event;
    DeviceClassId classId;
    std::wstring node;
};

// A window that keeps the device notices it is sent (their record lives only during the
// message).
class DeviceWindow : public RecordingWnd {
public:
    DeviceWindow() {
        SetHandler([this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (message != WM_DEVICECHANGE) return false;
            const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(lParam);
            notices.push_back({wParam, record->dbcc_classguid, record->dbcc_name});
            *result = TRUE;
            return true;
        });
        CreateMessageWindow(L"DeviceWatcher");
    }
    std::vector<Notice> notices;
};

DEV_BROADCAST_DEVICEINTERFACE Filter(const DeviceClassId& classId) {
    DEV_BROADCAST_DEVICEINTERFACE filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = classId;
    return filter;
}

void Touch(const fs::path& path) { std::ofstream(path) << ""; }

TEST(DeviceNotification, CardsAndCamerasReachTheWindowsOfTheirClassUntilUnregistered) {
    // The watch keeps its folder for the life of the process: one folder for every run.
    // (A plain array, so it still stands when the folder is removed at exit.)
    static char made[] = "/tmp/kvwin-dev-XXXXXX";
    static const fs::path root = [] {
        if (!::mkdtemp(made)) return fs::path();
        kvwin::detail::SetDeviceRootForTests(made);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        });
        return fs::path(made);
    }();
    ASSERT_FALSE(root.empty());
    fs::create_directory(root / "snd");

    DeviceWindow sound, video;
    const DEV_BROADCAST_DEVICEINTERFACE audioFilter = Filter(KSCATEGORY_AUDIO);
    const DEV_BROADCAST_DEVICEINTERFACE videoFilter = Filter(KSCATEGORY_VIDEO);
    DEV_BROADCAST_DEVICEINTERFACE wrongType = audioFilter;
    wrongType.dbcc_devicetype = 3;
    EXPECT_EQ(RegisterDeviceNotification(nullptr, &audioFilter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotification(sound.GetSafeHwnd(), nullptr, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotification(sound.GetSafeHwnd(), &wrongType, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(RegisterDeviceNotification(sound.GetSafeHwnd(), &audioFilter, 1), nullptr);

    const HDEVNOTIFY soundNotify = RegisterDeviceNotification(sound.GetSafeHwnd(), &audioFilter, DEVICE_NOTIFY_WINDOW_HANDLE);
    const HDEVNOTIFY videoNotify = RegisterDeviceNotification(video.GetSafeHwnd(), &videoFilter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(soundNotify, nullptr);
    ASSERT_NE(videoNotify, nullptr);

    // A card brings several nodes at once; only its control node counts. Nothing is
    // waited for between registering and the card's arrival.
    Touch(root / "snd" / "pcmC1D0p");
    Touch(root / "snd" / "controlC1");
    Touch(root / "snd" / "pcmC1D0c");
    Touch(root / "video0");
    ASSERT_TRUE(PumpUntil([&] { return !sound.notices.empty() && !video.notices.empty(); }, 5000));
    fs::remove(root / "snd" / "controlC1");
    ASSERT_TRUE(PumpUntil([&] { return sound.notices.size() >= 2; }, 5000));
    PumpFor(100);
    ASSERT_EQ(sound.notices.size(), 2u);
    EXPECT_EQ(sound.notices[0].event, DBT_DEVICEARRIVAL);
    EXPECT_EQ(sound.notices[0].classId, KSCATEGORY_AUDIO);
    EXPECT_EQ(sound.notices[0].node, (root / "snd" / "controlC1").wstring());
    EXPECT_EQ(sound.notices[1].event, DBT_DEVICEREMOVECOMPLETE);
    ASSERT_EQ(video.notices.size(), 1u);
    EXPECT_EQ(video.notices[0].classId, KSCATEGORY_VIDEO);
    EXPECT_EQ(video.notices[0].node, (root / "video0").wstring());

    // The sound folder goes with the last card and comes back with the next one.
    fs::remove_all(root / "snd");
    fs::create_directory(root / "snd.new");
    Touch(root / "snd.new" / "controlC0");
    fs::rename(root / "snd.new", root / "snd");
    ASSERT_TRUE(PumpUntil([&] { return sound.notices.size() >= 3; }, 5000));
    EXPECT_EQ(sound.notices[2].event, DBT_DEVICEARRIVAL);
    EXPECT_EQ(sound.notices[2].node, (root / "snd" / "controlC0").wstring());

    EXPECT_TRUE(UnregisterDeviceNotification(soundNotify));
    EXPECT_FALSE(UnregisterDeviceNotification(soundNotify));
    Touch(root / "snd" / "controlC2");
    fs::remove(root / "video0");
    ASSERT_TRUE(PumpUntil([&] { return video.notices.size() >= 2; }, 5000));
    EXPECT_EQ(video.notices[1].event, DBT_DEVICEREMOVECOMPLETE);
    PumpFor(100);
    EXPECT_EQ(sound.notices.size(), 3u);
    EXPECT_TRUE(UnregisterDeviceNotification(videoNotify));
    fs::remove_all(root / "snd");
}

}  // namespace
