// Small functions the kit and both programs share: the program folder and paths under
// it, picture files, nine-part drawing, list splitting and the text conversions.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kvgdi/image.h"

namespace kvgdi {
class Graphics;
}

// The folder of the running program, without a trailing separator.
std::wstring GetExeFolder();

// The program folder joined with a relative text such as "\Data\UIXML\" + "Chs.xml";
// backslashes become '/', and a separator is put between the two when neither side has one.
std::wstring ProgramPath(std::wstring_view relative);

// Whether a relative path from a file stays under the folder it is joined to: it may
// name folders (either separator), but no part of it is "..".
bool StaysUnderProgramFolder(std::wstring_view relative);

// The Windows major version the platform offers the programs the features of: 6 (per-pixel
// alpha windows, per-application audio sessions). Returns 1.
int GetOsMajorVersion(int& version);

// Loads the file into an empty slot: 1 when the slot was empty, the file exists and it
// decodes; 0 otherwise (the slot is left as it was).
int LoadImageFile(const std::wstring& path, std::unique_ptr<kvgdi::Bitmap>& slot);

// Draws the image into the rectangle in nine parts: the corners (cornerWidth x
// cornerHeight) unscaled, the edges stretched along their length, the middle both ways.
// The source strips of the edges and the middle are one pixel shorter than the image less
// both corners. Nothing for a null image. Returns 0.
int DrawImageNinePatch(kvgdi::Image* image, kvgdi::Graphics* graphics, int cornerWidth, int cornerHeight, int x, int y,
                       int width, int height);

// The parts between separators in order, empty ones included; the part after the last
// separator (or the whole text without one) only when it is not empty.
void SplitString(wchar_t separator, std::wstring_view text, std::vector<std::wstring>& parts);

// UTF-8 bytes as wide text.
std::wstring Utf8ToText(std::string_view bytes);
// Both true: the conversions keep no state and cannot fail to allocate here without throwing.
bool WideToUtf8(std::wstring_view text, std::string& out);
bool Utf8ToWide(std::string_view text, std::wstring& out);
