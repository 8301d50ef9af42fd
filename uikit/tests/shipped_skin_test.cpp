// The skin the build makes: every picture and window the code names exists, every picture
// the definition names is in the package, and the definition's texts fit their boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/kit_fixtures.h"
#include "uikit/image_res_manager.h"
#include "uikit/message_box.h"
#include "uikit/skin_names.h"
#include "uikit/ui_definition.h"
#include "uikit/ui_numbers.h"

namespace {

// The kit takes its message handler as a plain function, which can hold no state of its own, so
// the texts are collected in this global.
std::vector<std::wstring> g_skinMessages;
void RecordSkinMessage(const std::wstring& text) { g_skinMessages.push_back(text); }

std::wstring Under(const std::wstring& folder, std::wstring relative) {
    for (wchar_t& c : relative) {
        if (c == L'\\') c = L'/';
    }
    return folder + L"/" + relative;
}

class ShippedSkin : public testing::Test {
protected:
    // The recorder has to be in place before the store loads, so that a message raised while
    // pictures are read is caught and can be checked by a test. A failed ASSERT here keeps the
    // test's body from running, so the tests may rely on a loaded store and a filled table.
    void SetUp() override {
        m_folder = uikit::test::BuiltSkinFolder();
        ASSERT_FALSE(m_folder.empty()) << "KARVO_SKIN_DIR is not set";
        uikit::SetKitMessageBox(&RecordSkinMessage);
        ASSERT_EQ(CImageResManager::GetInstance()->Load(Under(m_folder, uikit::kSkinPackageFile),
                                                        Under(m_folder, uikit::kImageListFile)),
                  1);
        ASSERT_EQ(LoadUIDefinitionFile(Under(m_folder, std::wstring(L"Data\\UIXML\\") + uikit::kUIDefinitionFile),
                                       m_definitions),
                  1);
    }
    // gtest also calls this after a failed SetUp, so the handler and the store are given up on
    // that path too. Destroying the store makes the next test load the package afresh.
    void TearDown() override {
        uikit::SetKitMessageBox(nullptr);
        CImageResManager::DestroyInstance();
    }
    std::wstring m_folder;
    UIDefinitionTable m_definitions;
};

TEST_F(ShippedSkin, HoldsEveryPictureAndWindowTheCodeAsksFor) {
    EXPECT_TRUE(g_skinMessages.empty()) << "a picture did not decode";
    for (const wchar_t* name : uikit::kSkinPictureNames) {
        EXPECT_NE(CImageResManager::GetInstance()->GetImage(name), nullptr) << testing::PrintToString(std::wstring(name));
    }
    for (const wchar_t* name : uikit::kSkinWindowNames) {
        const UIDefinitionTable::Definition* window = m_definitions.Find(name);
        // This is an ASSERT because the next statement goes through the pointer; a missing window
        // ends the test here rather than crashing it.
        ASSERT_NE(window, nullptr) << testing::PrintToString(std::wstring(name));
        EXPECT_FALSE(window->empty());
    }
    for (const uikit::SkinItem& text : uikit::kSkinTextItems) {
        const UIDefinitionTable::Definition* window = m_definitions.Find(text.window);
        ASSERT_NE(window, nullptr) << testing::PrintToString(std::wstring(text.window));
        // The tag is compared as well as the RESID, since a BUTTON in the same window with the
        // same id must not count as the text.
        const bool found = std::any_of(window->begin(), window->end(), [&](const UIElement& element) {
            return element.tag == L"STRING" && element.Text(L"RESID") == text.item;
        });
        EXPECT_TRUE(found) << testing::PrintToString(std::wstring(text.window)) << " "
                           << testing::PrintToString(std::wstring(text.item));
    }
}

// Works in the opposite direction to the test of the code's names: it starts from the attributes
// in the definition and looks each picture up in the loaded store.
TEST_F(ShippedSkin, DefinesOnlyPicturesThePackageHolds) {
    const wchar_t* const pictureAttributes[] = {L"IMAGEF", L"NORMAL_IMAGE_RESID", L"DOWN_IMAGE_RESID",
                                                L"OVER_IMAGE_RESID", L"DISABLE_IMAGE_RESID", L"SRC"};
    int checked = 0;
    for (const auto& [window, elements] : m_definitions.Windows()) {
        for (const UIElement& element : elements) {
            for (const wchar_t* attribute : pictureAttributes) {
                // An absent attribute is skipped, but one that is present with an empty value is
                // still looked up and counted.
                if (!element.Has(attribute)) continue;
                ++checked;
                EXPECT_NE(CImageResManager::GetInstance()->GetImage(element.Text(attribute)), nullptr)
                    << testing::PrintToString(window) << " " << testing::PrintToString(element.Text(attribute));
            }
        }
    }
    // Guards against passing on nothing: if the windows held no picture attributes, the loops
    // would succeed without a single lookup. At least 11 have to be checked.
    EXPECT_GT(checked, 10);
}

TEST_F(ShippedSkin, GivesEveryTextRoomForItsLinesInTheCjkFonts) {
    // Noto CJK's line is 1.448 em; a box lower than that loses its only line to the line limit.
    for (const auto& [window, elements] : m_definitions.Windows()) {
        for (const UIElement& element : elements) {
            // Texts without a positive HEIGHT have no box to measure and are left out.
            if (element.tag != L"STRING" || element.Number(L"HEIGHT") <= 0) continue;
            const int fontPixels = uikit::ScaleDesign(element.Number(L"SIZEFONT"), 0.625);
            // The top and the end are scaled separately and then subtracted, as truncation can
            // make that differ from scaling HEIGHT alone. TOP 3 and HEIGHT 3 give an end of 3 and
            // a top of 1, so a box of 2 pixels, where 3 * 0.625 alone would give 1.
            const int boxPixels = uikit::ScaledEndFromSum(element.Number(L"TOP"), element.Number(L"HEIGHT"), 0.625) -
                                  uikit::ScaleDesign(element.Number(L"TOP"), 0.625);
            // The needed height is rounded up to whole pixels: SIZEFONT 24 becomes 15 pixels, 1.45
            // * 15 is 21.75, and the box must have at least 22.
            EXPECT_GE(boxPixels, std::ceil(1.45 * fontPixels))
                << testing::PrintToString(window) << " STRING " << testing::PrintToString(element.Text(L"RESID"));
        }
    }
}

}  // namespace
