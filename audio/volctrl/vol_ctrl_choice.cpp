#include "vol_ctrl_choice.h"

#include <cstdlib>
#include <string_view>

#include "karvo/audio/pulse_client.h"
#include "vol_ctrl_vista.h"
#include "vol_ctrl_xp.h"

using karvo::audio::PulseClient;
using karvo::audio::PulseServerAnswer;

std::unique_ptr<CVolCtrlBase> CreateVolCtrlImpl() {
    const char* forced = std::getenv(kVolCtrlBackendVariable);
    std::string_view backend = forced ? forced : "";
    if (backend == "alsa") return std::make_unique<CVolCtrlXP>();

    auto client = std::make_unique<PulseClient>();
    if (backend == "pulse") return std::make_unique<CVolCtrlVista>(std::move(client));
    PulseServerAnswer answer = client->Probe();
    if (answer == PulseServerAnswer::Absent) return std::make_unique<CVolCtrlXP>();
    // A server that is there but does not answer still gets the PulseAudio side, with no
    // devices until one is chosen: ALSA's own configuration asks that server whether it
    // runs and would wait on it without end.
    return std::make_unique<CVolCtrlVista>(std::move(client), CardMixerOfPulseDevice,
                                           answer == PulseServerAnswer::Answering);
}
