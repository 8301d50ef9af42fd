// The screen modes the player can run in ("UIItem" elements with a "Screen" child), matched
// at start against the display modes the system offers; the first available one is used.
#pragma once

#include <memory>
#include <string>
#include <vector>

// A display mode as the system lists it (the part of a device mode record the player reads).
struct DisplayMode {
    int pixelsWidth = 0;
    int pixelsHeight = 0;
    int bitsPerPixel = 0;
    int displayFrequency = 0;
};

struct UITypeItem {
    std::wstring name;
    std::wstring path;      // kept; the player does not use it
    std::wstring comment;
    int width = 0;
    int height = 0;
    int bits = 0;
    DisplayMode mode;       // the system's mode, once found available
    int available = 0;
};

class CUIConfigManager {
public:
    static CUIConfigManager* GetInstance();
    static void DestroyInstance();
    virtual ~CUIConfigManager();

    // Replaces the items by the file's; true when at least one complete item was read. An
    // item lacking any of its six values (a "UIItem" without "Screen" among them) is dropped.
    bool Load(const std::wstring& path);
    // The first item of the mode's size and depth becomes available with the mode; false
    // when none matches. Only the first of two identical items can become available.
    bool MarkDisplayMode(const DisplayMode& mode);
    UITypeItem* GetFirstAvailable();
    void Clear() { m_items.clear(); }
    const std::vector<std::unique_ptr<UITypeItem>>& Items() const { return m_items; }

private:
    CUIConfigManager() = default;
    std::vector<std::unique_ptr<UITypeItem>> m_items;
};
