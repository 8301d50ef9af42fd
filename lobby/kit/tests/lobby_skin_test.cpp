// The lobby's resources as the build makes them: every picture its lists and definitions
// name is in the shared skin package, every window the code builds is defined with the ids
// it relies on, and a message box composes from them on a translucent window.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdlib>
#include <cwchar>
#include <memory>

#include "kvgdi/image.h"
#include "kvwin/qt_access.h"
#include "lobbykit/comm_messagebox.h"
#include "lobbykit/lobby_kit.h"
#include "lobbykit/my_list_dlg.h"
#include "support/kit_window_fixture.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_context.h"
#include "uikit/message_box.h"
#include "uikit/skin_button.h"
#include "uikit/ui_definition.h"
#include "uikit/kit_utilities.h"
#include "uikit/xml_document.h"

namespace {

// The message hook is given as a plain function, which cannot reach the fixture object, so the
// texts are collected in a global and cleared in each SetUp.
std::vector<std::wstring> g_messages;
void Record(const std::wstring& text) { g_messages.push_back(text); }

// Only the relative part has its backslashes changed, on a copy, and the folder is used as it is.
// No separator is added between the two.
std::wstring Under(const std::wstring& folder, std::wstring relative) {
    for (wchar_t& c : relative) {
        if (c == L'\\') c = L'/';
    }
    return folder + relative;
}

class LobbySkin : public testing::Test {
protected:
    // The recorder is installed before the skin is loaded, so that complaints raised during
    // loading are caught. The kit is installed last and is handed a pointer to m_definitions,
    // which therefore has to outlive its use.
    void SetUp() override {
        const char* folder = std::getenv("KARVO_SKIN_DIR");
        ASSERT_NE(folder, nullptr) << "KARVO_SKIN_DIR is not set";
        m_folder = Utf8ToText(folder);
        g_messages.clear();
        uikit::SetKitMessageBox(&Record);
        ASSERT_EQ(CImageResManager::GetInstance()->Load(Under(m_folder, lobbykit::kLobbySkinPackage),
                                                        Under(m_folder, lobbykit::kLobbyImageListFile)),
                  1);
        ASSERT_EQ(LoadUIDefinitionFile(Under(m_folder, lobbykit::kLobbyUIDefinitionFile), m_definitions), 1);
        lobbykit::InstallLobbyKit(&m_definitions);
    }
    void TearDown() override {
        // Pending window events are run first, while the pictures and definitions still exist. The
        // table pointer is then cleared before the fixture that owns the table goes away, and the
        // picture store is destroyed so that the next test loads it anew.
        uikit::test::Settle(10);
        uikit::SetUIDefinitionTable(nullptr);
        uikit::SetKitProfile(uikit::kPlayerKitProfile);
        uikit::SetKitMessageBox(nullptr);
        SetSkinButtonFactory(nullptr);
        CImageResManager::DestroyInstance();
    }
    std::wstring m_folder;
    UIDefinitionTable m_definitions;
};

TEST_F(LobbySkin, HoldsEveryPictureItsListAndDefinitionName) {
    EXPECT_TRUE(g_messages.empty()) << "a picture did not decode";
    CImageResManager* store = CImageResManager::GetInstance();
    const uikit::XmlDocument list = uikit::XmlDocument::LoadFile(Under(m_folder, lobbykit::kLobbyImageListFile));
    int listed = 0;
    for (const uikit::XmlElement& image : list.ElementsNamed("Image")) {
        const std::wstring name = image.Attribute("Name").value_or(L"");
        EXPECT_NE(store->GetImage(name), nullptr) << testing::PrintToString(name);
        ++listed;
    }
    // Without this an empty or misread list would pass, since the loop above would check nothing.
    EXPECT_GT(listed, 0);
    EXPECT_NE(store->GetImage(CMyListDlg::kRowImage), nullptr);
    for (const auto& [window, elements] : m_definitions.Windows()) {
        for (const UIElement& element : elements) {
            for (const wchar_t* attribute :
                 {L"IMAGEF", L"SRC", L"NORMAL_IMAGE_RESID", L"DOWN_IMAGE_RESID", L"OVER_IMAGE_RESID", L"DISABLE_IMAGE_RESID"}) {
                const std::wstring picture = element.Text(attribute);
                // An attribute that is missing or empty names no picture, as with a window that
                // has no background image, so there is nothing to look up.
                if (picture.empty()) continue;
                EXPECT_NE(store->GetImage(picture), nullptr) << testing::PrintToString(window + L" " + picture);
            }
        }
    }
}

TEST_F(LobbySkin, DefinesTheWindowsTheLobbyBuildsWithTheIdsItReliesOn) {
    for (const wchar_t* box : {L"PromptMessageBox", L"CommMessagebox", L"LoginOffMessagebox", L"MB_OKCANCEL"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(box)));
        const UIDefinitionTable::Definition* elements = m_definitions.Find(box);
        ASSERT_NE(elements, nullptr);
        bool text = false;
        bool yes = false;
        for (const UIElement& element : *elements) {
            // The tag and the id must match on the same element: a BUTTON with the text's id does
            // not count. The results are gathered with |=, so the order of the elements does not
            // matter.
            text |= element.tag == L"STRING" && element.Number(L"RESID") == kMessageBoxTextId;
            yes |= element.tag == L"BUTTON" && element.Number(L"RESID") == kMessageBoxYesId;
        }
        EXPECT_TRUE(text);
        EXPECT_TRUE(yes);
    }
    EXPECT_NE(m_definitions.Find(L"CMyListDlg"), nullptr);
}

TEST_F(LobbySkin, MessageBoxComposesOnATranslucentWindow) {
    CCommMessagebox box(L"MB_OKCANCEL", nullptr);
    // The text is set before Create, so it is already in the box's record when the image is
    // composed.
    box.SetText(L"确定要退出吗?");
    ASSERT_TRUE(box.Create(IDD_COMM_MESSAGEBOX, nullptr));
    box.ShowWindow(SW_SHOW);
    uikit::test::Settle(100);
    EXPECT_TRUE(g_messages.empty());
    const QImage* image = box.MemoryImage().GetImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->size(), QSize(360, 180));
    // The header band, the accent rule under it, the panel, and both buttons' faces.
    EXPECT_EQ(uikit::test::PixelAt(image, 340, 16), 0xFF2C3340u);
    EXPECT_EQ(uikit::test::PixelAt(image, 180, 33), 0xFF2EC4D6u);
    // For the panel only full opacity is required and not a colour, so a change of its shade does
    // not break the test.
    EXPECT_EQ(qAlpha(uikit::test::PixelAt(image, 180, 130)), 255);
    EXPECT_NE(box.GetDlgItem(101), nullptr);
    EXPECT_NE(box.GetDlgItem(102), nullptr);
    // The band starts at y 44, below the accent rule at 33, whose green of C4 would itself count
    // as light. A threshold of 40 pixels out of 320 by 80 shows that text was drawn without
    // depending on how a font is rasterised.
    int light = 0;   // the text's ink in the middle band
    for (int y = 44; y < 124; ++y) {
        for (int x = 20; x < 340; ++x) light += qGreen(uikit::test::PixelAt(image, x, y)) > 0xC0 ? 1 : 0;
    }
    EXPECT_GT(light, 40);
    // The first checks read the composed image. This one grabs the widget itself, to show that the
    // same picture reaches the window.
    const QImage shown = kvwin::WidgetOf(box.GetSafeHwnd())->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(uikit::test::PixelAt(&shown, 180, 33), 0xFF2EC4D6u);
    box.DestroyWindow();
}

// A head icon's name or file by the lobby's format.
std::wstring HeadIconText(const wchar_t* format, int n) {
    wchar_t text[128];
    // The size is counted in wide characters and includes the terminator. The format has to
    // contain one conversion for an int.
    std::swprintf(text, 128, format, n);
    return text;
}

// A member who picks system head icon n uploads HeadIcon<n>.png; the grid shows the skin's
// picture n. They are one picture, pixel for pixel, and no two icons are alike.
TEST_F(LobbySkin, HeadIconFilesShowTheSkinsHeadIconsPixelForPixel) {
    CImageResManager* store = CImageResManager::GetInstance();
    std::vector<QImage> icons;
    for (int n = 0; n < lobbykit::kHeadIconCount; ++n) {
        SCOPED_TRACE(n);
        const kvgdi::Bitmap* picture = store->GetImage(HeadIconText(lobbykit::kHeadIconPictureFormat, n));
        ASSERT_NE(picture, nullptr);
        const std::unique_ptr<kvgdi::Bitmap> file =
            kvgdi::Bitmap::FromFile(Under(m_folder, HeadIconText(lobbykit::kHeadIconFileFormat, n)).c_str());
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetLastStatus(), kvgdi::Ok);
        // Both pictures are converted to one format first, because QImage's comparison can treat
        // images of different formats as unequal even when they look the same.
        const QImage shown = picture->GetQImage().convertToFormat(QImage::Format_ARGB32);
        const QImage uploaded = file->GetQImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(100, 100));
        EXPECT_EQ(shown, uploaded);
        EXPECT_EQ(qAlpha(uploaded.pixel(0, 0)), 255);   // an opaque tile: it is uploaded as a photo
        // Each icon is compared with all those before it, which covers every pair once the loop
        // ends.
        for (const QImage& earlier : icons) EXPECT_NE(earlier, shown);
        icons.push_back(shown);
    }
    // The numbers run from 0 to kHeadIconCount - 1. A picture at the count itself would mean that
    // the skin holds an icon that the lobby does not offer.
    EXPECT_EQ(store->GetImage(HeadIconText(lobbykit::kHeadIconPictureFormat, lobbykit::kHeadIconCount)), nullptr);
}

}  // namespace
