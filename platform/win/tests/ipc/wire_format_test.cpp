// The frames between processes: what one side writes the other reads back, and what no
// peer may send is refused before anything is allocated or believed.
#include <gtest/gtest.h>

#include <string>

#include "ipc/frame_reader.h"
#include "ipc/wire_format.h"

namespace {

using namespace kvwin::ipc;

TEST(WireFormat, RequestsAndRepliesReadBackAsWritten) {
    // The spaces at the end belong to the title and must survive the crossing, or an exact search
    // would miss the window.
    const std::string find = *EncodeFind(L"#32770", L"Karvona Player    ");
    const std::optional<FindRequest> parsedFind = ParseFind(find);
    ASSERT_TRUE(parsedFind);
    EXPECT_FALSE(parsedFind->anyClass);
    EXPECT_EQ(parsedFind->title, L"Karvona Player    ");
    // A null class travels as a flag, which reads back as anyClass.
    const std::optional<FindRequest> any = ParseFind(*EncodeFind(nullptr, L"网络"));
    ASSERT_TRUE(any);
    EXPECT_TRUE(any->anyClass);
    EXPECT_EQ(any->title, L"网络");

    MessageRequest send;
    // All eight bytes of the token differ, so a swapped or lost byte would show in the comparison.
    send.target = {0x1122334455667788ull, 0x10001};
    send.message = 0x004A;
    send.dwData = 9219;
    // The length is given because the data starts with a zero byte; built from a plain C string,
    // the view would be empty.
    send.data = std::string_view("\0\1\2", 3);
    const std::string sendBody = EncodeSend(send);   // the parsed record points into it
    const std::optional<MessageRequest> parsedSend = ParseSend(sendBody);
    ASSERT_TRUE(parsedSend);
    EXPECT_EQ(parsedSend->target.token, send.target.token);
    EXPECT_EQ(parsedSend->dwData, 9219u);
    EXPECT_EQ(parsedSend->data, send.data);

    FindReply reply;
    reply.token = 7;
    // The two windows differ in every field, so entries that were mixed up would not pass.
    reply.windows = {{0x10001, true, 123}, {0x10002, false, 456}};
    const std::optional<FindReply> parsedReply = ParseFindReply(EncodeFindReply(reply));
    ASSERT_TRUE(parsedReply);
    ASSERT_EQ(parsedReply->windows.size(), 2u);
    EXPECT_TRUE(parsedReply->windows[0].topmost);
    EXPECT_EQ(parsedReply->windows[1].zStamp, 456u);
    // A negative result checks that the sign survives.
    EXPECT_EQ(ParseSendReply(EncodeSendReply({WireStatus::Done, -5}))->result, -5);

    // A frame fed a byte at a time comes out whole.
    const std::string frame = MakeFrame(static_cast<uint16_t>(FrameType::Send), EncodeSend(send));
    FrameReader reader;
    // A pipe or socket may deliver a frame in pieces of any size; single bytes split it at every
    // possible place.
    for (const char byte : frame) reader.Feed(reinterpret_cast<const uint8_t*>(&byte), 1);
    ASSERT_EQ(reader.GetState(), FrameReader::State::Complete);
    EXPECT_EQ(reader.Body(), EncodeSend(send));
}

TEST(WireFormat, RefusesWhatNoPeerMaySend) {
    // Headers: the body cap is checked before a body byte is kept.
    auto header = [](const char* magic, uint16_t version, uint32_t length) {
        std::string bytes(magic, 4);
        // The version and the 3 take two bytes each, low byte first. Only the low byte of version
        // is written, so it must stay below 256.
        bytes += std::string{static_cast<char>(version), 0, 3, 0};
        // The length follows low byte first: 0x01020304 goes out as 04 03 02 01, which makes the
        // header 12 bytes long.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
        return bytes;
    };
    // Each header is wrong in one point: the magic, the version, a length one over the cap, and
    // the largest length 32 bits can hold. No body follows, so the reader must refuse on the
    // header alone.
    for (const std::string& bad : {header("KVW2", 1, 0), header("KVW1", 0, 0), header("KVW1", 1, kFrameBodyCap + 1),
                                   header("KVW1", 1, 0xFFFFFFFFu)}) {
        FrameReader reader;
        reader.Feed(reinterpret_cast<const uint8_t*>(bad.data()), bad.size());
        EXPECT_EQ(reader.GetState(), FrameReader::State::Bad);
        EXPECT_TRUE(reader.Body().empty());
    }
    // Bodies.
    std::string text = *EncodeFind(nullptr, nullptr);
    EXPECT_FALSE(ParseFind(text + "x")) << "bytes after the last field";
    EXPECT_FALSE(ParseFind(text.substr(0, text.size() - 1))) << "cut short";
    // The length 2 is right for the bytes C3 28, so only their content is at fault: C3 opens a
    // two-byte character and 28 cannot continue one.
    std::string badUtf8 = text.substr(0, 1) + std::string("\x02\x00\xC3\x28", 4) + std::string("\x00\x00", 2);
    EXPECT_FALSE(ParseFind(badUtf8)) << "ill-formed UTF-8";
    std::string flags = text;
    flags[0] = 0x04;
    EXPECT_FALSE(ParseFind(flags)) << "unknown flag";
    EXPECT_FALSE(EncodeFind(nullptr, std::wstring(1025, L'a').c_str())) << "a title no peer may carry";
    MessageRequest send;
    send.data = "abc";
    std::string body = EncodeSend(send);
    // The byte at 44 is the lowest of cbData, and the one at 47 the highest.
    body[44] = 4;   // cbData says 4, 3 follow
    EXPECT_FALSE(ParseSend(body));
    body[44] = 3;
    // With the low byte back at 3, the field now reads 0x7F000003, about two thousand million
    // bytes.
    body[47] = 0x7F;   // cbData over the cap
    EXPECT_FALSE(ParseSend(body));
    FindReply many;
    many.windows.assign(65, {1, false, 0});
    std::string manyBody = EncodeFindReply(many);   // the writer keeps 64
    EXPECT_EQ(ParseFindReply(manyBody)->windows.size(), 64u);
    // The byte at 8 is the low byte of the count, so 64 becomes 65 while the entries stay as they
    // were.
    manyBody[8] = 65;
    EXPECT_FALSE(ParseFindReply(manyBody)) << "a count over 64";
    // The writer encodes the status it is given; it is the reader that refuses a value it does not
    // know.
    EXPECT_FALSE(ParseStatusReply(EncodeStatusReply(static_cast<WireStatus>(3))));
}

}  // namespace
