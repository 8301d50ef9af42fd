// karvo_evening: a member's evening with the real programs, on the X display it is given
// (scripts/evening.sh gives it a private one with a window manager). It prints each step
// as it ends and fails when one fails; steps whose part of the programs has not landed
// say so and count as neither.
//   karvo_evening --out FOLDER [--programs FOLDER] [--songs FOLDER]
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "evening_run.h"

int main(int argc, char** argv) {
    evening::EveningOptions options{EVENING_PROGRAM_FOLDER, EVENING_SONGS_FOLDER, {}};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--out") options.outputFolder = argv[i + 1];
        else if (option == "--programs") options.programFolder = argv[i + 1];
        else if (option == "--songs") options.songsFolder = argv[i + 1];
    }
    if (options.outputFolder.empty() || std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "usage: %s --out FOLDER [--programs FOLDER] [--songs FOLDER] (on an X display)\n", argv[0]);
        return 2;
    }
    // This process shows nothing; the programs it starts use the display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    evening::EveningRun run(options);
    return evening::RunSteps(run.Steps()) ? 0 : 1;
}
