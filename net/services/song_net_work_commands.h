// The song service's command numbers and the events its callbacks carry.
#pragma once

#include <cstdint>

// Commands of the song server (and of the scene server for the two scene commands).
constexpr uint16_t kCmdSongList = 510;
constexpr uint16_t kCmdMenuList = 511;
constexpr uint16_t kCmdSingerList = 528;
constexpr uint16_t kCmdSongInfo = 1025;
constexpr uint16_t kCmdSongFile = 1026;
constexpr uint16_t kCmdSceneDownload = 5603;
constexpr uint16_t kCmdSceneVersion = 5605;
constexpr uint16_t kCmdSingerSurnames = 5006;
constexpr uint16_t kCmdSongFirstWords = 5007;
constexpr uint16_t kCmdSongLogin = 5008;
constexpr uint16_t kCmdSongLogout = 5009;
constexpr uint16_t kCmdSongQuery = 5011;
constexpr uint16_t kCmdSingerQuery = 5012;
constexpr uint16_t kCmdMenuVersion = 5023;
constexpr uint16_t kCmdMenuByVersion = 5024;
// A keep-alive header the server may put before an answer.
constexpr uint16_t kCmdKeepAlive = 77;

// A song file body leads with one 32-bit word before the file's bytes.
constexpr int kSongFileLead = 4;

// The list events; every other request reports under its command.
constexpr int kEventSongList = 30000;
constexpr int kEventSongInfo = 30001;
constexpr int kEventSongFile = 30002;
constexpr int kEventSingerList = 30003;
constexpr int kEventMenuList = 30004;
