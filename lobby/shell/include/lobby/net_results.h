// Every answer and notice KarvoNet delivers to the lobby arrives in LobbyNetResultCallback,
// which writes one console line per event (except the keep-alive count) and runs the
// event's handler from the table below. Handlers run on KarvoNet's threads: they keep
// the lobby's data under its lock and tell the windows by posted messages.
#pragma once

#include <map>

namespace lobby {

using LobbyNetHandler = int (*)(const void* data, int count, int result);

// Event number to handler; events without an entry are ignored.
const std::map<int, LobbyNetHandler>& LobbyNetHandlerMap();

int LobbyNetResultCallback(void* data, int count, int event, int result);

// The handlers, by event.
int OnNetRegistToKns(const void* data, int count, int result);          // 3
int OnNetUserRefresh(const void* data, int count, int result);          // 503
int OnNetPauseMsg(const void* data, int count, int result);             // 2011
int OnNetUploadHeadImage(const void* data, int count, int result);      // 2530
int OnNetHeadImage(const void* data, int count, int result);            // 2531
int OnNetChangeHeadImage(const void* data, int count, int result);      // 2532
int OnNetLinkAddresses(const void* data, int count, int result);        // 2593
int OnNetLoginElsewhere(const void* data, int count, int result);       // 3520
int OnNetOpenKtvInfo(const void* data, int count, int result);          // 3523
int OnNetRefreshSpecialInfo(const void* data, int count, int result);   // 3526, 6314
int OnNetUserSpecialInfo(const void* data, int count, int result);      // 6305
int OnNetChargeResult(const void* data, int count, int result);         // 6307
int OnNetLoginCheck(const void* data, int count, int result);           // 6309
int OnNetKoipInfo(const void* data, int count, int result);             // 6313
int OnNetPersonalInfoSaved(const void* data, int count, int result);    // 6315
int OnNetToneSaved(const void* data, int count, int result);            // 6316
int OnNetUserTone(const void* data, int count, int result);             // 6318
int OnNetUserRight(const void* data, int count, int result);            // 6319
int OnNetChargeOrderNo(const void* data, int count, int result);        // 6320
int OnNetConnectionLost(const void* data, int count, int result);       // 10001
int IgnoreNetEvent(const void* data, int count, int result);            // 2009, 2554, 3527, 3528, 6317

// Boxes the handlers show.
inline constexpr const wchar_t* kAccountLostText = L"个人信息更新失败，请重新登录！";
inline constexpr const wchar_t* kConnectionLostText = L"网络连接中断，请重新登录";
inline constexpr const wchar_t* kRightsFailedText = L"点歌权限获取失败，可能造成您点唱歌曲异常，请检查网络！";

// The retry limits: account answers are asked again five times, rights and order
// numbers three times.
inline constexpr int kAccountRetries = 5;
inline constexpr int kRightsRetries = 3;
inline constexpr int kOrderRetries = 3;

// The head picture when the member has none of their own: Data/headicon/Face2.png.
inline constexpr const wchar_t* kDefaultHeadPicture = L"\\Data\\headicon\\Face2.png";

}  // namespace lobby
