// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::AddOrChangeTone(const DDResultRecord*, int) { return -1; }
int MainNetWork::RemoveDDResult(int, int) { return -1; }
int MainNetWork::GetDDResult(int) { return -1; }
int MainNetWork::AddModifyDDPicture(int, const std::wstring&, const std::wstring&, int) { return -1; }
int MainNetWork::RemoveDDPicture(int, int) { return -1; }
int MainNetWork::GetDDPictrue(const std::string&, int) { return -1; }
int MainNetWork::RemoveALLDD(int) { return -1; }
