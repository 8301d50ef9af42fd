// The dialogs around charging: the tip asked before a song is charged, the recharge
// dialog that sends the member to the recharge page and waits for the balance, and the
// confirmation of a recording's charge with the lobby.
#pragma once

#include <string>

#include "dialogs/dialog_templates.h"
#include "dialogs/named_page.h"
#include "karvo/worker_thread.h"
#include "player/neighbours/charge_dialogs.h"

// "CChargeTips": 110 charges (IDOK), 111 does not (IDCANCEL); the box left of text item
// 5006 turns the tip off for the next balance checks.
class CChargeTips : public CNamedPage {
public:
    static constexpr UINT kTemplate = kChargeTipsTemplate;
    CChargeTips(const std::wstring& windowName, kvwin::Wnd* parent);
    int Checked() const { return m_check; }
    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    // A quick second click is a click on the box too.
    void OnLButtonDblClk(UINT flags, POINT point) override;

private:
    RECT CheckBox() const;
    void ClickAt(POINT point);

    kvgdi::Bitmap* m_frame = nullptr;   // "SelectYes_Frame", the picture store's
    kvgdi::Bitmap* m_mark = nullptr;    // "SelectYes"
    int m_check = 0;
};

// "CRechargeDlg": 111 opens the recharge page in the member's browser and shows 110,
// which asks the lobby for the account flags; the answer (UM_RECHARGE_STATE) ends it with
// IDOK or tells the member the balance is still short. 112 gives up (IDCANCEL).
class CRechargeDlg : public CNamedPage, public player::ModalWindow {
public:
    static constexpr UINT kTemplate = kRechargeTemplate;
    static constexpr UINT_PTR kBalanceTimer = 1001;
    CRechargeDlg(const std::wstring& windowName, kvwin::Wnd* parent);

    INT_PTR DoModal() override { return CNamedPage::DoModal(); }
    HWND GetSafeHwnd() const override { return CNamedPage::GetSafeHwnd(); }
    void OnButtonClick(int id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;

private:
    void OpenRechargePage();
};

// "CDeductionDlgOkCancel": asks the lobby to charge a finished recording. The lobby's
// answer (UM_CHARGE_NOTICE) ends it with IDOK when charged; otherwise the member confirms
// the lobby's order (101, asked again with the order) or gives up (102, IDCANCEL).
class CDeductionDlgOkCancel : public CNamedPage, public player::DeductionDialog {
public:
    static constexpr UINT kTemplate = kOkCancelTemplate;
    CDeductionDlgOkCancel(const std::wstring& windowName, kvwin::Wnd* parent);
    ~CDeductionDlgOkCancel() override;

    // After the modal run the first request has been answered and its thread is gone, or
    // after ten seconds left to end by itself.
    INT_PTR DoModal() override;
    HWND GetSafeHwnd() const override { return CNamedPage::GetSafeHwnd(); }
    std::wstring GetOrderText() const override { return m_orderText; }
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;

private:
    // "id,name,order" of the current entry's song (what NotifyLobbyOfSong sends for it).
    std::wstring ChargeText() const;
    void JoinFirstRequest();

    std::wstring m_orderText;
    karvo::WorkerThread m_firstRequest;
};
