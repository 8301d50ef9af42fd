/*
 * Helpers that turn stored settings into forms the program can use: backslash paths become slash
 * paths, XML attributes become numbers or text, and a TinyXML document becomes a string.
 */
#include "settings_file.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>

#include "karvo/text_codec.h"
#include "uikit/ui_numbers.h"

namespace player::settings {

std::wstring FileSystemPath(const std::wstring& storedPath) {
    std::wstring path = storedPath;
    for (wchar_t& c : path)
        if (c == L'\\') c = L'/';
    return path;
}

std::string FileSystemPathUtf8(const std::wstring& storedPath) { return karvo::WideToUtf8(FileSystemPath(storedPath)); }

std::optional<int> Number(const uikit::XmlElement& element, const char* name) {
    std::optional<std::wstring> text = element.Attribute(name);
    if (!text) return std::nullopt;
    return uikit::ReadDecimal(*text);
}

std::wstring Text(const uikit::XmlElement& element, const char* name) {
    return element.Attribute(name).value_or(std::wstring());
}

std::string PrintedText(const TiXmlDocument& document) {
    char* printed = nullptr;
    std::size_t size = 0;
    FILE* stream = ::open_memstream(&printed, &size);
    if (!stream) return {};
    document.Print(stream, 0);
    // open_memstream guarantees the pointer and size only after a flush or close, so the stream is
    // closed before the text is copied; the malloc'd buffer is then freed here.
    std::fclose(stream);
    std::string text(printed, size);
    std::free(printed);
    return text;
}

}  // namespace player::settings
