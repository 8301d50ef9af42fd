// The dialogs around charging: the charge tip, the recharge dialog and the confirmation
// of a recording's charge. The charge dialogs implement this class and the program's main
// installs it (neighbours.h); until then a stand-in answers IDCANCEL.
#pragma once

#include <memory>
#include <string>

#include "kvwin/types.h"
#include "player/neighbours/modal_window.h"

namespace kvwin {
class Wnd;
}

namespace player {

// The confirmation of a recording's charge (CDeductionDlgOkCancel), kept by the recording
// entry while it runs: the lobby's answers reach it as UM_CHARGE_NOTICE.
class DeductionDialog : public ModalWindow {
public:
    virtual std::wstring GetOrderText() const = 0;
};

class ChargeDialogs {
public:
    virtual ~ChargeDialogs() = default;
    // The charge tip ("CChargeTips"), modal.
    virtual INT_PTR RunChargeTips() = 0;
    // The recharge dialog ("CRechargeDlg"), kept in the main dialog while it runs so the
    // account flags reach it (UM_RECHARGE_STATE).
    virtual std::unique_ptr<ModalWindow> NewRecharge() = 0;
    virtual std::unique_ptr<DeductionDialog> NewDeduction(kvwin::Wnd* parent) = 0;
};

}  // namespace player
