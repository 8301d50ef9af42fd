// The standard single-line edit ("Edit") on a Qt line edit: typing arrives as WM_CHAR
// (so a pre-translation or a WM_CHAR handler sees every character, input methods
// included), navigation as WM_KEYDOWN, with the EM_ messages (selection, limit,
// password character, caret position) and EN_ notifications to the parent.
#pragma once

#include "kvwin/control_codes.h"
#include "kvwin/wnd.h"

class QLineEdit;
class QString;

namespace kvwin {

class Edit : public Wnd {
public:
    BOOL Create(DWORD style, const RECT& rect, Wnd* parent, UINT id);

    void GetSel(int& start, int& end) const;
    void SetSel(int start, int end);
    void ReplaceSel(const wchar_t* text);
    void SetLimitText(UINT limit);
    UINT GetLimitText() const;
    wchar_t GetPasswordChar() const;
    void SetPasswordChar(wchar_t character);
    void SetReadOnly(BOOL readOnly = TRUE);
    // The character index nearest to a point of the client area.
    int CharFromPos(POINT point) const;

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool UsesLineEditWidget() const override { return true; }
    void InitializeClassWindow() override;
    void TakeClassState(Wnd& previous) override;

private:
    QLineEdit* LineEdit() const;
    bool TypeCharacter(wchar_t character);
    // Inserts as much of the text as the limit leaves room for (EN_MAXTEXT when cut).
    void InsertWithinLimit(QString text);
    void NotifyIfChanged(const std::wstring& before);
    void Notify(WORD code);

    UINT m_limit = 0x7FFE;          // characters; text already there is never cut
    wchar_t m_passwordChar = L'*';
};

}  // namespace kvwin
