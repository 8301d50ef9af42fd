// What the song road tells the lobby and keeps of the account: the song texts sent with
// the song's start and charges, and the player's copy of the account lowered by a saved
// recording's charge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "karvo/copydata_protocol.h"
#include "kvwin/types.h"

namespace player {

// Kinds of NotifyLobbyOfSong: the copy-data code it sends.
inline constexpr int kNotifyChargeSong = 1;
inline constexpr int kNotifyChargeRecording = 2;
inline constexpr int kNotifySongStarted = 5;

// The text "id,name" (",order" after it when there is one). The lobby splits the text at
// commas, so a comma in the name goes as '，'.
std::wstring SongTextForLobby(const std::wstring& songId, const std::wstring& songName,
                              const std::wstring* order = nullptr);

// The balance text as hundredths: units, optionally a point and one or two digits; a
// minus sign first. Nothing for any other text.
std::optional<std::int64_t> ReadBalanceHundredths(std::wstring_view text);
// Units, a point and two digits of hundredths: 1100 gives "11.00", -50 gives "-0.50".
std::wstring BalanceText(std::int64_t hundredths);

// A saved recording's charge on the player's copy of the account: one free recording
// less while there are any, else 1.00 less on the balance (a balance that is no number
// stays as it is).
void ChargeRecordingToAccount(karvo::copydata::AccountStateRecord& account);

}  // namespace player

// Sends the current entry's song to the lobby: kind 1 the song's charge, kind 5 its start
// (after adding it to the member's sung history), kind 2 the recording's charge with the
// order text of the entry's charge dialog. From any thread; 1.
int NotifyLobbyOfSong(int kind, WPARAM wParam);
