/*
 * Lists the video inputs a user can pick from and turns a picked one into a source filter. Each
 * listing first looks for a fake-camera spec, from the override and then the environment; without
 * one it scans /dev and asks each video node's driver what it can do. Nothing is cached, so a
 * listing reflects the nodes and the spec of that moment. The override is the one piece of shared
 * state, read and written under its own lock. Binding takes an entry from a listing and leaves the
 * opening to CameraSource.
 */
#include "source/capture_devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "karvo/text_codec.h"
#include "source/camera_source.h"

namespace karvo::media {

namespace {

struct FakeCameraOverride {
    std::mutex lock;
    std::optional<std::string> spec;   // guarded by lock
};

// Allocated once and never deleted, so it stays usable even while other static objects are being
// destroyed.
FakeCameraOverride& TheOverride() {
    static auto* state = new FakeCameraOverride;
    return *state;
}

std::optional<std::string> FakeCameraSpec() {
    {
        std::lock_guard<std::mutex> guard(TheOverride().lock);
        // A spec that is set but empty still counts: it yields an empty list, not the real
        // devices.
        if (TheOverride().spec) return TheOverride().spec;
    }
    const char* value = std::getenv(kFakeCamerasVariable);
    if (value) return std::string(value);
    return std::nullopt;
}

std::vector<CaptureDevice> FakeCameras(const std::string& spec) {
    std::vector<CaptureDevice> devices;
    size_t begin = 0;
    // For "A;!B" the pieces start at 0 and 2; the last piece sets begin to 5, past the size of 4,
    // which ends the loop.
    while (begin <= spec.size()) {
        size_t end = spec.find(';', begin);
        if (end == std::string::npos) end = spec.size();
        std::string name = spec.substr(begin, end - begin);
        // Moved on before the name is examined, so that skipping an empty piece below cannot
        // repeat it forever.
        begin = end + 1;
        CaptureDevice device;
        device.fake = true;
        if (!name.empty() && name[0] == '!') {
            device.bindable = false;
            name.erase(0, 1);
        }
        if (name.empty()) continue;
        device.name = Utf8ToWide(name);
        devices.push_back(std::move(device));
    }
    return devices;
}

// The node's card name when the driver says it captures video and streams.
std::optional<std::string> CaptureCardOf(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    v4l2_capability capability{};
    int rc;
    do {
        rc = ioctl(fd, VIDIOC_QUERYCAP, &capability);
    } while (rc < 0 && errno == EINTR);
    close(fd);
    if (rc < 0) return std::nullopt;
    // device_caps describes this one node, while capabilities covers the whole device; drivers
    // that don't set the flag offer only the latter.
    const uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return std::nullopt;
    const char* card = reinterpret_cast<const char*>(capability.card);
    // Bounded by the field's size, in case the card name fills it without a terminator.
    return std::string(card, strnlen(card, sizeof(capability.card)));
}

std::vector<CaptureDevice> VideoForLinuxDevices() {
    std::vector<std::pair<unsigned long, std::string>> nodes;
    if (DIR* folder = opendir("/dev")) {
        while (dirent* entry = readdir(folder)) {
            const char* name = entry->d_name;
            if (std::strncmp(name, "video", 5) != 0 || name[5] == '\0') continue;
            if (!std::all_of(name + 5, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; })) continue;
            // At most six digits, which keeps the number well within range for strtoul.
            if (std::strlen(name + 5) > 6) continue;
            nodes.emplace_back(std::strtoul(name + 5, nullptr, 10), std::string("/dev/") + name);
        }
        closedir(folder);
    }
    // readdir promises no order. Sorting on the number puts video2 before video10, which sorting
    // by name would reverse.
    std::sort(nodes.begin(), nodes.end());
    std::vector<CaptureDevice> devices;
    for (const auto& node : nodes) {
        std::optional<std::string> card = CaptureCardOf(node.second);
        if (!card) continue;
        CaptureDevice device;
        device.name = Utf8ToWide(*card);
        device.path = node.second;
        devices.push_back(std::move(device));
    }
    return devices;
}

}  // namespace

void OverrideFakeCameras(std::optional<std::string> spec) {
    std::lock_guard<std::mutex> guard(TheOverride().lock);
    TheOverride().spec = std::move(spec);
}

std::vector<CaptureDevice> ListCaptureDevices() {
    if (std::optional<std::string> spec = FakeCameraSpec()) return FakeCameras(*spec);
    return VideoForLinuxDevices();
}

HRESULT BindCaptureDevice(const CaptureDevice& device, IBaseFilter** filter) {
    if (!filter) return E_POINTER;
    *filter = nullptr;
    // Reports the same code as a device that does not open, so callers need no special case for
    // fakes.
    if (!device.bindable) return MEDIA_E_CANNOT_CONNECT;
    return CameraSource::Open(device, filter);
}

}  // namespace karvo::media
