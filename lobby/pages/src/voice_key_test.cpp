// The voice key test; empty until the member pages are built.
#include "lobby/pages.h"

namespace lobby {

void RunVoiceKeyTest(CKarvoMobileDlg&) {}

}  // namespace lobby
