// The C entry points: each forwards to the one process-wide engine and turns any
// exception into the internal-fault result, so nothing crosses the boundary. Entry
// points whose work needs the voice analysis answer with their neutral values.
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/engine.h"
#include "karvo/text_codec.h"
#include "karvona/karvona.h"
#include "lyrics/singer_level.h"
#include "song/kvs_checksum.h"

#define KARVONA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using karvona::Engine;
using karvona::TableKind;

// Made on first use and never destroyed: its threads are ended by the exit hook, and no
// static destructor may race a callback still running at exit.
Engine& TheEngine() {
    static Engine* engine = new Engine(karvona::EngineMode::Threaded);
    return *engine;
}

void EndThreadsAtExit() { TheEngine().Shutdown(500); }

template <typename Body>
int Guarded(Body body) {
    try {
        return body();
    } catch (...) {
        return karvona::kInternalFault;
    }
}

std::string PathText(const wchar_t* path) { return path == nullptr ? std::string() : karvo::WideToUtf8(path); }

}  // namespace

KARVONA_EXPORT int KarvoOpenW(const wchar_t* path) {
    return Guarded([&] {
        int result = TheEngine().Open(PathText(path));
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
KARVONA_EXPORT int GetMelodyType1(void) { return Guarded([&] { return TheEngine().MelodyType(0); }); }
KARVONA_EXPORT int GetMelodyType2(void) { return Guarded([&] { return TheEngine().MelodyType(1); }); }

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
KARVONA_EXPORT int sGetPlayCount(const void** records, int* count) {
    return Guarded([&] { return TheEngine().LyricTable(0, TableKind::Beats, records, count, 1); });
}
KARVONA_EXPORT int sGetPlayCount2(const void** records, int* count) {
    return Guarded([&] { return TheEngine().LyricTable(1, TableKind::Beats, records, count, 1); });
}

KARVONA_EXPORT int MicIn_Start(void) { return Guarded([&] { return TheEngine().MicInStart(); }); }
KARVONA_EXPORT int MicIn_Stop(void) { return Guarded([&] { return TheEngine().MicInStop(); }); }
KARVONA_EXPORT int MicOut_Play(void) { return Guarded([&] { return TheEngine().MicOutPlay(); }); }
KARVONA_EXPORT int MicOut_Stop(void) { return Guarded([&] { return TheEngine().MicOutStop(); }); }
KARVONA_EXPORT int MicSetVolume(int volume) { return TheEngine().MicSetVolume(volume); }
KARVONA_EXPORT int GetMicAmplitude(void) { return TheEngine().MicAmplitude(); }
KARVONA_EXPORT int MicSetRoomMode(int mode) { return Guarded([&] { return TheEngine().MicSetRoomMode(mode); }); }
KARVONA_EXPORT int MicSetEchoLevel(int level) { return Guarded([&] { return TheEngine().MicSetEchoLevel(level); }); }
KARVONA_EXPORT int MicSetEchoDeep(int depth) { return Guarded([&] { return TheEngine().MicSetEchoDepth(depth); }); }

KARVONA_EXPORT int KarvoSetEvaluating(int on) { return Guarded([&] { return TheEngine().SetEvaluating(on); }); }
KARVONA_EXPORT int KarvoGetScoreOfPitch(void) { return TheEngine().Scores().Pitch(); }
KARVONA_EXPORT int KarvoGetScoreOfBeat(void) { return TheEngine().Scores().Beat(); }
KARVONA_EXPORT int KarvoGetScoreOfEmotion(void) { return TheEngine().Scores().Emotion(); }
KARVONA_EXPORT int KarvoGetWeightedScore(void) { return TheEngine().Scores().Weighted(); }
KARVONA_EXPORT int KarvoGetScoreRecords(const void** records, void* summary) {
    return Guarded([&] { return TheEngine().ScoreRecords(records, summary); });
}

KARVONA_EXPORT int SetRecOutDir(const char* folder) {
    return Guarded([&] { return TheEngine().SetRecordFolder(folder == nullptr ? std::string() : folder); });
}
KARVONA_EXPORT int StartRecording(void) { return Guarded([&] { return TheEngine().StartRecording(); }); }
KARVONA_EXPORT int KarvoSetRecording(int on) { return Guarded([&] { return TheEngine().SetRecording(on); }); }
KARVONA_EXPORT int StopRecording(void) { return Guarded([&] { return TheEngine().StopRecording(); }); }
KARVONA_EXPORT int GetRecMixPlayTotalTime(void) { return Guarded([&] { return TheEngine().TakeSeconds(); }); }
KARVONA_EXPORT int RecMixSave(const char* path) {
    return Guarded([&] { return TheEngine().MixSave(path == nullptr ? std::string() : path); });
}
KARVONA_EXPORT int GetRecMixState(void) { return TheEngine().MixSaving(); }
KARVONA_EXPORT int RecMixPlay(void) { return Guarded([&] { return TheEngine().MixPlay(); }); }
KARVONA_EXPORT int RecMixPause(int pause) { return Guarded([&] { return TheEngine().MixPause(pause); }); }
KARVONA_EXPORT int RecMixStop(void) { return Guarded([&] { return TheEngine().MixStop(); }); }
KARVONA_EXPORT int GetRecMixPlayTime(void) { return TheEngine().MixSeconds(); }
KARVONA_EXPORT int GetRecMixPlayTime100(void) { return TheEngine().MixCentiseconds(); }
KARVONA_EXPORT int MixPlayGoToTime(int tenths) { return Guarded([&] { return TheEngine().MixGoTo(tenths); }); }
KARVONA_EXPORT int SetMixVoiceGain(int gain) { return TheEngine().SetMixVoiceGain(gain); }
KARVONA_EXPORT int SetMixMusicGain(int gain) { return TheEngine().SetMixMusicGain(gain); }
KARVONA_EXPORT int SetMixMicDelay(int milliseconds) { return TheEngine().SetMixDelay(milliseconds); }

KARVONA_EXPORT int iKeySetWavName(const wchar_t* path) { return Guarded([&] { return TheEngine().KeySetWavName(PathText(path)); }); }
KARVONA_EXPORT int iKeyStart(int sex, int trained) { return Guarded([&] { return TheEngine().KeyStart(sex, trained); }); }
KARVONA_EXPORT const unsigned char* iKeyGetSpectrum(void) { return TheEngine().KeySpectrum(); }
KARVONA_EXPORT int iKeyStop(void) { return Guarded([&] { return TheEngine().KeyStop(); }); }
KARVONA_EXPORT int iKeyGetHighKey(void) { return TheEngine().KeyHighKey(); }
KARVONA_EXPORT int iKeyGetHKFreqz(int key) { return karvona::KeyFrequencyHz(key); }
KARVONA_EXPORT int KarvoGetSingerLevel(int key, int sex, int) { return karvona::SingerLevelOfKey(key, sex); }

KARVONA_EXPORT int KarvoPlayWavDev(int waveIndex, const wchar_t* path, int flags) {
    return Guarded([&] { return TheEngine().PlayWavDev(waveIndex, PathText(path), flags); });
}
KARVONA_EXPORT int KarvoStopWav(void) { return Guarded([&] { return TheEngine().StopWav(); }); }
