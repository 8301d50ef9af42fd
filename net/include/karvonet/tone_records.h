// The tone user record: the caller's input to adding or changing a tone user, and one
// row of the personal tone and tone user replies.
#pragma once

#include <string>

// MACHINENO and ISTONEASK are never sent from the record: the library's machine id and
// the personal tone operations' own flag travel in their place.
struct ToneUserRecord {
    std::string MACHINENO;
    int ISTONEASK = 0;
    std::string TONEUSERID;
    int PITCH = 0;
    int SEX = 0;
    int AUTOKEYTIP = 0;
    std::string HEADIMG;
    std::wstring RESULT;
    int ISTONED = 0;
};
