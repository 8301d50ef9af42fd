/*
 * Provides the base for named pages: it registers the dialog templates before a window can need
 * them and sets the page name as the window title.
 */
#include "dialogs/named_page.h"

#include "dialogs/dialog_templates.h"
#include "kvwin/dialog.h"

namespace {

// The templates exist before any of these windows is made.
UINT Registered(UINT templateId) {
    RegisterPlayerDialogTemplates();
    return templateId;
}

}  // namespace

void RegisterPlayerDialogTemplates() {
    // The static's initialiser runs once, on the first call. A new template id has to join this
    // list or be registered elsewhere before its window is made.
    static const bool registered = [] {
        for (UINT id : {kMainMenuTemplate, kSingMenuTemplate, kSeniorFunDialogTemplate, kMenuButtonsDialogTemplate,
                        kOkCancelTemplate, kInfoTemplate, kSongChoiceTemplate, kNoticeOkCancelTemplate,
                        kChargeTipsTemplate, kRechargeTemplate}) {
            kvwin::DialogTemplate page;
            page.style = WS_POPUP;
            kvwin::RegisterDialogTemplate(id, page);
        }
        return true;
    }();
    (void)registered;
}

CNamedPage::CNamedPage(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent, bool layered)
    : CListBase(Registered(templateId), windowName, parent) {
    m_layered = layered ? 1 : 0;
}

BOOL CNamedPage::OnInitDialog() {
    const BOOL result = CListBase::OnInitDialog();
    SetWindowText(m_windowName.c_str());
    return result;
}
