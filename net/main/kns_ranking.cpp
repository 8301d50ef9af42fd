// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::SortKnsSrvList() { return -1; }
int MainNetWork::TestKisNet(const std::string&, const std::string&) { return -1; }
