// The user-data service's command numbers; each reply reports under its request's command.
#pragma once

#include "main/charge_messages.h"       // kCmdKpsUserSpecialInfo
#include "main/head_image_messages.h"   // the head image commands

// Item channel (and the head image commands and kCmdKpsUserSpecialInfo, the one item
// request that goes to the KPS server).
inline constexpr int kCmdWebAddresses = 2593;
// Record-set reads.
inline constexpr int kCmdFriendTeams = 2577;
inline constexpr int kCmdFriendPage = 2578;
inline constexpr int kCmdGoldMic = 2579;
inline constexpr int kCmdMessageCounts = 2580;
inline constexpr int kCmdCurrentFriends = 2581;
inline constexpr int kCmdUserInfo = 2582;
inline constexpr int kCmdKoipInfo = 6313;
