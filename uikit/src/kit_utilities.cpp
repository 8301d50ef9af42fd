/*
 * Gathers the kit's helpers for program paths, picture files, nine-patch drawing, string splitting
 * and text conversion. Paths are written relative to the program's folder, checked with
 * StaysUnderProgramFolder, made absolute by ProgramPath and then given to LoadImageFile.
 */
#include "uikit/kit_utilities.h"

#include <sys/stat.h>

#include "karvo/text_codec.h"
#include "kvcom/plugin_module.h"
#include "kvgdi/graphics.h"

std::wstring GetExeFolder() { return karvo::Utf8ToWide(kvcom::ProgramFolder()); }

std::wstring ProgramPath(std::wstring_view relative) {
    std::wstring path = GetExeFolder();
    std::wstring tail(relative);
    for (wchar_t& c : tail) {
        // Backslashes become slashes, so "Skin\bg.png" ends up as the program folder plus
        // "/Skin/bg.png".
        if (c == L'\\') c = L'/';
    }
    // Adds a slash only where neither side has one; an empty tail returns the folder unchanged.
    if (!tail.empty() && tail.front() != L'/' && (path.empty() || path.back() != L'/')) path += L'/';
    return path + tail;
}

// Compares whole path steps, not text: "a/../b" is refused, while "a..b" passes.
bool StaysUnderProgramFolder(std::wstring_view relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of(L"/\\", start);
        if (end == std::wstring_view::npos) end = relative.size();
        if (relative.substr(start, end - start) == L"..") return false;
        // After the last step this passes the text's size, which ends the loop.
        start = end + 1;
    }
    return true;
}

int GetOsMajorVersion(int& version) {
    // A fixed answer; the system is not asked.
    version = 6;
    return 1;
}

int LoadImageFile(const std::wstring& path, std::unique_ptr<kvgdi::Bitmap>& slot) {
    // A filled slot is refused, so the caller must reset it before loading another picture.
    if (slot) return 0;
    struct stat info {};
    // Missing files and folders are turned away before any decoding.
    if (stat(karvo::WideToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    std::unique_ptr<kvgdi::Bitmap> bitmap = kvgdi::Bitmap::FromFile(path.c_str());
    if (!bitmap || bitmap->GetLastStatus() != kvgdi::Ok) return 0;
    slot = std::move(bitmap);
    return 1;
}

// Draws the corners at their own size and stretches the edges and the middle to fill the rest. The
// result is 0 on every path, so it says nothing about success.
int DrawImageNinePatch(kvgdi::Image* image, kvgdi::Graphics* graphics, int cornerWidth, int cornerHeight, int x, int y,
                       int width, int height) {
    if (image == nullptr || graphics == nullptr) return 0;
    const int cw = cornerWidth;
    const int ch = cornerHeight;
    const int imageWidth = int(image->GetWidth());
    const int imageHeight = int(image->GetHeight());
    const int innerWidth = width - 2 * cw;
    const int innerHeight = height - 2 * ch;
    // An image 30 wide with corners of 10 gives a stretched source of 9 columns, and a target 100
    // wide gives 80 to fill.
    const int sourceWidth = imageWidth - 2 * cw - 1;
    const int sourceHeight = imageHeight - 2 * ch - 1;
    const int right = x + width - cw;
    const int bottom = y + height - ch;
    using kvgdi::Rect;
    using kvgdi::UnitPixel;
    // Corners.
    graphics->DrawImage(image, x, y, 0, 0, cw, ch, UnitPixel);
    graphics->DrawImage(image, right, y, imageWidth - cw, 0, cw, ch, UnitPixel);
    graphics->DrawImage(image, x, bottom, 0, imageHeight - ch, cw, ch, UnitPixel);
    graphics->DrawImage(image, right, bottom, imageWidth - cw, imageHeight - ch, cw, ch, UnitPixel);
    // Edges and middle are left out when the target or the picture has no room between the
    // corners.
    if (innerWidth > 0 && sourceWidth > 0) {
        graphics->DrawImage(image, Rect(x + cw, y, innerWidth, ch), cw, 0, sourceWidth, ch, UnitPixel);
        graphics->DrawImage(image, Rect(x + cw, bottom, innerWidth, ch), cw, imageHeight - ch, sourceWidth, ch,
                            UnitPixel);
    }
    if (innerHeight > 0 && sourceHeight > 0) {
        graphics->DrawImage(image, Rect(x, y + ch, cw, innerHeight), 0, ch, cw, sourceHeight, UnitPixel);
        graphics->DrawImage(image, Rect(right, y + ch, cw, innerHeight), imageWidth - cw, ch, cw, sourceHeight,
                            UnitPixel);
    }
    if (innerWidth > 0 && innerHeight > 0 && sourceWidth > 0 && sourceHeight > 0) {
        graphics->DrawImage(image, Rect(x + cw, y + ch, innerWidth, innerHeight), cw, ch, sourceWidth, sourceHeight,
                            UnitPixel);
    }
    return 0;
}

// Appends to parts without clearing it. Empty pieces in the middle are kept but one at the end is
// not: "a,,b," split at commas gives "a", "" and "b".
void SplitString(wchar_t separator, std::wstring_view text, std::vector<std::wstring>& parts) {
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::wstring_view::npos; at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    if (start < text.size()) parts.emplace_back(text.substr(start));
}

std::wstring Utf8ToText(std::string_view bytes) { return karvo::Utf8ToWide(bytes); }

// Returns true whatever the text, so the result cannot be used to detect a bad conversion.
bool WideToUtf8(std::wstring_view text, std::string& out) {
    out = karvo::WideToUtf8(text);
    return true;
}

bool Utf8ToWide(std::string_view text, std::wstring& out) {
    out = karvo::Utf8ToWide(text);
    return true;
}
