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
    if (backend == "pulse" || client->Probe() == PulseServerAnswer::Answering)
        return std::make_unique<CVolCtrlVista>(std::move(client));
    // No server, or one that does not answer: the cards' own mixers still work.
    return std::make_unique<CVolCtrlXP>();
}
