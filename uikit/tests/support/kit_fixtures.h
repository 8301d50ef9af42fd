// Fixtures of the kit's tests: pictures as file bytes, small files, and the skin built by
// the build (program-folder layout) found through the test's environment.
#pragma once

#include <QColor>
#include <QSize>
#include <string>

namespace uikit::test {

// A PNG (or another format Qt writes) of one colour.
std::string PictureBytes(QSize size, QColor color, const char* format = "PNG");

void WriteFile(const std::wstring& path, const std::string& bytes);
std::string ReadFile(const std::wstring& path);

// The built skin's folder and the skin's sources (set by the test's environment).
std::wstring BuiltSkinFolder();
std::wstring SkinSourceFolder();

}  // namespace uikit::test
