#include "x_desktop.h"

#include <chrono>
#include <sstream>

#include "karvo/testing/run_process.h"

namespace evening {
namespace {

using namespace std::chrono_literals;

// xdotool's --name takes a regular expression.
std::string ExactPattern(const std::string& title) {
    std::string pattern = "^";
    for (char c : title) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

std::optional<std::string> Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = 10s) {
    const auto result = karvo::testing::RunProcess(argv, timeout);
    if (!result || result->exitCode != 0) return std::nullopt;
    return result->output;
}

// Where the window's inside is on the screen; xwininfo counts a frame the window manager
// put around it, where xdotool's geometry of a framed window is off by the frame.
std::optional<ScreenRect> Geometry(const std::string& id) {
    const auto info = Run({"xwininfo", "-id", id});
    if (!info) return std::nullopt;
    ScreenRect rect;
    int found = 0;
    std::istringstream lines(*info);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::string name = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
        const int value = std::atoi(line.c_str() + colon + 1);
        if (name == "Absolute upper-left X") rect.x = value, ++found;
        if (name == "Absolute upper-left Y") rect.y = value, ++found;
        if (name == "Width") rect.width = value, ++found;
        if (name == "Height") rect.height = value, ++found;
    }
    if (found != 4) return std::nullopt;
    return rect;
}

// Windows by their title or by their class (the program's name), shown or all.
std::vector<XWindow> Windows(const std::string& name, bool byTitle, bool shownOnly) {
    std::vector<XWindow> windows;
    std::vector<std::string> search{"xdotool", "search", byTitle ? "--name" : "--class", ExactPattern(name)};
    if (shownOnly) search.insert(search.begin() + 2, "--onlyvisible");
    // No window of the title is not a failure of the search: its exit code says only that.
    const auto result = karvo::testing::RunProcess(search, 10s);
    if (!result) return windows;
    std::istringstream ids(result->output);
    for (std::string id; ids >> id;) {
        if (auto rect = Geometry(id)) windows.push_back({id, *rect});
    }
    return windows;
}

}  // namespace

std::vector<XWindow> ShownWindows(const std::string& title) { return Windows(title, true, true); }

std::vector<XWindow> ShownWindowsOf(const std::string& program) { return Windows(program, false, true); }

std::optional<XWindow> ShownWindowOf(const std::string& program, int width, int height) {
    for (const XWindow& window : ShownWindowsOf(program)) {
        if (window.rect.width == width && window.rect.height == height) return window;
    }
    return std::nullopt;
}

std::optional<XWindow> ShownWindow(const std::string& title, int width, int height) {
    for (const XWindow& window : ShownWindows(title)) {
        if (window.rect.width == width && window.rect.height == height) return window;
    }
    return std::nullopt;
}

std::vector<XWindow> TrayIcons(const std::string& program) {
    std::vector<XWindow> icons;
    const std::vector<XWindow> panels = ShownWindows("panel");
    // An embedded icon has no title of its own and does not count as shown to the search:
    // its class and its place say what and where it is.
    for (const XWindow& icon : Windows(program, false, false)) {
        for (const XWindow& panel : panels) {
            const ScreenRect& a = icon.rect;
            const ScreenRect& b = panel.rect;
            if (a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height) {
                icons.push_back(icon);
            }
        }
    }
    return icons;
}

bool Click(int x, int y) {
    // The button is held as long as a hand holds it: a window that starts a move of itself
    // on the press (the lobby's pages do) must see the release after the window manager took
    // over, or the window stays stuck to the pointer.
    std::vector<std::string> argv{"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "sleep", "0.2"};
    for (const char* word : {"mousedown", "1", "sleep", "0.12", "mouseup", "1"}) argv.push_back(word);
    return Run(argv).has_value();
}

bool Drag(int fromX, int fromY, int toX, int toY) {
    // In steps, as a hand moves, so the window follows each move.
    std::vector<std::string> argv{"xdotool", "mousemove", "--sync", std::to_string(fromX), std::to_string(fromY),
                                  "sleep", "0.2", "mousedown", "1"};
    for (int step = 1; step <= 10; ++step) {
        const int x = fromX + (toX - fromX) * step / 10;
        const int y = fromY + (toY - fromY) * step / 10;
        for (const std::string& word : {std::string("sleep"), std::string("0.05"), std::string("mousemove"),
                                        std::to_string(x), std::to_string(y)}) {
            argv.push_back(word);
        }
    }
    for (const char* word : {"sleep", "0.2", "mouseup", "1"}) argv.push_back(word);
    return Run(argv).has_value();
}

bool Type(const std::string& text) { return Run({"xdotool", "type", "--delay", "40", "--", text}, 30s).has_value(); }

bool PressKeys(const std::string& keys) { return Run({"xdotool", "key", "--delay", "40", keys}).has_value(); }

bool SaveScreen(const std::filesystem::path& png) {
    return Run({"import", "-window", "root", png.string()}, 30s).has_value() && std::filesystem::exists(png);
}

}  // namespace evening
