// The main window's member panel: what it draws from the account, the pointer over its
// active areas, clicks on them, the signature label, and the account's arrival.
#include <algorithm>

#include "kvgdi/brush.h"
#include "kvgdi/graphics.h"
#include "kvwin/messages.h"
#include "kvwin/shell.h"
#include "kvwin/styles.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_app.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/member_notices.h"
#include "lobby/pages.h"
#include "lobby/player_link.h"
#include "lobbykit/lobby_skin_button.h"
#include "uikit/kit_utilities.h"
#include "window_helpers.h"

namespace lobby {

using detail::GrownRect;
using detail::PointInRect;

namespace {

// The top byte is alpha, then red, green and blue: kMoneyColor is alpha 254, red 255, green 84,
// blue 0.
constexpr kvgdi::ARGB kNicknameColor = 0xFEFFFFFF;
constexpr kvgdi::ARGB kToneColor = 0xFE1C4056;
constexpr kvgdi::ARGB kFigureColor = 0xFE3E799E;
constexpr kvgdi::ARGB kPeriodColor = 0xFE80A3AD;
constexpr kvgdi::ARGB kMoneyColor = 0xFEFF5400;

// Levels 1 to 5 index the table directly, so 3 gives 中音; slot 0 is filler. The range check keeps
// other numbers from reading outside the six entries and turns them into empty text.
const wchar_t* LevelName(int level) {
    static const wchar_t* const kNames[] = {L"", L"低音", L"中低音", L"中音", L"中高音", L"高音"};
    return level >= 1 && level <= 5 ? kNames[level] : L"";
}

// The word "null" as text counts as no value, just like an empty string.
std::wstring OrNone(const std::wstring& text) { return text.empty() || text == L"null" ? L"无" : text; }


// What the panel draws, copied out of the lobby's data so the lock is not held while drawing.
struct PanelFacts {
    // The account and tone are full copies, while the picture is shared: the pointer held here
    // keeps the bitmap alive through the drawing even if the lobby's data gets another one
    // meanwhile.
    LobbyAccount account;
    ToneState tone;
    std::shared_ptr<const kvgdi::Bitmap> headPicture;
};

PanelFacts TakePanelFacts() {
    // The lock lasts until the function returns, after the copies are made, so the three parts
    // belong to the same moment.
    LockedLobby lobby = LockLobby();
    return PanelFacts{lobby->account, lobby->tone, lobby->headPicture};
}

}  // namespace

// The area UpdateHover redraws when the pointer enters or leaves the head picture.
RECT CKarvoMobileDlg::HeadPictureHoverRect() const { return GrownRect(m_headRect, 5); }

// Draws from one snapshot of the account, so a change arriving midway can't mix old and new
// values. Values are placed relative to the labels of the page definition; images and fonts that
// are missing are skipped one by one.
void CKarvoMobileDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    const PanelFacts facts = TakePanelFacts();
    const LobbyAccount& account = facts.account;
    const bool gold = account.goldMic != 0;

    // A width above 0 draws inside a box, 40 high unless a height is given; without a width the
    // text starts at a point and is not bounded.
    auto text = [&](const std::wstring& value, kvgdi::Font* font, kvgdi::ARGB color, kvgdi::REAL x, kvgdi::REAL y,
                     kvgdi::REAL width = 0, kvgdi::REAL height = 0) {
        if (value.empty() || font == nullptr) return;
        const kvgdi::SolidBrush brush{kvgdi::Color(color)};
        if (width > 0) {
            graphics->DrawString(value.c_str(), -1, font, kvgdi::RectF(x, y, width, height > 0 ? height : 40), &m_format,
                                 &brush);
        } else {
            graphics->DrawString(value.c_str(), -1, font, kvgdi::PointF(x, y), &m_format, &brush);
        }
    };
    // A text beside one of the definition's labels, moved right by dx.
    auto beside = [&](int resId, int dx, const std::wstring& value, kvgdi::Font* font, kvgdi::ARGB color,
                      kvgdi::REAL width = 0) {
        // A label missing from the definition leaves its value out. The label's shown flag is not
        // looked at, so a value whose label can be hidden needs its own condition, as the gold
        // ones have.
        const UIStringDef* label = FindString(resId);
        if (label == nullptr) return;
        text(value, font, color, kvgdi::REAL(label->rect.left + dx), kvgdi::REAL(label->rect.top), width);
    };

    text(account.nickname.text, m_font20.get(), kNicknameColor, 145, 75, 150, 25);
    if (facts.tone.known != 0) {
        // Sex 1, level 3 and 220 hertz read 男中音(220Hz). Any sex other than 1 reads 女, and a level
        // outside 1 to 5 just drops the middle part.
        const std::wstring tone = std::wstring(facts.tone.sex == 1 ? L"男" : L"女") + LevelName(facts.tone.level) + L"(" +
                                  std::to_wstring(facts.tone.hertz) + L"Hz)";
        text(tone, m_font15.get(), kToneColor, 40, 170);
    }
    // The same goldMic test decides in OnUserDataReady whether these labels are shown. The two
    // must stay in step, or values would stand without labels.
    if (gold) {
        beside(kLevelString, 45, std::to_wstring(account.level), m_font12Second.get(), kFigureColor);
        beside(kExperienceString, 45, std::to_wstring(account.experience), m_font12Second.get(), kFigureColor);
    }
    beside(kVideoCountString, 45, std::to_wstring(account.uploadedVideoCount), m_font12Second.get(), kFigureColor);
    beside(kReviewCountString, 45, std::to_wstring(account.reviewCount), m_font12Second.get(), kFigureColor);
    beside(kFreeSongsString, 105, std::to_wstring(account.freeSongsLeft), m_font12Second.get(), kFigureColor);
    beside(kFreeRecordingsString, 105, std::to_wstring(account.freeRecordingsLeft), m_font12Second.get(), kFigureColor);
    beside(kPeriodString, 58, account.periodText, m_font11.get(), kPeriodColor, 130);
    beside(kBalanceString, 88, account.balance, m_font12Second.get(), kMoneyColor);
    if (gold) {
        beside(kGoldMicString, 98, L"金麦克", m_font12Second.get(), kMoneyColor);
        if (const UIStringDef* label = FindString(kGoldMicString); label != nullptr && m_goldMicYOver != nullptr) {
            graphics->DrawImage(m_goldMicYOver, kvgdi::INT(label->rect.left + 78), kvgdi::INT(label->rect.top - 3));
        }
        beside(kDueDateString, 65, OrNone(account.dueDate), m_font12Second.get(), kMoneyColor);
        beside(kPayTypeString, 65, OrNone(account.payType), m_font12Second.get(), kFigureColor);
    }

    // The frame reaches 16 beyond the picture. Order matters: the plain frame, then the hover
    // frame over it, then the picture, so neither frame covers the picture.
    const RECT frame = GrownRect(m_headRect, 16);
    const kvgdi::Rect frameRect(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
    if (m_frameOver != nullptr) graphics->DrawImage(m_frameOver, frameRect);
    if (m_overHead != 0 && m_frame != nullptr) graphics->DrawImage(m_frame, frameRect);
    if (facts.headPicture) {
        // DrawImage takes a pointer to a non-const bitmap while the snapshot shares it as const,
        // hence the cast. The picture is scaled to fill m_headRect.
        graphics->DrawImage(const_cast<kvgdi::Bitmap*>(facts.headPicture.get()),
                            kvgdi::Rect(m_headRect.left, m_headRect.top, m_headRect.right - m_headRect.left,
                                        m_headRect.bottom - m_headRect.top));
    }
    // Four images for two questions: is the member gold, and is the pointer over the icon.
    kvgdi::Bitmap* goldIcon = gold ? (m_overGoldMic != 0 ? m_goldMicYOver : m_goldMicY)
                                   : (m_overGoldMic != 0 ? m_goldMicNOver : m_goldMicN);
    if (goldIcon != nullptr) {
        graphics->DrawImage(goldIcon, kvgdi::Rect(m_goldMicRect.left, m_goldMicRect.top,
                                                  m_goldMicRect.right - m_goldMicRect.left,
                                                  m_goldMicRect.bottom - m_goldMicRect.top));
    }
}

// Fits the signature into its label by measuring it, and gives the tooltip the full text. Does
// nothing when the control is missing or is not a CLobbySkinButton.
void CKarvoMobileDlg::SetSignatureText(const std::wstring& text) {
    auto* label = dynamic_cast<CLobbySkinButton*>(GetDlgItem(kSignatureLabelId));
    if (label == nullptr) return;
    RECT client{};
    label->GetClientRect(&client);
    const kvgdi::REAL width = kvgdi::REAL(client.right - client.left);
    // Measuring needs a Graphics but no drawing surface of any size, so a one pixel bitmap will
    // do.
    kvgdi::Bitmap scratch(1, 1);
    kvgdi::Graphics measure(&scratch);
    auto widthOf = [&](const std::wstring& part) {
        kvgdi::RectF box;
        // Font and format must match those the label draws with, or the cut falls in the wrong
        // place.
        measure.MeasureString(part.c_str(), int(part.size()), m_font12.get(), kvgdi::PointF(0, 0), &m_format, &box);
        return box.Width;
    };
    std::wstring shown = text;
    // Text exactly as wide as the label is kept whole. Otherwise, with a label 100 wide the limit
    // is 77: ten characters of 12 each measure 120, six measure 72 and still pass, seven measure
    // 84 and stop the loop, so seven are kept and the dots follow.
    if (widthOf(text) > width) {
        // The shortest beginning wider than the label less room for the dots.
        std::size_t length = 0;
        while (length < text.size() && widthOf(text.substr(0, length)) <= width - 23) ++length;
        shown = text.substr(0, length) + L"...";
    }
    label->SetWindowText(shown.c_str());
    label->SetToolTipText(text);
    label->Invalidate();
}

// Returns what the label shows, so a long signature comes back shortened and ending in dots.
std::wstring CKarvoMobileDlg::SignatureLabelText() const {
    const kvwin::Wnd* label = GetDlgItem(kSignatureLabelId);
    return label != nullptr ? label->GetWindowText() : std::wstring();
}

// The value is drawn to the right of its label, outside the label's own rectangle, so the area is
// widened to at least 240: a label from 100 to 160 is repainted from 100 to 340. A wider label
// keeps its own edge.
void CKarvoMobileDlg::RepaintString(int resId) {
    if (const UIStringDef* string = FindString(resId)) {
        RECT area = string->rect;
        area.right = std::max<LONG>(area.right, area.left + 240);
        RedrawRect(&area);
    }
}

// Switches the labels that concern gold members alone. The repaint is needed when hiding too, as
// it wipes the old label and the value beside it.
void CKarvoMobileDlg::ShowMembershipStrings(bool goldMember) {
    for (int resId : {kLevelString, kExperienceString, kGoldMicString, kDueDateString, kPayTypeString}) {
        if (UIStringDef* string = FindString(resId)) string->shown = goldMember ? 1 : 0;
        RepaintString(resId);
    }
}

// The prompt exists once OnUserDataReady has created it; before that, or if its creation failed, a
// call does nothing.
void CKarvoMobileDlg::ShowUpgradePrompt(bool show) {
    if (!m_upgradePrompt || m_upgradePrompt->GetSafeHwnd() == nullptr) return;
    if (!show) {
        m_upgradePrompt->ShowWindow(SW_HIDE);
        return;
    }
    RECT anchor{};
    // Control 107 gives the anchor even while OnToneState keeps it hidden, since a hidden window
    // still has its rectangle. Without the control, the main window's corner serves.
    if (kvwin::Wnd* button = GetDlgItem(107)) {
        button->GetWindowRect(&anchor);
    } else {
        GetWindowRect(&anchor);
    }
    const UIBackgroundDef& record = m_upgradePrompt->BackgroundRecord();
    // The definition's left and top are offsets from the anchor: an anchor at 400 and a left of 20
    // put the prompt at 420 on the screen. SWP_NOACTIVATE keeps the focus where it was while the
    // pointer merely passes over.
    m_upgradePrompt->SetWindowPos(HWND_TOPMOST, anchor.left + record.left, anchor.top + record.top, record.width,
                                  record.height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Compares each area with its remembered state and repaints on a change alone; mouse moves arrive
// in streams, and repainting on each would be wasteful.
void CKarvoMobileDlg::UpdateHover(POINT point) {
    const int overHead = PointInRect(m_headRect, point) ? 1 : 0;
    if (overHead != m_overHead) {
        m_overHead = overHead;
        RECT around = HeadPictureHoverRect();
        RedrawRect(&around);
    }
    bool toneKnown;
    {
        // The inner block lets go of the lock before anything is repainted.
        LockedLobby lobby = LockLobby();
        toneKnown = lobby->tone.known != 0;
    }
    auto hoverString = [&](int resId, bool& over) {
        UIStringDef* string = FindString(resId);
        // An unknown tone or a hidden string counts as not hovered, so an underline left from
        // before is taken away at the next move.
        const bool now = toneKnown && string != nullptr && string->shown != 0 && PointInRect(string->rect, point);
        if (now == over) return;
        over = now;
        if (string != nullptr) string->underline = now ? 1 : 0;
        RepaintString(resId);
    };
    hoverString(kToneLinkString, m_overToneLink);
    hoverString(kToneTestString, m_overToneTest);
    const int overGold = PointInRect(m_goldMicRect, point) ? 1 : 0;
    if (overGold != m_overGoldMic) {
        m_overGoldMic = overGold;
        // Called on entering and on leaving, so the prompt is not positioned again while the
        // pointer stays on the icon.
        ShowUpgradePrompt(overGold != 0);
        RECT around = GrownRect(m_goldMicRect, 2);
        RedrawRect(&around);
    }
}

void CKarvoMobileDlg::OnMouseMove(UINT flags, POINT point) {
    UpdateHover(point);
    CLobbyPage::OnMouseMove(flags, point);
}

// A click anywhere on the panel first ends signature editing and brings the label back. Then the
// first area that holds the point wins, and a point in none of them drags the window.
void CKarvoMobileDlg::OnLButtonDown(UINT flags, POINT point) {
    if (m_signDialog) HideSignDialogEdit(*m_signDialog);
    if (kvwin::Wnd* label = GetDlgItem(kSignatureLabelId)) label->ShowWindow(SW_SHOW);
    bool toneKnown;
    bool gold;
    {
        LockedLobby lobby = LockLobby();
        toneKnown = lobby->tone.known != 0;
        gold = lobby->account.goldMic != 0;
    }
    const UIStringDef* toneLink = FindString(kToneLinkString);
    const UIStringDef* toneTest = FindString(kToneTestString);
    if (PointInRect(m_headRect, point)) {
        // A page that is still open is kept, so repeated clicks don't stack up pages. One whose
        // window is gone is replaced.
        if (!m_personalPage || m_personalPage->GetSafeHwnd() == nullptr) m_personalPage = OpenPersonalPage(*this);
    } else if (toneKnown && toneLink != nullptr && PointInRect(toneLink->rect, point)) {
        detail::OpenWebPage(kWebTone, true);
    } else if (toneKnown && toneTest != nullptr && PointInRect(toneTest->rect, point)) {
        // The link stands in for button 107, which OnToneState hides when it shows the link, and
        // so runs the same click handler.
        OnButtonClick(107);
    } else if (PointInRect(m_goldMicRect, point)) {
        detail::OpenWebPage(gold ? kWebExperience : kWebMemberHelp, true);
    } else {
        detail::DragWindow(*this, point);
    }
    CLobbyPage::OnLButtonDown(flags, point);
}

// Brings the window in line with a newly arrived account. All that is needed is copied under one
// short lock, so windows are created and the player is told with the lock released.
LRESULT CKarvoMobileDlg::OnUserDataReady(WPARAM, LPARAM) {
    bool gold;
    std::wstring signature;
    karvo::copydata::AccountStateRecord record;
    {
        LockedLobby lobby = LockLobby();
        gold = lobby->account.goldMic != 0;
        signature = lobby->account.signature;
        record = lobby->stateRecord;
    }
    ShowMembershipStrings(gold);

    // The tip and the prompt are built anew because gold and ordinary members use different
    // definitions. The old one is destroyed first, and the new one is kept only if its window was
    // created, so a non-null pointer means that Create succeeded.
    m_tipMoney.reset();
    auto tip = std::make_unique<CTipMoney>(gold ? L"CTipMoney_Y" : L"CTipMoney_N", this);
    if (tip->Create(IDD_TIP_MONEY, this)) m_tipMoney = std::move(tip);
    m_upgradePrompt.reset();
    auto prompt = std::make_unique<CShengjiDlg>(gold ? L"CShengjiDlg_Y" : L"CShengjiDlg_N", nullptr);
    if (prompt->Create(IDD_UPGRADE_PROMPT, nullptr)) m_upgradePrompt = std::move(prompt);

    // An empty signature is shown as the kNoSignature text.
    if (m_signDialog) SetSignDialogText(*m_signDialog, signature.empty() ? std::wstring(kNoSignature) : signature);
    RedrawRect(nullptr);
    // This reaches a player that is already running; one that starts later gets the lobby's record
    // when it reports COPYDATA_PLAYER_READY.
    const COPYDATASTRUCT data{karvo::copydata::COPYDATA_STATE_RECORD, sizeof record, &record};
    SendToPlayer(data);
    return 0;
}

// Three outcomes: wParam 1 shows the tone links in place of button 107, whatever the lobby holds;
// otherwise an unknown tone brings back the button and hides the links; a known tone leaves both
// alone and offers control 111.
LRESULT CKarvoMobileDlg::OnToneState(WPARAM wParam, LPARAM) {
    kvwin::Wnd* test = GetDlgItem(107);
    kvwin::Wnd* retry = GetDlgItem(111);
    bool known;
    {
        LockedLobby lobby = LockLobby();
        known = lobby->tone.known != 0;
    }
    if (wParam == 1) {
        ShowString(kToneLinkString, 1);
        ShowString(kToneTestString, 1);
        if (test != nullptr) {
            // Disabled as well as hidden, so it can't be reached from the keyboard either; the
            // branch below undoes both.
            test->EnableWindow(FALSE);
            test->ShowWindow(SW_HIDE);
        }
    } else if (!known) {
        ShowString(kToneLinkString, 0);
        ShowString(kToneTestString, 0);
        if (test != nullptr) {
            test->EnableWindow(TRUE);
            test->ShowWindow(SW_SHOW);
        }
    } else if (retry != nullptr) {
        retry->EnableWindow(TRUE);
        retry->ShowWindow(SW_SHOW);
    }
    RedrawRect(nullptr);
    return 0;
}

}  // namespace lobby
