// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::AddMyPitch(int) { return -1; }
int MainNetWork::ChangeMyPitch(int) { return -1; }
int MainNetWork::DeleteMyPitch() { return -1; }
int MainNetWork::GetMyPitch() { return -1; }
int MainNetWork::AddLocalSetting(const LocalSettingRecord*, int) { return -1; }
int MainNetWork::GetLocalSetting(int) { return -1; }
int MainNetWork::ChangeLocalSetting(const LocalSettingRecord*, int) { return -1; }
