// The user-data service's command numbers; each reply reports under its request's command.
#pragma once

// Item channel.
inline constexpr int kCmdUploadHeadImg = 2530;
inline constexpr int kCmdGetHeadImg = 2531;
inline constexpr int kCmdChangeHeadImg = 2532;
inline constexpr int kCmdWebAddresses = 2593;
inline constexpr int kCmdUserSpecialInfo = 6305;   // the one item request that goes to the KPS server
// Record-set reads.
inline constexpr int kCmdFriendTeams = 2577;
inline constexpr int kCmdFriendPage = 2578;
inline constexpr int kCmdGoldMic = 2579;
inline constexpr int kCmdMessageCounts = 2580;
inline constexpr int kCmdCurrentFriends = 2581;
inline constexpr int kCmdUserInfo = 2582;
inline constexpr int kCmdKoipInfo = 6313;
