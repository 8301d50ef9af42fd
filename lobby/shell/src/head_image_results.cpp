// The handlers of the head picture: the member's picture (kept in Data/headicon and shown
// on the panel), and the upload and change of a newly chosen one.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "handler_support.h"
#include "karvo/replace_file.h"
#include "karvo/text_codec.h"
#include "kvgdi/image.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"

namespace lobby {

using detail::Context;

namespace {

// The service's answer when the member has no picture of their own.
constexpr int kNoHeadPicture = -119;
// Caps on what a head picture record may hold; the service's own are smaller.
constexpr std::uint32_t kNameCap = 1024;
constexpr std::uint32_t kImageCap = 8 * 1024 * 1024;
constexpr kvgdi::PictureLimits kHeadPictureLimits{2048, 4'000'000};

struct HeadImageRecord {
    std::string ansiName;
    const char* image = nullptr;
    std::uint32_t imageLength = 0;
};

std::uint32_t ReadLength(const char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);   // little-endian, as the service lays it out
    return value;
}

std::optional<HeadImageRecord> ReadRecord(const char* bytes) {
    HeadImageRecord record;
    const std::uint32_t nameLength = ReadLength(bytes);
    if (nameLength > kNameCap) return std::nullopt;
    record.ansiName.assign(bytes + 4, nameLength);
    record.imageLength = ReadLength(bytes + 4 + nameLength);
    if (record.imageLength > kImageCap) return std::nullopt;
    record.image = bytes + 8 + nameLength;
    return record;
}

// A name from the service may only name a file of the head picture folder.
bool IsPlainFileName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos;
}

std::string FolderPath(const std::wstring& programFolder, const wchar_t* relative) {
    std::wstring path = programFolder + relative;
    for (wchar_t& c : path) {
        if (c == L'\\') c = L'/';
    }
    return karvo::WideToUtf8(path);
}

std::shared_ptr<const kvgdi::Bitmap> LoadPicture(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    std::unique_ptr<kvgdi::Bitmap> picture =
        kvgdi::Bitmap::FromFileWithLimits(karvo::Utf8ToWide(path).c_str(), kHeadPictureLimits);
    if (!picture || picture->GetLastStatus() != kvgdi::Ok) return nullptr;
    return std::shared_ptr<const kvgdi::Bitmap>(std::move(picture));
}

void ShowHeadPicture(LobbyNetContext& context, std::shared_ptr<const kvgdi::Bitmap> picture) {
    if (!picture) return;
    {
        LockedLobby lobby = LockLobby();
        lobby->headPicture = std::move(picture);
    }
    context.windows->PostToMain(UM_LOBBY_USER_DATA, 0, 0);
}

}  // namespace

int OnNetHeadImage(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    if (result == kNoHeadPicture) {
        ShowHeadPicture(*context, LoadPicture(FolderPath(context->programFolder, kDefaultHeadPicture)));
        return 0;
    }
    std::optional<HeadImageRecord> record;
    std::wstring name;
    if (result == 0 && data != nullptr) record = ReadRecord(static_cast<const char*>(data));
    if (!record || !karvo::AnsiToWide(record->ansiName, name) || !IsPlainFileName(name)) {
        context->windows->PostToMain(UM_LOBBY_NET_POOR, 1, 0);
        return 0;
    }
    const std::string folder = FolderPath(context->programFolder, L"\\Data\\headicon");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + karvo::WideToUtf8(name);
    if (!karvo::ReplaceFileWhole(path, std::string_view(record->image, record->imageLength),
                                 karvo::FileFlush::Cached)) {
        return 0;
    }
    ShowHeadPicture(*context, LoadPicture(path));
    return 0;
}

int OnNetUploadHeadImage(const void* data, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    if (result != 0 || data == nullptr) {
        context->windows->PostToMain(UM_LOBBY_HEAD_ICON_RESULT, WPARAM(result != 0 ? result : -1), 0);
        return 0;
    }
    context->net->ChangeHeadImage(*static_cast<const std::string*>(data));
    return 0;
}

int OnNetChangeHeadImage(const void*, int, int result) {
    LobbyNetContext* context = Context();
    if (context == nullptr) return 0;
    // The main window repaints the picture as it takes the result.
    context->windows->PostToMain(UM_LOBBY_HEAD_ICON_RESULT, WPARAM(result), 0);
    return 0;
}

}  // namespace lobby
