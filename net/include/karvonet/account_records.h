// Records of the account messages handed to the caller's callback.
#pragma once

#include <string>

// The login result: the session and the member's user id.
struct LoginSessionInfo {
    std::string sessionId;
    std::wstring userId;
};

// The registration result: user id, password, and three texts left empty.
struct FiveWStringRecord {
    std::wstring text1;
    std::wstring text2;
    std::wstring text3;
    std::wstring text4;
    std::wstring text5;
};

// One user registered on this machine.
struct MachineUserRecord {
    int currentPage = 0;
    int pageTotal = 0;
    int listValue = 0;
    std::wstring USERID;
    std::wstring NICKNAME;
    std::wstring SEX;
    std::wstring PROVINCE;
    std::wstring MOBILE;
};
