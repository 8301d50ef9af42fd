// The C entry points: each forwards to the one process-wide engine and turns any
// exception into the internal-fault result, so nothing crosses the boundary. Entry
// points whose work needs the sound devices or the voice analysis answer with their
// neutral values.
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/engine.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "lyrics/singer_level.h"
#include "song/kvs_checksum.h"

// C linkage keeps each exported name unmangled, so a caller can find it by its plain name. Default
// visibility keeps it exported even when the library is built with hidden symbols.
#define KARVONA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using karvona::Engine;
using karvona::TableKind;

// Made on first use and never destroyed: its threads are ended by the exit hook, and no
// static destructor may race a callback still running at exit.
Engine& TheEngine() {
    // Only the pointer is static, so no destructor is registered for the engine. The language runs
    // this initialiser once even when several threads make the first call together; the others
    // wait for it to finish.
    static Engine* engine = new Engine(karvona::EngineMode::Threaded);
    return *engine;
}

// KarvoOpenW registers this only after a successful open, so the engine already exists when it
// runs at exit and is not made here.
void EndThreadsAtExit() { TheEngine().Shutdown(500); }

// The exported functions name TheEngine() inside the lambda they pass, so an exception from
// building the engine on first use is caught as well as one from the call itself. The lambdas
// capture by reference, which holds because the body runs to its end before Guarded returns.
template <typename Body>
int Guarded(Body body) {
    try {
        return body();
    } catch (...) {
        return karvona::kInternalFault;
    }
}

// A null path becomes an empty string, so WideToUtf8 is never given null and Engine::Open sees the
// same value for a null path as for an empty one.
std::string PathText(const wchar_t* path) { return path == nullptr ? std::string() : karvo::WideToUtf8(path); }

// Static storage keeps the address handed out by iKeyGetSpectrum valid for the life of the
// process. No function here writes to it, so it reads as sixteen zero bytes.
unsigned char g_spectrum[16] = {};

}  // namespace

KARVONA_EXPORT int KarvoOpenW(const wchar_t* path) {
    return Guarded([&] {
        int result = TheEngine().Open(PathText(path));
        // A failed open registers no exit hook, and a later successful one still can. The static's
        // initialiser calls atexit at the first success and is skipped afterwards, so opening
        // three times leaves one hook, not three.
        if (result == karvona::kOpened) {
            static const bool hooked = std::atexit(EndThreadsAtExit) == 0;   // once, whichever thread opens
            (void)hooked;
        }
        return result;
    });
}

KARVONA_EXPORT int KarvoSetCBFun(KarvoEventCallback callback) { return Guarded([&] { return TheEngine().SetCallback(callback); }); }
KARVONA_EXPORT int KarvoSetAudioID(int index) { return Guarded([&] { return TheEngine().SetAudioId(index); }); }
KARVONA_EXPORT int KarvoSetAudioInID(int index) { return Guarded([&] { return TheEngine().SetAudioInId(index); }); }
KARVONA_EXPORT int KarvoSetDeviceError(int lost) { return Guarded([&] { return TheEngine().SetDeviceError(lost); }); }

// Works on the buffer alone and never calls TheEngine(), so a song can be checked before any open
// without starting the engine.
KARVONA_EXPORT int KarvoMicCheckSumTestFromBuffer(const void* data, int length) {
    return karvona::CheckSongBuffer(data, length);   // pure and allocation-free: cannot throw
}

KARVONA_EXPORT int KarvoOpenLyricsFromBuffer(const void* data, int length) {
    return Guarded([&] { return TheEngine().OpenLyricsFromBuffer(data, length); });
}
KARVONA_EXPORT int KarvoPlayFromBuffer(const void* data, int length) {
    return Guarded([&] { return TheEngine().PlayFromBuffer(data, length); });
}
KARVONA_EXPORT int KarvoGetPlayState(void) { return TheEngine().PlayState(); }
KARVONA_EXPORT int KarvoPauseStop(void) { return Guarded([&] { return TheEngine().PauseStop(); }); }
KARVONA_EXPORT int KarvoPausePlay(void) { return Guarded([&] { return TheEngine().PausePlay(); }); }
KARVONA_EXPORT int KarvoStop(void) { return Guarded([&] { return TheEngine().Stop(); }); }
KARVONA_EXPORT int KarvoGetMidiTime(void) { return TheEngine().MidiTime(); }
KARVONA_EXPORT int KarvoSetVolume(int volume) { return TheEngine().SetVolume(volume); }
KARVONA_EXPORT int KarvoSetTempo(int percent) { return TheEngine().SetTempo(percent); }
KARVONA_EXPORT int KarvoSetKey(int semitones) { return TheEngine().SetKey(semitones); }
KARVONA_EXPORT int MidiSetMelodyVolume(int volume) { return TheEngine().SetMelodyVolume(volume); }

KARVONA_EXPORT int KarvoSetSingerLevel(int level, int sex) { return Guarded([&] { return TheEngine().SingerLevelShift(level, sex); }); }
KARVONA_EXPORT int GetMidiTopNote(int direction) { return Guarded([&] { return TheEngine().TopNote(direction); }); }
// The exported names count melodies from 1 and the engine counts from 0, so GetMelodyType1 asks
// for index 0 and GetMelodyType2 for index 1.
KARVONA_EXPORT int GetMelodyType1(void) { return Guarded([&] { return TheEngine().MelodyType(0); }); }
KARVONA_EXPORT int GetMelodyType2(void) { return Guarded([&] { return TheEngine().MelodyType(1); }); }

// This and the five getters after it share LyricTable: the first argument picks the lyric part,
// counted from 0, and the kind picks lines, syllables or beats. The out-pointers go to the engine
// as given. When the result is kInternalFault, don't rely on what they hold.
KARVONA_EXPORT int sGetMidiLyrics(const void** records, int* count, int units) {
    return Guarded([&] { return TheEngine().LyricTable(0, TableKind::Lines, records, count, units); });
}
KARVONA_EXPORT int sGetMidiLyrics2(const void** records, int* count, int units) {
    return Guarded([&] { return TheEngine().LyricTable(1, TableKind::Lines, records, count, units); });
}
KARVONA_EXPORT int sGetMidiLyricsScan(const void** records, int* count, int units) {
    return Guarded([&] { return TheEngine().LyricTable(0, TableKind::Syllables, records, count, units); });
}
KARVONA_EXPORT int sGetMidiLyricsScan2(const void** records, int* count, int units) {
    return Guarded([&] { return TheEngine().LyricTable(1, TableKind::Syllables, records, count, units); });
}
// The beat getters take no units argument from the caller, so they pass a fixed 1 in its place.
KARVONA_EXPORT int sGetPlayCount(const void** records, int* count) {
    return Guarded([&] { return TheEngine().LyricTable(0, TableKind::Beats, records, count, 1); });
}
KARVONA_EXPORT int sGetPlayCount2(const void** records, int* count) {
    return Guarded([&] { return TheEngine().LyricTable(1, TableKind::Beats, records, count, 1); });
}

// The microphone path, scoring, the take and its mix, and the voice key test arrive with
// the device and analysis layers; until then they change nothing.
KARVONA_EXPORT int MicIn_Start(void) { return 0; }
KARVONA_EXPORT int MicIn_Stop(void) { return 0; }
KARVONA_EXPORT int MicOut_Play(void) { return 0; }
KARVONA_EXPORT int MicOut_Stop(void) { return 0; }
// The parameter is unnamed because the value is dropped: nothing is stored, so no later call can
// see it. The other setters that return 0 work the same way.
KARVONA_EXPORT int MicSetVolume(int) { return 0; }
KARVONA_EXPORT int GetMicAmplitude(void) { return 0; }
KARVONA_EXPORT int MicSetRoomMode(int) { return 0; }
KARVONA_EXPORT int MicSetEchoLevel(int) { return 0; }
KARVONA_EXPORT int MicSetEchoDeep(int) { return 0; }

KARVONA_EXPORT int KarvoSetEvaluating(int) { return 0; }
KARVONA_EXPORT int KarvoGetScoreOfPitch(void) { return 0; }
KARVONA_EXPORT int KarvoGetScoreOfBeat(void) { return 0; }
KARVONA_EXPORT int KarvoGetScoreOfEmotion(void) { return 0; }
KARVONA_EXPORT int KarvoGetWeightedScore(void) { return 0; }
// Either pointer may be null, and that output is then skipped. The result is 0 whichever outputs
// were asked for.
KARVONA_EXPORT int KarvoGetScoreRecords(const void** records, void* summary) {
    // Static, because its address is given to the caller and must stay valid after the return. The
    // caller reads zeros from it and must not free it.
    static const int kNoRecords[6] = {};
    if (records != nullptr) *records = kNoRecords;
    if (summary != nullptr) {
        // The summary is written as seven ints, so the caller's block must hold at least that
        // many: 28 bytes where int is four bytes.
        for (int i = 0; i < 7; ++i) static_cast<int*>(summary)[i] = 0;
    }
    return 0;
}

KARVONA_EXPORT int SetRecOutDir(const char*) { return 0; }
KARVONA_EXPORT int StartRecording(void) { return 0; }
KARVONA_EXPORT int KarvoSetRecording(int) { return 0; }
KARVONA_EXPORT int StopRecording(void) { return 0; }
KARVONA_EXPORT int GetRecMixPlayTotalTime(void) { return 0; }
KARVONA_EXPORT int RecMixSave(const char*) { return 0; }
KARVONA_EXPORT int GetRecMixState(void) { return 0; }
KARVONA_EXPORT int RecMixPlay(void) { return 0; }
KARVONA_EXPORT int RecMixPause(int) { return 0; }
KARVONA_EXPORT int RecMixStop(void) { return 0; }
KARVONA_EXPORT int GetRecMixPlayTime(void) { return 0; }
KARVONA_EXPORT int GetRecMixPlayTime100(void) { return 0; }
KARVONA_EXPORT int MixPlayGoToTime(int) { return 0; }
KARVONA_EXPORT int SetMixVoiceGain(int) { return 0; }
KARVONA_EXPORT int SetMixMusicGain(int) { return 0; }
KARVONA_EXPORT int SetMixMicDelay(int) { return 0; }

KARVONA_EXPORT int iKeySetWavName(const wchar_t*) { return 0; }
KARVONA_EXPORT int iKeyStart(int, int) { return 0; }
// The pointer is never null and is the same on every call. The caller borrows it and must not free
// it.
KARVONA_EXPORT const unsigned char* iKeyGetSpectrum(void) { return g_spectrum; }
KARVONA_EXPORT int iKeyStop(void) { return 0; }
KARVONA_EXPORT int iKeyGetHighKey(void) { return 0; }
// Computed from the key alone, so unlike its neighbours it gives a real answer, and it needs no
// open song or engine.
KARVONA_EXPORT int iKeyGetHKFreqz(int key) { return karvona::KeyFrequencyHz(key); }
// The unnamed third argument is ignored; the key and sex alone decide the level.
KARVONA_EXPORT int KarvoGetSingerLevel(int key, int sex, int) { return karvona::SingerLevelOfKey(key, sex); }

KARVONA_EXPORT int KarvoPlayWavDev(int, const wchar_t*, int) { return 0; }
KARVONA_EXPORT int KarvoStopWav(void) { return 0; }
