// The head image exchange of the user-data service: upload (2530), change (2532) and
// fetch (2531), the head image folder and the account's HEADIMG/PATH in the cache.
#include <cstdio>
#include <filesystem>

#include "core/local_file.h"
#include "core/network_log.h"
#include "core/packet.h"
#include "core/request_body.h"
#include "core/result_codes.h"
#include "core/text_convert.h"
#include "karvo/text_codec.h"
#include "main/reply_pattern.h"
#include "services/user_data_base.h"
#include "services/user_data_commands.h"
#include "services/user_data_replies.h"
#include "services/user_data_workers.h"

namespace {

// A head image is a small picture; a bigger file is refused rather than loaded whole.
constexpr size_t kHeadImageCap = 16 * 1024 * 1024;
constexpr size_t kLengthWordSize = 4;

void AppendU32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift & 0xff));
}

void AppendU16(std::string& out, uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}

// Name and image as the 2531 record carries them: each behind its 32-bit length.
std::string HeadImageRecord(const std::string& ansiName, const std::string& image) {
    std::string record;
    record.reserve(2 * kLengthWordSize + ansiName.size() + image.size());
    AppendU32(record, static_cast<uint32_t>(ansiName.size()));
    record += ansiName;
    AppendU32(record, static_cast<uint32_t>(image.size()));
    record += image;
    return record;
}

struct HeadImage {
    std::string ansiName;
    std::string_view image;
};

// Both length words are checked against the body before anything is taken from it.
std::optional<HeadImage> ParseHeadImageRecord(const char* body, int length) {
    if (!body || length < static_cast<int>(2 * kLengthWordSize)) return std::nullopt;
    const size_t size = static_cast<size_t>(length);
    const size_t nameLength = ReadLittleU32(body);
    if (nameLength > size - 2 * kLengthWordSize) return std::nullopt;
    const size_t imageLength = ReadLittleU32(body + kLengthWordSize + nameLength);
    if (imageLength > size - 2 * kLengthWordSize - nameLength) return std::nullopt;
    HeadImage parsed;
    parsed.ansiName.assign(body + kLengthWordSize, nameLength);
    parsed.image = std::string_view(body + 2 * kLengthWordSize + nameLength, imageLength);
    return parsed;
}

// Stored paths may come from a Windows installation and carry backslashes.
std::string LocalPath(std::string stored) {
    for (char& c : stored) {
        if (c == '\\') c = '/';
    }
    return stored;
}

std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The head image folder of the program: the programs make their own folder the current
// one, so the absolute form names the same file as the relative one.
std::string AbsoluteHeadIconPath(const std::wstring& name) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return (folder / CUserDataBase::kHeadIconFolder).string() + "/" + WideToUtf8String(name);
}

void RecordHeadImagePath(CUserDataBase& service, const std::string& path) {
    const std::wstring account = service.AccountText();
    auto cache = service.Cache().Lock();
    if (xmlNode* stored = cache.FindHeadImagePath(account)) XmlSetNodeText(stored, path);
    cache.Save();
}

}  // namespace

// ---------------------------------------------------------------- requests

int CUserDataBase::UploadHeadImg(const UploadImageRecord* image) {
    const std::wstring path = image && image->path ? image->path : L"";
    SetLastUploadPath(path);
    std::optional<std::string> bytes = ReadWholeFile(WideToUtf8String(path), kHeadImageCap);
    if (!bytes) {
        std::printf("File Not extc%s\n", WideToUtf8String(path).c_str());
        // The caller learns of it instead of waiting for a reply that never comes.
        Notify(nullptr, 0, kCmdUploadHeadImg, kResultLocalFileFailed);
        return 0;
    }
    const std::string session = SessionText();
    std::string body;
    body.reserve(12 + session.size() + bytes->size());
    AppendU32(body, static_cast<uint32_t>(session.size()));
    body += session;
    AppendU16(body, image->Code1);
    AppendU16(body, image->Code2);
    AppendU32(body, static_cast<uint32_t>(bytes->size()));
    body += *bytes;
    return StartRequest(MakeUserDataRequest(*this, kCmdUploadHeadImg, body, &RecvUserData::RecvUploadHeadImg));
}

int CUserDataBase::ChangeHeadImg(const std::string& url) {
    std::string body = RequestBody().AddText("SESSIONID", SessionText()).AddText("HEADIMGURL", url).Dump();
    return StartRequest(MakeUserDataRequest(*this, kCmdChangeHeadImg, body, &RecvUserData::RecvChangeHeadImg));
}

int CUserDataBase::GetHeadImg(std::wstring userId) {
    if (!HasCallback()) return -1;
    std::string storedPath;
    {
        const std::wstring account = AccountText();
        auto cache = Cache().Lock();
        storedPath = XmlNodeText(cache.FindHeadImagePath(account));
    }
    if (!storedPath.empty()) {
        const std::string path = LocalPath(storedPath);
        if (std::optional<std::string> bytes = ReadWholeFile(path, kHeadImageCap)) {
            std::string record = HeadImageRecord(karvo::WideToAnsi(Utf8ToWideString(FileNamePart(path))), *bytes);
            Notify(record.data(), static_cast<int>(bytes->size()), kCmdGetHeadImg, 0);
        }
    }
    std::string body = RequestBody().AddText("SESSIONID", SessionText()).AddTextW("USERID", userId).Dump();
    if (StartRequest(MakeUserDataRequest(*this, kCmdGetHeadImg, body, &RecvUserData::RecvGetHeadImg)) != 0) {
        NetLog().Write(2, "GetHeadImg Thread Open Fail,");
        return -1;
    }
    return 0;
}

int CUserDataBase::StoreUploadedHeadImage() {
    const std::wstring source = LastUploadPath();
    std::optional<std::string> bytes = ReadWholeFile(WideToUtf8String(source), kHeadImageCap);
    if (!bytes) {
        std::printf("File Not extc%s\n", WideToUtf8String(source).c_str());
        return -1;
    }
    const std::wstring name = StoredImageName();
    const std::string destination = std::string(kHeadIconFolder) + "/" + WideToUtf8String(name);
    // The name is the server's: it may only name a file of the head image folder.
    if (!IsPlainFileName(name)) {
        std::printf("failed to open file\n = %s", destination.c_str());
        return -1;
    }
    if (bytes->empty() || !WriteWholeFile(destination, *bytes)) {
        std::printf("failed to write\n");
        return -1;
    }
    RecordHeadImagePath(*this, destination);
    return 0;
}

// ---------------------------------------------------------------- replies

namespace RecvUserData {

int RecvUploadHeadImg(const char* body, int bodyLength, int result, UserDataRequest& request, int) {
    CUserDataBase& service = *request.service;
    const char* name = "RecvUserData::RecvUploadHeadImg";
    KARVO_LOG_ENTER(name);
    if (ReportRefusal(service, kCmdUploadHeadImg, result)) return -1;
    std::optional<InflatedReply> inflated = InflateReply(body, bodyLength, false);
    if (!inflated) {
        service.Notify(nullptr, 0, kCmdUploadHeadImg, kResultBadReplyBody);
        return -1;
    }
    std::string text(inflated->text.c_str());   // ends at the first zero byte
    std::wstring storedName;
    karvo::AnsiToWide(text, storedName);
    service.SetStoredImageName(storedName);
    service.Notify(&text, static_cast<int>(text.size()), kCmdUploadHeadImg, 0);
    KARVO_LOG_LEAVE(name);
    return 0;
}

int RecvChangeHeadImg(const char*, int, int result, UserDataRequest& request, int) {
    CUserDataBase& service = *request.service;
    const char* name = "RecvUserData::RecvChangeHeadImg";
    KARVO_LOG_ENTER(name);
    if (ReportRefusal(service, kCmdChangeHeadImg, result)) return -1;
    const int stored = service.StoreUploadedHeadImage();
    service.Notify(nullptr, 0, kCmdChangeHeadImg, stored == 0 ? 0 : kResultLocalFileFailed);
    KARVO_LOG_LEAVE(name);
    return 0;
}

int RecvGetHeadImg(const char* body, int bodyLength, int result, UserDataRequest& request, int) {
    CUserDataBase& service = *request.service;
    const char* name = "RecvUserData::RecvGetHeadImg";
    KARVO_LOG_ENTER(name);
    if (ReportRefusal(service, kCmdGetHeadImg, result)) return -1;
    std::optional<HeadImage> image = ParseHeadImageRecord(body, bodyLength);
    std::wstring fileName;
    // A record whose lengths run past the body, or whose name is not a plain file name
    // (or not text at all), is not a head image we can keep.
    if (!image || !karvo::AnsiToWide(image->ansiName, fileName) || !IsPlainFileName(fileName)) {
        NetLog().Write(4, "RecvGetHeadImg, bad head image record");
        service.Notify(nullptr, 0, kCmdGetHeadImg, kResultBadReplyBody);
        return -1;
    }
    const std::string destination = AbsoluteHeadIconPath(fileName);
    // An empty image is nothing to keep; a file of that name stays as it is.
    if (image->image.empty()) {
        std::printf("failed to write\n");
        return -1;
    }
    if (!WriteWholeFile(destination, image->image)) {
        std::printf("failed to open file\n");
        return -1;
    }
    RecordHeadImagePath(service, destination);
    service.Notify(const_cast<char*>(body), bodyLength, kCmdGetHeadImg, 0);
    KARVO_LOG_LEAVE(name);
    return 0;
}

}  // namespace RecvUserData
