// The library's own result codes; any other value a caller sees is the server's.
#pragma once

inline constexpr int kResultOk = 0;
inline constexpr int kResultBadReplyBody = -15003;     // a reply body that cannot be inflated or parsed
inline constexpr int kResultNetworkFailed = -15004;    // connecting, sending or receiving failed in every pass
inline constexpr int kResultNoRows = -15007;           // a list without rows (or too long)
inline constexpr int kResultNoServerAddress = -15008;  // the server the request needs is not configured
inline constexpr int kResultNoLoginBody = -15009;      // no valid login, or an empty generic reply
inline constexpr int kResultNoKnsNode = -2201;
inline constexpr int kResultNoRowsFamily = -2206;
inline constexpr int kResultNoFriendGroups = -2212;
inline constexpr int kResultNoGroupMembers = -2213;
inline constexpr int kResultNoIdPassword = -2216;
inline constexpr int kResultNoProfileRows = -2217;
inline constexpr int kResultNoSongRows = -5002;
inline constexpr int kResultNoUserRows = -5018;
inline constexpr int kResultLocalFileFailed = 15101;   // a local file cannot be opened (or written)
