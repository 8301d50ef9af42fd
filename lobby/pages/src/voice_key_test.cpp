// The main window's opener of the voice key test, run modally.
#include "lobby/ding_diao_dlg.h"
#include "lobby/main_dlg.h"
#include "lobby/pages.h"

namespace lobby {

void RunVoiceKeyTest(CKarvoMobileDlg& main, kvwin::Wnd* parent) {
    CDingDiaoDlg test(parent != nullptr ? parent : &main, main);
    test.DoModal();
}

}  // namespace lobby
