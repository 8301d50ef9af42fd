// The lobby's skinned text field: the kit's edit in the lobby's colours and 12-pixel font,
// with a normal and an active background (active while focused or under the pointer), and
// a 20-character view of longer texts that follows the caret. Tab and Enter take the caret
// away and still move the dialog's focus; Esc is swallowed.
#pragma once

#include <string>

#include "uikit/alpha_edit.h"

class CLobbyAlphaEdit : public CAlphaEdit {
public:
    // The most characters the edit shows at once.
    static constexpr int kViewLength = 20;

    CLobbyAlphaEdit();

    // Both borrowed from the picture store; the normal one shows now.
    void SetBackgrounds(kvgdi::Bitmap* normal, kvgdi::Bitmap* active);
    // The caret's place inside the view (0 to 20; a click may set it beyond).
    int CaretViewIndex() const { return m_caretIndex; }
    // The part of the (masked) text the view shows: 20 characters from where the caret's
    // place in the view puts the view's start.
    std::wstring VisibleText() const;
    bool ShowsActiveBackground() const { return m_background == m_active && m_active != nullptr; }

    void DrawText(kvgdi::Graphics& graphics) override;
    void DrawCaret(kvgdi::Graphics& graphics) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int ViewStart() const;
    // Where the view starts in the whole text: 0 while the text fits the view.
    int ViewOffset() const;
    void ShowBackground(kvgdi::Bitmap* picture);
    LRESULT OnKeyUp(WPARAM key, LPARAM lParam);

    kvgdi::Bitmap* m_normal = nullptr;
    kvgdi::Bitmap* m_active = nullptr;
    int m_caretIndex = 0;
};
