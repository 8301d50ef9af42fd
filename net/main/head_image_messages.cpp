// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::UploadHeadImg(const HeadImageFileRecord*) { return -1; }
int MainNetWork::GetHeadImg(std::wstring) { return -1; }
int MainNetWork::ChangeHeadImg(const std::string&) { return -1; }
