// The neighbour classes of the shell, answered by this folder's windows.
#include "dialogs/dialog_parts.h"

#include "dialogs/charge_dialogs.h"
#include "dialogs/info_dlg.h"
#include "dialogs/menu_pages.h"
#include "dialogs/menus.h"
#include "dialogs/message_dialogs.h"
#include "dialogs/multi_dlg_list.h"
#include "dialogs/side_panels.h"
#include "player_links.h"
#include "uikit/kit_context.h"

namespace player::dialogs {

namespace {

// Any number other than kSingMenuStack selects the main menu's stack.
MultiDlgList& Stack(int stack) { return stack == kSingMenuStack ? SingMenuStack() : MainMenuStack(); }

class DialogMenus : public Menus {
public:
    // Constructing this object also publishes both stacks to the kit, which reaches them through
    // plain pointers. The pointers stay valid because the stacks are never destroyed.
    DialogMenus() {
        uikit::KitHost& host = uikit::GetKitHost();
        host.menuStacks[kMainMenuStack] = &MainMenuStack();
        host.menuStacks[kSingMenuStack] = &SingMenuStack();
    }
    // The leading :: here and in the methods below is essential: without it the name would find
    // the member itself, and the call would recurse without end.
    void ShowMainMenu() override { ::ShowMainMenu(); }
    void ShowSingMenu() override { ::ShowSingMenu(); }
    void ShowMenuForPlayState() override { ::ShowMenuForPlayState(); }
    void ToggleMenus() override { ::ToggleMenus(); }
    void HideMenus() override { ::HideMenus(); }
    bool IsMenuPageVisible() override { return ::IsMenuPageVisible(); }
    CListBase* TopPage(int stack) override { return Stack(stack).Top(); }
    void HideTop(int stack) override { Stack(stack).HideTop(); }
    void ShowTop(int stack) override { Stack(stack).ShowTop(); }
    void Push(CListBase* page, int stack) override { Stack(stack).Push(page); }
    void Clear(int stack) override { Stack(stack).Clear(); }
    int MenuState() override { return g_menuState; }
    void SetMenuState(int state) override { ::SetMenuState(state); }
    HWND FocusPage() override { return g_hFocusPage; }
    void OpenSingMenu(bool recording) override { ::OpenSingMenu(recording); }
    void PopTop(int stack) override { Stack(stack).PopTop(); }
    // Only state and title are taken from the caller; show and activate keep their defaults of
    // true. A state of -1 leaves the menu state as it is.
    void OpenPage(CListBase* page, UINT templateId, kvwin::Wnd* parent, int stack, int state,
                  const wchar_t* title) override {
        ::OpenPage(page, templateId, parent, Stack(stack), {.state = state, .title = title});
    }
    // Returns a page whose window exists but which is on no stack yet, so the caller owns it until
    // it is pushed, for instance with PushSingMenuPage. If the window cannot be made, the page is
    // deleted and the result is null.
    CListBase* NewSingMenuPage(bool recording) override {
        // One branch is cast to the base because the two menu classes are siblings, and the
        // conditional needs a common pointer type.
        CListBase* menu = recording ? static_cast<CListBase*>(new CMenuSingPlay1(MainDialog()))
                                    : new CMenuSingPlay(MainDialog());
        if (!menu->Create(recording ? CMenuSingPlay1::kTemplate : CMenuSingPlay::kTemplate, MainDialog())) {
            delete menu;
            return nullptr;
        }
        return menu;
    }
    void PushSingMenuPage(CListBase* page) override { ::PushSingMenuPage(page); }
};

class DialogMessages : public MessageDialogs {
public:
    std::unique_ptr<NoticeWindow> NewNotice(kvwin::Wnd* parent, const std::wstring& windowName, int itemId) override {
        return NewInfoNotice(parent, windowName, itemId);
    }
    void ShowTipText(int itemId, int displayMs, const std::wstring& text, std::uint32_t argb) override {
        ::ShowTipText(itemId, displayMs, text, argb);
    }
    // The dialog lives on the stack just for the question; DoModal returns once it is answered.
    INT_PTR RunOkCancel(kvwin::Wnd* parent, const std::wstring& windowName) override {
        CDlgOkCancel question(parent, windowName);
        return question.DoModal();
    }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd* parent, const std::wstring& windowName, int hideMs) override {
        CDlgWav2mp3Over notice(parent, windowName);
        // A positive hideMs turns hiding on with that time: 3000 gives (1, 3000). Zero or less
        // gives (0, 5000), where the flag is off and 5000 only fills the argument.
        notice.SetAutoHide(hideMs > 0 ? 1 : 0, hideMs > 0 ? hideMs : 5000);
        return notice.DoModal();
    }
};

class DialogCharges : public ChargeDialogs {
public:
    INT_PTR RunChargeTips() override {
        CChargeTips tips(L"CChargeTips", nullptr);
        return tips.DoModal();
    }
    // Unlike the charge tip, this dialog is returned unopened: the caller owns it and decides when
    // to run it.
    std::unique_ptr<ModalWindow> NewRecharge() override {
        return std::make_unique<CRechargeDlg>(L"CRechargeDlg", nullptr);
    }
    std::unique_ptr<DeductionDialog> NewDeduction(kvwin::Wnd* parent) override {
        return std::make_unique<CDeductionDlgOkCancel>(L"CDeductionDlgOkCancel", parent);
    }
};

class DialogSidePanels : public SidePanels {
public:
    // Both panels are returned as bare pointers with no window made yet; creating and keeping them
    // is left to the caller.
    CListBase* NewMenuButtons() override { return new CMenuCtlBtn; }
    CListBase* NewSeniorFun(const std::wstring& windowName) override { return new CSeniorFun(windowName, MainDialog()); }
};

}  // namespace

// Replaces these four members of parts and leaves the rest alone. Making DialogMenus also
// registers the page stacks with the kit, so the kit knows them from here on.
void AddDialogParts(Neighbours& parts) {
    parts.menus = std::make_unique<DialogMenus>();
    parts.messageDialogs = std::make_unique<DialogMessages>();
    parts.chargeDialogs = std::make_unique<DialogCharges>();
    parts.sidePanels = std::make_unique<DialogSidePanels>();
}

}  // namespace player::dialogs
