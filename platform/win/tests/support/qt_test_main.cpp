// The main of GoogleTest programs whose cases need a QApplication (widgets, event loops).
// They run offscreen unless QT_QPA_PLATFORM names another platform; the build also runs
// them (to list their cases) where no display exists.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
