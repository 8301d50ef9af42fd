// The charge dialogs with the lobby: a window of the test stands for the lobby's main
// window and records what it is sent, and a program of the test on the PATH stands for
// the member's browser. The recording's first charge request is sent from a thread of its
// own (this program also runs under ThreadSanitizer).
#include <gtest/gtest.h>

#include <mutex>

#include "dialogs/charge_dialogs.h"
#include "karvo/copydata_protocol.h"
#include "kvwin/queue.h"
#include "kvwin/window_api.h"
#include "player/main_dialog_messages.h"
#include "support/dialogs_fixture.h"
#include "support/kvwin_test_support.h"
#include "support/stand_in_opener.h"

namespace {

using dialogs_test::DialogsTest;

struct Received {
    ULONG_PTR code;
    std::wstring text;
    DWORD bytes;
    bool fromAnotherThread;
    bool operator==(const Received&) const = default;
};

// The lobby's main window as the player finds it; it may answer a send by calling back.
class StandInLobby : public kvwin::Wnd {
public:
    StandInLobby() {
        CreateEx(0, karvo::copydata::kDialogClass, karvo::copydata::kLobbyWindowTitle, WS_POPUP, 0, 0, 10, 10, nullptr);
    }
    ~StandInLobby() override { DestroyWindow(); }
    std::vector<Received> Got() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_got;
    }
    void Forget() {
        std::lock_guard<std::mutex> lock(m_lock);
        m_got.clear();
    }
    std::function<void(const Received&)> answer;

protected:
    BOOL OnCopyData(HWND, COPYDATASTRUCT* data) override {
        Received received{data->dwData, L"", data->cbData, ::InSendMessage() != FALSE};
        if (data->cbData > 0) karvo::copydata::DecodeText(*data, received.text);
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_got.push_back(received);
        }
        if (answer) answer(received);
        return TRUE;
    }

private:
    std::mutex m_lock;
    std::vector<Received> m_got;
};

class ChargeDialogs : public DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        Queue().kind = 1;
        Queue().songId = L"A1024";
        Queue().songName = L"后来";
        m_lobby.Forget();   // the main dialog's hello
    }
    StandInLobby m_lobby;
};

TEST_F(ChargeDialogs, TheRechargePageOpensWithTheMembersKeyAsOneArgument) {
    StandInOpener opener;
    App().m_serviceAddresses[3] = L"https://pay.example.com/recharge.aspx";
    App().m_strSecretKey = L"k&y=1 2";
    CRechargeDlg recharge(L"CRechargeDlg", nullptr);
    Later([&] {
        const HWND dialog = recharge.GetSafeHwnd();
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 110)));
        ClickControl(dialog, 111);
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, 110)));
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 111)));
        // Once the account record says so, the recharge button is offered again.
        App().m_accountState.rechargeReady = 1;
        EXPECT_TRUE(kvwin::test::PumpUntil([&] { return ::IsWindowVisible(::GetDlgItem(dialog, 111)) != FALSE; }, 3000));
        recharge.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(recharge.DoModal(), IDCANCEL);
    EXPECT_EQ(opener.Opened(), "1\nhttps://pay.example.com/recharge.aspx?secretkey=k%26y%3D1%202\n");
}

TEST_F(ChargeDialogs, TheRechargeButtonsStayWhenNoPageCanOpen) {
    StandInOpener opener;
    App().m_strSecretKey = L"key";
    for (const wchar_t* address : {L"", L"file:///etc/passwd", L"javascript:alert(1)"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(address)));
        App().m_serviceAddresses[3] = address;
        CRechargeDlg recharge(L"CRechargeDlg", nullptr);
        Later([&] {
            const HWND dialog = recharge.GetSafeHwnd();
            ClickControl(dialog, 111);
            Settle(1200);   // past a second of the balance timer, had it started
            EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, 111)));
            EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 110)));
            recharge.EndDialog(IDCANCEL);
        });
        recharge.DoModal();
    }
    EXPECT_FALSE(opener.Ran());
}

TEST_F(ChargeDialogs, TheRechargeDialogAsksTheLobbyAndTakesItsAnswer) {
    CRechargeDlg recharge(L"CRechargeDlg", nullptr);
    // Code 9221 without data; the answer comes back as UM_RECHARGE_STATE: 0 tells the
    // member and swaps the buttons back, 1 ends the dialog.
    Later([&] {
        const HWND dialog = recharge.GetSafeHwnd();
        ::ShowWindow(::GetDlgItem(dialog, 110), SW_SHOW);
        ::ShowWindow(::GetDlgItem(dialog, 111), SW_HIDE);
        ClickControl(dialog, 110);
        EXPECT_EQ(m_lobby.Got(), (std::vector<Received>{{karvo::copydata::COPYDATA_STATE_FLAGS, L"", 0, false}}));
        Later([] {
            const HWND box = ::FindWindow(L"#32770", L"KarvonaPlayer");
            ASSERT_NE(box, nullptr) << "no box";
            ::PostMessage(box, WM_COMMAND, IDOK, 0);
        });
        ::SendMessage(dialog, UM_RECHARGE_STATE, 0, 0);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 110)));
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, 111)));
        ::PostMessage(dialog, UM_RECHARGE_STATE, 1, 0);
    });
    EXPECT_EQ(recharge.DoModal(), IDOK);
}

TEST_F(ChargeDialogs, ARecordingIsChargedFromAThreadFirstAndConfirmedFromTheWindowThread) {
    CDeductionDlgOkCancel deduction(L"CDeductionDlgOkCancel", &Main());
    // The lobby's first answer: the order needs confirming (its text comes later).
    m_lobby.answer = [&](const Received&) {
        if (m_lobby.Got().size() == 1) ::PostMessage(deduction.GetSafeHwnd(), UM_CHARGE_NOTICE, 3, 0);
    };
    const wchar_t* order = L"ORDER-77";
    Later([&] {
        const HWND dialog = deduction.GetSafeHwnd();
        ASSERT_TRUE(kvwin::test::PumpUntil([&] { return ::IsWindowVisible(::GetDlgItem(dialog, 101)) != FALSE; }));
        ::SendMessage(dialog, UM_CHARGE_NOTICE, 3, reinterpret_cast<LPARAM>(order));
        EXPECT_EQ(deduction.GetOrderText(), L"ORDER-77");
        EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(dialog, 102)));
        ClickControl(dialog, 101);
        EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(dialog, 101)));
        ::SendMessage(dialog, UM_CHARGE_NOTICE, 0, 0);
    });
    EXPECT_EQ(deduction.DoModal(), IDOK);
    EXPECT_EQ(deduction.GetSafeHwnd(), nullptr);   // a late answer reaches no dialog
    const std::vector<Received> got = m_lobby.Got();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Received{karvo::copydata::COPYDATA_CHARGE_RECORDING, L"A1024,后来,", 2 * 9 + 2, true}));
    EXPECT_EQ(got[1], (Received{karvo::copydata::COPYDATA_CHARGE_RECORDING, L"A1024,后来,ORDER-77", 2 * 17 + 2, false}));
}

TEST_F(ChargeDialogs, ACodeZeroAnswerEndsTheRecordingsChargeAtOnce) {
    CDeductionDlgOkCancel deduction(L"CDeductionDlgOkCancel", &Main());
    m_lobby.answer = [&](const Received&) { ::PostMessage(deduction.GetSafeHwnd(), UM_CHARGE_NOTICE, 0, 0); };
    EXPECT_EQ(deduction.DoModal(), IDOK);
    EXPECT_EQ(m_lobby.Got().size(), 1u);
}

}  // namespace

namespace {

TEST_F(ChargeDialogs, ADeductionWithoutAConfirmButtonSendsNoRequest) {
    CDeductionDlgOkCancel deduction(L"CDlgOkCancel", &Main());
    Later([&] {
        Settle(200);
        deduction.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(deduction.DoModal(), IDCANCEL);
    EXPECT_TRUE(m_lobby.Got().empty());
}

}  // namespace
