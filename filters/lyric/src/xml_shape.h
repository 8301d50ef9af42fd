// The lyric file comes from outside, and TinyXML parses nested elements by recursion and
// trusts UTF-8 lead bytes. Before it sees a file, this check accepts only plain XML in
// which every parser finds the same structure: valid UTF-8 without NUL, an optional
// byte-order mark and declaration, comments, elements with quoted attributes, text and
// CDATA, end tags that match, nesting no deeper than asked, and no more elements and
// attributes than asked (TinyXML's memory grows with them, and its check for a repeated
// attribute takes time with the square of an element's attributes).
#pragma once

#include <string_view>

struct XmlShapeLimits {
    int maxDepth = 16;
    int maxItems = 200000;                // elements and attributes in all
    int maxAttributesPerElement = 64;
};

bool IsPlainXml(std::string_view bytes, const XmlShapeLimits& limits);
