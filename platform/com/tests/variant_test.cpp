/*
 * Checks that BSTR lengths are stored rather than measured, and that a VARIANT frees the string it
 * holds when cleared.
 */
#include <gtest/gtest.h>

#include "kvcom/variant.h"

TEST(Variant, StringsKeepTheirLengthThroughEmbeddedZerosAndClearingFreesThem) {
    const wchar_t text[] = {L'a', L'\0', L'\x4E2D', L'b'};
    BSTR copy = SysAllocStringLen(text, 4);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SysStringLen(copy), 4u);
    EXPECT_EQ(copy[2], L'\x4E2D');
    // Index 4 is the added terminator, outside the length of 4. Scanning for a zero would have
    // stopped at length 1.
    EXPECT_EQ(copy[4], L'\0');
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);

    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(value.vt, VT_EMPTY);
    value.vt = VT_BSTR;
    value.bstrVal = copy;   // the variant owns it now; clearing frees it (the leak check would see it)
    EXPECT_EQ(VariantClear(&value), S_OK);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(VariantClear(nullptr), E_POINTER);
}
