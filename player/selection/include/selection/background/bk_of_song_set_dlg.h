// The song background settings: what plays behind the lyrics (the song's music video, an
// animation, the camera, or a slide show of one of the member's photo albums) and the
// switch that asks again before each recording. As a page ("CBKOfSongSetDlg") it sits on a
// menu stack; as the chooser ("CDlgBKSel") a recording runs it modally, and only OK closes
// it. Every choice goes at once into the application's state.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/named_page.h"
#include "kvgdi/brush.h"
#include "kvgdi/font.h"
#include "kvgdi/string_format.h"
#include "kvwin/tooltip.h"

class CBKOfSongSetDlg : public CNamedPage {
public:
    static constexpr int kItemCount = 5;       // 0 music video, 1 animation, 2 camera, 3 photo album, 4 ask switch
    static constexpr int kPhotoItem = 3;
    static constexpr int kAskItem = 4;
    static constexpr int kOkByKey = 5;
    static constexpr int kOkByMouse = 6;
    static constexpr int kAlbumSlots = 4;
    static constexpr int kFocusAnchor = 300;
    static constexpr int kOkButton = 301;
    static constexpr UINT_PTR kTimerCameraRecheck = 65546;
    static constexpr UINT kCameraRecheckMs = 500;

    // The photo album maker run modally for a new album; gives the saved album's name, or
    // an empty text when none was saved. It may read the opener's album names.
    using AlbumMaker = std::function<std::wstring(CBKOfSongSetDlg& opener)>;
    static void SetAlbumMaker(AlbumMaker maker);

    CBKOfSongSetDlg(const std::wstring& windowName, kvwin::Wnd* parent);

    // The four album name slots (empty without an album) and how many hold one.
    const std::array<std::wstring, kAlbumSlots>& AlbumNames() const { return m_albumNames; }
    int AlbumCount() const { return m_albumCount; }
    int FocusedItem() const { return m_focusItem; }
    int AlbumCursor() const { return m_albumCursor; }
    int AlbumAction() const { return m_albumAction; }
    bool Expanded() const { return m_expanded; }
    const RECT& ItemRect(int item) const { return m_items[item].rect; }
    const RECT& AlbumRowRect(int row) const { return m_albumRows[row]; }

    void LoadAlbumNames();
    void SelectMode(int mode);
    void ShowMessage(const std::wstring& text);

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    void DrawContent(kvgdi::Graphics* graphics) override;

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    struct ChoiceItem {
        RECT rect{};
        std::wstring text;
        int mode = 0;   // 0: the ask switch
    };

    bool OnKey(UINT key);
    void Enter();
    void EnterPhotoItem();
    void MakeNewAlbum();
    void UseAlbum(int index);
    void DeleteAlbum(int index);
    void Collapse();   // unless an album is the current background
    void FocusControl(int id);
    void RedrawChoiceArea();
    void SetToolTipText(const std::wstring& text);
    void DrawAlbumRows(kvgdi::Graphics& graphics);

    std::array<ChoiceItem, kItemCount> m_items;
    std::array<std::wstring, kAlbumSlots> m_albumNames;
    int m_albumCount = 0;
    std::array<RECT, kAlbumSlots + 1> m_albumRows{};
    std::array<std::wstring, kAlbumSlots + 1> m_rowLabels;
    int m_focusItem = 0;
    int m_albumCursor = -1;
    int m_albumAction = -1;
    bool m_expanded = false;
    RECT m_choiceArea{56, 62, 375, 356};
    std::unique_ptr<kvgdi::Font> m_itemFont;
    kvgdi::SolidBrush m_white{kvgdi::Color(0xFFFFFFFF)};
    kvgdi::StringFormat m_format;
    kvwin::ToolTip m_toolTip;
    std::wstring m_toolTipText;
};
