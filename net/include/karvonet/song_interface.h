// The exported interface of the song-data service: song, singer and menu lists, song
// information and files, scene files. The order of the virtual operations is the
// contract with the programs.
#pragma once

#include "karvonet/export.h"

class KARVONET_API CSongInterface {
public:
    CSongInterface() = default;
    CSongInterface(const CSongInterface&) = default;
    CSongInterface& operator=(const CSongInterface&) { return *this; }

    // The shared object: made by the first call (reading its servers from config.ini,
    // or taking the owner's song and scene servers), counted by every call.
    static CSongInterface* CreateInstance();
    static CSongInterface* CreateInstance(void* owner);
    static int ReleaseInstance();

    virtual ~CSongInterface();                          // 0
    virtual void SetMainNetWork(void* owner) = 0;       // 1
};
