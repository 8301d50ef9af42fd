// Reply handlers of the update service's version requests (5605 scene, 5607 software).
#pragma once

#include <string>

class UpdateNetWork;

// The last "ITEM" row's field of a compressed version reply into version: 0, -15003
// when the body cannot be inflated, -15007 without rows.
int ReadVersionReply(const char* body, int length, const char* field, std::wstring& version);

class RecvUpdateNetWork {
public:
    static void RecvSceneVersion(UpdateNetWork& service, const char* body, int length, int result);   // event 5605
    static void RecvSoftVersion(UpdateNetWork& service, const char* body, int length, int result);    // event 5608
};
