/*
 * Maps page names to the functions that build the pages; a name with no maker gives a null page,
 * which the caller has to expect.
 */
#include "player/neighbours/page_makers.h"

#include <map>

namespace player {

namespace {

std::map<std::wstring, PageMaker>& Makers() {
    static std::map<std::wstring, PageMaker> makers;
    return makers;
}

}  // namespace

// An empty maker takes the name out of the map, and a second maker for a name replaces the first.
void RegisterPageMaker(const std::wstring& page, PageMaker maker) {
    if (maker) Makers()[page] = std::move(maker);
    else Makers().erase(page);
}

CListBase* MakePage(const std::wstring& page, const PageRequest& request) {
    auto it = Makers().find(page);
    return it == Makers().end() ? nullptr : it->second(request);
}

}  // namespace player
