// The video input devices: video-for-Linux capture nodes in numeric order, or the fake
// cameras that KARVO_FAKE_CAMERAS (or a test) names in their place.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "karvo/media/interfaces.h"

namespace karvo::media {

struct CaptureDevice {
    std::wstring name;       // the driver's card name, or the fake's
    std::string path;        // "/dev/videoN"; empty for a fake
    bool fake = false;
    bool bindable = true;    // a fake written "!Name" fails to bind
};

// The devices now, in enumeration order. A node counts when the driver says it captures
// video and streams (which leaves out metadata nodes); one that cannot be asked is left out.
std::vector<CaptureDevice> ListCaptureDevices();

// Fake cameras: "Cam A;!Broken;Cam B" replaces the device list with three cameras, the
// second of which fails to bind; each fake shows a moving test picture of 640 x 480 at
// 20 frames a second. A value given here wins over the environment; nullopt hands the
// choice back to it.
inline constexpr const char* kFakeCamerasVariable = "KARVO_FAKE_CAMERAS";
void OverrideFakeCameras(std::optional<std::string> spec);

// Opens the device as a source filter (one reference); MEDIA_E_CANNOT_CONNECT when it
// cannot be opened.
HRESULT BindCaptureDevice(const CaptureDevice& device, IBaseFilter** filter);

}  // namespace karvo::media
