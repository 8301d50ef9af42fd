/*
 * Defines the engine's C functions so that a call appends its name and argument as text to one
 * shared list and gives the argument back as its result. Nothing here empties the list, so entries
 * stay until a caller clears it.
 */
#include "engine_stand_in.h"

#include "karvona/karvona.h"

namespace engine_stand_in {

std::vector<std::string>& Calls() {
    // A function-local static is built at its first use, so it exists before the first call is
    // recorded.
    static std::vector<std::string> calls;
    return calls;
}

namespace {

int Record(const char* name, int value) {
    Calls().push_back(std::string(name) + "(" + std::to_string(value) + ")");
    return value;
}

}  // namespace

}  // namespace engine_stand_in

using engine_stand_in::Record;

extern "C" {
int KarvoSetVolume(int volume) { return Record("KarvoSetVolume", volume); }
int KarvoSetTempo(int percent) { return Record("KarvoSetTempo", percent); }
int KarvoSetKey(int semitones) { return Record("KarvoSetKey", semitones); }
int MidiSetMelodyVolume(int volume) { return Record("MidiSetMelodyVolume", volume); }
int MicSetVolume(int volume) { return Record("MicSetVolume", volume); }
int MicSetRoomMode(int mode) { return Record("MicSetRoomMode", mode); }
int MicSetEchoLevel(int level) { return Record("MicSetEchoLevel", level); }
int MicSetEchoDeep(int depth) { return Record("MicSetEchoDeep", depth); }
int SetMixMicDelay(int milliseconds) { return Record("SetMixMicDelay", milliseconds); }
}
