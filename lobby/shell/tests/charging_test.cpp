// Charging for the player: the figures lowered on the panel at once, and the handlers of
// the order number and the charge's answer.
#include <gtest/gtest.h>

#include "karvo/copydata_protocol.h"
#include "karvonet/getter_interfaces.h"
#include "lobby/charging.h"
#include "lobby/getter_classes.h"
#include "lobby/lobby_messages.h"
#include "lobby/lobby_state.h"
#include "lobby/net_results.h"
#include "support/recording_context.h"

namespace {

using lobby::LockLobby;
using lobby::test::RecordingContext;
namespace protocol = karvo::copydata;

// The balance text is counted in hundredths, and digits past the second are cut: 12.999 becomes
// 12.99, less 0.10 gives 12.89. Trailing zeros are dropped on the way back, so 12.60 less 1 reads
// 11.6 and 1.00 less 1 reads 0. A text that is empty, not a number, negative or less than the
// charge stays exactly as it was. 21474836.47 is 2147483647 hundredths, the largest 32-bit signed
// value; one hundredth more is left alone too.
TEST(LobbyCharging, TheBalanceIsLoweredByTheChargeWhenNoFreeOneIsLeft) {
    const struct {
        const wchar_t* before;
        int optType;
        const wchar_t* after;
        // What the call returns: 3002 when the balance was lowered, 0 when nothing changed.
        int changed;
    } cases[] = {
        {L"12.5", lobby::kChargeSong, L"12.4", 3002},
        {L"0.5", lobby::kChargeSong, L"0.4", 3002},
        {L"0.05", lobby::kChargeSong, L"0.05", 0},
        {L"1", lobby::kChargeSong, L"0.9", 3002},
        {L"12.60", lobby::kChargeRecording, L"11.6", 3002},
        {L"12.15", lobby::kChargeSong, L"12.05", 3002},
        {L"1.10", lobby::kChargeRecording, L"0.1", 3002},
        {L"1.00", lobby::kChargeRecording, L"0", 3002},
        {L"12.999", lobby::kChargeSong, L"12.89", 3002},
        {L"", lobby::kChargeSong, L"", 0},
        {L"free", lobby::kChargeSong, L"free", 0},
        {L"-0.5", lobby::kChargeSong, L"-0.5", 0},
        {L"99999999999", lobby::kChargeSong, L"99999999999", 0},
        {L"21474836.47", lobby::kChargeSong, L"21474836.37", 3002},
        {L"21474836.48", lobby::kChargeSong, L"21474836.48", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " kind " << c.optType);
        // A new account for each row, with the free counts at their defaults, so one row's charge
        // does not reach the next.
        lobby::LobbyAccount account;
        account.balance = c.before;
        EXPECT_EQ(lobby::LowerShownFigures(account, c.optType), c.changed);
        EXPECT_EQ(account.balance, c.after);
    }
}

// The account carries over from step to step, so the order of the calls matters. Each free count
// is used up before the balance is touched, and the return value tells which figure moved: 2002
// for free songs, 2003 for free recordings, 3002 for the balance.
TEST(LobbyCharging, FreeSongsAndRecordingsGoFirst) {
    lobby::LobbyAccount account;
    account.balance = L"1";
    account.freeSongsLeft = 3;
    account.freeRecordingsLeft = 1;
    // Takes the free songs from 3 to 0 while the balance stays at 1; the next song is the first to
    // cost 0.1.
    for (int song = 0; song < 3; ++song) EXPECT_EQ(lobby::LowerShownFigures(account, lobby::kChargeSong), 2002);
    EXPECT_EQ(account.freeSongsLeft, 0);
    EXPECT_EQ(account.balance, L"1");
    EXPECT_EQ(lobby::LowerShownFigures(account, lobby::kChargeSong), 3002);
    EXPECT_EQ(account.balance, L"0.9");
    EXPECT_EQ(lobby::LowerShownFigures(account, lobby::kChargeRecording), 2003);
    EXPECT_EQ(account.freeRecordingsLeft, 0);
    EXPECT_EQ(lobby::LowerShownFigures(account, lobby::kChargeRecording), 0);   // 0.9 is less than a recording
}

// Empty fields inside the text are kept, so a position keeps its meaning; one empty field at the
// end is dropped. A lone comma would split into two empty fields and therefore gives one.
TEST(LobbyCharging, ChargeTextsSplitAtCommasWithoutATrailingEmptyField) {
    EXPECT_EQ(lobby::ChargeFields(L"12,abc"), (std::vector<std::wstring>{L"12", L"abc"}));
    EXPECT_EQ(lobby::ChargeFields(L"12,abc,"), (std::vector<std::wstring>{L"12", L"abc"}));
    EXPECT_EQ(lobby::ChargeFields(L"12,,ORDER"), (std::vector<std::wstring>{L"12", L"", L"ORDER"}));
    EXPECT_EQ(lobby::ChargeFields(L","), (std::vector<std::wstring>{L""}));
}

// The order text of a charge result as the player reads it: 13 units at most.
std::wstring ResultOrder(const std::string& bytes) {
    protocol::ChargeResultRecord record{};
    // Copies a whole record whatever the string's length, so the caller must have checked the
    // message size first.
    std::memcpy(&record, bytes.data(), sizeof record);
    return protocol::GetTextField(record.order, 14);
}

int ResultCode(const std::string& bytes) {
    int code;
    // The result code is the first field of the record, so the leading bytes are enough.
    std::memcpy(&code, bytes.data(), sizeof code);
    return code;
}

// The first three failures in a row each ask for a number again; the fourth asks no more, sends
// the player a charge result and clears the pending order text.
TEST(LobbyChargeResults, AnOrderNumberIsAskedThreeTimesMoreThenTheChargeIsGivenUp) {
    RecordingContext recording;
    recording.windows.playerExists = true;
    LockLobby()->pendingOrderText = L"ORDER-1234567890";   // 16 units: the record holds 13
    for (int failure = 0; failure < 3; ++failure) lobby::LobbyNetResultCallback(nullptr, 0, 6320, -15004);
    EXPECT_EQ(recording.actions.Count("order"), 3u);
    EXPECT_TRUE(recording.windows.PlayerMessages().empty());
    // The fourth failure has a code of its own, which shows that the player is told the last
    // failure's code and not that of the earlier ones.
    lobby::LobbyNetResultCallback(nullptr, 0, 6320, -2206);
    EXPECT_EQ(recording.actions.Count("order"), 3u);
    const auto messages = recording.windows.PlayerMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].code, protocol::COPYDATA_CHARGE_RESULT);
    // Four bytes of result code and 14 order units of two bytes each: 4 + 28 = 32.
    ASSERT_EQ(messages[0].bytes.size(), 32u);
    EXPECT_EQ(ResultCode(messages[0].bytes), -2206);
    EXPECT_EQ(ResultOrder(messages[0].bytes), L"ORDER-1234567");
    EXPECT_TRUE(LockLobby()->pendingOrderText.empty());
    // The queue's oldest request leaves with no number.
    EXPECT_EQ(recording.windows.OrderNumbers(), std::vector<std::wstring>{L""});

    std::wstring number = L"N-42";
    // On success the answer is a pointer to the number's text, where the failures above passed
    // null.
    lobby::LobbyNetResultCallback(&number, 0, 6320, 0);
    EXPECT_EQ(recording.windows.OrderNumbers(), (std::vector<std::wstring>{L"", L"N-42"}));
    for (int failure = 0; failure < 3; ++failure) lobby::LobbyNetResultCallback(nullptr, 0, 6320, -15004);
    EXPECT_EQ(recording.actions.Count("order"), 6u);   // a success started the count again
}

// Two rules are crossed here. Only recordings are reported to the player, and only when they were
// charged or the request failed; the lowered figures are stored only when the notice says "1", for
// songs and recordings alike.
TEST(LobbyChargeResults, TheAnswerReportsRecordingsAndStoresTheLoweredFigures) {
    struct Case {
        const char* name;
        int result;
        int optType;
        const wchar_t* notice;
        int returned;
        bool reported;
        bool stored;
    } cases[] = {
        {"recording charged", 0, lobby::kChargeRecording, L"1", 1, true, true},
        {"song charged", 0, lobby::kChargeSong, L"1", 1, false, true},
        {"not charged", 0, lobby::kChargeRecording, L"0", 0, false, false},
        {"recording failed", -15003, lobby::kChargeRecording, L"", 0, true, false},
        {"song failed", -2206, lobby::kChargeSong, L"", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingContext recording;
        recording.windows.playerExists = true;
        {
            // The inner block gives the lock back before the callback runs, since the callback
            // works on the same state.
            auto lobby = LockLobby();
            lobby->pendingOrderText = L"R-7";
            lobby->account.freeSongsLeft = 2;
            lobby->account.freeRecordingsLeft = 0;
            lobby->account.balance = L"11.6";
        }
        int returned;
        if (c.result == 0) {
            ChargeFeeBack answer;
            answer.m_optType = c.optType;
            answer.m_noticeCode = c.notice;
            // The callback receives an untyped pointer, so the object is first cast to the
            // interface that the handler reads; the address of the whole object need not be the
            // address of its interface part.
            returned = lobby::LobbyNetResultCallback(static_cast<IChargeFeeBack*>(&answer), 64, 6307, 0);
        } else {
            ChargeFeeinParam failed;
            failed.m_optType = c.optType;
            returned = lobby::LobbyNetResultCallback(static_cast<IChargeFeeinParam*>(&failed), 96, 6307, c.result);
        }
        EXPECT_EQ(returned, c.returned);
        const auto messages = recording.windows.PlayerMessages();
        ASSERT_EQ(messages.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(ResultCode(messages[0].bytes), c.result);
            EXPECT_EQ(ResultOrder(messages[0].bytes), L"R-7");
        }
        // The stored figures are those set above, 2, 0 and 11.6. The answer does not lower them a
        // second time, because they were lowered when the charge was asked for.
        EXPECT_EQ(recording.actions.Count("counts 2 0 11.6"), c.stored ? 1u : 0u);
        // The condition groups as (failed or stored): the account is asked for again after a
        // failure and after a charge, but not after an answer of "0".
        EXPECT_EQ(recording.actions.Count("account"), c.result != 0 || c.stored ? 1u : 0u);
    }
}

}  // namespace
