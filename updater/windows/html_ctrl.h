// CHtmlCtrl: the prompt's page as a child control, in place of a static placeholder of
// the dialog. Links open in the member's browser; "app:" addresses go to the program's
// hook and are never opened.
#pragma once

#include <kvwin/wnd.h>

#include <string>
#include <string_view>

#include "core/updater_seams.h"
#include "ui/prompt_page.h"

namespace updater {

class CHtmlCtrl : public kvwin::Wnd {
public:
    explicit CHtmlCtrl(Desktop* desktop) : m_desktop(desktop) {}

    // Takes the place (parent coordinates) and id of the parent's control with that id,
    // destroys it and becomes a visible child there.
    bool CreateFromStatic(UINT id, kvwin::Wnd* parent);
    bool LoadPage(std::string_view html, std::string_view advertAddress);

    // Before each navigation: true when the address was opened.
    bool Navigate(const std::string& address);
    // The program's hook for "app:" addresses (the text after the colon); it does nothing.
    virtual void OnAppCommand(const std::string& command) { (void)command; }

    const PromptPage& Page() const { return m_page; }

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(HDC) override { return TRUE; }
    void OnLButtonUp(UINT flags, POINT point) override;

private:
    Desktop* m_desktop;
    PromptPage m_page;
};

}  // namespace updater
