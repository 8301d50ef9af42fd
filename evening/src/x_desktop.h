// The evening's side of the X display: the member's real input (xdotool moves the pointer,
// clicks and types as a person would), where the window manager put a window, and
// pictures of the whole screen. Every call ends within its time-out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace evening {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// The shown top-level X windows whose title is exactly this, with their place on the screen.
struct XWindow {
    std::string id;
    ScreenRect rect;
};
std::vector<XWindow> ShownWindows(const std::string& title);
// The one shown window of this title and size; none when there is no such window (yet).
std::optional<XWindow> ShownWindow(const std::string& title, int width, int height);

// The same for a window of the program, whatever its title (the program's windows without
// one of their own carry its name only as far as the window protocol goes).
std::optional<XWindow> ShownWindowOf(const std::string& program, int width, int height);
std::vector<XWindow> ShownWindowsOf(const std::string& program);

// The icons a program has in the notification area (trayer's panel).
std::vector<XWindow> TrayIcons(const std::string& program);

// The pointer moves to the point and clicks the left button.
bool Click(int x, int y);
// The pointer presses the left button at one point and lets go at another.
bool Drag(int fromX, int fromY, int toX, int toY);
// Typed into the window that has the keyboard, one key at a time.
bool Type(const std::string& text);
// Keys by their X names ("Return", "alt+F4").
bool PressKeys(const std::string& keys);

// A PNG of the whole screen.
bool SaveScreen(const std::filesystem::path& png);

}  // namespace evening
