// The file dialog: the programs' filter lists become the dialog's, a chosen file comes
// back whole, a cancel leaves nothing, and a worker's dialog is shown by the GUI thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include "karvo/text_codec.h"
#include "karvo/worker_thread.h"
#include "kvwin/file_dialog.h"
#include "kvwin/messages.h"
#include "kvwin/styles.h"
#include "support/kvwin_test_support.h"

namespace {

namespace fs = std::filesystem;

// Each filter is a label and its patterns, both ended by a bar, with semicolons between patterns.
// Here are four such pairs, so the dialog must offer four name filters.
constexpr const wchar_t* kPictureFilter =
    L"JPEG File (*.jpg,jpeg)|*.jpg;*.jpeg|PNG File (*.png)|*.png|BMP File (*.bmp)|*.bmp|"
    L"All file (*.jpg,png,bmp,gif,tiff)|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tiff|";

// Once a file dialog is open on the GUI thread, lets the test look at it and answer it.
void AnswerWhenOpen(std::function<void(QFileDialog*)> answer) {
    // DoModal does not return until the dialog is answered, so this must be called before it. The
    // timer then fires from the dialog's own event loop. It belongs to the thread that creates it,
    // so call this on the GUI thread.
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // A tick that comes too early does nothing, and the next one looks again 5 ms later.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the answer runs, so the answer is given once even if it handles events
        // itself. Deletion is deferred because this lambda is owned by the timer's connection and
        // is still running.
        poll->stop();
        poll->deleteLater();
        answer(dialog);
    });
    poll->start(5);
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/kvwin-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a dialog looks for it. Its name is not ASCII, so the path checks cover the conversion as
        // well.
        std::ofstream(folder / "头像.jpg") << "x";
        ASSERT_TRUE(owner.CreateEx(0, L"Editor", L"Editor", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr));
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    kvwin::test::RecordingWnd owner;
};

TEST_F(FileDialogTest, OpensAnExistingFileWithThePictureFilters) {
    kvwin::FileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kPictureFilter, &owner);
    // What the lambda sees is kept in locals and checked after DoModal returns. Capturing them by
    // reference works because the dialog is answered before that.
    QStringList filters;
    bool modal = false;
    const QString chosen = QString::fromStdString((folder / "头像.jpg").string());
    AnswerWhenOpen([&](QFileDialog* shown) {
        filters = shown->nameFilters();
        modal = shown->isModal() && shown->fileMode() == QFileDialog::ExistingFile;
        shown->selectFile(chosen);
        static_cast<QDialog*>(shown)->accept();   // public there
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), karvo::Utf8ToWide((folder / "头像.jpg").string()));
    EXPECT_EQ(dialog.GetFileName(), L"头像.jpg");
    EXPECT_TRUE(modal);
    ASSERT_EQ(filters.size(), 4);
    // The label keeps its own parentheses and the patterns follow in a second pair, with spaces
    // for semicolons: "*.jpg;*.jpeg" becomes "(*.jpg *.jpeg)".
    EXPECT_EQ(filters[0], QStringLiteral("JPEG File (*.jpg,jpeg) (*.jpg *.jpeg)"));
    EXPECT_EQ(filters[3], QStringLiteral("All file (*.jpg,png,bmp,gif,tiff) (*.jpg *.jpeg *.png *.bmp *.gif *.tiff)"));

    kvwin::FileDialog cancelled(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kPictureFilter, &owner);
    AnswerWhenOpen([](QFileDialog* shown) { shown->reject(); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.GetPathName().empty());
}

TEST_F(FileDialogTest, SavesWithTheDefaultExtension) {
    kvwin::FileDialog dialog(FALSE, L"png", L"head", OFN_OVERWRITEPROMPT, L"PNG File (*.png)|*.png|", &owner);
    AnswerWhenOpen([&](QFileDialog* shown) {
        shown->setDirectory(QString::fromStdString(folder.string()));
        // The name is given without an extension, so the "png" passed to the constructor must make
        // it head.png. The folder is new and holds no such file, so there is nothing to overwrite.
        shown->selectFile(QStringLiteral("head"));
        static_cast<QDialog*>(shown)->accept();   // public there
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), karvo::Utf8ToWide((folder / "head.png").string()));
}

TEST_F(FileDialogTest, AnOwnerDestroyedWhileTheDialogIsOpenEndsItAsACancel) {
    kvwin::FileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kPictureFilter, &owner);
    // As a close that another program posts, handled while the dialog is open.
    AnswerWhenOpen([&](QFileDialog*) { owner.DestroyWindow(); });
    // Rejects a dialog that outlives its owner, so a failure is a failed check, not a hang.
    auto* fallback = new QTimer(QApplication::instance());
    fallback->setSingleShot(true);
    QObject::connect(fallback, &QTimer::timeout, fallback, [] {
        if (auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) shown->reject();
    });
    fallback->start(5000);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(owner.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(dialog.GetPathName().empty());
    // It is normally still waiting here. Left alive, it could reject a dialog of a later test.
    delete fallback;
}

TEST_F(FileDialogTest, AWorkersDialogIsShownByTheGuiThread) {
    // -1 is neither IDOK nor IDCANCEL, so it stands for "not answered yet".
    std::atomic<INT_PTR> result{-1};
    std::atomic<bool> onGuiThread{false};
    std::wstring path;
    AnswerWhenOpen([&](QFileDialog* shown) {
        onGuiThread = QThread::currentThread() == QApplication::instance()->thread();
        shown->selectFile(QString::fromStdString((folder / "头像.jpg").string()));
        static_cast<QDialog*>(shown)->accept();   // public there
    });
    karvo::WorkerThread worker;
    worker.Start([&] {
        kvwin::FileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kPictureFilter, &owner);
        const INT_PTR answer = dialog.DoModal();
        path = dialog.GetPathName();
        // Stored last: once the test sees the result, the plain string path has already been
        // written.
        result = answer;
    });
    // The GUI thread has to keep handling events here. Joining first would block the thread that
    // must show the dialog, and the worker would wait for it forever.
    ASSERT_TRUE(kvwin::test::PumpUntil([&] { return result.load() != -1; }, 10000));
    worker.Join();
    EXPECT_EQ(result.load(), IDOK);
    EXPECT_TRUE(onGuiThread.load());
    EXPECT_EQ(path, karvo::Utf8ToWide((folder / "头像.jpg").string()));
}

}  // namespace
