/*
 * Checks the GUID helpers and the HRESULT macros against fixed values. Text is turned into a GUID
 * and back, and near misses of the registry form are refused in both narrow and wide text.
 */
#include <gtest/gtest.h>

#include "kvcom/unknown.h"

TEST(Guid, LiteralGivesTheWindowsFieldLayout) {
    constexpr GUID guid = kvcom::GuidLiteral("D14D7699-B556-4C9D-99E8-841CC9CF71CE");
    EXPECT_EQ(guid.Data1, 0xD14D7699u);
    EXPECT_EQ(guid.Data2, 0xB556u);
    EXPECT_EQ(guid.Data3, 0x4C9Du);
    // The last two text groups are stored byte by byte in reading order, unlike Data1 to Data3,
    // which are compared as whole integers.
    const uint8_t tail[8] = {0x99, 0xE8, 0x84, 0x1C, 0xC9, 0xCF, 0x71, 0xCE};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(guid.Data4[i], tail[i]) << i;
    EXPECT_EQ(kvcom::GuidToString(guid), "{D14D7699-B556-4C9D-99E8-841CC9CF71CE}");
    // The public ids of the two standard interfaces.
    EXPECT_EQ(kvcom::GuidToString(IID_IUnknown), "{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(kvcom::GuidToString(IID_IClassFactory), "{00000001-0000-0000-C000-000000000046}");
}

TEST(Guid, RegistryTextParsesOnlyInItsExactForm) {
    struct Case {
        const char* text;
        bool parses;
    };
    // Each refused GUID text breaks one rule. The one with the moved dash keeps the full 38
    // characters, so a length check alone would let it through.
    const Case cases[] = {
        {"{d14d7699-b556-4c9d-99e8-841cc9cf71ce}", true},   // case does not matter
        {"{D14D7699-B556-4C9D-99E8-841CC9CF71CE}", true},
        {"D14D7699-B556-4C9D-99E8-841CC9CF71CE", false},    // braces are part of the form
        {"{D14D7699-B556-4C9D-99E8-841CC9CF71C}", false},
        {"{D14D7699-B556-4C9D-99E8-841CC9CF71CEE}", false},
        {"{D14D7699B556-4C9D-99E8-841CC9CF71CE-}", false},
        {"{D14D7699-B556-4C9D-99E8-841CC9CF71CG}", false},
        {" {D14D7699-B556-4C9D-99E8-841CC9CF71CE}", false},
        {"", false},
    };
    const GUID expected = kvcom::GuidLiteral("D14D7699-B556-4C9D-99E8-841CC9CF71CE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<GUID> parsed = kvcom::GuidFromString(std::string_view(c.text));
        ASSERT_EQ(parsed.has_value(), c.parses);
        if (parsed) {
            EXPECT_EQ(*parsed, expected);
        }
    }
    EXPECT_EQ(kvcom::GuidFromString(std::wstring_view(L"{D14D7699-B556-4C9D-99E8-841CC9CF71CE}")), expected);
    // U+0665 is a digit in Unicode but not a hex digit here. Cut to its low byte it would be 0x65,
    // the letter e, and the text would wrongly parse.
    EXPECT_FALSE(kvcom::GuidFromString(std::wstring_view(L"{D14D7699-B556-4C9D-99E8-841CC9CF71C\u0665}")));
}

TEST(Guid, EqualityComparesAllSixteenBytes) {
    GUID a = kvcom::GuidLiteral("00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(a, GUID_NULL);
    for (int byte = 0; byte < 8; ++byte) {
        GUID b = a;
        b.Data4[byte] = 1;
        EXPECT_FALSE(a == b) << byte;
    }
    GUID c = a;
    c.Data3 = 1;
    EXPECT_FALSE(a == c);
}

TEST(HResult, Win32ErrorsMapAsWindowsMapsThem) {
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(2)), 0x80070002u);
    // Only the low 16 bits survive: 0x12345 becomes 0x2345, which joined to 0x80070000 gives
    // 0x80072345. Zero is the exception above and stays S_OK.
    EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(0x12345)), 0x80072345u);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    // The failure test reads the sign bit, so 0x80070002 must be negative; in an 8-byte long it
    // would be positive.
    EXPECT_EQ(sizeof(HRESULT), 4u);
}
