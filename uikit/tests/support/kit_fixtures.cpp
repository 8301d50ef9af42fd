/*
 * Supplies the tests with picture bytes, whole-file reading and writing, and the skin folders
 * named by the environment. Paths arrive as wide strings and are turned into UTF-8 before a stream
 * opens them. Nothing here raises a test failure itself: a missing file or an unset variable comes
 * back as an empty string, which the caller has to check.
 */
#include "support/kit_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "karvo/text_codec.h"

namespace uikit::test {

std::string PictureBytes(QSize size, QColor color, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // The length is passed on because encoded pictures contain zero bytes, at which a plain C
    // string would end.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

void WriteFile(const std::wstring& path, const std::string& bytes) {
    // Binary mode keeps line ends and zero bytes as given, and trunc lets a test rewrite a file
    // with a shorter one.
    std::ofstream file(karvo::WideToUtf8(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const std::wstring& path) {
    std::ifstream file(karvo::WideToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::wstring BuiltSkinFolder() {
    const char* folder = std::getenv("KARVO_SKIN_DIR");
    return folder != nullptr ? karvo::Utf8ToWide(folder) : std::wstring();
}

std::wstring SkinSourceFolder() {
    const char* folder = std::getenv("KARVO_SKIN_SOURCE_DIR");
    return folder != nullptr ? karvo::Utf8ToWide(folder) : std::wstring();
}

}  // namespace uikit::test
