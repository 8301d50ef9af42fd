// Base64 (standard alphabet, '=' padding, no line breaks) for binary data and texts that
// travel inside XML fields.
#pragma once

#include <cstddef>
#include <string>

// The Base64 text of length bytes at data; an empty text for no bytes.
std::string Base64Encode(const void* data, size_t length);

// The bytes of text. Reading stops at the first '=' or at the first character outside the
// alphabet; a trailing group of two or three symbols still yields its one or two bytes, and
// a lone trailing symbol yields nothing. There is no error result.
std::string Base64Decode(const std::string& text);
