// The signature window: a child of the main window laid over its member panel that shows
// nothing but its edit, over the signature label while the member edits. Leaving the edit
// sends a changed signature to the pay service (6315) as the profile field HEART.
#pragma once

#include <string>

#include "kvwin/dialog.h"
#include "kvwin/edit.h"

namespace lobby {

class CKarvoMobileDlg;

class CSignDialog : public kvwin::Dialog {
public:
    static constexpr int kEditId = 1022;
    static constexpr int kSignatureCharacters = 150;

    explicit CSignDialog(CKarvoMobileDlg& main);
    ~CSignDialog() override;

    void SetText(const std::wstring& text);
    std::wstring Text() const { return m_edit.GetWindowText(); }
    void ShowEdit();
    void HideEdit();
    bool EditShown() const { return m_edit.IsWindowVisible() != FALSE; }
    kvwin::Edit& EditControl() { return m_edit; }

    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(kvwin::DataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnEraseBkgnd(HDC dc) override;
    void OnPaint() override;

private:
    void OnSignSetFocus();
    void SaveSignature();

    CKarvoMobileDlg& m_main;
    kvwin::Edit m_edit;
    HFONT m_font = nullptr;
};

}  // namespace lobby
