// The head picture editor: its geometry as a table, the memory a deep zoom costs, the view
// against the picture scaled whole, and the save (the PNG equals the preview, a folder
// that cannot take it gives no IDOK).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>

#include "karvo/testing/peak_memory.h"
#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "lobby/editor_view.h"
#include "lobby/image_editer_dlg.h"
#include "lobby/page_resources.h"
#include "support/page_fixture.h"

namespace {

namespace fs = std::filesystem;
using lobby::CImageEditerDlg;
using lobby::EditorView;
using lobby::test::BoxAnswerer;
using uikit::test::Settle;

// What 25 zoom-ins of a fitted 1000 x 500 picture may add to the editor's peak memory: the
// view, the preview and their copies are well under a megabyte, the picture itself 2 MB.
// Scaling the whole picture at that zoom would take 36,250 x 18,125 pixels, 2.6 GB.
constexpr std::size_t kDeepZoomPeakBound = 64u << 20;

// The view is 380 x 218 and the smaller of the two ratios wins. For 1000 x 500 these are 0.38 and
// 0.436, so the picture becomes 380 x 190 and the 28 spare rows put it 14 down. For 200 x 400 the
// height decides with 0.545, giving 109 x 218 and an offset of 271 / 2, cut to 135.
TEST(EditorGeometry, PicturesOpenFittedAndCentred) {
    const struct {
        int width, height;
        double scale;
        int scaledWidth, scaledHeight, offsetX, offsetY;
    } cases[] = {
        {1000, 500, 0.38, 380, 190, 0, 14},
        {200, 400, 0.545, 109, 218, 135, 0},
        {380, 218, 1.0, 380, 218, 0, 0},
        {3, 1000, 0.218, 1, 218, 189, 0},   // a side below a pixel is one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EditorView view;
        view.Open(c.width, c.height);
        EXPECT_NEAR(view.ScaleX(), c.scale, 0.0005);
        EXPECT_NEAR(view.ScaleY(), c.scale, 0.0005);
        EXPECT_EQ(view.ScaledWidth(), c.scaledWidth);
        EXPECT_EQ(view.ScaledHeight(), c.scaledHeight);
        EXPECT_EQ(view.OffsetX(), c.offsetX);
        EXPECT_EQ(view.OffsetY(), c.offsetY);
        const EditorView::VisiblePart part = view.Visible();
        EXPECT_EQ(part.target.left, c.offsetX);
        EXPECT_EQ(part.target.top, c.offsetY);
        // The source part is measured in pixels of the scaled picture, not of the original, so a
        // fitted picture has a source as wide as its scaled width.
        EXPECT_EQ(part.source.right - part.source.left, c.scaledWidth);
    }
}

// Each step scales by 1.2, and the count is held between -25 and 25. The square and the panned
// picture have limits of their own, checked further down.
TEST(EditorGeometry, ZoomStopsAtTwentyFiveStepsAndTheSquareAndPictureStayInReach) {
    EditorView view;
    view.Open(1000, 500);
    for (int step = 1; step <= 25; ++step) ASSERT_TRUE(view.ZoomIn()) << step;
    EXPECT_FALSE(view.ZoomIn());
    EXPECT_EQ(view.ZoomSteps(), 25);
    // 1.2 to the 25th is about 95.4, and 380 times that, rounded, is 36251.
    const int deep = int(1000 * 0.38 * std::pow(1.2, 25) + 0.5);   // about 36,250
    EXPECT_EQ(view.ScaledWidth(), deep);
    // A wide picture shows its middle: the source starts half its overhang in.
    EXPECT_EQ(view.Visible().source.left, -((380 - deep) / 2));
    view.Open(200, 400);   // another picture keeps the steps
    EXPECT_EQ(view.ZoomSteps(), 25);
    // Fifty steps lead from 25 down to exactly -25. The fitted width of 109 divided by 95.4 is
    // about 1.14, which rounds to one pixel.
    for (int step = 0; step < 50; ++step) view.ZoomOut();
    EXPECT_EQ(view.ZoomSteps(), -25);
    EXPECT_EQ(view.ScaledWidth(), 1);

    view.MoveSquare(-500, 0);
    // The square is kept in page coordinates, where the view starts at (19, 44). Its limits are
    // therefore 19 on the left, 19 + 380 = 399 on the right and 44 + 218 = 262 at the bottom, and
    // hitting one must not change its size of 100.
    EXPECT_EQ(view.Square().left, 19);
    EXPECT_EQ(view.Square().right - view.Square().left, 100);
    view.MoveSquare(1000, 1000);
    EXPECT_EQ(view.Square().right, 399);
    EXPECT_EQ(view.Square().bottom, 262);
    EXPECT_EQ(view.Square().bottom - view.Square().top, 100);

    EditorView picture;
    picture.Open(1000, 500);
    // A picture can be pushed just out of the view but no further. To the right and down the limit
    // is the view's size, 380 and 218; to the left and up it is the scaled picture's own size, 380
    // and 190.
    picture.Pan(5000, 5000);
    EXPECT_EQ(picture.OffsetX(), 380);
    EXPECT_EQ(picture.OffsetY(), 218);
    EXPECT_EQ(picture.Visible().target.right, 0);   // just outside the view: nothing shows
    picture.Pan(-9000, -9000);
    EXPECT_EQ(picture.OffsetX(), -380);
    EXPECT_EQ(picture.OffsetY(), -190);
}

// An editor whose file dialog answers from a list; an empty answer is a cancel.
class TestEditor : public CImageEditerDlg {
public:
    using CImageEditerDlg::CImageEditerDlg;
    // One answer is taken from the front for each time the editor asks for a file.
    std::deque<std::wstring> answers;

protected:
    bool ChoosePictureFile(std::wstring& path) override {
        // A list that has run out counts as a cancel too, so an unexpected extra question neither
        // reads an empty queue nor opens a real dialog.
        if (answers.empty() || answers.front().empty()) {
            if (!answers.empty()) answers.pop_front();
            return false;
        }
        path = answers.front();
        answers.pop_front();
        return true;
    }
};

class ImageEditorTest : public lobby::test::PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        QImage picture(1000, 500, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            // Neighbouring pixels differ in every direction, so a part taken from the wrong place
            // or at the wrong scale shows up in a comparison.
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
        }
        m_picture = karvo::Utf8ToWide(m_folder.File("photo.png"));
        ASSERT_TRUE(picture.save(QString::fromStdString(m_folder.File("photo.png"))));
        // Has a picture's extension but plain text inside, so the name alone must not decide.
        std::ofstream(m_folder.File("notes.jpg")) << "not a picture";
        std::error_code error;
        // Pictures saved by an earlier run would upset the tests that count files or expect none.
        fs::remove_all(lobby::test::ProgramFolder() / "Data/headicon", error);
    }
    void TearDown() override {
        std::error_code error;
        // Removing an entry needs write permission on the folder that holds it, so the rights on
        // Data are restored first.
        fs::permissions(lobby::test::ProgramFolder() / "Data", fs::perms::owner_all, error);
        fs::remove_all(lobby::test::ProgramFolder() / "Data/headicon", error);
        PageTest::TearDown();
    }
    // Runs the editor modally; the steps act on it once it opened its picture.
    INT_PTR Run(TestEditor& editor, std::function<void()> steps) {
        // The delay lets the page open and ask for its first file before the steps press buttons;
        // the steps have to close the page.
        QTimer::singleShot(80, steps);
        return editor.DoModal();
    }

    TempFolder m_folder;
    std::wstring m_picture;
};

TEST_F(ImageEditorTest, CancellingTheFirstFileClosesAndALaterCancelOrANonPictureKeepsThePicture) {
    // A pipe named like a picture, with nobody writing: opening it must not hang the page.
    ASSERT_EQ(::mkfifo(m_folder.File("pipe.png").c_str(), 0600), 0);
    std::unique_ptr<kvgdi::Bitmap> slot;
    TestEditor first(L"0123", &slot);
    first.answers = {L""};
    // No steps are needed: the cancelled first question closes the page by itself.
    EXPECT_EQ(first.DoModal(), IDCANCEL);

    TestEditor editor(L"0123", &slot);
    // The first answer is used when the page opens, the other four by the presses of button 105 in
    // this order. The last is a device that can be read without end.
    editor.answers = {m_picture, L"", karvo::Utf8ToWide(m_folder.File("notes.jpg")),
                      karvo::Utf8ToWide(m_folder.File("pipe.png")), L"/dev/zero"};
    EXPECT_EQ(Run(editor,
                  [&] {
                      const int scaled = editor.View().ScaledWidth();
                      editor.OnButtonClick(105);   // cancelled
                      editor.OnButtonClick(105);   // not a picture
                      editor.OnButtonClick(105);   // a pipe
                      editor.OnButtonClick(105);   // a device
                      // An unchanged width and a view bitmap that is still there show that each
                      // refused file left the earlier picture in place.
                      EXPECT_EQ(editor.View().ScaledWidth(), scaled);
                      EXPECT_NE(editor.ViewBitmap(), nullptr);
                      editor.OnButtonClick(104);
                  }),
              IDCANCEL);
    // Leaving with button 104 must not fill the slot, even though a picture was loaded.
    EXPECT_FALSE(slot);
}

TEST_F(ImageEditorTest, TwentyFiveZoomInsCostNoMoreThanTheViewNeeds) {
    TestEditor editor(L"0123", nullptr);
    // The page is created without a modal loop and the picture is handed over directly, so no file
    // question is involved.
    ASSERT_TRUE(editor.Create(lobby::IDD_IMAGE_EDITER, nullptr));
    ASSERT_TRUE(editor.LoadPicture(m_picture));
    // Measuring starts after the picture is loaded, so only the growth caused by zooming and
    // drawing counts.
    PeakMemory peak;
    if (!peak.Available()) GTEST_SKIP() << "the kernel does not let the peak be reset";
    for (int step = 0; step < 25; ++step) editor.OnButtonClick(101);
    // The mouse move and the settling come before the peak is read, so the work they cause at the
    // deepest zoom is included.
    editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 100));
    Settle(30);
    EXPECT_EQ(editor.View().ZoomSteps(), 25);
    EXPECT_LT(peak.GrowthBytes(), kDeepZoomPeakBound);
}

TEST_F(ImageEditorTest, TheViewShowsThePixelsOfThePictureScaledWhole) {
    TestEditor editor(L"0123", nullptr);
    ASSERT_TRUE(editor.Create(lobby::IDD_IMAGE_EDITER, nullptr));
    ASSERT_TRUE(editor.LoadPicture(m_picture));
    // Three steps make the fitted 380 x 190 picture 657 x 328, larger than the view both ways, so
    // only a part of it can be seen.
    for (int step = 0; step < 3; ++step) editor.OnButtonClick(101);
    editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 60));   // the picture, outside the square
    // The drag goes 23 to the right and 11 down, which moves the visible part away from the
    // centred position.
    editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(53, 71));
    editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(53, 71));
    const EditorView& view = editor.View();

    // The editor as written before: the whole picture scaled into a bitmap of the scaled
    // size, its visible part copied into the view.
    kvgdi::Bitmap original(m_picture.c_str());
    kvgdi::Bitmap scaled(view.ScaledWidth(), view.ScaledHeight());
    {
        kvgdi::Graphics graphics(&scaled);
        graphics.DrawImage(&original, kvgdi::Rect(0, 0, view.ScaledWidth(), view.ScaledHeight()));
    }
    const EditorView::VisiblePart part = view.Visible();
    const QImage& shown = editor.ViewBitmap()->GetQImage();
    const QImage& whole = scaled.GetQImage();
    int worst = 0;
    // The outermost pixels are left out, since scaling only a part may blend its border
    // differently from scaling the whole.
    for (int y = part.target.top + 1; y < part.target.bottom - 1; ++y) {
        for (int x = part.target.left + 1; x < part.target.right - 1; ++x) {
            // The square's frame is drawn over the view.
            const RECT& square = view.Square();
            // The square is in page coordinates and the loop in view coordinates, hence the 19 and
            // 44. Right and bottom are included so the frame's far lines are skipped as well.
            if (x >= square.left - 19 && x <= square.right - 19 && y >= square.top - 44 && y <= square.bottom - 44) continue;
            const QRgb a = shown.pixel(x, y);
            // A view pixel is first counted from the target's corner, then moved by the source's
            // corner into the scaled picture.
            const QRgb b = whole.pixel(x - part.target.left + part.source.left, y - part.target.top + part.source.top);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    }
    // Two levels per channel are allowed for rounding between the two ways of scaling.
    EXPECT_LE(worst, 2);
}

TEST_F(ImageEditorTest, TheSavedPictureIsThePreviewAndTheSlotHoldsIt) {
    // The slot starts with another bitmap, so the test also covers replacing one that is already
    // there.
    std::unique_ptr<kvgdi::Bitmap> slot = std::make_unique<kvgdi::Bitmap>(100, 100);
    TestEditor editor(L"31415926", &slot);
    editor.answers = {m_picture};
    QImage preview;
    EXPECT_EQ(Run(editor,
                  [&] {
                      editor.OnButtonClick(101);
                      editor.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(170, 120));   // in the square
                      // The square is dragged 50 left and 20 up, so the saved part is not the one
                      // shown on opening.
                      editor.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, 100));
                      editor.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(120, 100));
                      // A deep copy is taken, because the editor still owns the preview's pixels
                      // and goes on running after this.
                      preview = editor.PreviewBitmap()->GetQImage().copy();
                      editor.OnButtonClick(103);
                  }),
              IDOK);
    // The file takes its name from the string the editor was constructed with.
    const fs::path file = lobby::test::ProgramFolder() / "Data/headicon/31415926.png";
    const QImage saved(QString::fromStdString(file.string()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(100, 100));
    // QImage compares formats too, so both are brought to ARGB32 and only the pixels can differ.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_ARGB32), preview.convertToFormat(QImage::Format_ARGB32));
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->GetQImage().convertToFormat(QImage::Format_ARGB32), preview.convertToFormat(QImage::Format_ARGB32));
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

// A failed save must keep the page open, say so once, leave the slot's old bitmap in place and
// write no file. The page is then left with the cancel button, so the result is IDCANCEL.
TEST_F(ImageEditorTest, AFolderThatCannotTakeThePictureSaysSoAndGivesNoResult) {
    const fs::path folder = lobby::test::ProgramFolder() / "Data/headicon";
    const struct {
        const char* what;
        // Returns false if the obstacle could not be set up; the case is then skipped, as it would
        // prove nothing.
        std::function<bool()> prepare;
    } cases[] = {
        {"a file where the folder should be", [&] { return bool(std::ofstream(folder.string()) << "x"); }},
        {"a folder that cannot be written",
         [&] {
             fs::create_directories(folder);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
             return ::geteuid() != 0;   // the superuser writes anyway
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code error;
        fs::remove_all(folder, error);
        if (!c.prepare()) continue;
        std::unique_ptr<kvgdi::Bitmap> slot = std::make_unique<kvgdi::Bitmap>(100, 100);
        // Remembers the address so that a replaced bitmap is noticed, even one with equal pixels.
        kvgdi::Bitmap* before = slot.get();
        TestEditor editor(L"2718", &slot);
        editor.answers = {m_picture};
        BoxAnswerer boxes;
        EXPECT_EQ(Run(editor,
                      [&] {
                          editor.OnButtonClick(103);
                          // Gives the failure box time to appear and be answered before the page
                          // is cancelled.
                          Settle(100);
                          editor.OnButtonClick(104);
                      }),
                  IDCANCEL);
        EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{L"头像修改失败"});
        EXPECT_EQ(slot.get(), before);
        // The rights are given back so that the next case and the teardown can clear the folder.
        fs::permissions(folder, fs::perms::owner_all, error);
        // In the first case the folder is a plain file; a path below it counts as not found and
        // does not throw.
        EXPECT_FALSE(fs::exists(folder / "2718.png"));
    }
}

}  // namespace
