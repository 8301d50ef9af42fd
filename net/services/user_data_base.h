// The user-data service behind CUserDataInterface, with its local cache.
#pragma once

#include <string>

#include "karvonet/user_data_interface.h"

class MainNetWork;

class CUserDataBase : public CUserDataInterface {
public:
    // Makes the head image folder when it is missing.
    CUserDataBase();
    ~CUserDataBase() override;

    // Stores the owner whose servers and session the service uses.
    void AttachOwner(void* owner);

    static constexpr const char* kHeadIconFolder = "Data/headicon";
    static constexpr const char* kCachePath = "Data/UserDataBase.xml";

private:
    MainNetWork* m_owner = nullptr;
    std::string m_cachePath;
};
