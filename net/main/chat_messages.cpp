// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::SearchChatInfo(const ChatSearchRequest&) { return -1; }
int MainNetWork::AddFriendChat(const FriendNoteRecord&) { return -1; }
int MainNetWork::SearchHistoryChat(int, int, const std::wstring&, const std::wstring&, const std::wstring&) { return -1; }
int MainNetWork::DeleteHistoryChatInfo(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&) { return -1; }
int MainNetWork::GetChatFriendInfo(const std::wstring&, const std::wstring&) { return -1; }
int MainNetWork::GetLoginLogoutTime() { return -1; }
int MainNetWork::GetOfflineChatFriendIDList(const std::wstring&, const std::wstring&) { return -1; }
