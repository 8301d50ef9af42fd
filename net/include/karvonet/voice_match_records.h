// Records of the voice match messages: one voice key test result (the caller's input
// and a row of the result list) and one fetched picture.
#pragma once

#include <string>

struct DDResultRecord {
    int SINGNERID = 0;
    int TOPNOTE = 0;
    int HIGHKEY = 0;
    int DDTYPE = 0;
    int SEX = 0;
    int ISMUSICTRAINING = 0;
    int AUTOKEYTIP = 0;
    std::string TOUXIANG;
    std::wstring RESULT;
    int HKFREQZ = 0;
    int HASDD = 0;
};

// A picture written into the caller's folder: its singer id and the file name used.
struct DDPictureRecord {
    int SINGNERID = 0;
    std::string FILENAME;
};
