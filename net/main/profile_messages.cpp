// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::FInfo(const std::wstring&) { return -1; }
int MainNetWork::ChangeUInfo(const UserProfileRecord&) { return -1; }
int MainNetWork::SearchFriend(const FriendSearchRequest&) { return -1; }
int MainNetWork::RandomMatch(const std::wstring&) { return -1; }
