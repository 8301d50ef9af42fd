// Line ends of the text files that have always had CR LF (the lyric file, the record
// list): what a printer wrote with LF is stored with CR LF, and a file is read back as
// reading it in text mode did.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

// Every LF becomes CR LF.
std::string WithCrLf(std::string_view text);

// CR LF and a lone CR become LF.
std::string WithLf(std::string_view text);

}  // namespace karvo
