// The device pages; until they are built the chosen devices stay as they are.
#include "lobby/pages.h"

namespace lobby {

void RunDeviceSelectAvailable(CKarvoMobileDlg&) {}
void RunDeviceSelectDisAvailable(CKarvoMobileDlg&) {}

}  // namespace lobby
