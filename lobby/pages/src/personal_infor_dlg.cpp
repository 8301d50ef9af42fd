// The personal page's window: its opening from the account, its lists and their changes,
// its two tabs and what it draws on them.
#include "lobby/personal_infor_dlg.h"

#include <ctime>

#include "kvgdi/gdi.h"
#include "kvgdi/graphics.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/window_api.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/text_numbers.h"
#include "lobby/tone_names.h"
#include "lobby/window_helpers.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

// Alpha comes first: 0xFE is almost opaque, followed by red 0x00, green 0x47 and blue 0x47. The
// tone text uses the same alpha with its own colour.
constexpr kvgdi::ARGB kTextColor = 0xFE004747;
// Font size for placing the links after the tone text. DrawContent() draws that text at 12 pixels,
// so measuring at 14 leaves some room before the first link.
constexpr float kToneMeasurePixels = 14.0f;
constexpr int kLinkGap = 20;
constexpr const wchar_t* kRetestText = L"重新定调";

// One combo box is created and bound for each id, so every entry needs a control in the page's
// template. The first entry is also what List() falls back to.
constexpr int kListIds[] = {1040, 1024, 1030, 1031, 1032, 1025, 1033, 1026,
                            1034, 1035, 1036, 1027, 1038, 1029, 1037, 1028};

// Where tab 1 and tab 2 draw.
const kvgdi::Rect kEditHeadRect(85, 170, 100, 100);
const kvgdi::RectF kEmailRect(85, 108, 280, 18);
const kvgdi::Rect kPreviewHeadRect(238, 128, 100, 100);
const kvgdi::RectF kPreviewNicknameRect(35, 115, 200, 30);
// Preview lines start here and step by kPreviewLineStep: 175, 205, 235 and so on. With all six
// shown, the last one starts at 325.
constexpr int kPreviewFirstLine = 175;
constexpr int kPreviewLineStep = 30;

// substr() stops at the end of the text, so a shorter one comes back whole.
std::wstring Cut(const std::wstring& text, std::size_t characters) { return text.substr(0, characters); }

// Today's date from the clock in UTC, as "%d-%d-%d".
std::wstring TodayText() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return std::to_wstring(utc.tm_year + 1900) + L"-" + std::to_wstring(utc.tm_mon + 1) + L"-" +
           std::to_wstring(utc.tm_mday);
}

// Uses UTC like TodayText(), so today's year is the top entry of the year list even around New
// Year.
int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return utc.tm_year + 1900;
}

kvgdi::REAL MeasureWidth(const std::wstring& text, kvgdi::Font* font) {
    // Measuring needs a Graphics but draws nothing, so one pixel is enough. The layout starts from
    // a point and has no width limit, so the text is measured on one line unless it holds line
    // breaks.
    kvgdi::Bitmap scratch(1, 1);
    kvgdi::Graphics measure(&scratch);
    kvgdi::RectF box;
    const kvgdi::StringFormat format;
    measure.MeasureString(text.c_str(), int(text.size()), font, kvgdi::PointF(0, 0), &format, &box);
    return box.Width;
}

}  // namespace

CPersonalInforDlg::CPersonalInforDlg(const std::wstring& windowName, CKarvoMobileDlg& main)
    : CLobbyPage(IDD_PERSONAL_INFOR, windowName, &main), m_main(main), m_textBrush(kvgdi::Color(kTextColor)) {
    RegisterPageResources();
    // The boxes are held by pointer, so their addresses stay fixed while the container grows. They
    // become windows later, when DoDataExchange() binds them.
    for (int id : kListIds) m_lists.emplace_back(id, std::make_unique<kvwin::ComboBox>());
    const std::wstring family = detail::ApplicationFamily();
    m_font12 = detail::PixelFont(family, 12);
    m_font20 = detail::PixelFont(family, 20);
    m_format.SetAlignment(kvgdi::StringAlignmentNear);
    // Without wrapping, text too long for its rectangle is cut with an ellipsis instead of running
    // into the line below.
    m_format.SetFormatFlags(kvgdi::StringFormatFlagsNoWrap);
    m_format.SetTrimming(kvgdi::StringTrimmingEllipsisCharacter);
}

CPersonalInforDlg::~CPersonalInforDlg() {
    // The window and its lists go first, because they still use the font deleted below.
    DestroyWindow();
    if (m_listFont != nullptr) ::DeleteObject(m_listFont);
}

kvwin::ComboBox& CPersonalInforDlg::List(int id) {
    for (auto& [listId, list] : m_lists) {
        if (listId == id) return *list;
    }
    // An unknown id yields the first list (1040) instead of an error, so a mistyped id would
    // quietly change the sex list.
    return *m_lists.front().second;
}

std::wstring CPersonalInforDlg::SelectedText(int listId) {
    kvwin::ComboBox& list = List(listId);
    // Without a choice GetCurSel() gives CB_ERR, which is passed on as the row. SavePersonalInfo()
    // therefore tests for a choice before it uses the text.
    return list.GetLBText(list.GetCurSel());
}

void CPersonalInforDlg::DoDataExchange(kvwin::DataExchange* exchange) {
    CLobbyPage::DoDataExchange(exchange);
    kvwin::DDX_Control(exchange, 1018, m_ok);
    kvwin::DDX_Control(exchange, 1006, m_close);
    kvwin::DDX_Control(exchange, 1039, m_editTab);
    kvwin::DDX_Control(exchange, 1022, m_previewTab);
    kvwin::DDX_Control(exchange, 1052, m_nickname);
    // The ids must match those in PersonalPageTemplate(), which also fixes the places of these
    // controls.
    for (auto& [id, list] : m_lists) kvwin::DDX_Control(exchange, id, *list);
}

BOOL CPersonalInforDlg::OnInitDialog() {
    // The base step comes first, since everything below works with the controls as live windows.
    CLobbyPage::OnInitDialog();
    m_layered = 0;
    SetAutoHide(0, m_idleTimeoutMs);

    m_ok.SetSkin(IDB_PERSONAL_OK, IDB_PERSONAL_OK_DOWN, IDB_PERSONAL_OK_OVER);
    m_close.SetSkin(IDB_PERSONAL_CLOSE, IDB_PERSONAL_CLOSE_DOWN, IDB_PERSONAL_CLOSE_OVER);
    m_editTab.SetSkin(IDB_PERSONAL_TAB1, IDB_PERSONAL_TAB1_DOWN, IDB_PERSONAL_TAB1_OVER);
    m_previewTab.SetSkin(IDB_PERSONAL_TAB2, IDB_PERSONAL_TAB2_DOWN, IDB_PERSONAL_TAB2_OVER);
    // These four places repeat the numbers in PersonalPageTemplate(); a button moved there has to
    // be moved here too.
    m_ok.MoveWindow(160, 545, 63, 24);
    m_close.MoveWindow(344, 1, 36, 22);
    m_editTab.MoveWindow(70, 42, 112, 20);
    m_previewTab.MoveWindow(220, 42, 112, 20);
    // The rectangles of the two picture links are copied once and serve the hit tests in
    // OverActiveArea() and OnLButtonDown(). A missing definition leaves its rectangle untouched.
    if (const UIStringDef* own = FindString(kOwnPictureString)) m_ownPictureRect = own->rect;
    if (const UIStringDef* system = FindString(kSystemPictureString)) m_systemPictureRect = system->rect;

    LOGFONTW description{};
    // A negative height asks for characters 13 units high, rather than a cell of 13 that includes
    // internal leading.
    description.lfHeight = -13;
    const std::wstring family = detail::ApplicationFamily();
    // Copies at most one character less than the array holds. The structure was zeroed, so a
    // terminator follows even a name that fills it.
    family.copy(description.lfFaceName, std::size(description.lfFaceName) - 1);
    // The controls just borrow this font. It stays a member until the destructor has destroyed the
    // window.
    m_listFont = ::CreateFontIndirect(&description);
    for (auto& [id, list] : m_lists) list->SetFont(m_listFont);
    m_nickname.SetFont(m_listFont);

    LobbyAccount account;
    {
        LockedLobby lobby = LockLobby();
        // A copy, so the lock is not held while the lists are filled.
        account = lobby->account;
    }
    m_nickname.SetLimitText(kNicknameCharacters);
    // The limit above applies to typing and not to text set by code, so the stored name is cut
    // here as well.
    m_nickname.SetWindowText(Cut(account.nickname.text, kNicknameCharacters).c_str());
    m_cities = LoadCityList(ProgramPath(lobbykit::kCityDictionaryFile));
    const PlaceCodes place = ParsePlaceCodes(account.place.text);
    // The stored codes and the city list have to be in place before FillPlace(), which selects
    // rows by these members and may set some of them to 0.
    m_provinceCode = place.province;
    m_cityCode = place.city;
    m_areaCode = place.area;

    const std::pair<int, int> visibilities[] = {{1024, account.sex.visibility},      {1025, account.birthday.visibility},
                                                {1026, account.marriage.visibility}, {1027, account.place.visibility},
                                                {1029, account.constellation.visibility}, {1028, account.blood.visibility}};
    for (const auto& [id, flag] : visibilities) {
        for (const wchar_t* name : kVisibilityNames) List(id).AddString(name);
        // Flag 1 selects row 0. A flag of 0 gives -1, which clears the choice, and a save then
        // keeps the stored flag.
        List(id).SetCurSel(flag - 1);
    }
    for (const wchar_t* name : kSexNames) List(1040).AddString(name);
    // An account with no sex stored opens on the first row, and so does "1"; other texts select
    // the second.
    List(1040).SetCurSel(account.sex.text == L"1" || account.sex.text.empty() ? 0 : 1);
    FillBirthday();
    for (const wchar_t* name : kMarriageNames) List(1033).AddString(name);
    List(1033).SetCurSel(account.marriage.text == L"1" ? 0 : account.marriage.text == L"2" ? 1 : 2);
    FillPlace();
    for (const wchar_t* name : kConstellations) List(1038).AddString(name);
    // The search covers the whole list. A stored name that isn't there gives CB_ERR, so nothing is
    // selected and a save keeps the stored text; an empty one starts at the first row.
    List(1038).SetCurSel(account.constellation.text.empty() ? 0
                                                           : List(1038).FindStringExact(-1, account.constellation.text.c_str()));
    for (const wchar_t* name : kBloodNames) List(1037).AddString(name);
    const std::wstring blood = account.blood.text == kOtherBlood ? L"其他" : account.blood.text;
    const int bloodRow = List(1037).FindStringExact(-1, blood.c_str());
    // Unlike the constellation, a blood type the list doesn't have selects the first row.
    List(1037).SetCurSel(bloodRow == CB_ERR ? 0 : bloodRow);

    m_tab = 1;
    m_editTab.SetState(TRUE);
    m_previewTab.SetState(FALSE);
    for (int resId : {kRetestToneString, kTestToneString, kTonePageString}) {
        if (UIStringDef* string = FindString(resId)) string->underline = 1;
    }
    // Needs m_tab and the strings set up above; it places the links and decides which of them show
    // before the window appears.
    ShowToneStrings();

    CentreOnScreen();
    ShowWindow(SW_SHOW);
    m_nickname.SetFocus();
    // FALSE keeps the focus just given to the nickname; TRUE would let the dialog move it to its
    // first tab stop.
    return FALSE;
}

void CPersonalInforDlg::FillBirthday() {
    std::wstring birthday;
    {
        LockedLobby lobby = LockLobby();
        birthday = lobby->account.birthday.text;
    }
    std::vector<std::wstring> parts;
    SplitString(L'-', birthday, parts);
    // A text that doesn't split into three parts, an empty one included, is replaced by today's
    // date, so parts[0] to parts[2] exist below.
    if (parts.size() != 3) {
        parts.clear();
        SplitString(L'-', TodayText(), parts);
    }
    kvwin::ComboBox& years = List(1030);
    for (int year = CurrentYear(); year >= kFirstYear; --year) years.AddString(std::to_wstring(year).c_str());
    // A year older than kFirstYear is not found and leaves the list without a choice, which a save
    // reads as "keep the stored birthday".
    years.SetCurSel(years.FindStringExact(-1, parts[0].c_str()));
    kvwin::ComboBox& months = List(1031);
    for (int month = 1; month <= 12; ++month) months.AddString(TwoDigits(std::to_wstring(month)).c_str());
    // Rows are two digits wide, so a stored "3" is searched as "03".
    months.SetCurSel(months.FindStringExact(-1, TwoDigits(parts[1]).c_str()));
    // A year outside the list still decides February by its own number.
    const int year = years.GetCurSel() != CB_ERR ? WideToInt(SelectedText(1030)) : WideToInt(parts[0]);
    // The day rows depend on year and month, so they are filled once both are known and before the
    // day is looked up.
    FillDays(year, WideToInt(SelectedText(1031)));
    kvwin::ComboBox& days = List(1032);
    // A day the filled list lacks, such as 31 in a month of 30 rows, stays unselected rather than
    // moving to another day.
    days.SetCurSel(days.FindStringExact(-1, TwoDigits(parts[2]).c_str()));
}

// Emptying the list drops its choice too, so both callers select a day afterwards.
void CPersonalInforDlg::FillDays(int year, int month) {
    kvwin::ComboBox& days = List(1032);
    days.ResetContent();
    const int count = DaysOfDayList(year, month);
    for (int day = 1; day <= count; ++day) days.AddString(TwoDigits(std::to_wstring(day)).c_str());
}

void CPersonalInforDlg::FillPlace() {
    kvwin::ComboBox& provinces = List(1034);
    for (const CityEntry& entry : m_cities) {
        // Parent code 0 marks the top level, the provinces.
        if (entry.parentCode != 0) continue;
        const int row = provinces.AddString(entry.name.c_str());
        if (entry.code == m_provinceCode) provinces.SetCurSel(row);
    }
    // At opening the lists follow the file's order.
    auto fill = [this](kvwin::ComboBox& list, int parentCode, int& code) {
        const std::vector<int> children = FindChildCodes(m_cities, parentCode);
        if (children.empty()) {
            // code refers to the member itself, so a place without children also clears the stored
            // city or area code.
            code = 0;
            return;
        }
        for (int child : children) {
            const CityEntry* entry = FindChild(m_cities, parentCode, child);
            const int row = list.AddString(entry->name.c_str());
            // A code with no matching child keeps its value but selects no row. SavePersonalInfo()
            // recognises that state and sends the stored codes.
            if (child == code) list.SetCurSel(row);
        }
    };
    // The city goes first: this call may set m_cityCode to 0, which decides whether there are
    // areas to fill.
    fill(List(1035), m_provinceCode, m_cityCode);
    // Without a city there are no areas (code 0 would name the provinces' parent).
    if (m_cityCode != 0) {
        fill(List(1036), m_cityCode, m_areaCode);
    } else {
        m_areaCode = 0;
    }
}

// Refills a list after its parent changed, selects the top row and returns that row's code, or 0
// when there are no children. The caller must store the result, or codes and rows would no longer
// agree.
int CPersonalInforDlg::RefillFromChildren(kvwin::ComboBox& list, int parentCode) {
    list.ResetContent();
    const std::vector<int> children = FindChildCodes(m_cities, parentCode);
    if (children.empty()) return 0;
    // Inserting at the top reverses the order: children A, B, C appear as C, B, A, and C becomes
    // the choice. FillPlace() appends instead.
    for (int child : children) list.InsertString(0, FindChild(m_cities, parentCode, child)->name.c_str());
    list.SetCurSel(0);
    // The code is looked up by the text now in the top row, so it fits what is shown whatever
    // order the rows took.
    const CityEntry* first = FindChildByName(m_cities, parentCode, list.GetLBText(0));
    return first != nullptr ? first->code : 0;
}

void CPersonalInforDlg::OnProvinceChange() {
    // A name that isn't found keeps the previous province code.
    if (const CityEntry* province = FindChildByName(m_cities, 0, SelectedText(1034))) m_provinceCode = province->code;
    m_cityCode = RefillFromChildren(List(1035), m_provinceCode);
    m_areaCode = m_cityCode != 0 ? RefillFromChildren(List(1036), m_cityCode) : 0;
    // With no city the area list was not refilled above, so the areas of the former city have to
    // be removed here.
    if (m_cityCode == 0) List(1036).ResetContent();
    List(1035).Invalidate();
    List(1036).Invalidate();
}

void CPersonalInforDlg::OnCityChange() {
    if (const CityEntry* city = FindChildByName(m_cities, m_provinceCode, SelectedText(1035))) m_cityCode = city->code;
    // Code 0 must not be used as a parent here, since its children are the provinces.
    m_areaCode = m_cityCode != 0 ? RefillFromChildren(List(1036), m_cityCode) : 0;
}

void CPersonalInforDlg::OnAreaChange() {
    if (const CityEntry* area = FindChildByName(m_cities, m_cityCode, SelectedText(1036))) m_areaCode = area->code;
}

void CPersonalInforDlg::SelectConstellationOfDay() {
    const std::wstring name = GetConstellation(SelectedText(1031), SelectedText(1032));
    // With no name for this day, -1 clears the choice.
    List(1038).SetCurSel(name.empty() ? -1 : List(1038).FindStringExact(-1, name.c_str()));
}

void CPersonalInforDlg::OnDateChange() {
    const int month = WideToInt(SelectedText(1031));
    // With no month chosen, 0 is passed instead of a number read from an absent row.
    FillDays(WideToInt(SelectedText(1030)), List(1031).GetCurSel() == CB_ERR ? 0 : month);
    // A new year or month puts the day back to 01: from 31 January, choosing February gives 1
    // February. The constellation follows that day, so it is worked out last.
    List(1032).SetCurSel(0);
    SelectConstellationOfDay();
}

void CPersonalInforDlg::OnDayChange() { SelectConstellationOfDay(); }

BOOL CPersonalInforDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The high word is the notification and the low word the list's id. SetCurSel() sends no such
    // notification, so the handlers can change other lists without calling each other. Lists
    // without a handler are simply read when saving or previewing.
    if (HIWORD(wParam) == CBN_SELCHANGE) {
        switch (LOWORD(wParam)) {
        case 1030:
        case 1031: OnDateChange(); return TRUE;
        case 1032: OnDayChange(); return TRUE;
        case 1034: OnProvinceChange(); return TRUE;
        case 1035: OnCityChange(); return TRUE;
        case 1036: OnAreaChange(); return TRUE;
        default: return TRUE;
        }
    }
    return CLobbyPage::OnCommand(wParam, lParam);
}

void CPersonalInforDlg::OnButtonClick(int id) {
    switch (id) {
    case 1018: SavePersonalInfo(); break;
    case 1006: DestroyWindow(); break;
    case 1039: ShowEditTab(); break;
    case 1022: ShowPreviewTab(); break;
    default: break;
    }
}

BOOL CPersonalInforDlg::PreTranslateMessage(MSG* message) {
    if (message->message == WM_KEYDOWN) {
        // Enter and Escape work from whichever control has the focus. Both may destroy the window,
        // so TRUE ends the handling and the key is not passed on to it.
        if (message->wParam == VK_RETURN) {
            SavePersonalInfo();
            return TRUE;
        }
        if (message->wParam == VK_ESCAPE) {
            DestroyWindow();
            return TRUE;
        }
    }
    return CLobbyPage::PreTranslateMessage(message);
}

std::wstring CPersonalInforDlg::ToneText() const {
    ToneState tone;
    {
        LockedLobby lobby = LockLobby();
        tone = lobby->tone;
    }
    // Empty text stands for an unknown voice key, and ShowToneStrings() and DrawContent() rely on
    // that. A known one reads as sex, level name and pitch, for example ending in "(220Hz)".
    if (tone.known == 0) return {};
    return std::wstring(tone.sex == 1 ? L"男" : L"女") + ToneLevelName(tone.level) + L"(" + std::to_wstring(tone.hertz) +
           L"Hz)";
}

void CPersonalInforDlg::ShowToneStrings() {
    const std::wstring tone = ToneText();
    UIStringDef* anchor = FindString(kToneTextString);
    UIStringDef* retest = FindString(kRetestToneString);
    UIStringDef* page = FindString(kTonePageString);
    if (!tone.empty() && anchor != nullptr && retest != nullptr && page != nullptr) {
        const std::unique_ptr<kvgdi::Font> measureFont = detail::PixelFont(detail::ApplicationFamily(), kToneMeasurePixels);
        const LONG linkWidth = LONG(MeasureWidth(kRetestText, measureFont.get()) + 0.5f);
        // Adding 0.5 rounds to the nearest pixel. With the anchor at 100, a text of 87.6 and links
        // 56 wide, the first link spans 188 to 244 and the second starts at 264.
        const LONG left = anchor->rect.left + LONG(MeasureWidth(tone, measureFont.get()) + 0.5f);
        // Just the horizontal edges move, and they are worked out from the anchor, which stays
        // put. Calling this again therefore doesn't shift the links further.
        retest->rect = RECT{left, retest->rect.top, left + linkWidth, retest->rect.bottom};
        const LONG pageLeft = retest->rect.right + kLinkGap;
        page->rect = RECT{pageLeft, page->rect.top, pageLeft + linkWidth, page->rect.bottom};
    }
    const bool known = !tone.empty();
    // The strings work in two opposite pairs: a known key shows the retest and page links, an
    // unknown one the test link and the notice.
    ShowString(kRetestToneString, known ? 1 : 0);
    ShowString(kTonePageString, known ? 1 : 0);
    ShowString(kTestToneString, known ? 0 : 1);
    ShowString(kNoToneString, known ? 0 : 1);
}

// The controls are child windows and would cover the preview drawn on the page. Hidden ones keep
// their text and choice, which PreviewLines() goes on reading.
void CPersonalInforDlg::ShowLists(bool show) {
    for (auto& [id, list] : m_lists) list->ShowWindow(show ? SW_SHOW : SW_HIDE);
    m_nickname.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CPersonalInforDlg::ShowEditTab() {
    // Set first, because UpdateTabLook() and the painting go by m_tab.
    m_tab = 1;
    ShowToneStrings();
    m_editTab.SetState(TRUE);
    m_previewTab.SetState(FALSE);
    UpdateTabLook();
    ShowLists(true);
}

void CPersonalInforDlg::ShowPreviewTab() {
    m_tab = 2;
    // All four tone strings go, whichever pair was showing; ShowEditTab() brings the right pair
    // back through ShowToneStrings().
    for (int resId : {kTestToneString, kRetestToneString, kNoToneString, kTonePageString}) ShowString(resId, 0);
    m_previewTab.SetState(TRUE);
    m_editTab.SetState(FALSE);
    ShowLists(false);
    UpdateTabLook();
}

void CPersonalInforDlg::UpdateTabLook() {
    const bool edit = m_tab == 1;
    ShowString(kOwnPictureString, edit ? 1 : 0);
    ShowString(kSystemPictureString, edit ? 1 : 0);
    m_records.background.imageName = edit ? L"Tab1BK" : L"Tab23BK";
    // Loads the picture named on the line above, so the name has to be set first; the full redraw
    // then shows it.
    LoadBackground(m_records.background.stretch);
    RedrawRect(nullptr);
}

std::vector<std::wstring> CPersonalInforDlg::PreviewLines() {
    // A line appears when its visibility list stands on the first name. The lists are read rather
    // than the account, so choices not yet saved are previewed too.
    auto shown = [this](int visibilityId) { return SelectedText(visibilityId) == kVisibilityNames[0]; };
    // A province without cities, or a city without areas, has an empty list, and this word fills
    // the gap between the dashes.
    auto orNone = [](const std::wstring& text) { return text.empty() ? std::wstring(L"无") : text; };
    std::vector<std::wstring> lines;
    if (shown(1024)) lines.push_back(L"性别:  " + SelectedText(1040));
    if (shown(1025)) lines.push_back(L"出生日期:  " + SelectedText(1030) + L"-" + SelectedText(1031) + L"-" + SelectedText(1032));
    if (shown(1026)) lines.push_back(L"婚姻状况:  " + SelectedText(1033));
    if (shown(1027)) {
        lines.push_back(L"现居地:  " + SelectedText(1034) + L"-" + orNone(SelectedText(1035)) + L"-" +
                        orNone(SelectedText(1036)));
    }
    if (shown(1029)) lines.push_back(L"星座:  " + SelectedText(1038));
    if (shown(1028)) lines.push_back(L"血型:  " + SelectedText(1037));
    return lines;
}

void CPersonalInforDlg::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    std::shared_ptr<const kvgdi::Bitmap> head;
    std::wstring email;
    {
        LockedLobby lobby = LockLobby();
        // The copied shared pointer keeps the picture alive while it is drawn, even if the lobby
        // gets another one after the lock is released.
        head = lobby->headPicture;
        email = lobby->account.email;
    }
    // DrawImage() is called with a non-const pointer, while the lobby shares its picture as const.
    // Without a picture this is null and the image is left out.
    auto* picture = const_cast<kvgdi::Bitmap*>(head.get());
    if (m_tab == 1) {
        if (picture != nullptr) graphics->DrawImage(picture, kEditHeadRect);
        graphics->DrawString(email.c_str(), -1, m_font12.get(), kEmailRect, &m_format, &m_textBrush);
        const std::wstring tone = ToneText();
        // The text starts at the anchor's left edge, the same point from which ShowToneStrings()
        // places the links behind it.
        if (const UIStringDef* anchor = FindString(kToneTextString); anchor != nullptr && !tone.empty()) {
            const kvgdi::SolidBrush brush(kvgdi::Color(0xFE, anchor->red, anchor->green, anchor->blue));
            graphics->DrawString(tone.c_str(), -1, m_font12.get(),
                                 kvgdi::PointF(kvgdi::REAL(anchor->rect.left), kvgdi::REAL(anchor->rect.top)), &m_format,
                                 &brush);
        }
        return;
    }
    if (picture != nullptr) graphics->DrawImage(picture, kPreviewHeadRect);
    // Read from the edit control, so the preview shows the name as typed, saved or not.
    const std::wstring nickname = m_nickname.GetWindowText();
    graphics->DrawString(nickname.c_str(), -1, m_font20.get(), kPreviewNicknameRect, &m_format, &m_textBrush);
    int y = kPreviewFirstLine;
    for (const std::wstring& line : PreviewLines()) {
        graphics->DrawString(line.c_str(), -1, m_font12.get(), kvgdi::RectF(35, kvgdi::REAL(y), 600, 30), &m_format,
                             &m_textBrush);
        // Hidden items yield no line at all, so the ones after them move up without a gap.
        y += kPreviewLineStep;
    }
}

}  // namespace lobby
