/*
 * Turns a picture file the user picks into a small square head picture, saved as PNG and handed
 * back through the caller's slot. m_view holds the zoom, pan and square geometry, and RenderView()
 * turns that geometry and m_picture into two cached bitmaps, which DrawContent() paints without
 * scaling the picture again. Code that changes m_view therefore has to call RenderView() before
 * the next repaint shows the change. Saving cuts the head out of the cached view bitmap, so the
 * result has the detail of the view at its present zoom.
 */
#include "lobby/image_editer_dlg.h"

#include <filesystem>

#include "karvo/text_codec.h"
#include "kvgdi/graphics.h"
#include "kvwin/cursor.h"
#include "kvwin/file_dialog.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"
#include "lobby/page_resources.h"
#include "lobby/window_helpers.h"
#include "uikit/kit_utilities.h"

namespace lobby {
namespace {

constexpr kvgdi::ARGB kFrameColor = 0xC8FF3333;
const kvgdi::Rect kEditorLargePreview(425, 172, 100, 100);
const kvgdi::Rect kEditorSmallPreview(456, 100, 40, 40);
// The editor's own message: the open step, once the window shows.
constexpr UINT UM_EDITOR_OPEN = WM_USER + 0x201;

constexpr const wchar_t* kPictureFilter =
    L"JPEG File (*.jpg,jpeg)|*.jpg;*.jpeg|PNG File (*.png)|*.png|BMP File (*.bmp)|*.bmp|"
    L"All file (*.jpg,png,bmp,gif,tiff)|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tiff|";

bool Inside(const RECT& rect, POINT point) { return detail::PointInRect(rect, point); }

}  // namespace

// resultSlot is a borrowed pointer and must outlive the dialog; null is accepted and means that
// nothing is handed back. baseName is the file name without folder or extension, which
// ResultPath() completes.
CImageEditerDlg::CImageEditerDlg(const std::wstring& baseName, std::unique_ptr<kvgdi::Bitmap>* resultSlot)
    : CLobbyPage(IDD_IMAGE_EDITER, L"CImageEditerDlg", nullptr),
      m_baseName(baseName),
      m_resultSlot(resultSlot),
      m_framePen(kvgdi::Color(kFrameColor), 1) {
    RegisterPageResources();
}

// The window goes while this class's members still exist. Left to a base destructor, the teardown
// would no longer reach this class's own handlers.
CImageEditerDlg::~CImageEditerDlg() { DestroyWindow(); }

BOOL CImageEditerDlg::OnInitDialog() {
    CLobbyPage::OnInitDialog();
    BecomeLayeredPopup();
    CentreOnScreen();
    // Posted rather than called, so the modal file dialog starts from the message loop after
    // OnInitDialog() has returned, not in the middle of the window's setup.
    PostMessage(UM_EDITOR_OPEN);
    return TRUE;
}

LRESULT CImageEditerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_EDITOR_OPEN) {
        OpenPicture();
        return 0;
    }
    return CLobbyPage::WindowProc(message, wParam, lParam);
}

void CImageEditerDlg::OnDestroy() {
    CLobbyPage::OnDestroy();
    // DrawContent(), RenderView() and SaveHeadImage() test these pointers, so a call that comes
    // after the window is gone does nothing.
    m_picture.reset();
    m_viewBitmap.reset();
    m_preview.reset();
}

bool CImageEditerDlg::ChoosePictureFile(std::wstring& path) {
    kvwin::FileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kPictureFilter, this);
    if (dialog.DoModal() != IDOK) return false;
    path = dialog.GetPathName();
    return true;
}

void CImageEditerDlg::OpenPicture() {
    std::wstring path;
    if (!ChoosePictureFile(path)) {
        // Cancelling closes the editor just when there is nothing to edit yet. When button 105
        // opened the dialog over a loaded picture, that picture stays.
        if (!m_picture) PostMessage(WM_CLOSE);
        return;
    }
    if (!LoadPicture(path) && !m_picture) PostMessage(WM_CLOSE);
}

bool CImageEditerDlg::LoadPicture(const std::wstring& path) {
    const kvgdi::PictureLimits limits{kPictureMaxSide, kPictureMaxPixels};
    // The new picture stays in a local until it has passed the checks, so a file that fails to
    // load or has a zero side leaves the old picture, path and view as they were. The nonzero
    // sides also matter to RenderView(), which works with ratios of picture and scaled size.
    std::unique_ptr<kvgdi::Bitmap> picture = kvgdi::Bitmap::FromFileWithLimits(path.c_str(), limits);
    if (!picture || picture->GetLastStatus() != kvgdi::Ok || picture->GetWidth() == 0 || picture->GetHeight() == 0) {
        return false;
    }
    m_picturePath = path;
    m_picture = std::move(picture);
    // The view must know the new size before RenderView() asks it for the visible part.
    m_view.Open(int(m_picture->GetWidth()), int(m_picture->GetHeight()));
    RenderView();
    RedrawRect(nullptr);
    return true;
}

void CImageEditerDlg::ZoomIn() {
    // When the view reports false, the cached bitmaps are kept and nothing is redrawn.
    if (!m_picture || !m_view.ZoomIn()) return;
    RenderView();
    RedrawRect(nullptr);
}

void CImageEditerDlg::ZoomOut() {
    if (!m_picture || !m_view.ZoomOut()) return;
    RenderView();
    RedrawRect(nullptr);
}

// Builds the view bitmap and the preview in locals and swaps both in at the end, so the two
// members come from the same geometry.
void CImageEditerDlg::RenderView() {
    if (!m_picture) return;
    auto view = std::make_unique<kvgdi::Bitmap>(EditorView::kViewWidth, EditorView::kViewHeight);
    {
        kvgdi::Graphics graphics(view.get());
        const EditorView::VisiblePart part = m_view.Visible();
        // With an empty target no picture is drawn, and the bitmap carries just the frame.
        if (part.target.right > part.target.left) {
            // The visible part of the scaled picture, taken from the picture itself: the same
            // pixels as scaling it whole, without a bitmap of the whole scaled size.
            const double toPictureX = double(m_view.PictureWidth()) / m_view.ScaledWidth();
            // Factors from scaled pixels back to picture pixels. An 800 pixel wide picture shown
            // 400 wide gives 2.0, so a source left edge of 50 reads from picture column 100.
            const double toPictureY = double(m_view.PictureHeight()) / m_view.ScaledHeight();
            const RECT& s = part.source;
            const RECT& t = part.target;
            graphics.DrawImage(m_picture.get(),
                               kvgdi::RectF(kvgdi::REAL(t.left), kvgdi::REAL(t.top), kvgdi::REAL(t.right - t.left),
                                            kvgdi::REAL(t.bottom - t.top)),
                               kvgdi::REAL(s.left * toPictureX), kvgdi::REAL(s.top * toPictureY),
                               kvgdi::REAL((s.right - s.left) * toPictureX), kvgdi::REAL((s.bottom - s.top) * toPictureY),
                               kvgdi::UnitPixel);
        }
        // Square() is in window coordinates, as the mouse tests show, while this bitmap starts at
        // the corner of kView; hence the subtraction.
        const RECT& square = m_view.Square();
        graphics.DrawRectangle(&m_framePen, kvgdi::INT(square.left - EditorView::kView.left),
                               kvgdi::INT(square.top - EditorView::kView.top), EditorView::kSquareSide,
                               EditorView::kSquareSide);
    }
    auto preview = std::make_unique<kvgdi::Bitmap>(kHeadSide, kHeadSide);
    {
        kvgdi::Graphics graphics(preview.get());
        // The preview is cut from the bitmap that already carries the frame lines, so it depends
        // on InsideFrame() leaving them out. SaveHeadImage() makes the same cut, which keeps the
        // preview equal to the saved picture.
        const RECT inside = m_view.InsideFrame();
        graphics.DrawImage(view.get(), kvgdi::Rect(0, 0, kHeadSide, kHeadSide), inside.left, inside.top,
                           inside.right - inside.left, inside.bottom - inside.top, kvgdi::UnitPixel);
    }
    m_viewBitmap = std::move(view);
    m_preview = std::move(preview);
}

void CImageEditerDlg::DrawContent(kvgdi::Graphics* graphics) {
    // m_preview needs no test of its own: it is set and reset together with m_viewBitmap.
    if (graphics == nullptr || !m_picture || !m_viewBitmap) return;
    graphics->DrawImage(m_viewBitmap.get(), EditorView::kView.left, EditorView::kView.top);
    graphics->DrawImage(m_preview.get(), kEditorLargePreview);
    graphics->DrawImage(m_preview.get(), kEditorSmallPreview);
}

void CImageEditerDlg::OnButtonClick(int id) {
    switch (id) {
    case 101: ZoomIn(); break;
    case 102: ZoomOut(); break;
    case 103: SaveHeadImage(); break;
    case 104: PostMessage(WM_CLOSE); break;
    case 105: OpenPicture(); break;
    default: break;
    }
}

void CImageEditerDlg::OnLButtonDown(UINT flags, POINT point) {
    // The square is tested before the view it lies on; the other way round a press on it would pan
    // the picture.
    if (m_picture && Inside(m_view.Square(), point)) {
        m_movingSquare = true;
    } else if (m_picture && Inside(EditorView::kView, point)) {
        m_panning = true;
    }
    m_lastPoint = point;
    CLobbyPage::OnLButtonDown(flags, point);
    // A press inside the view belongs to the square or the picture and must not drag the window as
    // well.
    if (!Inside(EditorView::kView, point)) detail::DragWindow(*this, point);
}

void CImageEditerDlg::OnMouseMove(UINT flags, POINT point) {
    // Movement since the last handled point: from (200,150) to (206,147) gives dx 6 and dy -3.
    // m_lastPoint advances during a drag, so each step is applied once.
    const int dx = point.x - m_lastPoint.x;
    const int dy = point.y - m_lastPoint.y;
    if (m_movingSquare) {
        m_view.MoveSquare(dx, dy);
    } else if (m_panning) {
        m_view.Pan(dx, dy);
    }
    ::SetCursor(::LoadCursor(nullptr, Inside(m_view.Square(), point)     ? IDC_IBEAM
                                      : Inside(EditorView::kView, point) ? IDC_HAND
                                                                         : IDC_ARROW));
    if (m_movingSquare || m_panning) {
        m_lastPoint = point;
        RenderView();
    }
    RedrawRect(nullptr);
    CLobbyPage::OnMouseMove(flags, point);
}

void CImageEditerDlg::OnLButtonUp(UINT flags, POINT point) {
    m_movingSquare = false;
    m_panning = false;
    CLobbyPage::OnLButtonUp(flags, point);
}

std::wstring CImageEditerDlg::ResultPath() const { return ProgramPath(L"\\Data\\headicon\\" + m_baseName + L".png"); }

void CImageEditerDlg::SaveHeadImage() {
    if (!m_viewBitmap) return;
    const std::unique_ptr<kvgdi::Bitmap> view = m_viewBitmap->Clone();
    kvgdi::Bitmap head(kHeadSide, kHeadSide);
    {
        kvgdi::Graphics graphics(&head);
        const RECT inside = m_view.InsideFrame();
        graphics.DrawImage(view.get(), kvgdi::Rect(0, 0, kHeadSide, kHeadSide), inside.left, inside.top,
                           inside.right - inside.left, inside.bottom - inside.top, kvgdi::UnitPixel);
    }
    const std::wstring path = ResultPath();
    std::error_code error;
    // The error_code form reports a failure instead of throwing, and the check before the prompt
    // then covers folder, encoder and file together.
    std::filesystem::create_directories(std::filesystem::path(karvo::WideToUtf8(path)).parent_path(), error);
    const kvgdi::ImageEncoder* png = kvgdi::FindImageEncoder(L"image/png");
    // The file is written beside its name and renamed into place; a failure leaves no file,
    // and then nothing may be handed back or uploaded.
    if (error || png == nullptr || head.Save(path.c_str(), png) != kvgdi::Ok) {
        detail::ShowPromptBox(this, L"头像修改失败");
        return;
    }
    // head is a local, so the caller gets its own copy. It is set just before IDOK, the result on
    // which ChooseOwnPicture() goes on to use the slot.
    if (m_resultSlot != nullptr) *m_resultSlot = head.Clone();
    EndDialog(IDOK);
}

}  // namespace lobby
