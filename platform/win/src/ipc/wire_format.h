// The frames that carry window messages between processes of one user: a 12-byte header
// ("KVW1", version, type, body length) and a body of little-endian fields. Every length
// read from a peer is checked against what arrived and against a cap before use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvwin::ipc {

inline constexpr char kFrameMagic[4] = {'K', 'V', 'W', '1'};
inline constexpr uint16_t kWireVersion = 1;
inline constexpr size_t kFrameHeaderBytes = 12;
inline constexpr uint32_t kCopyDataCap = 1u << 20;              // bytes of one WM_COPYDATA record
inline constexpr uint32_t kFrameBodyCap = kCopyDataCap + 128;   // the largest body: a SEND with a full record
inline constexpr size_t kWireTextCap = 1024;                    // UTF-8 bytes of a class name or title
inline constexpr uint16_t kFoundWindowsCap = 64;

// Request types; a reply carries its request's type with kReplyFlag set.
enum class FrameType : uint16_t { Find = 1, IsWindow = 2, Send = 3, Post = 4, Activate = 5 };
inline constexpr uint16_t kReplyFlag = 0x8000;
constexpr uint16_t ReplyType(FrameType type) { return static_cast<uint16_t>(static_cast<uint16_t>(type) | kReplyFlag); }

// Status of SEND, POST and ACTIVATE.
enum class WireStatus : uint32_t {
    Done = 0,
    NoWindow = 1,   // no such window, or the token is not this process's
    Refused = 2,    // a message outside the allowed set, or a malformed body
};

struct FrameHeader {
    uint16_t type;
    uint32_t bodyLength;
};

// The header of 12 bytes; nullopt for a wrong magic or version or a body over the cap.
std::optional<FrameHeader> ParseFrameHeader(const uint8_t* bytes);
std::string MakeFrame(uint16_t type, std::string_view body);

// A window of the process whose listener answers: the process's token guards against a
// pid used again by another process.
struct WindowRef {
    uint64_t token = 0;
    uint64_t handle = 0;
};

struct FindRequest {
    bool anyClass = false;
    bool anyTitle = false;
    std::wstring className;
    std::wstring title;
};

// SEND (with a copy-data record) and POST (without).
struct MessageRequest {
    WindowRef target;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint64_t dwData = 0;
    std::string_view data;   // into the parsed body
};

struct FoundEntry {
    uint64_t handle;
    bool topmost;
    uint64_t zStamp;   // CLOCK_MONOTONIC ns of the last show, raise or activation
};

struct FindReply {
    uint64_t token = 0;
    std::vector<FoundEntry> windows;
};

struct SendReply {
    WireStatus status = WireStatus::NoWindow;
    int64_t result = 0;
};

// Request bodies. A text longer than kWireTextCap cannot be asked for: nullopt.
std::optional<std::string> EncodeFind(const wchar_t* className, const wchar_t* title);
std::string EncodeWindowRef(const WindowRef& ref);   // ISWINDOW, ACTIVATE
std::string EncodeSend(const MessageRequest& request);
std::string EncodePost(const MessageRequest& request);

std::optional<FindRequest> ParseFind(std::string_view body);
std::optional<WindowRef> ParseWindowRef(std::string_view body);
std::optional<MessageRequest> ParseSend(std::string_view body);
std::optional<MessageRequest> ParsePost(std::string_view body);

// Reply bodies.
std::string EncodeFindReply(const FindReply& reply);
std::string EncodeIsWindowReply(bool exists);
std::string EncodeStatusReply(WireStatus status);
std::string EncodeSendReply(const SendReply& reply);

std::optional<FindReply> ParseFindReply(std::string_view body);
std::optional<bool> ParseIsWindowReply(std::string_view body);
std::optional<WireStatus> ParseStatusReply(std::string_view body);
std::optional<SendReply> ParseSendReply(std::string_view body);

}  // namespace kvwin::ipc
