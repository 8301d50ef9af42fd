// The singing engine's calls the audio settings make, recorded instead of made: this test
// program links this stand-in in place of the engine.
#pragma once

#include <string>
#include <vector>

namespace engine_stand_in {

// "Name(argument)" per call, in order.
std::vector<std::string>& Calls();

}  // namespace engine_stand_in
