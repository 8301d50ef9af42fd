// CShareDlg: shares a recording of the member's album to social sites. It shows a badge
// and a check mark for each of six share services; the member ticks sites and presses
// share, and one share page per ticked site opens in the browser with the recording's
// page and its title. The album dialog makes one for each share:
//
//   CShareDlg share;
//   share.SetShareInfo(albumName, albumId);
//   share.DoModal();
#pragma once

#include <array>
#include <functional>
#include <string>

#include "uikit/list_base.h"

class CShareDlg : public CListBase {
public:
    static constexpr UINT IDD = 309;
    static constexpr int kSiteCount = 6;

    CShareDlg();

    void SetShareInfo(const std::wstring& title, int albumId);
    // Where the share pages go (the desktop's browser until set).
    void SetAddressOpener(std::function<bool(const std::wstring&)> opener) { m_open = std::move(opener); }

    void OnButtonClick(int id) override;
    void DrawContent(kvgdi::Graphics* graphics) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sites in the order Kaixin001, Sina Weibo, Renren, QZone, Pengyou, Tencent Weibo.
    bool IsTicked(int site) const { return m_ticked[static_cast<size_t>(site)]; }
    const RECT& ClickRect(int site) const { return m_clickRects[static_cast<size_t>(site)]; }

protected:
    BOOL OnInitDialog() override;

private:
    LRESULT OnLButtonDownMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseMoveMessage(WPARAM wParam, LPARAM lParam);
    void Share();

    std::wstring m_title;
    int m_albumId = 0;
    struct SiteLook {
        kvgdi::Bitmap* logo = nullptr;
        kvgdi::RectF logoRect;
        kvgdi::RectF markRect;
    };
    std::array<SiteLook, kSiteCount> m_sites;
    kvgdi::Bitmap* m_ticks[2] = {nullptr, nullptr};   // ticked, not ticked
    std::array<RECT, kSiteCount> m_clickRects{};
    std::array<bool, kSiteCount> m_ticked{};
    std::function<bool(const std::wstring&)> m_open;
};
