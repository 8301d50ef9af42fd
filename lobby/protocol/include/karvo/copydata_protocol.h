// The one message protocol between the lobby, the player and the updater: the copy-data
// codes, the windows each side finds by title, the fixed-size records with their byte
// layout, and the reading and writing of the protocol's texts. Both programs use this
// header, so a record cannot drift between the sender and the receiver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kvwin/types.h"

namespace karvo::copydata {

// Copy-data codes (COPYDATASTRUCT::dwData).
inline constexpr ULONG_PTR COPYDATA_MIC_BOOST = 0;          // settings page <-> tuning console, 4 bytes
inline constexpr ULONG_PTR COPYDATA_CHARGE_SONG = 1;        // player -> lobby, "id,name"
inline constexpr ULONG_PTR COPYDATA_CHARGE_RECORDING = 2;   // player -> lobby, "id,name[,order]"
inline constexpr ULONG_PTR COPYDATA_VIDEO_DEVICE = 3;       // lobby -> player, int32 camera index
inline constexpr ULONG_PTR COPYDATA_DEVICE_ERROR = 4;       // lobby -> player, DeviceChoiceRecord
inline constexpr ULONG_PTR COPYDATA_SONG_STARTED = 5;       // player -> lobby, "id,name"
inline constexpr ULONG_PTR COPYDATA_NET_LOST = 6;           // both ways, no data
inline constexpr ULONG_PTR COPYDATA_CHARGE_RESULT = 7;      // lobby -> player, ChargeResultRecord
inline constexpr ULONG_PTR COPYDATA_CLOSE_ALL = 9;          // updater -> lobby, no data
inline constexpr ULONG_PTR COPYDATA_PLAYER_READY = 9219;    // player -> lobby, no data
inline constexpr ULONG_PTR COPYDATA_STATE_RECORD = 9220;    // lobby -> player, AccountStateRecord
inline constexpr ULONG_PTR COPYDATA_STATE_FLAGS = 9221;     // player -> lobby: none; lobby -> player: StateFlagsRecord
inline constexpr ULONG_PTR COPYDATA_SERVER_LIST = 9222;     // lobby -> player, 13 addresses joined by ','
inline constexpr ULONG_PTR COPYDATA_QUIT = 9223;            // lobby -> player, "ClosePlayer"
inline constexpr ULONG_PTR COPYDATA_TONE_RESULT = 9224;     // player -> lobby, "a,b,c,d"
inline constexpr ULONG_PTR COPYDATA_DEVICE_OK = 9225;       // lobby -> player, DeviceChoiceRecord

// The windows the programs find each other by.
inline constexpr const wchar_t* kDialogClass = L"#32770";
inline constexpr const wchar_t* kLobbyWindowTitle = L"Karvona 2012";            // login and main window
inline constexpr const wchar_t* kPlayerWindowTitle = L"Karvona Player";         // the player's main dialog
inline constexpr const wchar_t* kPlayerQuitBoxTitle = L"Karvona Player    ";    // its quit question (four blanks)
inline constexpr const wchar_t* kLobbySettingsTitle = L"SettingDlg";
inline constexpr const wchar_t* kTuningConsoleTitle = L"TiaoYinTai";
inline constexpr const wchar_t* kQuitPlayerText = L"ClosePlayer";

// The lobby hands the player its LaunchParams on standard input when the player's only
// argument is this (a command line is readable by every local user, and the text holds
// the member's key). The text is UTF-8 and ends at end of file.
inline constexpr const char* kLaunchParamsStdinArgument = "--launch-params-stdin";
inline constexpr std::size_t kLaunchParamsCap = 64 * 1024;

// The records are little-endian with UTF-16 texts (wchar_t is 32 bits here, so the
// texts are char16_t); the layouts are fixed by the peers and checked below.
#pragma pack(push, 1)
struct AccountStateRecord {
    std::int32_t goldMic;              // non-zero: a paying (gold microphone) member
    std::int32_t level;
    std::int32_t songsLeft;
    std::int32_t recordingsLeft;
    std::int32_t freeSongsLeft;
    std::int32_t freeRecordingsLeft;   // the one the player shows
    std::int32_t voteCount;
    std::int32_t uploadedVideoCount;
    char16_t balance[26];              // at most 25 units and a zero, zero-filled after it
    std::int32_t rechargeReady;        // offset 84; the lobby sends 0
};

struct DeviceChoiceRecord {
    std::int32_t playMark;             // 0
    std::int32_t playIndex;            // output device index
    char16_t playName[128];            // at most 127 units and a zero
    std::int32_t recMark;              // 1
    std::int32_t recIndex;             // input device index
    char16_t recName[128];
};

struct ChargeResultRecord {
    std::int32_t code;                 // 0: charged; else the order in the text needs confirming
    char16_t order[14];                // at most 13 units and a zero
};

struct StateFlagsRecord {
    std::int32_t vod;
    std::int32_t upload;
    std::int32_t vodCoins;
    std::int32_t uploadCoins;
};
#pragma pack(pop)

static_assert(sizeof(AccountStateRecord) == 88 && offsetof(AccountStateRecord, balance) == 32 &&
              offsetof(AccountStateRecord, rechargeReady) == 84);
static_assert(sizeof(DeviceChoiceRecord) == 528 && offsetof(DeviceChoiceRecord, playName) == 8 &&
              offsetof(DeviceChoiceRecord, recMark) == 264 && offsetof(DeviceChoiceRecord, recName) == 272);
static_assert(sizeof(ChargeResultRecord) == 32 && offsetof(ChargeResultRecord, order) == 4);
static_assert(sizeof(StateFlagsRecord) == 16);

// A protocol text as it crosses: UTF-16LE and a zero unit, so cbData = 2 x units + 2.
// A text that cannot be encoded whole (a lone surrogate, U+0000) is cut where it stops.
std::string EncodeText(std::wstring_view text);

// The text of a received record, or false when the record is no protocol text: cbData
// even and above 0, its last unit zero, and nothing before that zero but well-formed
// UTF-16. Nothing past cbData is read.
bool DecodeText(const COPYDATASTRUCT& record, std::wstring& text);

// A fixed text field: the text cut so that its terminating zero fits in `units` (a
// surrogate pair is never split), zero-filled to the end.
void PutTextField(char16_t* field, std::size_t units, std::wstring_view text);

// The text of a fixed field up to its first zero (or the whole field when none), to the
// first place that is not well-formed UTF-16.
std::wstring GetTextField(const char16_t* field, std::size_t units);

// Reads a record of exactly sizeof(Record) bytes; false (and nothing read) otherwise.
template <typename Record>
bool ReadRecord(const COPYDATASTRUCT& record, Record& out) {
    if (record.cbData != sizeof(Record) || record.lpData == nullptr) return false;
    __builtin_memcpy(&out, record.lpData, sizeof(Record));
    return true;
}

}  // namespace karvo::copydata
