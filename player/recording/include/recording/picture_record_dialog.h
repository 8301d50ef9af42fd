// CPictureRecordDlg: the photo album maker. The member browses the desktop, "my computer"
// and their folders for pictures ten to a page, chooses at least three (kept in a list
// eight to a page), names the album, and the maker composes each chosen picture onto the
// record background and writes the album file. The background settings page runs it:
//
//   CPictureRecordDlg maker(L"CPictureView", mainDialog);
//   maker.SetKnownAlbumNames(namesOfTheSettingsPage);
//   maker.DoModal();
//   const std::wstring& made = maker.AlbumName();   // empty: no album was saved
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kvgdi/brush.h"
#include "uikit/list_base.h"

namespace recording {
class PictureBrowser;
}

class CPictureRecordDlg : public CListBase {
public:
    static constexpr UINT IDD = 174;

    CPictureRecordDlg(const std::wstring& windowName, kvwin::Wnd* parent);
    ~CPictureRecordDlg() override;

    // The album names the opener already shows (its name dialog refuses them too).
    void SetKnownAlbumNames(std::vector<std::wstring> names) { m_knownNames = std::move(names); }
    // The saved album's name; empty until an album was saved.
    const std::wstring& AlbumName() const { return m_albumName; }

    // Asks for the name, composes the chosen pictures and writes the album; false when
    // the member cancelled the name or a picture or the album could not be written.
    bool SaveAlbum();

    // How the name is asked for (the name dialog until set): the name, or nothing when the
    // member cancelled.
    using NameQuestion = std::function<std::optional<std::wstring>(CPictureRecordDlg& maker)>;
    void SetNameQuestion(NameQuestion question) { m_askName = std::move(question); }
    // The main dialog's tip (text item, display ms, text, ARGB); the message dialogs' until set.
    using Tip = std::function<void(int item, int displayMs, const std::wstring& text, unsigned argb)>;
    void SetTip(Tip tip) { m_tip = std::move(tip); }
    const std::vector<std::wstring>& KnownAlbumNames() const { return m_knownNames; }

    // What the member sees.
    recording::PictureBrowser& Browser() { return *m_browser; }
    int FocusIndex() const { return m_focus; }
    bool ListFocus() const { return m_listFocus; }
    int ButtonRow() const { return m_buttonRow; }
    bool GridPageButtonsShown() const { return m_gridButtonsShown; }
    bool ListPageButtonsShown() const { return m_listButtonsShown; }
    RECT CellRect(int cell) const;
    RECT ListRowRect(int row) const;

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;

private:
    // Keys.
    bool OnKey(UINT key);
    void MoveLeftRight(bool right);
    void MoveUp();
    void MoveDown();
    void FocusCell(int cell);
    void FocusListRow(int row);
    void FocusButton(int row, int id);
    void ReturnToList();
    void ReturnToGrid();
    void ReturnFromButtons();
    // Acts on the cell or row with the focus (Enter).
    void Activate();
    void RemoveFocusedFromList();
    void AfterPlaceChanged();
    void AfterListChanged();
    void ShowPageButtons(int first, int second, bool shown);
    void RepaintFocus(int oldFocus, bool oldList);
    // Mouse.
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    bool OverButton(POINT screenPoint);
    // Drawing.
    void DrawCells(kvgdi::Graphics& graphics);
    void DrawList(kvgdi::Graphics& graphics);
    void DrawPageNumbers(kvgdi::Graphics& graphics);
    kvgdi::Bitmap* Thumbnail(const std::wstring& path);
    void ShowTip(const std::wstring& text);

    std::unique_ptr<recording::PictureBrowser> m_browser;
    std::vector<std::wstring> m_knownNames;
    std::wstring m_albumName;
    NameQuestion m_askName;
    Tip m_tip;
    int m_focus = 0;
    int m_previousFocus = 0;
    bool m_listFocus = false;
    int m_buttonRow = 0;      // 0 none, 1 the page buttons, 2 save and close
    int m_buttonColumn = 0;
    bool m_gridButtonsShown = false;
    bool m_listButtonsShown = false;
    std::map<std::wstring, kvgdi::Bitmap*> m_pictures;   // the skin's, by name
    kvgdi::SolidBrush m_white{kvgdi::Color(0xFFFFFFFF)};
    kvgdi::SolidBrush m_highlight{kvgdi::Color(0xFFB3FFFF)};
    // The shown page's pictures, decoded once at their cell's size (by page and place).
    std::map<std::wstring, std::unique_ptr<kvgdi::Bitmap>> m_thumbnails;
    int m_thumbnailPage = -1;
};
