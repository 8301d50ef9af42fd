// The player settings of one machine for one member, as the local setting requests send
// them and their reply hands them back.
#pragma once

#include <string>

struct LocalSettingRecord {
    int ISGRADEAFSING = 0;   // grade songs after singing
    int SINGBKTYPE = 0;      // singing background kind
    std::string PATHVIDEO;   // folders: bytes as they stand, never converted
    std::string PATHFLASH;
    std::string PATHPIC;
    std::string PATHUSB;
    int VOL = 0;
    int MICVOL = 0;
    int RECVOL = 0;
    int MUSICVOL = 0;
    int MELODYVOL = 0;
    int KEY = 0;             // sent as "KEY", read back from "V_KEY"
    int ECHOLEVEL = 0;
    int ECHODEEP = 0;
    int EFFECTTYPE = 0;
    int ISMUTE = 0;
    int ISTONEASK = 0;
};
