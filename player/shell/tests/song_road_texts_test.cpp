// The song texts the lobby gets and the account copy after a recording's charge.
#include <gtest/gtest.h>

#include <iterator>

#include "player/song_road.h"

namespace {

// A null order leaves the third field out, while an empty one still adds its comma. Commas inside
// the name become the full-width U+FF0C, so a reader that splits at commas finds the fields where
// it expects them.
TEST(SongTextForLobby, ACommaInTheNameCannotStartAnotherField) {
    const std::wstring order = L"ORDER";
    struct Case {
        const wchar_t* id;
        const wchar_t* name;
        const std::wstring* order;
        const wchar_t* text;
    };
    const Case cases[] = {
        {L"1", L"Hello", nullptr, L"1,Hello"},
        {L"1", L"Hel,lo", &order, L"1,Hel\uFF0Clo,ORDER"},
        {L"1", L",,", nullptr, L"1,\uFF0C\uFF0C"},
        {L"", L"", nullptr, L","},
        {L"2", L"Song", &order, L"2,Song,ORDER"},
    };
    for (const Case& c : cases) EXPECT_EQ(player::SongTextForLobby(c.id, c.name, c.order), c.text);
    const std::wstring none;
    EXPECT_EQ(player::SongTextForLobby(L"3", L"x", &none), L"3,x,") << "an empty third field still has its comma";
}

// A charge takes one free recording if there is one, else 1.00 from the balance, which may go
// below zero: 0.50 becomes -0.50. A count of -1 is treated as none left and stays -1.
TEST(ChargeRecordingToAccount, AFreeRecordingGoesFirstThenTheBalance) {
    struct Case {
        int freeRecordings;
        std::u16string balance;   // as the lobby wrote it, zero-filled to the field's end
        int freeAfter;
        const wchar_t* balanceAfter;
    };
    // A balance that is read is written back with two decimals, so "7" becomes "6.00". Text that
    // is no number, has a bare point or three decimals, or is too large stays untouched.
    const Case cases[] = {
        {2, u"12.50", 1, L"12.50"},   {0, u"12.50", 0, L"11.50"}, {0, u"12.00", 0, L"11.00"},
        {0, u"0.50", 0, L"-0.50"},    {0, u"1.00", 0, L"0.00"},   {0, u"7", 0, L"6.00"},
        {0, u"3.5", 0, L"2.50"},      {0, u"-2.25", 0, L"-3.25"}, {0, u"abc", 0, L"abc"},
        {0, u"", 0, L""},             {0, u"1.234", 0, L"1.234"}, {0, u"1.", 0, L"1."},
        {0, u"99999999999999999999", 0, L"99999999999999999999"}, {-1, u"5.00", -1, L"4.00"},
        // All of the field's units, no terminator.
        {0, u"00000000000000000000012.50", 0, L"11.50"},
        {0, u"10000000000000000000000000", 0, L"10000000000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "free " << c.freeRecordings << " balance units " << c.balance.size());
        karvo::copydata::AccountStateRecord account{};
        account.freeRecordingsLeft = c.freeRecordings;
        account.rechargeReady = 0x7FFF7FFF;
        // Checked before the copy, which would otherwise run past the field. The zeros of the
        // fresh record end the shorter texts.
        ASSERT_LE(c.balance.size(), std::size(account.balance));
        std::copy(c.balance.begin(), c.balance.end(), account.balance);
        player::ChargeRecordingToAccount(account);
        EXPECT_EQ(account.freeRecordingsLeft, c.freeAfter);
        EXPECT_EQ(karvo::copydata::GetTextField(account.balance, std::size(account.balance)), c.balanceAfter);
        EXPECT_EQ(account.rechargeReady, 0x7FFF7FFF) << "nothing is written past the balance";
    }
}

// The amount is in hundredths. -50 is the telling case: its whole part is 0, which carries no
// sign, so the minus has to be written separately.
TEST(BalanceText, WritesUnitsAPointAndTwoDigits) {
    EXPECT_EQ(player::BalanceText(1100), L"11.00");
    EXPECT_EQ(player::BalanceText(-50), L"-0.50");
    EXPECT_EQ(player::BalanceText(0), L"0.00");
    EXPECT_EQ(player::BalanceText(-1201), L"-12.01");
}

}  // namespace
