// The lobby's side of the player: starting it with the session, and the one sender of
// messages to it.
#pragma once

#include <string>

#include "kvwin/types.h"

namespace lobby {

// The player and the updater, in the program folder.
inline constexpr const wchar_t* kPlayerProgram = L"\\KarvonaPlayer";
inline constexpr const wchar_t* kUpdaterProgram = L"\\Updater";

// What the player starts with.
struct LaunchValues {
    std::string sessionId;
    std::wstring userId;
    std::wstring secretKey;
    int toneLevel = 0;
    int toneSex = 1;
    int outputIndex = -1;
    int inputIndex = -1;
    std::wstring outputName;
    std::wstring inputName;
    int camera = 0;
};

// LaunchParams as TinyXML prints it: root "Set" with one "Param" per key (Name, then
// Value), four-blank indent, "\n" line ends; UTF-8.
std::string BuildLaunchParams(const LaunchValues& values);

// Starts the player with the text on its standard input (its one argument says so); the
// text never goes on a command line, which every local user can read. False when it
// could not start.
bool StartPlayerProgram(const std::wstring& path, const std::string& launchParams);

bool PlayerWindowExists();

// Every message of the lobby to the player goes here. While the player's quit question is
// open, the question is answered with OK instead (1, the message is not delivered); else
// the player's window gets it (1), or 0 when there is no player.
int SendToPlayer(const COPYDATASTRUCT& data);

}  // namespace lobby
