/*
 * Writes album files and small picture files to disk and checks which picture paths
 * LoadPhotoAlbumFile puts into the app's list. The fixture makes the album folder before each test
 * and removes it afterwards. A good album must replace the old list, and a name with a path in it
 * must empty the list and return 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "player/karvona_player_app.h"
#include "uikit/kit_utilities.h"

namespace {

// Albums lie under the program folder, which for a test is the test program's folder.
class PhotoAlbum : public testing::Test {
protected:
    void SetUp() override {
        m_albums = std::filesystem::path(karvo::WideToUtf8(GetExeFolder())) / "record" / "photoslider";
        std::filesystem::create_directories(m_albums);
    }
    // Removes the whole record folder, including the file that the test puts beside the album
    // folder.
    void TearDown() override { std::filesystem::remove_all(m_albums.parent_path()); }

    std::string Picture(const std::string& name) const {
        std::ofstream(m_pictures.File(name)) << "BM";
        return m_pictures.File(name);
    }
    void WriteAlbum(const std::string& name, const std::string& text) const {
        std::ofstream(m_albums / (name + ".kvpt"), std::ios::binary) << text;
    }

    std::filesystem::path m_albums;
    TempFolder m_pictures;
    CKarvonaPlayerApp m_app;
};

// One case, since every album of the test program shares its one folder.
TEST_F(PhotoAlbum, ListsThePicturesBetweenItsMarksOfAPlainAlbumNameOnly) {
    const std::string first = Picture("海边.bmp");
    const std::string second = Picture("b.bmp");
    std::string backslashed = second;
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    // Both paths exist on disk. The empty line must be skipped and the backslashes must come back
    // as slashes.
    WriteAlbum("夏天", "PHOTO_LEFT\r\n" + first + "\r\n\r\n" + backslashed + "\r\nPHOTO_RIGHT\r\n");
    m_app.m_photoList = {L"stale"};
    ASSERT_EQ(m_app.LoadPhotoAlbumFile(L"夏天"), 1);
    EXPECT_EQ(m_app.m_photoList, (std::vector<std::wstring>{karvo::Utf8ToWide(first), karvo::Utf8ToWide(second)}));

    WriteAlbum("inside", "PHOTO_LEFT\n" + Picture("a.bmp") + "\nPHOTO_RIGHT\n");
    // This file really exists where ../outside leads, so a 0 comes from refusing the name.
    std::ofstream(m_albums.parent_path() / "outside.kvpt") << Picture("x.bmp") << "\n";
    for (const wchar_t* name : {L"../outside", L"..", L"sub/inside", L"sub\\inside", L""}) {
        SCOPED_TRACE(karvo::WideToUtf8(name));
        m_app.m_photoList = {L"stale"};
        EXPECT_EQ(m_app.LoadPhotoAlbumFile(name), 0);
        EXPECT_TRUE(m_app.m_photoList.empty());
    }
}

}  // namespace
