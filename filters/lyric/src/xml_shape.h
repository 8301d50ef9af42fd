// The lyric file comes from outside, and TinyXML parses nested elements by recursion and
// trusts UTF-8 lead bytes. Before it sees a file, this check accepts only plain XML in
// which every parser finds the same structure: valid UTF-8 without NUL, an optional
// byte-order mark and declaration, comments, elements with quoted attributes, text and
// CDATA, end tags that match, and nesting no deeper than asked.
#pragma once

#include <string_view>

bool IsPlainXml(std::string_view bytes, int maxDepth);
