// The head picture editor: the member opens a picture, zooms and moves it in the view,
// places the square over the wanted part and saves it as a 100 x 100 PNG into the head
// picture folder; the caller's bitmap slot then holds the saved picture. Only the part of
// the picture that shows is ever drawn, from the opened picture itself, so zooming in
// costs no more memory than the view.
#pragma once

#include <memory>
#include <string>

#include "kvgdi/brush.h"
#include "kvgdi/image.h"
#include "lobby/editor_view.h"
#include "lobbykit/lobby_page.h"

namespace lobby {

class CImageEditerDlg : public CLobbyPage {
public:
    static constexpr int kHeadSide = 100;
    // Pictures larger than this are refused before they are decoded (a 50-megapixel photo
    // decodes into 200 MB).
    static constexpr int kPictureMaxSide = 16384;
    static constexpr long long kPictureMaxPixels = 50'000'000;

    // The result's file name without extension, and the caller's slot (may be null).
    CImageEditerDlg(const std::wstring& baseName, std::unique_ptr<kvgdi::Bitmap>* resultSlot);
    ~CImageEditerDlg() override;

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The open step: a file chosen, read and fitted. A cancel closes the editor while it
    // has no picture; a file that is no readable picture keeps what was there.
    void OpenPicture();
    // Loads and fits the file; false, with nothing changed, when it is no picture.
    bool LoadPicture(const std::wstring& path);
    void ZoomIn();
    void ZoomOut();
    // Button 103: writes the PNG (the folder made when missing), fills the slot and ends
    // with IDOK; a failed write says so and leaves the slot and the result as they were.
    void SaveHeadImage();

    const EditorView& View() const { return m_view; }
    // The view as last drawn and the preview drawn from it (null before a picture).
    const kvgdi::Bitmap* ViewBitmap() const { return m_viewBitmap.get(); }
    const kvgdi::Bitmap* PreviewBitmap() const { return m_preview.get(); }
    std::wstring ResultPath() const;

protected:
    BOOL OnInitDialog() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnDestroy() override;

    // The file dialog; tests answer it themselves. False when nothing was chosen.
    virtual bool ChoosePictureFile(std::wstring& path);

private:
    // The view and the preview drawn anew from the picture, the offset and the square.
    void RenderView();

    std::wstring m_baseName;
    std::unique_ptr<kvgdi::Bitmap>* m_resultSlot;
    std::wstring m_picturePath;
    std::unique_ptr<kvgdi::Bitmap> m_picture;
    EditorView m_view;
    std::unique_ptr<kvgdi::Bitmap> m_viewBitmap;
    std::unique_ptr<kvgdi::Bitmap> m_preview;
    kvgdi::Pen m_framePen;
    bool m_movingSquare = false;
    bool m_panning = false;
    POINT m_lastPoint{};
};

}  // namespace lobby
