/*
 * Checks the protocol's texts and records against literal bytes as well as by round trip, so an
 * encoder and decoder that were wrong in the same way would still fail. Texts go through
 * EncodeText and DecodeText, fixed fields through PutTextField and GetTextField, and whole records
 * through ReadRecord. Rejected input must also leave the caller's output as it was.
 */
#include "karvo/copydata_protocol.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace karvo::copydata;

// The result borrows the buffer of `bytes`, so that string must outlive it unchanged; an empty
// string becomes a null lpData with cbData 0.
COPYDATASTRUCT Record(ULONG_PTR code, std::string& bytes) {
    return COPYDATASTRUCT{code, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
}

TEST(CopyDataText, EncodesUtf16LeWithItsZeroUnit) {
    const std::string bytes = EncodeText(L"12,中\U0001F3A4");
    // "1" "2" "," U+4E2D, a surrogate pair, then the zero unit: 2 x 6 + 2 bytes.
    ASSERT_EQ(bytes.size(), 14u);
    // The literal is split after each zero because "\02" would be read as one octal escape.
    EXPECT_EQ(std::memcmp(bytes.data(), "1\0" "2\0" ",\0" "\x2D\x4E" "\x3C\xD8\xA4\xDF" "\0\0", 14), 0);
}

TEST(CopyDataText, DecodesOnlyWellFormedZeroTerminatedTexts) {
    struct Case {
        const char* name;
        std::string bytes;
        bool understood;
        std::wstring text;
    };
    // Byte strings with zeros inside need an explicit length, or construction would stop at the
    // first zero.
    const Case cases[] = {
        {"a text", EncodeText(L"ClosePlayer"), true, L"ClosePlayer"},
        {"the empty text", std::string(2, '\0'), true, L""},
        {"padding after the zero", std::string("a\0\0\0b\0\0\0", 8), true, L"a"},
        {"no data", "", false, L""},
        {"odd size", std::string("a\0\0", 3), false, L""},
        {"no terminator", std::string("a\0b\0", 4), false, L""},
        {"lone surrogate", std::string("\x00\xD8" "\0\0", 4), false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes;
        std::wstring text = L"untouched";
        EXPECT_EQ(DecodeText(Record(COPYDATA_QUIT, bytes), text), c.understood);
        EXPECT_EQ(text, c.understood ? c.text : L"untouched");
    }
}

TEST(CopyDataTextField, CutsSoThatTheZeroFitsAndNeverSplitsAPair) {
    DeviceChoiceRecord record{};
    PutTextField(record.playName, 128, std::wstring(200, L'x'));
    EXPECT_EQ(GetTextField(record.playName, 128), std::wstring(127, L'x'));
    EXPECT_EQ(record.playName[127], 0);

    ChargeResultRecord charge{};
    // Twelve units, then a pair that would need units 13 and 14: the pair goes whole.
    PutTextField(charge.order, 14, std::wstring(12, L'9') + L"\U0001F3A4");
    // Cutting to 13 units would end on the pair's high half, so the count drops to 12.
    EXPECT_EQ(GetTextField(charge.order, 14), std::wstring(12, L'9'));
    EXPECT_EQ(charge.order[12], 0);

    // Reusing the field shows that the nines left from unit 2 on are cleared.
    PutTextField(charge.order, 14, L"中文");
    EXPECT_EQ(GetTextField(charge.order, 14), L"中文");
    EXPECT_EQ(charge.order[2], 0);
    EXPECT_EQ(charge.order[13], 0);
}

TEST(CopyDataRecord, ReadsOnlyRecordsOfTheirExactSize) {
    AccountStateRecord state{};
    state.freeRecordingsLeft = 3;
    PutTextField(state.balance, 26, L"12.50");
    std::string bytes(reinterpret_cast<const char*>(&state), sizeof state);
    AccountStateRecord read{};
    ASSERT_TRUE(ReadRecord(Record(COPYDATA_STATE_RECORD, bytes), read));
    EXPECT_EQ(read.freeRecordingsLeft, 3);
    EXPECT_EQ(GetTextField(read.balance, 26), L"12.50");
    // The balance sits at byte 32 as UTF-16LE, as the peer reads it.
    EXPECT_EQ(std::memcmp(bytes.data() + 32, "1\0" "2\0" ".\0" "5\0" "0\0" "\0\0", 12), 0);

    // One byte short of 88; a partial copy would show up as 3 below.
    std::string shortBytes = bytes.substr(0, 87);
    AccountStateRecord untouched{};
    EXPECT_FALSE(ReadRecord(Record(COPYDATA_STATE_RECORD, shortBytes), untouched));
    EXPECT_EQ(untouched.freeRecordingsLeft, 0);
}

}  // namespace
