// Stand-ins of the shell's own parts that land later: the lobby link, the network
// results, the login windows, the menus and the dialogs.
#include "stand_ins.h"

#include "uikit/list_base.h"

namespace player::stand_in {

namespace {

// Copied data is answered with 0 and a device record is dropped, so neither changes anything in
// the shell.
class NoLobbyLink : public LobbyLink {
public:
    LRESULT OnCopyData(CKarvonaPlayerDlg&, HWND, const COPYDATASTRUCT&) override { return 0; }
    void ApplyDeviceRecord(const karvo::copydata::DeviceChoiceRecord&) override {}
};

class NoNetResults : public NetResults {
public:
    // The data is neither read nor freed here; it stays the caller's.
    int OnNetResult(void*, int, int, int) override { return 0; }
    void SubmitAlbumInfo() override {}
};

class NoLoginWindows : public LoginWindows {
public:
    // Returns at once and leaves the atomic handle untouched, so whoever waits on it sees the
    // value it had before the call.
    void RunSplash(HWND, int, std::atomic<HWND>&) override {}
    void OnShowLogin(CKarvonaPlayerDlg&) override {}
    void OnResetLogin(CKarvonaPlayerDlg&) override {}
};

// Two stacks that stay empty (a page given to them is deleted); only the menu state is kept.
class NoMenus : public Menus {
public:
    // The state changes although no page opens: after this call MenuState() gives kMenuStateMain
    // while IsMenuPageVisible() still says false and TopPage() still gives null.
    void ShowMainMenu() override { SetMenuState(kMenuStateMain); }
    void ShowSingMenu() override { SetMenuState(kMenuStateSing); }
    void ShowMenuForPlayState() override {}
    void ToggleMenus() override {}
    void HideMenus() override { SetMenuState(kMenuStateNone); }
    bool IsMenuPageVisible() override { return false; }
    CListBase* TopPage(int) override { return nullptr; }
    void HideTop(int) override {}
    void ShowTop(int) override {}
    // The page passes into this object's ownership. With no stack to hold it, it is deleted at
    // once, so the caller must not touch it after the call.
    void Push(CListBase* page, int) override { delete page; }
    void Clear(int) override {}
    int MenuState() override { return m_state; }
    void SetMenuState(int state) override { m_state = state; }
    HWND FocusPage() override { return nullptr; }
    void OpenSingMenu(bool) override { SetMenuState(kMenuStateSing); }
    CListBase* NewSingMenuPage(bool) override { return nullptr; }
    void PushSingMenuPage(CListBase*) override {}
    void PopTop(int) override {}
    // As with Push(), the page is gone when this returns; the other arguments are ignored.
    void OpenPage(CListBase* page, UINT, kvwin::Wnd*, int, int, const wchar_t*) override { delete page; }

private:
    // The state reported before any menu call is the main menu, not kMenuStateNone.
    int m_state = kMenuStateMain;
};

class NoMessageDialogs : public MessageDialogs {
public:
    std::unique_ptr<NoticeWindow> NewNotice(kvwin::Wnd*, const std::wstring&, int) override { return nullptr; }
    void ShowTipText(int, int, const std::wstring&, std::uint32_t) override {}
    // No question is shown, and IDCANCEL stands for the answer, so a caller that goes on only
    // after IDOK stops here.
    INT_PTR RunOkCancel(kvwin::Wnd*, const std::wstring&) override { return IDCANCEL; }
    INT_PTR RunNoticeOkCancel(kvwin::Wnd*, const std::wstring&, int) override { return IDCANCEL; }
};

class NoChargeDialogs : public ChargeDialogs {
public:
    INT_PTR RunChargeTips() override { return IDCANCEL; }
    // Null means that there is no dialog to run: the caller must test the pointer before using it.
    // NewDeduction() does the same.
    std::unique_ptr<ModalWindow> NewRecharge() override { return nullptr; }
    std::unique_ptr<DeductionDialog> NewDeduction(kvwin::Wnd*) override { return nullptr; }
};

class NoSidePanels : public SidePanels {
public:
    CListBase* NewMenuButtons() override { return nullptr; }
    CListBase* NewSeniorFun(const std::wstring&) override { return nullptr; }
};

}  // namespace

// Each call makes a new object that the caller owns, so the menu state of one NoMenus is not
// shared with another.
std::unique_ptr<LobbyLink> NewLobbyLink() { return std::make_unique<NoLobbyLink>(); }
std::unique_ptr<NetResults> NewNetResults() { return std::make_unique<NoNetResults>(); }
std::unique_ptr<LoginWindows> NewLoginWindows() { return std::make_unique<NoLoginWindows>(); }
std::unique_ptr<Menus> NewMenus() { return std::make_unique<NoMenus>(); }
std::unique_ptr<MessageDialogs> NewMessageDialogs() { return std::make_unique<NoMessageDialogs>(); }
std::unique_ptr<ChargeDialogs> NewChargeDialogs() { return std::make_unique<NoChargeDialogs>(); }
std::unique_ptr<SidePanels> NewSidePanels() { return std::make_unique<NoSidePanels>(); }

}  // namespace player::stand_in
