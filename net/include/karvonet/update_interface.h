// The exported interface of the update service: scene and software versions, scene
// blocks and file fragments. The order of the virtual operations is the contract with
// the programs.
#pragma once

#include <string>

#include "karvonet/export.h"
#include "karvonet/net_callback.h"

class KARVONET_API CUpdateInterface {
public:
    CUpdateInterface() = default;
    CUpdateInterface(const CUpdateInterface&) = default;
    CUpdateInterface& operator=(const CUpdateInterface&) { return *this; }

    static CUpdateInterface* CreateInstance();
    static int ReleaseInstance();

    virtual ~CUpdateInterface();                                                          // 0
    virtual void SetCallBackFunc(NetCallback callback) = 0;                               // 1
    virtual int GetSceneVersion(int downType, int sceneId, int fileExt) = 0;              // 2
    virtual int SceneDownload(int downType, int sceneId, int fileExt, int fileCount, std::wstring verNo) = 0;  // 3
    virtual int GetSoftVersion(int devType, std::wstring ver) = 0;                        // 4
    virtual int SynGetSoftVersion(int devType, std::wstring ver, std::wstring* version) = 0;  // 5
    virtual int SynFileDownload(int devType, std::wstring ver, int fileType, int fileSize, std::string filePath,
                                std::string saveDir, std::string fileName) = 0;           // 6
    virtual int FileDownload(int devType, std::wstring ver, int fileType, std::string fileName, int fileSize,
                             std::string filePath, std::string saveDir) = 0;              // 7
};
