// Records of the voice tone, notice and user state messages, and the member state the
// caller hands in. The song rights travel as IUserRightList (getter_interfaces.h).
#pragma once

#include <string>

// One saved voice tone; the texts as the reply carries them (the first four decimal).
struct UserToneInfo {
    std::string SEX;
    std::string TONE;
    std::string HERTZ;
    std::string TREBLE;
    std::string IP;
};

// One notice of a service pause.
struct PauseMsgInfo {
    std::wstring STARTTIME;
    std::wstring ENDTIME;
    std::wstring PUBLISHTIME;
    std::wstring TITLE;
    std::wstring CONTENT;
};

// The member's state, implemented by the caller and read while SetUserState builds its
// body; a null address is sent empty.
class IUserStateInfo {
public:
    virtual int GetTerminalType() = 0;
    virtual int GetState() = 0;
    virtual const wchar_t* GetIPAddress() = 0;

protected:
    ~IUserStateInfo() = default;   // the caller owns and destroys its object
};
