// One entry of the member's album list as the main service hands it to the caller.
#pragma once

#include <string>

struct AlbumMicRecord {
    int currentPage = 0;   // second word of the list header
    int pageTotal = 0;     // first word
    int listValue = 0;     // third word
    std::wstring ID;
    std::wstring MICID;
    std::wstring ALBUMNAME;
    std::wstring ALBUMLEN;
    std::wstring ALBUMTIME;
    std::wstring PLAYID;
};
