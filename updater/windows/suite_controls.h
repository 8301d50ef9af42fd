// The controls of the updater's two windows in the suite's look: texts drawn over the
// dark ground or a picture, flat push buttons, pictures and the progress bar.
#pragma once

#include <kvwin/button.h>
#include <kvwin/static_control.h>
#include <kvwin/wnd.h>

#include "ui/picture.h"

namespace updater {

// Takes a placeholder control of the dialog: its place (parent coordinates) and whether it
// was visible; the placeholder is destroyed, so a control of the program's own takes its id.
bool TakePlaceholder(kvwin::Wnd& dialog, UINT id, RECT* rect, bool* visible);

// Fills the window's client area with the suite's dark ground (its background erase).
void FillWithGround(kvwin::Wnd& window, HDC dc);

// A text control that draws its text in the suite's colours and lets what lies below show.
class SuiteText : public kvwin::Static {
public:
    // The family and size (pixels) to draw with; quiet texts take the muted colour.
    void SetLook(const wchar_t* family, float pixelSize, bool quiet) {
        m_family = family;
        m_pixelSize = pixelSize;
        m_quiet = quiet;
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    const wchar_t* m_family = L"宋体";
    float m_pixelSize = 13.0f;
    bool m_quiet = false;
};

// A push button drawn flat: an outline, its caption, lighter under the mouse.
class FlatButton : public kvwin::Button {
protected:
    void DrawItem(DRAWITEMSTRUCT* item) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseLeave() override;

private:
    bool m_over = false;
};

// A picture of the program's resources, stretched over the control.
class PictureCtrl : public kvwin::Wnd {
public:
    bool Create(int resourceId, const RECT& rect, bool visible, kvwin::Wnd* parent, UINT id);
    const ZPicture& Picture() const { return m_picture; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC) override { return TRUE; }

private:
    ZPicture m_picture;
};

// The download's progress, 0..100.
class ProgressCtrl : public kvwin::Wnd {
public:
    bool Create(const RECT& rect, kvwin::Wnd* parent, UINT id);
    void SetRange(int low, int high);
    void SetPos(int position);
    int GetPos() const { return m_position; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC) override { return TRUE; }

private:
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
};

}  // namespace updater
