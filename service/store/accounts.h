// Members and their sessions: creation with a hashed password, sign-in, the sessions the
// programs carry (stored only as hashes), the account figures and the profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/database.h"

namespace karvo::service {

struct MemberRecord {
    int64_t id = 0;
    std::string name;
    std::string nickname;
    std::string signature;
    int sex = 1;
    std::string birthday;
    int marriage = 0;
    std::string province, city, area;
    std::string constellation;
    std::string blood;
    std::string headImage;   // a file name of the head picture folder, made by the service
    int64_t balanceCents = 0;
    int freeSongs = 0;
    int freeRecordings = 0;
    int level = 1;
    int experience = 0;
    int64_t createdAt = 0;
};

// A session nobody used for this long is over.
inline constexpr int64_t kSessionIdleSeconds = 7 * 24 * 3600;

// What a new member starts with: a demo balance and a few free songs and recordings.
inline constexpr int64_t kStartBalanceCents = 5000;
inline constexpr int kStartFreeSongs = 3;
inline constexpr int kStartFreeRecordings = 1;

// A member's user id as the programs carry it: its number as decimal text.
std::string UserIdText(int64_t memberId);

// A member name is 1 to 32 characters of letters, digits, '_', '-' and '.'.
bool IsValidMemberName(const std::string& name);

class Accounts {
public:
    explicit Accounts(Database& database) : m_database(database) {}

    // The new member's id; none when the name is taken or not valid, or the hash failed.
    std::optional<int64_t> CreateMember(const std::string& name, const std::string& password);
    bool HasMembers();

    // The member whose name and password match; none otherwise.
    std::optional<int64_t> Authenticate(const std::string& name, const std::string& password);

    // A new session of the member: its token (handed to the client, kept only as a
    // hash) and its row id; none when no randomness or no write.
    struct NewSession {
        std::string token;
        int64_t id = 0;
    };
    std::optional<NewSession> StartSession(int64_t memberId, int deviceType);
    // The member of a live session token; none for an unknown or ended one.
    std::optional<int64_t> SessionMember(const std::string& token);
    // The newest live session of the member (its row id), for requests that name the
    // member instead of carrying the session.
    std::optional<int64_t> LiveSession(int64_t memberId);
    // The member a request names by user id (the member's number as decimal text) and,
    // when the request gives one, account name, provided a session of it is live.
    std::optional<int64_t> SignedInMember(const std::string& userId, const std::string& account);
    void EndSession(const std::string& token);
    // Forgets ended sessions and those nobody used for a week.
    void PruneSessions();

    std::optional<MemberRecord> Member(int64_t memberId);
    std::optional<int64_t> MemberId(const std::string& name);

private:
    Database& m_database;
};

// Seconds since the epoch.
int64_t NowSeconds();

}  // namespace karvo::service
