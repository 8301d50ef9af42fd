// The scene: the main window's background picture, which the song service may replace. A
// version answer that names a picture the player has not got asks for its file; the file
// arrives in blocks on network threads, is gathered in a hidden file beside the pictures
// and, once whole, is renamed into place and made the main background.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "kvwin/types.h"

class CMainBKConfig;
class CSongInterface;

namespace player {

inline constexpr int kEventSceneDownload = 5603;
inline constexpr int kEventSceneVersion = 5605;
// A picture the player takes whole into memory: a download that announces more is dropped,
// as is one of more blocks than this (each block is a write and an entry of its table).
inline constexpr std::int64_t kSceneFileCap = 16 * 1024 * 1024;
inline constexpr std::int32_t kSceneBlockCountCap = 65536;
inline constexpr std::size_t kSceneVersionCap = 64;

// A version names the picture's file: it is used only when it is a plain file name.
bool IsPlainSceneVersion(const std::wstring& version);

class CSceneFiles {
public:
    struct Setup {
        std::wstring programFolder;       // the pictures go to its "Picture" folder
        CMainBKConfig* config = nullptr;  // the settings' main background; its lock guards the download too
        CSongInterface* songs = nullptr;  // asked for the file
        std::function<HWND()> mainWindow; // told UM_MAIN_BACKGROUND when a picture is in place
    };

    explicit CSceneFiles(Setup setup);
    ~CSceneFiles();
    CSceneFiles(const CSceneFiles&) = delete;
    CSceneFiles& operator=(const CSceneFiles&) = delete;

    // Events 5605 (result: the version text) and 5603 (result: one SceneBlockRecord), on
    // network threads; the result is read during the call only.
    void HandleSceneReply(void* result, int event, int code);
    // 1 while a download has blocks and every one of them is written.
    int AllBlocksWritten() const;

private:
    struct Download;
    void OnVersion(const std::wstring& version);
    void OnBlock(const void* block);
    // The open download is given up: its file goes, the version being fetched is cleared
    // (the next check asks again), the picture in use stays.
    void DropDownload();
    void Complete();

    Setup m_setup;
    std::unique_ptr<Download> m_download;   // guarded by the config's lock
};

}  // namespace player
