// Chinese test texts in the code page the servers and the record sets speak.
#pragma once

#include <string>

#include "karvo/text_codec.h"

namespace testing_support {

inline std::string Gbk(const std::wstring& text) { return karvo::WideToAnsi(text); }

}  // namespace testing_support
