// The lobby's drop-down list: a layered popup of 17-pixel rows under the pointer's row
// picture. Its owner fills it, sets its owner id and width, places and shows it; a click
// chooses the hovered row, tells the parent (UM_LIST_SELECTED) and hides the list.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "lobbykit/lobby_page.h"

inline constexpr UINT IDD_MY_LIST = 141;

class CMyListDlg : public CLobbyPage {
public:
    static constexpr int kRowHeight = 17;
    static constexpr const wchar_t* kRowImage = L"ListBoxBlock";

    CMyListDlg(const std::wstring& windowName, kvwin::Wnd* parent);

    // Stores the text under the row and counts one more item, also for a row stored before.
    void SetItemText(int index, const std::wstring& text);
    std::wstring GetItemText(int index) const;
    void RemoveAll();
    int ItemCount() const { return m_itemCount; }

    int m_hoveredRow = 0;
    int m_selectedRow = 0;
    int m_width = 164;
    int m_ownerId = 0;

    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    std::map<int, std::wstring> m_items;
    int m_itemCount = 0;
    kvgdi::Bitmap* m_rowImage = nullptr;   // the picture store's
    std::unique_ptr<kvgdi::Font> m_font;
    kvgdi::SolidBrush m_textBrush;
    kvgdi::StringFormat m_format;
};
