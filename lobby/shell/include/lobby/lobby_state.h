// What the lobby knows of the member and the session: the account record, the session
// values, the voice tone, the record the player receives, the web addresses and the head
// picture. Network handlers write them on KarvoNet's threads and the windows read them on
// the UI thread, so all of it sits behind one lock: take it with LockLobby(), copy what
// is needed, and let it go before calling into KarvoNet, a window or the player.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "karvo/copydata_protocol.h"
#include "lobby/web_addresses.h"

namespace kvgdi {
class Bitmap;
}

namespace lobby {

// A profile text and whether others may see it (the privacy flags: 1 shown, 2 unset).
struct ProfileItem {
    std::wstring text;
    int visibility = 0;
};

// The member's account, filled from the account answers (and the privacy flags).
struct LobbyAccount {
    std::wstring email;
    std::wstring secondText;
    std::wstring headImageAddress;
    std::wstring signature;
    int goldMic = 0;                // non-zero: a gold microphone member
    std::wstring balance;           // as the service writes it; lowered at once by a charge
    int level = 0;
    int experience = 0;
    int percent = 0;                // of the way to the next level, 0 to 100
    int songsLeft = 0;              // as received
    int recordingsLeft = 0;         // as received
    int voteCount = 0;
    int uploadedVideoCount = 0;
    int freeSongsLeft = 0;          // lowered by one per charged song
    int freeRecordingsLeft = 0;     // lowered by one per charged recording
    std::wstring periodText;        // "2012.03.01-2012.03.31"
    std::int64_t periodStart = 0;   // seconds since 1970, local midnight of the first day
    int reviewCount = 0;
    std::wstring payType;
    std::wstring dueDate;
    std::wstring secretKey;         // appended to the member's web pages
    ProfileItem nickname;
    ProfileItem sex;
    ProfileItem birthday;
    ProfileItem marriage;
    ProfileItem place;
    ProfileItem constellation;
    ProfileItem blood;
    int lastValue = 0;
};

// The member's voice tone, as the voice key test found it.
struct ToneState {
    int known = 0;
    int sex = 1;      // 1 male, 0 female
    int level = 0;    // 0 to 5
    int hertz = 0;
    int treble = 0;
};

// Who is signed in and the session's bookkeeping.
struct LobbySession {
    std::wstring userId;
    std::string sessionId;
    int loginCheckArrived = 0;     // the login check (6309) came first
    int registrationArrived = 0;   // the room registration (3) came first
    int signedIn = 0;
    std::wstring signedInAccount;
    int logOffFlag = 0;            // at shutdown: 0 quit; non-zero log off (1 lost, 2 elsewhere, -1 reset)
    int pauseAnswered = 0;
    int servicePaused = 0;
    std::wstring pauseStart;
    std::wstring pauseEnd;
    int accountFailures = 0;
    int accountToggle = 0;
    int rightsRetries = 0;
    int orderRetries = 0;
    int privacyRetries = 0;
    std::wstring lastMessageText;   // the last charge text from the player
    std::wstring joinedAddresses;   // the web address list as last sent to the player
};

struct LobbyData {
    LobbyAccount account;
    LobbySession session;
    ToneState tone;
    karvo::copydata::AccountStateRecord stateRecord{};   // of the last good account answer
    std::wstring pendingOrderText;   // the order of the last recording charge, until reported
    WebAddresses addresses;
    std::shared_ptr<const kvgdi::Bitmap> headPicture;          // the panel's; shared, never changed once set
    std::shared_ptr<const kvgdi::Bitmap> pendingHeadPicture;   // a chosen picture while it uploads
};

// The data with the lobby's lock held for as long as this object lives.
class LockedLobby {
public:
    LockedLobby(std::mutex& lock, LobbyData& data) : m_guard(lock), m_data(data) {}
    LobbyData* operator->() const { return &m_data; }
    LobbyData& operator*() const { return m_data; }

private:
    std::unique_lock<std::mutex> m_guard;
    LobbyData& m_data;
};

LockedLobby LockLobby();

// The log off's reset of the session (the account record stays until the next answer).
void ResetSessionData(LobbyData& data);

}  // namespace lobby
