// The system head pictures: 28 pictures in a grid of four rows of seven; the member picks
// one and sees it in two previews. OK makes the picked one the pending head picture and
// its file the main window's chosen head picture path, for the personal page to upload.
#pragma once

#include <array>
#include <string>

#include "lobbykit/lobby_kit.h"
#include "lobbykit/lobby_page.h"

namespace lobby {

class CKarvoMobileDlg;

class CSysHeadIcon : public CLobbyPage {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 4;
    static constexpr int kCellSide = 40;
    static constexpr int kCellStep = 55;
    static constexpr POINT kFirstCell{32, 73};

    CSysHeadIcon(kvwin::Wnd* parent, const std::wstring& windowName, CKarvoMobileDlg& main);

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void LoadImages() override;

    // The cell under a point of the client area, or -1 between and around the cells.
    static int CellAt(POINT point);
    static RECT CellRect(int index);
    int ChosenIndex() const { return m_chosen; }

protected:
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    CKarvoMobileDlg& m_main;
    std::array<kvgdi::Bitmap*, lobbykit::kHeadIconCount> m_pictures{};   // the picture store's
    int m_chosen = -1;
};

}  // namespace lobby
