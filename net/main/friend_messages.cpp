// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::FGroopInfo() { return -1; }
int MainNetWork::FGroopMember(int, int, int, int) { return -1; }
int MainNetWork::UpdateGroopMember(const std::wstring&, const std::wstring&, int) { return -1; }
int MainNetWork::DeleteFriend(const std::wstring&) { return -1; }
int MainNetWork::AndFriendWithNote(const FriendNoteRecord&) { return -1; }
int MainNetWork::AndFriend(const std::wstring&, int) { return -1; }
int MainNetWork::DeleteFromBlacklist(const std::wstring&) { return -1; }
int MainNetWork::IsFriend(const std::wstring&) { return -1; }
int MainNetWork::ChangeGroopInfo(int, const std::wstring&) { return -1; }
int MainNetWork::AddFGroop(const std::wstring&) { return -1; }
int MainNetWork::DeleteFGroop(int) { return -1; }
int MainNetWork::ChangeFBeizhu(const std::wstring&, const std::wstring&) { return -1; }
int MainNetWork::DeleteFGroopMember(int) { return -1; }
