// The singing engine's C interface: plays song buffers, serves their lyric tables, runs
// the microphone path, scores, records and mixes. Every function is safe to call before
// KarvoOpenW or with no song loaded: it then returns 0 or a neutral value.
//   Lyric times are milliseconds x 1024 ("lyric units") in an int.
//   Play states: 1 playing, 2 paused, 3 stopped.
//   Wide text is UTF-32 wchar_t; narrow paths are UTF-8. Both '\' and '/' separate.
#pragma once

#include <stddef.h>   /* wchar_t */

#ifdef __cplusplus
extern "C" {
#endif

// Runs on the engine's event thread. event 1: the song ended; 2: stopped by KarvoStop;
// 3: a song could not start. param: the song time in lyric units.
typedef void (*KarvoEventCallback)(int event, int param);

// Engine and song
int KarvoOpenW(const wchar_t* path);
int KarvoSetCBFun(KarvoEventCallback callback);
int KarvoSetAudioID(int waveOutIndex);
int KarvoSetAudioInID(int waveInIndex);
int KarvoSetDeviceError(int lost);
int KarvoMicCheckSumTestFromBuffer(const void* data, int length);
int KarvoOpenLyricsFromBuffer(const void* data, int length);
int KarvoPlayFromBuffer(const void* data, int length);
int KarvoGetPlayState(void);
int KarvoPauseStop(void);
int KarvoPausePlay(void);
int KarvoStop(void);
int KarvoGetMidiTime(void);
int KarvoSetVolume(int volume);
int KarvoSetTempo(int percent);
int KarvoSetKey(int semitones);
int MidiSetMelodyVolume(int volume);

// Melody facts and lyric tables of the song given to KarvoOpenLyricsFromBuffer
int KarvoSetSingerLevel(int level, int sex);
int GetMidiTopNote(int direction);
int GetMelodyType1(void);
int GetMelodyType2(void);
int sGetMidiLyrics(const void** records, int* count, int units);
int sGetMidiLyrics2(const void** records, int* count, int units);
int sGetMidiLyricsScan(const void** records, int* count, int units);
int sGetMidiLyricsScan2(const void** records, int* count, int units);
int sGetPlayCount(const void** records, int* count);
int sGetPlayCount2(const void** records, int* count);

// Microphone
int MicIn_Start(void);
int MicIn_Stop(void);
int MicOut_Play(void);
int MicOut_Stop(void);
int MicSetVolume(int volume);
int GetMicAmplitude(void);
int MicSetRoomMode(int mode);
int MicSetEchoLevel(int level);
int MicSetEchoDeep(int depth);

// Scoring
int KarvoSetEvaluating(int on);
int KarvoGetScoreOfPitch(void);
int KarvoGetScoreOfBeat(void);
int KarvoGetScoreOfEmotion(void);
int KarvoGetWeightedScore(void);
int KarvoGetScoreRecords(const void** records, void* summary);

// Recording and the mix
int SetRecOutDir(const char* folder);
int StartRecording(void);
int KarvoSetRecording(int on);
int StopRecording(void);
int GetRecMixPlayTotalTime(void);
int RecMixSave(const char* path);
int GetRecMixState(void);
int RecMixPlay(void);
int RecMixPause(int pause);
int RecMixStop(void);
int GetRecMixPlayTime(void);
int GetRecMixPlayTime100(void);
int MixPlayGoToTime(int tenths);
int SetMixVoiceGain(int gain);
int SetMixMusicGain(int gain);
int SetMixMicDelay(int milliseconds);

// Voice key test and singer level
int iKeySetWavName(const wchar_t* path);
int iKeyStart(int sex, int trained);
const unsigned char* iKeyGetSpectrum(void);
int iKeyStop(void);
int iKeyGetHighKey(void);
int iKeyGetHKFreqz(int key);
int KarvoGetSingerLevel(int key, int sex, int reserved);

// Test sound
int KarvoPlayWavDev(int waveOutIndex, const wchar_t* path, int flags);
int KarvoStopWav(void);

#ifdef __cplusplus
}
#endif
