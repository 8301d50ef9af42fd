// What the upload service hands to the callback: the grant of an upload id (event 6201)
// and the rows of the final reply (event 6202). Both are valid only during the call.
#pragma once

#include <cstdint>
#include <string>

// The grant of an upload id. Three operations in this slot order and no virtual
// destructor: the caller never owns one.
class IUploadFileRequestBack {
public:
    virtual int GetUploadID() = 0;           // 0
    virtual int GetFileBlock() = 0;          // 1: the block count the request announced
    virtual const wchar_t* GetKey() = 0;     // 2: valid while the record lives

protected:
    ~IUploadFileRequestBack() = default;
};

// One row of the final reply after the last block: where the server keeps the file.
struct UploadResultItem {
    std::wstring URL;
    int32_t ID = 0;
};
