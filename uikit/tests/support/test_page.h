// A page for the tests: layered or not, recording its button clicks.
#pragma once

#include <functional>
#include <vector>

#include "uikit/list_base.h"

namespace uikit::test {

// The hooks are optional: each is tested before it is called, so a page without them behaves as
// its base does, apart from recording clicks. A hook meant to see the page being set up must be
// assigned before the window is created.
class TestPage : public CListBase {
public:
    TestPage(const wchar_t* windowName, bool layered, UINT templateId = 0) : CListBase(templateId, windowName, nullptr) {
        m_layered = layered ? 1 : 0;
    }
    void OnButtonClick(int id) override { clicks.push_back(id); }
    void DrawContent(kvgdi::Graphics* graphics) override {
        if (drawContent) drawContent(graphics);
    }
    BOOL OnInitDialog() override {
        // The base goes first so that the hook finds an initialised page; the base's result is
        // returned whatever the hook does.
        const BOOL result = CListBase::OnInitDialog();
        if (onInit) onInit(*this);
        return result;
    }
    const QImage* Image() const { return MemoryImage().GetImage(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The hook only watches: it sees the message before the base handles it, and can neither
        // stop it nor change the result.
        if (onMessage) onMessage(message, wParam, lParam);
        return CListBase::WindowProc(message, wParam, lParam);
    }

    std::vector<int> clicks;
    std::function<void(kvgdi::Graphics*)> drawContent;
    std::function<void(TestPage&)> onInit;
    std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

}  // namespace uikit::test
