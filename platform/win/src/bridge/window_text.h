// The text a window's default procedure keeps (the title of its handle).
#pragma once

#include <string>

namespace kvwin {
class Wnd;
}

namespace kvwin::detail {

void StoreWindowText(Wnd& wnd, const wchar_t* text);
std::wstring StoredWindowText(Wnd& wnd);

}  // namespace kvwin::detail
