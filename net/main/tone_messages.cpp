// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::AddPersonalTone(int, const std::string&) { return -1; }
int MainNetWork::GetPersonalTone() { return -1; }
int MainNetWork::ChangePersonalTone(int, const std::string&) { return -1; }
int MainNetWork::AddToneUser(const ToneUserRecord*) { return -1; }
int MainNetWork::GetToneUser() { return -1; }
int MainNetWork::ChangeToneUser(const ToneUserRecord*) { return -1; }
int MainNetWork::GetUserToneHeadimg(const std::string&) { return -1; }
int MainNetWork::UploadToneUserHeadimg(int, int, const std::wstring&) { return -1; }
int MainNetWork::ChangeToneUserImg(const std::string&, const std::string&) { return -1; }
