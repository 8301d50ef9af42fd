/*
 * Turns requests and replies into byte strings and back. The encoders push fields through
 * ByteWriter and the parsers pull them through ByteReader in the same order, so a layout change
 * has to be made on both sides. ByteReader remembers a failure and then yields zeros and empty
 * views, which lets a body parser read straight through and test Complete() before it hands out a
 * result. MakeFrame puts the header in front of a body, and ParseFrameHeader checks that header on
 * the receiving side.
 */
#include "ipc/wire_format.h"

#include <cstring>

#include "karvo/text_codec.h"

namespace kvwin::ipc {

namespace {

// FIND flags.
constexpr uint8_t kFindAnyClass = 0x01;
constexpr uint8_t kFindAnyTitle = 0x02;

class ByteWriter {
public:
    void U8(uint8_t value) { m_bytes.push_back(static_cast<char>(value)); }
    void U16(uint16_t value) { Little(value, 2); }
    void U32(uint32_t value) { Little(value, 4); }
    void U64(uint64_t value) { Little(value, 8); }
    void Bytes(std::string_view bytes) { m_bytes.append(bytes); }
    // The caller has checked the length against kWireTextCap.
    void Text(const std::string& utf8) {
        // The 16-bit prefix easily holds the cap of 1024; a longer text would have its length cut
        // by the cast while all its bytes followed, shifting the fields behind it.
        U16(static_cast<uint16_t>(utf8.size()));
        Bytes(utf8);
    }
    std::string Take() { return std::move(m_bytes); }

private:
    void Little(uint64_t value, int count) {
        // Shifting makes the byte order independent of the host: 0x1234 with count 2 is written as
        // 34 12.
        for (int i = 0; i < count; ++i) m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    std::string m_bytes;
};

// Reads fields in order; any read past the end, or a text that is too long or not
// well-formed UTF-8, fails the whole body.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : m_bytes(bytes) {}

    uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    uint64_t U64() { return Little(8); }
    std::string_view Bytes(size_t count) {
        // m_at never passes the end, so the subtraction cannot wrap, whereas m_at + count could
        // for a huge count.
        if (m_failed || count > m_bytes.size() - m_at) {
            m_failed = true;
            return {};
        }
        std::string_view taken = m_bytes.substr(m_at, count);
        m_at += count;
        return taken;
    }
    std::wstring Text() {
        const uint16_t length = U16();
        // Setting the flag before the read makes Bytes return nothing for an overlong text.
        if (length > kWireTextCap) m_failed = true;
        const std::string_view utf8 = Bytes(length);
        if (m_failed) return {};
        std::wstring text = karvo::Utf8ToWide(utf8);
        // The conversion stops at the first bad sequence; a text must convert whole.
        if (karvo::WideToUtf8(text).size() != utf8.size()) m_failed = true;
        return text;
    }
    // True when every field was there and nothing is left over.
    bool Complete() const { return !m_failed && m_at == m_bytes.size(); }

private:
    uint64_t Little(int count) {
        const std::string_view bytes = Bytes(static_cast<size_t>(count));
        if (m_failed) return 0;
        uint64_t value = 0;
        // The inner cast to uint8_t stops sign extension: where char is signed, byte FF would
        // otherwise widen to all ones and spoil the higher bytes.
        for (int i = 0; i < count; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
        return value;
    }

    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_failed = false;
};

// Relies on the status values running from 0 without gaps and on Refused being the highest; a
// status added after it would be rejected until this bound moves.
bool ValidStatus(uint32_t value) { return value <= static_cast<uint32_t>(WireStatus::Refused); }

// SEND and POST share these 36 bytes (8 + 8 + 4 + 8 + 8). SEND adds 12 more before its data, which
// fits the 128 bytes that kFrameBodyCap allows beyond a full record.
void WriteMessageHead(ByteWriter& out, const MessageRequest& request) {
    out.U64(request.target.token);
    out.U64(request.target.handle);
    out.U32(request.message);
    out.U64(request.wParam);
    out.U64(static_cast<uint64_t>(request.lParam));
}

void ReadMessageHead(ByteReader& in, MessageRequest& request) {
    request.target.token = in.U64();
    request.target.handle = in.U64();
    request.message = in.U32();
    request.wParam = in.U64();
    request.lParam = static_cast<int64_t>(in.U64());
}

}  // namespace

std::optional<FrameHeader> ParseFrameHeader(const uint8_t* bytes) {
    // The caller must supply all kFrameHeaderBytes bytes, as no length is passed in.
    if (std::memcmp(bytes, kFrameMagic, sizeof kFrameMagic) != 0) return std::nullopt;
    ByteReader in(std::string_view(reinterpret_cast<const char*>(bytes) + 4, kFrameHeaderBytes - 4));
    const uint16_t version = in.U16();
    // Braced initialisers are evaluated left to right, so the type is read before the length;
    // ordinary call arguments would not guarantee that.
    FrameHeader header{in.U16(), in.U32()};
    if (version != kWireVersion || header.bodyLength > kFrameBodyCap) return std::nullopt;
    return header;
}

std::string MakeFrame(uint16_t type, std::string_view body) {
    ByteWriter out;
    out.Bytes(std::string_view(kFrameMagic, sizeof kFrameMagic));
    out.U16(kWireVersion);
    out.U16(type);
    out.U32(static_cast<uint32_t>(body.size()));
    out.Bytes(body);
    return out.Take();
}

std::optional<std::string> EncodeFind(const wchar_t* className, const wchar_t* title) {
    const std::string classUtf8 = className ? karvo::WideToUtf8(className) : std::string();
    const std::string titleUtf8 = title ? karvo::WideToUtf8(title) : std::string();
    if (classUtf8.size() > kWireTextCap || titleUtf8.size() > kWireTextCap) return std::nullopt;
    ByteWriter out;
    // Null means "any" and sets a flag, while an empty string leaves it clear and asks for an
    // empty text. A null class with title "AB" becomes 01, 00 00, 02 00, 41 42.
    out.U8(static_cast<uint8_t>((className ? 0 : kFindAnyClass) | (title ? 0 : kFindAnyTitle)));
    out.Text(classUtf8);
    out.Text(titleUtf8);
    return out.Take();
}

std::string EncodeWindowRef(const WindowRef& ref) {
    ByteWriter out;
    out.U64(ref.token);
    out.U64(ref.handle);
    return out.Take();
}

std::string EncodeSend(const MessageRequest& request) {
    ByteWriter out;
    WriteMessageHead(out, request);
    out.U64(request.dwData);
    // The record's size is not checked here; ParseSend refuses one above kCopyDataCap.
    out.U32(static_cast<uint32_t>(request.data.size()));
    out.Bytes(request.data);
    return out.Take();
}

std::string EncodePost(const MessageRequest& request) {
    ByteWriter out;
    WriteMessageHead(out, request);
    return out.Take();
}

std::optional<FindRequest> ParseFind(std::string_view body) {
    ByteReader in(body);
    FindRequest request;
    const uint8_t flags = in.U8();
    request.anyClass = (flags & kFindAnyClass) != 0;
    request.anyTitle = (flags & kFindAnyTitle) != 0;
    request.className = in.Text();
    request.title = in.Text();
    // Unknown flag bits refuse the request, so a new flag is not silently ignored by a process
    // that lacks it.
    if (!in.Complete() || (flags & ~(kFindAnyClass | kFindAnyTitle))) return std::nullopt;
    return request;
}

std::optional<WindowRef> ParseWindowRef(std::string_view body) {
    ByteReader in(body);
    WindowRef ref{in.U64(), in.U64()};
    if (!in.Complete()) return std::nullopt;
    return ref;
}

std::optional<MessageRequest> ParseSend(std::string_view body) {
    ByteReader in(body);
    MessageRequest request;
    ReadMessageHead(in, request);
    request.dwData = in.U64();
    const uint32_t size = in.U32();
    if (size > kCopyDataCap) return std::nullopt;
    // No copy is made: the body must stay alive and unchanged for as long as the request's data is
    // used.
    request.data = in.Bytes(size);
    if (!in.Complete()) return std::nullopt;
    return request;
}

std::optional<MessageRequest> ParsePost(std::string_view body) {
    ByteReader in(body);
    MessageRequest request;
    ReadMessageHead(in, request);
    // A SEND body given here fails, because its extra 12 bytes or more are left over.
    if (!in.Complete()) return std::nullopt;
    return request;
}

std::string EncodeFindReply(const FindReply& reply) {
    ByteWriter out;
    out.U64(reply.token);
    // The count written and the entries that follow come from the same capped number. A full reply
    // takes 8 + 2 + 64 × 17 = 1098 bytes.
    const size_t count = std::min<size_t>(reply.windows.size(), kFoundWindowsCap);
    out.U16(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        out.U64(reply.windows[i].handle);
        out.U8(reply.windows[i].topmost ? 1 : 0);
        out.U64(reply.windows[i].zStamp);
    }
    return out.Take();
}

std::string EncodeIsWindowReply(bool exists) {
    ByteWriter out;
    out.U8(exists ? 1 : 0);
    return out.Take();
}

std::string EncodeStatusReply(WireStatus status) {
    ByteWriter out;
    out.U32(static_cast<uint32_t>(status));
    return out.Take();
}

std::string EncodeSendReply(const SendReply& reply) {
    ByteWriter out;
    out.U32(static_cast<uint32_t>(reply.status));
    out.U64(static_cast<uint64_t>(reply.result));
    return out.Take();
}

std::optional<FindReply> ParseFindReply(std::string_view body) {
    ByteReader in(body);
    FindReply reply;
    reply.token = in.U64();
    const uint16_t count = in.U16();
    // Bounds the loop before it starts; if the body is shorter than the count claims, zeroed
    // entries are appended and Complete() then discards the whole reply.
    if (count > kFoundWindowsCap) return std::nullopt;
    for (uint16_t i = 0; i < count; ++i) {
        FoundEntry entry{};
        entry.handle = in.U64();
        entry.topmost = in.U8() != 0;
        entry.zStamp = in.U64();
        reply.windows.push_back(entry);
    }
    if (!in.Complete()) return std::nullopt;
    return reply;
}

std::optional<bool> ParseIsWindowReply(std::string_view body) {
    ByteReader in(body);
    const uint8_t exists = in.U8();
    // Stricter than the topmost byte of a find reply, where any non-zero value counts as true.
    if (!in.Complete() || exists > 1) return std::nullopt;
    return exists == 1;
}

std::optional<WireStatus> ParseStatusReply(std::string_view body) {
    ByteReader in(body);
    const uint32_t status = in.U32();
    if (!in.Complete() || !ValidStatus(status)) return std::nullopt;
    return static_cast<WireStatus>(status);
}

std::optional<SendReply> ParseSendReply(std::string_view body) {
    ByteReader in(body);
    const uint32_t status = in.U32();
    // The enum's fixed uint32_t base makes this cast well defined even for an unknown status,
    // which the next check keeps from the caller.
    SendReply reply{static_cast<WireStatus>(status), static_cast<int64_t>(in.U64())};
    if (!in.Complete() || !ValidStatus(status)) return std::nullopt;
    return reply;
}

}  // namespace kvwin::ipc
