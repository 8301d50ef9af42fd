// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::GetOfflineMsg(int, int) { return -1; }
int MainNetWork::DeleteOfflineMsg() { return -1; }
int MainNetWork::GetUndoMsg(const UndoMsgPageRequest&) { return -1; }
int MainNetWork::DeleteUndoMsg(const std::wstring&) { return -1; }
