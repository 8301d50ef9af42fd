// The player's recording side gives the album announcement its view of the upload queue:
// once the service stores an upload, the current recording is what gets announced and,
// once accepted, cleared and deleted.
#include <gtest/gtest.h>

#include <array>

#include "player/neighbours/recording.h"
#include "player/player_net_results.h"
#include "recording/player_recording.h"
#include "recording/upload_manager.h"

namespace {

// The record goes straight into the shared upload manager and is marked there, and the view taken
// from a new recording side must report it until it is cleared and deleted. The view is also asked
// before the record is put, so having nothing to announce has to read as no value.
TEST(AlbumUploadsView, TheAnnouncementSeesTheCurrentUploadAndClearsIt) {
    const std::unique_ptr<player::Recording> recording = NewPlayerRecording();
    player::UploadQueueView* view = recording->AlbumUploads();
    ASSERT_NE(view, nullptr) << "an upload the service stored would never be announced";
    EXPECT_FALSE(view->GetCurrentUpload().has_value());

    UploadRecord record;
    record.FileKey = L"20261218021500_7";
    record.SongID = L"7";
    record.SongName = L"两只老虎";
    // Nothing exists at this path, so the view has to report the record without its file.
    record.FilePath = L"/nowhere/20261218021500_7End.wmv";
    record.FiletotalRecTime = 28;
    record.FileuploadID = 4711;
    record.UploadUrl = L"kus://4711.wmv";
    record.Weighted_Score = 91;
    record.ScoreOfPitch = 94;
    record.ScoreOfBeatOn = 95;
    record.ScoreOfGVolShape = 73;
    TheUploadManager().PutRecord(record);
    TheUploadManager().MarkUploading(record.FileKey);

    const std::optional<player::AlbumUpload> upload = view->GetCurrentUpload();
    ASSERT_TRUE(upload.has_value());
    EXPECT_EQ(upload->fileKey, record.FileKey);
    EXPECT_EQ(upload->songId, L"7");
    EXPECT_EQ(upload->songName, L"两只老虎");
    EXPECT_EQ(upload->uploadId, 4711);
    EXPECT_EQ(upload->uploadUrl, L"kus://4711.wmv");
    EXPECT_EQ(upload->totalRecSeconds, 28);
    // The four scores all differ, so a swapped pair fails: rhythm is ScoreOfBeatOn (95) and
    // feeling is ScoreOfGVolShape (73).
    EXPECT_EQ((std::array{upload->weightedScore, upload->pitchScore, upload->rhythmScore, upload->feelingScore}),
              (std::array{91, 94, 95, 73}));

    // An accepted announcement makes the same two calls in this order.
    view->ClearUploading(record.FileKey);
    view->DeleteRecord(record.FileKey);
    EXPECT_FALSE(view->GetCurrentUpload().has_value());
}

}  // namespace
