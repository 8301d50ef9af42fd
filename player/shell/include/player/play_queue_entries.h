// The three kinds of play-queue entry: what happens around one song. They drive the
// engine, the singing view and the recording side through the main dialog, on its thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/neighbours/recording.h"
#include "player/play_queue.h"

class CKarvonaPlayerDlg;
namespace player {
class Audition;
class DeductionDialog;
}  // namespace player

// The pictures of the current photo album, each a bitmap file's headers and bits (a slot
// stays null when its file cannot be read), lent to the slide show while it plays.
class PhotoList {
public:
    // Frees the old buffers, then loads one per picture of the application's album.
    void Load();
    void Free();
    void** Pictures() { return m_pointers.data(); }
    int Count() const { return static_cast<int>(m_pointers.size()); }

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_buffers;
    std::vector<void*> m_pointers;   // the buffers' addresses, as the slide show takes them
};

// Sings with a background video, the camera picture or the photo slide show.
class CMissonSing : public CBaseMisson {
public:
    using CBaseMisson::CBaseMisson;
    int Prepare() override;
    int Start() override;
    int Stop() override;
    int GetStatus() override { return 0; }
    int GetKind() override { return kMissonSing; }
    CBaseMisson* Clone() override;

    void LoadPhotoList() { m_photos.Load(); }
    void FreePhotoList() { m_photos.Free(); }
    PhotoList& Photos() { return m_photos; }

private:
    PhotoList m_photos;
};

// Sings without background, records and scores the voice with the pitch curve, and ends
// with the score window.
class MissonSingGrading : public CBaseMisson {
public:
    using CBaseMisson::CBaseMisson;
    int Prepare() override;
    int Start() override;
    int Stop() override;
    int GetStatus() override { return 0; }
    int GetKind() override { return kMissonSingGrading; }
    CBaseMisson* Clone() override;
};

// Records the voice and a video; afterwards the member listens and saves (mix, music
// video, charge, upload), makes a ring tone or discards.
class CMissonRec : public CBaseMisson {
public:
    using CBaseMisson::CBaseMisson;
    ~CMissonRec() override;
    int Prepare() override;
    int Start() override;
    int Stop() override;
    int GetStatus() override;
    int GetKind() override { return kMissonRec; }
    CBaseMisson* Clone() override;

    // Hands the music video job (video, mixed voice, lyrics into the final video) to the
    // mix queue and waits for it; 1.
    int QueueMixJob();
    // Gives the saved recording to the upload queue.
    void SaveRecordInfo();

    void LoadPhotoList() { m_photos.Load(); }
    void FreePhotoList() { m_photos.Free(); }

    // The audition and the charge dialog while Stop runs them, else null: the lobby's
    // answers reach them through the main dialog.
    player::Audition* GetAudition() const { return m_pAudition.get(); }
    player::DeductionDialog* GetChargeDialog() const { return m_pChargeDlg.get(); }
    // The order text of the charge dialog, empty without one.
    std::wstring GetChargeOrderText() const;

    const std::wstring& NameStem() const { return m_strNameStem; }
    const std::wstring& WavePath() const { return m_strWavePath; }
    const std::wstring& VideoPath() const { return m_strVideoPath; }
    const std::wstring& LyricPath() const { return m_strLyricPath; }
    const std::wstring& MusicVideoPath() const { return m_strMusicVideoPath; }
    const std::wstring& BackgroundVideo() const { return m_strBackgroundVideo; }
    int TotalSeconds() const { return m_nTotalTime; }

private:
    void RunAudition(CKarvonaPlayerDlg& dialog);
    void SaveRecording(CKarvonaPlayerDlg& dialog);
    void MakeRingTone(CKarvonaPlayerDlg& dialog);
    void DiscardRecording();

    std::wstring m_strBackgroundVideo;   // the file of background modes 2 and 4
    std::wstring m_strNameStem;          // start time and song id
    std::wstring m_strWavePath;          // the voice mixed with the music
    std::wstring m_strVideoPath;         // the recorded background video
    std::wstring m_strLyricPath;
    std::wstring m_strMusicVideoPath;    // the final music video
    wchar_t m_chNameLetter = 0;          // 'A' once saved
    int m_nTotalTime = 0;                // seconds of the recording
    std::int64_t m_nStartTime = 0;       // seconds since 1970, at Prepare
    std::unique_ptr<player::Audition> m_pAudition;
    std::unique_ptr<player::DeductionDialog> m_pChargeDlg;
    std::optional<player::MixJobPaths> m_mixJob;
    PhotoList m_photos;
};

// The longest song id a recording's file names take.
inline constexpr size_t kSongIdNameCap = 64;
