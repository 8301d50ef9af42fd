// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::KisPublicFun(ICParsePacket*) { return -1; }
int MainNetWork::KpsPublicFun(ICParsePacket*) { return -1; }
