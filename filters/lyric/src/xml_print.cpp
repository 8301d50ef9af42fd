/*
 * Prints a TinyXML document into a memory stream and returns the text with CR LF line ends, or an
 * empty string when the stream cannot be opened.
 */
#include "xml_print.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "karvo/line_ends.h"

std::string PrintedXmlWithCrLf(const TiXmlDocument& xml) {
    // TinyXML prints to a stream, with LF line ends.
    char* printed = nullptr;
    size_t printedSize = 0;
    FILE* stream = ::open_memstream(&printed, &printedSize);
    if (!stream) return {};
    xml.Print(stream, 0);
    // The buffer and its size are settled only once the stream is flushed or closed, and the
    // buffer is then the caller's to free.
    std::fclose(stream);
    std::string text = karvo::WithCrLf(std::string_view(printed, printedSize));
    std::free(printed);
    return text;
}
