/*
 * Shows a grid of ready-made head pictures and lets the member pick one by clicking a cell.
 * LoadImages fills the picture table that drawing and confirming read, and a click stores the
 * cell's index as the choice and repaints. Until a cell is chosen, the previews show the head
 * picture held in the shared lobby state. Confirming puts a copy of the chosen picture into that
 * state as pending and its file path into the main window; cancelling writes neither.
 */
#include "lobby/sys_head_icon.h"

#include <cwchar>

#include "kvgdi/graphics.h"
#include "lobby/lobby_state.h"
#include "lobby/main_dlg.h"
#include "lobby/page_resources.h"
#include "lobby/window_helpers.h"
#include "uikit/image_res_manager.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

const kvgdi::Rect kIconLargePreview(425, 172, 100, 100);
const kvgdi::Rect kIconSmallPreview(456, 100, 40, 40);
// A picture missing from the skin leaves its cell an empty frame.
constexpr kvgdi::ARGB kMissingFrame = 0xFF46505F;

std::wstring Formatted(const wchar_t* format, int index) {
    wchar_t text[128];
    std::swprintf(text, std::size(text), format, index);
    return text;
}

}  // namespace

CSysHeadIcon::CSysHeadIcon(kvwin::Wnd* parent, const std::wstring& windowName, CKarvoMobileDlg& main)
    : CLobbyPage(IDD_SYS_HEAD_ICON, windowName, parent), m_main(main) {
    RegisterPageResources();
}

BOOL CSysHeadIcon::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    CentreOnScreen();
    return TRUE;
}

void CSysHeadIcon::LoadImages() {
    CImageResManager* store = CImageResManager::GetInstance();
    for (int index = 0; index < lobbykit::kHeadIconCount; ++index) {
        m_pictures[std::size_t(index)] = store->GetImage(Formatted(lobbykit::kHeadIconPictureFormat, index));
    }
}

// Cells run row by row: index kColumns is the first cell of the second row. Drawing and hit
// testing both take their places from here, so they cannot drift apart.
RECT CSysHeadIcon::CellRect(int index) {
    const int row = index / kColumns;
    const int column = index % kColumns;
    const LONG left = kFirstCell.x + kCellStep * column;
    const LONG top = kFirstCell.y + kCellStep * row;
    return RECT{left, top, left + kCellSide, top + kCellSide};
}

// Gives -1 for a point outside the cells, including the gaps if the step is wider than a cell.
int CSysHeadIcon::CellAt(POINT point) {
    for (int index = 0; index < kColumns * kRows; ++index) {
        if (detail::PointInRect(CellRect(index), point)) return index;
    }
    return -1;
}

void CSysHeadIcon::DrawContent(kvgdi::Graphics* graphics) {
    if (graphics == nullptr) return;
    const kvgdi::Pen missing(kvgdi::Color(kMissingFrame), 1);
    for (int index = 0; index < kColumns * kRows; ++index) {
        const RECT cell = CellRect(index);
        const kvgdi::Rect place(cell.left, cell.top, kCellSide, kCellSide);
        if (kvgdi::Bitmap* picture = m_pictures[std::size_t(index)]) {
            graphics->DrawImage(picture, place);
        } else {
            // The frame is a pixel smaller than the cell because the pen draws its right and
            // bottom lines at left plus width and top plus height.
            graphics->DrawRectangle(&missing, kvgdi::Rect(cell.left, cell.top, kCellSide - 1, kCellSide - 1));
        }
    }
    // The shared pointer is copied under the lock and keeps the picture alive afterwards, so the
    // drawing below does not hold up other users of the lobby state.
    std::shared_ptr<const kvgdi::Bitmap> current;
    {
        LockedLobby lobby = LockLobby();
        current = lobby->headPicture;
    }
    // A chosen cell whose picture is missing leaves both previews blank; it does not fall back to
    // the current head picture.
    auto* preview = m_chosen >= 0 ? m_pictures[std::size_t(m_chosen)] : const_cast<kvgdi::Bitmap*>(current.get());
    if (preview != nullptr) {
        graphics->DrawImage(preview, kIconLargePreview);
        graphics->DrawImage(preview, kIconSmallPreview);
    }
}

void CSysHeadIcon::OnLButtonDown(UINT flags, POINT point) {
    const int cell = CellAt(point);
    if (cell >= 0) {
        m_chosen = cell;
        RedrawRect(nullptr);
    }
    CLobbyPage::OnLButtonDown(flags, point);
    detail::DragWindow(*this, point);
}

// Confirming without a choice still ends with IDOK but leaves the pending picture and the path as
// they were.
void CSysHeadIcon::OnButtonClick(int id) {
    switch (id) {
    case 101:
        if (m_chosen >= 0) {
            if (kvgdi::Bitmap* picture = m_pictures[std::size_t(m_chosen)]) {
                // The copy is made before the lock is taken, which keeps the locked stretch down
                // to a pointer move.
                std::shared_ptr<const kvgdi::Bitmap> pending(picture->Clone());
                LockedLobby lobby = LockLobby();
                lobby->pendingHeadPicture = std::move(pending);
            }
            m_main.m_chosenHeadPicturePath = ProgramPath(Formatted(lobbykit::kHeadIconFileFormat, m_chosen));
        }
        EndDialog(IDOK);
        break;
    case 102:
    case 103: EndDialog(IDCANCEL); break;
    default: break;
    }
}

}  // namespace lobby
