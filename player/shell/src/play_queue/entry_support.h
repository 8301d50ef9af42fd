// What the three entry kinds share: the main dialog's windows around a song (monitor,
// lyrics, background video), the background choice and the keyboard around a modal run.
#pragma once

#include <new>
#include <string>

#include "kvwin/types.h"

class CKarvonaPlayerDlg;
class CKarvonaPlayerApp;
class SongRecord;

namespace player::entry {

// The microphone monitor line of the playback mix: 0 on while a song plays, 1 off.
void SetMonitorMute(long mute);
void RestoreWhenMinimised(CKarvonaPlayerDlg& dialog);
void ShowVideoWindow(CKarvonaPlayerDlg& dialog, bool shown);
// Empties the lyric window, fills it from the engine and runs its drawing thread.
void StartLyrics(CKarvonaPlayerDlg& dialog);
// Stops the drawing thread and hides the lyric window, when it exists.
void StopLyrics(CKarvonaPlayerDlg& dialog);
// Stops the background graph when ready, dismantles it and hides the video window.
void CloseBackground(CKarvonaPlayerDlg& dialog);
void RunBackground(CKarvonaPlayerDlg& dialog);
void PauseBackground(CKarvonaPlayerDlg& dialog);
// The song's background video of mode 2 or 4, chosen by its category codes.
std::wstring ChooseBackgroundVideo(int mode, const SongRecord& song);
// The application's record folder as the engine takes it (UTF-8).
std::string RecordFolderPath(const CKarvonaPlayerApp& app);

// A new entry of the kind for the song; null when memory runs out.
template <class Entry, class Song>
Entry* NewEntry(const Song& song) {
    try {
        return new Entry(song);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The player's keys are off while an entry's modal dialog runs.
class AcceleratorsOff {
public:
    AcceleratorsOff();
    ~AcceleratorsOff();
    AcceleratorsOff(const AcceleratorsOff&) = delete;
    AcceleratorsOff& operator=(const AcceleratorsOff&) = delete;
};

}  // namespace player::entry
