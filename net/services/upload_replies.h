// Reply handlers of the upload service: the long link's id and file replies, and the
// row reader shared with the final reply of a block transfer.
#pragma once

#include <string>
#include <vector>

#include "karvonet/upload_records.h"

class UploadNetWork;

// "ITEM" rows with "ID" and "URL" of an inflated reply text.
std::vector<UploadResultItem> ReadUploadResultItems(const std::string& text);

class RecvUploadNetWork {
public:
    // A pushed id grant (6201): the last row's UPLOADID becomes the service's last
    // upload id and is reported; nothing without rows.
    static void RecvUploadID(UploadNetWork& service, const char* body, int length);
    // A pushed file reply (6202): its rows, or an empty vector.
    static void RecvSongFileUpload(UploadNetWork& service, const char* body, int length);
};
