// The photo album reader and the key choice of the application.
#include <sys/stat.h>

#include <fstream>

#include "karvo/text_codec.h"
#include "kvwin/msgbox.h"
#include "player/karvona_player_app.h"
#include "player/karvona_player_dlg.h"
#include "player/neighbours/neighbours.h"
#include "uikit/kit_context.h"
#include "uikit/kit_utilities.h"

namespace {

// Reads an album's text file, one picture path per line, into m_photoList, and runs the modal
// panel in which a key is chosen. The two share no state. An album is refused as soon as one
// listed picture is gone, while the key choice hides the menus and shortcuts around its panel and
// brings them back afterwards.
constexpr const wchar_t* kAlbumFolder = L"/record/photoslider/";
constexpr const wchar_t* kAlbumExtension = L".kvpt";
constexpr const char* kPhotoLeft = "PHOTO_LEFT";
constexpr const char* kPhotoRight = "PHOTO_RIGHT";
// An album lists pictures; a file far larger is not one.
constexpr std::streamsize kAlbumFileCap = 1 << 20;

bool IsPlainFileName(const std::wstring& name) {
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int CKarvonaPlayerApp::LoadPhotoAlbumFile(const std::wstring& albumName) {
    // Cleared before any check, so no return path leaves the pictures of an earlier album behind.
    m_photoList.clear();
    // The name comes from the album maker's list and becomes a path: a plain name only.
    if (!IsPlainFileName(albumName)) return 0;
    std::ifstream file(karvo::WideToUtf8(GetExeFolder() + kAlbumFolder + albumName + kAlbumExtension), std::ios::binary);
    // An album file that cannot be opened is no error: the result is 1 with an empty list.
    if (!file) return 1;
    std::string line;
    std::streamsize read = 0;
    while (std::getline(file, line)) {
        // The 1 stands for the newline that getline took off, so a line of 10 bytes counts as 11.
        // Past the cap reading stops, and the pictures gathered so far still count as a loaded
        // album.
        read += static_cast<std::streamsize>(line.size()) + 1;
        if (read > kAlbumFileCap) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.find(kPhotoLeft) != std::string::npos || line.find(kPhotoRight) != std::string::npos)
            continue;
        std::string path = line;
        for (char& c : path)
            if (c == '\\') c = '/';
        if (!IsRegularFile(path)) {
            ::AfxMessageBox(m_settings.language == 1 ? L"您的这组照片可能因为某些照片被删除而无法打开!"
                                                     : L"您的這組照片可能因為某些照片被刪除而無法打開!");
            return 0;
        }
        m_photoList.push_back(karvo::Utf8ToWide(path));
    }
    return 1;
}

int CKarvonaPlayerApp::ShowKeyChoice() {
    player::Menus& menus = player::TheMenus();
    menus.HideTop(player::kMainMenuStack);
    menus.HideTop(player::kSingMenuStack);
    std::unique_ptr<player::KeyChoicePanel> panel = player::TheSingingView().NewKeyChoice(GetMainDialog());
    int choice = 0;
    if (panel) {
        // No accelerators while the panel is modal; the main table returns once DoModal ends.
        uikit::SetAcceleratorTable(nullptr);
        panel->DoModal();
        uikit::SetAcceleratorTable(uikit::GetMainAcceleratorTable());
        const int index = panel->ChosenIndex();
        choice = index == 0 ? 0 : panel->KeyValue(index);
    }
    // Read after the panel closes, so the menu shown again fits the state at that moment; in any
    // other state both stay hidden.
    const int state = menus.MenuState();
    if (state == player::kMenuStateMain) menus.ShowTop(player::kMainMenuStack);
    else if (state == player::kMenuStateSing) menus.ShowTop(player::kSingMenuStack);
    return choice;
}
