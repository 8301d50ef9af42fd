// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::GetLocalIP(int) { return -1; }
int MainNetWork::GetUserTone(int) { return -1; }
int MainNetWork::GetUserRight(int) { return -1; }
int MainNetWork::GetPauseMsg(int) { return -1; }
int MainNetWork::SetUserState(IUserStateInfo*) { return -1; }
int MainNetWork::SaveUserTone(int, const wchar_t*, int, const char*, int, int) { return -1; }
