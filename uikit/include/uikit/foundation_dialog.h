// The base of every skinned window: a dialog made from a template and a window name whose
// UI definition gives its place, background, buttons, texts, pictures and the placement of
// its template's controls. It turns button clicks into one virtual call and swallows raw
// key presses, so each window decides what its keys do.
#pragma once

#include <optional>
#include <string>

#include "kvwin/dialog.h"
#include "uikit/focus_manage.h"
#include "uikit/ui_window_records.h"

namespace kvgdi {
class Graphics;
}

// Messages every skinned window answers, by the program's numbers (kit_context.h).
// Command ids 10 to 5000 are buttons: they reach OnButtonClick.
inline constexpr int kFirstButtonCommand = 10;
inline constexpr int kLastButtonCommand = 5000;

class CKarvoFoundationDlg : public kvwin::Dialog {
public:
    // Builds the records from the window's definition; a window without one reports
    // "初始化窗口%s的UI失败!" and works without skinned elements.
    CKarvoFoundationDlg(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent);
    ~CKarvoFoundationDlg() override;

    virtual void ClosePage() {}
    // The BACKGROUND picture: from the picture store as it is, else from the skin picture
    // folder, fitted to the window in three parts when stretching. 1 when one is in place.
    virtual int LoadBackground(int stretch);
    // Makes the buttons (the smallest id gets the focus) and places the template's controls.
    virtual void CreateControls();
    // For windows that are not layered pages: the background stretched over the client
    // area, the title, then the texts.
    virtual int PaintBackground(HDC dc);
    virtual void DrawStrings(kvgdi::Graphics* graphics);
    virtual void OnButtonClick(int /*id*/) {}

    // Rebuilds the records from the definition; 0 (nothing changed) without one.
    int LoadUIDefinition();
    UIStringDef* FindString(int resId) const { return m_records.FindString(resId); }
    UIImageDef* FindImage(const std::wstring& name) const { return m_records.FindImage(name); }
    // Shows or hides the text and repaints its rectangle.
    void ShowString(int resId, int shown);
    void ClearStrings() { m_records.strings.clear(); }
    void ClearImages() { m_records.images.clear(); }

    const std::wstring& WindowName() const { return m_windowName; }
    UIWindowRecords& Records() { return m_records; }
    const UIBackgroundDef& BackgroundRecord() const { return m_records.background; }
    CFocusManage& FocusGrid() { return m_focus; }

    // Keys go to the accelerator table in force; every key-down is consumed.
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Invalidates (with erasing) a rectangle of the client area; pages repaint their image.
    virtual void RepaintArea(const RECT& rect);

    std::wstring m_windowName;
    UIWindowRecords m_records;
    CFocusManage m_focus;
    // A title given by the page's opener: it outlasts rebuilds of the records.
    std::optional<std::wstring> m_openerTitle;

private:
    void ReportMissingDefinition() const;
    void RedrawNow();
};
