// The three searches of the class pages' search group: pinyin initials typed or clicked on
// an on-screen keyboard (songs or singers), and six ranges of character counts (songs)
// or of stroke counts (singers). Each opens a song or singer list page above itself.
#pragma once

#include <string>
#include <vector>

#include "dialogs/named_page.h"
#include "kvgdi/font.h"
#include "selection/selection_common.h"
#include "uikit/alpha_edit.h"

namespace selection {

inline constexpr int kPinyinSongMode = 1;
inline constexpr int kPinyinSingerMode = 2;
inline constexpr int kSearchEdit = 5007;
inline constexpr int kSearchButton = 111;
inline constexpr int kClearButton = 112;
inline constexpr int kModeKey = 41;

// The keyword of a range button (801 to 806) of the character count and stroke searches;
// empty for other ids.
std::wstring ZishuKeyword(int button);
std::wstring BihuaKeyword(int button);

// One key of the on-screen keyboard.
struct ScreenKey {
    int row = 0;
    int column = 0;
    RECT rect{};
    int index = 0;
    wchar_t character = 0;   // 0: no character, not drawn, clicks do nothing
};
// The 42 keys in key order.
std::vector<ScreenKey> MakeScreenKeys();

// The two range searches: the digits 1 to 6 press the range buttons, the arrows move over
// a grid of the range buttons and the bottom buttons.
class CRangeSearchDlg : public CNamedPage {
public:
    CRangeSearchDlg(UINT templateId, const std::wstring& windowName, kvwin::Wnd* parent);
    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    BOOL OnInitDialog() override;
    virtual void Search(int button) = 0;
};

class CMSSZishuDlg : public CRangeSearchDlg {
public:
    CMSSZishuDlg(const std::wstring& windowName, kvwin::Wnd* parent);

protected:
    void Search(int button) override;
};

class CMSSBihuaDlg : public CRangeSearchDlg {
public:
    CMSSBihuaDlg(const std::wstring& windowName, kvwin::Wnd* parent);

protected:
    void Search(int button) override;
};

class CMSSPinyinDlg : public CNamedPage {
public:
    CMSSPinyinDlg(const std::wstring& windowName, kvwin::Wnd* parent);
    ~CMSSPinyinDlg() override;

    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }
    std::wstring Text() const;
    const std::vector<ScreenKey>& Keys() const { return m_keys; }
    int HoveredKey() const { return m_hovered; }

    void OnButtonClick(int id) override;
    BOOL PreTranslateMessage(MSG* message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    void HidePage() override;

protected:
    BOOL OnInitDialog() override;
    void OnDestroy() override;
    void OnSetFocus(HWND lostFocus) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;

private:
    void Type(wchar_t character);
    void SetText(const std::wstring& text);
    void Search();
    void Clear();
    void RedrawKey(int index);

    int m_mode = 0;
    CAlphaEdit m_edit;
    std::vector<ScreenKey> m_keys;
    int m_hovered = -1;
    kvgdi::Font m_keyFont;
    kvgdi::Font m_previewFont;
    HFONT m_editFont = nullptr;
    std::wstring m_pendingText;   // the text before the edit exists
};

}  // namespace selection
