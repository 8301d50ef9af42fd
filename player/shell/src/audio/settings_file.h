// What the two audio settings files share: the file name of a settings path, numbers as
// the files hold them, and the printed text of a TinyXML document.
#pragma once

#include <optional>
#include <string>

#include "uikit/xml_document.h"

class TiXmlDocument;

namespace player::settings {

// The path of a stored settings path (".\Data\AppSets\x.xml", either separator) for the
// file system, relative to the program folder.
std::wstring FileSystemPath(const std::wstring& storedPath);
// The same as UTF-8 bytes.
std::string FileSystemPathUtf8(const std::wstring& storedPath);

// The attribute read as a decimal number held to the int range, or nothing when absent.
std::optional<int> Number(const uikit::XmlElement& element, const char* name);
// The attribute's text, empty when absent.
std::wstring Text(const uikit::XmlElement& element, const char* name);

// The document as TinyXML prints it (four blanks a level, "\n" after each line).
std::string PrintedText(const TiXmlDocument& document);

}  // namespace player::settings
