// Which volume implementation a new volume object uses for its whole life: the
// PulseAudio one when a sound server answers, the ALSA mixer one otherwise. The
// environment variable KARVO_VOLCTRL_BACKEND ("pulse" or "alsa") forces one.
#pragma once

#include <memory>

#include "vol_ctrl_base.h"

inline constexpr const char* kVolCtrlBackendVariable = "KARVO_VOLCTRL_BACKEND";

// Never null.
std::unique_ptr<CVolCtrlBase> CreateVolCtrlImpl();
