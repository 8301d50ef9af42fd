// The signature window over the main window: what leaving its edit sends, and keys that
// neither close it nor save.
#include <gtest/gtest.h>

#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/sign_dialog.h"
#include "support/page_fixture.h"
#include "support/page_services.h"

namespace {

using lobby::CSignDialog;
using lobby::LockLobby;
using lobby::test::RequestFields;
using lobby::test::StandInServices;
using uikit::test::Settle;

class SignDialogTest : public lobby::test::PageTest {
protected:
    // Needs the main window, so OpenMain() comes first. The dialog belongs to m_main, so the
    // reference must not outlive that window.
    CSignDialog& Sign() {
        auto* sign = dynamic_cast<CSignDialog*>(m_main->m_signDialog.get());
        EXPECT_NE(sign, nullptr);
        return *sign;
    }
};

TEST_F(SignDialogTest, LeavingTheEditSendsAChangedSignatureOnceAndKeepsItInTheAccount) {
    StandInServices services(*m_app);
    OpenMain();
    m_main->ShowWindow(SW_SHOW);
    {
        auto lobby = LockLobby();
        lobby->account.signature = L"老歌";
        lobby->session.signedInAccount = L"member@karvo.example";
    }
    CSignDialog& sign = Sign();
    EXPECT_FALSE(sign.EditShown());
    struct Step {
        const char* what;
        std::wstring shown;    // the edit's text when it is shown
        std::wstring typed;    // after the focus came
        std::wstring left;     // the edit's text after leaving
        std::size_t sent;      // 6315 requests so far
    };
    // The account starts with the second step's text, so leaving with it is no change. The sent
    // column is a running total, 0, 0 and then 1, so the order of the steps matters.
    const Step steps[] = {
        {"the placeholder empties, an empty edit gets it back", lobby::kNoSignature, L"", lobby::kNoSignature, 0},
        {"the signature unchanged", L"老歌", L"老歌", L"老歌", 0},
        {"a new signature", L"老歌", L"新歌 & <more>", L"新歌 & <more>", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        sign.SetText(step.shown);
        m_main->OnButtonClick(lobby::kSignatureLabelId);
        ASSERT_TRUE(sign.EditShown());
        EXPECT_EQ(::GetFocus(), sign.EditControl().GetSafeHwnd());
        if (step.shown == lobby::kNoSignature) {
            EXPECT_EQ(sign.Text(), L"");
        }
        // Typed after the click gave the edit the focus, because that is when the placeholder is
        // emptied.
        sign.EditControl().SetWindowText(step.typed.c_str());
        // Enter and Esc change nothing while the member types.
        for (UINT key : {VK_RETURN, VK_ESCAPE}) {
            // The key goes straight to PreTranslateMessage(); TRUE says it was consumed there and
            // needs no dispatch.
            MSG press{sign.EditControl().GetSafeHwnd(), WM_KEYDOWN, key, 0, 0, {}};
            EXPECT_TRUE(sign.PreTranslateMessage(&press));
        }
        EXPECT_TRUE(sign.EditShown());
        // A click on the panel leaves the edit.
        m_main->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300));
        Settle(20);
        EXPECT_FALSE(sign.EditShown());
        EXPECT_EQ(sign.Text(), step.left);
        if (step.sent > 0) {
            ASSERT_TRUE(services.WaitFor(6315, step.sent));
        }
        // WaitFor() is content with at least the expected number. This further pause gives a
        // surplus request time to arrive, and the exact comparison then catches it, also in the
        // steps that expect none.
        Settle(50);
        EXPECT_EQ(services.server.RequestsFor(6315).size(), step.sent);
    }
    // Rows() has already undone the XML escaping, so HEART compares with the text as typed,
    // ampersand and angle brackets included.
    const RequestFields expected{{"EMAIL", "member@karvo.example"}, {"USERID", "u42"}, {"HEART", "新歌 & <more>"}};
    EXPECT_EQ(services.Rows(6315).back(), expected);
    EXPECT_EQ(LockLobby()->account.signature, L"新歌 & <more>");
    EXPECT_EQ(m_main->SignatureLabelText(), L"新歌 & <more>");
}

TEST_F(SignDialogTest, ThePointerPassesThroughTheWindowToThePanelBeneath) {
    OpenMain();
    CSignDialog& sign = Sign();
    // HTTRANSPARENT carries the hit test on to the window beneath in the same thread, so this
    // window does not hold the click.
    EXPECT_EQ(sign.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(200, 200)), HTTRANSPARENT);
    EXPECT_EQ(sign.GetStyle() & WS_CHILD, WS_CHILD);
}

}  // namespace
