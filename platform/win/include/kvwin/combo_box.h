// The standard drop-down list ("ComboBox" with CBS_DROPDOWNLIST): a box showing the chosen
// row that opens a list of rows below itself. The CB_ messages fill and query it; the
// member's choices (a click in the list, the arrow keys, a typed first letter) tell the
// parent CBN_SELCHANGE, while CB_SETCURSEL from the program tells nobody, as on Windows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kvwin/wnd.h"

inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;

inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;      // wParam row, lParam a buffer of GETLBTEXTLEN + 1 characters
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;   // wParam row, or -1 for the end
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SELECTSTRING = 0x014D;   // the first row after wParam that begins with the text
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;   // the first row after wParam equal to the text
inline constexpr LRESULT CB_ERR = -1;

inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

namespace kvwin {

class ComboDropList;

class ComboBox : public Wnd {
public:
    // At most this many rows show at once; the list scrolls for the rest.
    static constexpr int kVisibleRows = 10;

    ComboBox();
    ~ComboBox() override;

    BOOL Create(DWORD style, const RECT& rect, Wnd* parent, UINT id);

    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    // The chosen row, or CB_ERR when none is chosen.
    int GetCurSel() const;
    // Chooses the row (-1: none); CB_ERR for a row that does not exist (nothing chosen then).
    int SetCurSel(int index);
    void GetLBText(int index, std::wstring& text) const;
    std::wstring GetLBText(int index) const;
    // Searches after the row startAfter (-1: from the top) and wraps around; CB_ERR when
    // no row matches. Letters compare without case.
    int FindStringExact(int startAfter, const wchar_t* text) const;
    int SelectString(int startAfter, const wchar_t* prefix);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void TakeClassState(Wnd& previous) override;

private:
    friend class ComboDropList;

    void Paint();
    void Notify(WORD code);
    // A choice of the member: chooses the row and tells the parent when it changed.
    void ChooseByMember(int index);
    void OpenList();
    // Closes the list; the parent hears CBN_SELENDOK (taken) or CBN_SELENDCANCEL, then CBN_CLOSEUP.
    void CloseList(bool taken);
    int RowStartingWith(wchar_t character) const;
    int RowHeight() const;

    std::vector<std::wstring> m_rows;
    int m_selected = -1;
    bool m_focused = false;
    std::unique_ptr<ComboDropList> m_list;         // while dropped
    std::unique_ptr<ComboDropList> m_closedList;   // closed, until the box's next message deletes it
};

}  // namespace kvwin
