// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::GetUserSpecialInfo() { return -1; }
int MainNetWork::GetAreaInfo(int) { return -1; }
int MainNetWork::GetOperatePermission(int) { return -1; }
int MainNetWork::KtvOperateUpload(const std::wstring&, const std::wstring&, int) { return -1; }
int MainNetWork::ChargeOperateUpload(int, const std::wstring&, const std::wstring&) { return -1; }
int MainNetWork::KPSChargeOperateUpload(IChargeFeeinParam*) { return -1; }
int MainNetWork::KPSGetChargeOrderNo() { return -1; }
