/*
 * Both conversions make one pass over the bytes and return a new string.
 */
#include "karvo/line_ends.h"

namespace karvo {

std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // A CR already before the LF is kept, so the input should hold bare LFs.
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string WithLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            // Skips the LF of a pair, so "a\r\n\rb" gives "a\n\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace karvo
