/*
 * Registers members, checks their passwords and keeps their sessions, in short transactions on the
 * shared Database. Authenticate yields the member id that StartSession takes; the token made there
 * goes out once, and the sessions table gets only its hash, so SessionMember and EndSession hash a
 * presented token before looking it up. SignedInMember works without a token and relies on
 * LiveSession instead. Slow password hashing stays outside the Read and Write callbacks, so it
 * holds up neither the writer nor a reader. The idle checks share kSessionIdleSeconds and the
 * clock of NowSeconds.
 */
#include "store/accounts.h"

#include <chrono>

#include "store/credentials.h"

namespace karvo::service {
namespace {

// last_seen is written at most this often, so reads do not all become writes.
constexpr int64_t kTouchSeconds = 60;
constexpr size_t kTokenBytes = 16;

// ReadMember reads these by position, so this order and its indexes 0 to 18 must change together.
// head_image is the one listed column that may be NULL.
const char* const kMemberColumns =
    "id, name, nickname, signature, sex, birthday, marriage, province, city, area, constellation, blood, "
    "COALESCE(head_image, ''), balance_cents, free_songs, free_recordings, level, experience, created_at";

MemberRecord ReadMember(const Statement& row) {
    MemberRecord member;
    member.id = row.Int(0);
    member.name = row.Text(1);
    member.nickname = row.Text(2);
    member.signature = row.Text(3);
    member.sex = static_cast<int>(row.Int(4));
    member.birthday = row.Text(5);
    member.marriage = static_cast<int>(row.Int(6));
    member.province = row.Text(7);
    member.city = row.Text(8);
    member.area = row.Text(9);
    member.constellation = row.Text(10);
    member.blood = row.Text(11);
    member.headImage = row.Text(12);
    member.balanceCents = row.Int(13);
    member.freeSongs = static_cast<int>(row.Int(14));
    member.freeRecordings = static_cast<int>(row.Int(15));
    member.level = static_cast<int>(row.Int(16));
    member.experience = static_cast<int>(row.Int(17));
    member.createdAt = row.Int(18);
    return member;
}

}  // namespace

// Wall-clock time, because the values are stored and compared again after a restart, when a steady
// clock may count from another origin.
int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string UserIdText(int64_t memberId) { return std::to_string(memberId); }

bool IsValidMemberName(const std::string& name) {
    if (name.empty() || name.size() > 32) return false;
    // Plain ASCII ranges keep the locale out of it and refuse each byte of a multi-byte UTF-8
    // letter, so for an accepted name size() is also the number of characters.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::optional<int64_t> Accounts::CreateMember(const std::string& name, const std::string& password) {
    if (!IsValidMemberName(name)) return std::nullopt;
    const std::string hash = HashPassword(password);
    if (hash.empty()) return std::nullopt;
    std::optional<int64_t> id;
    m_database.Write([&](Connection& db) {
        Statement insert = db.Prepare(
            "INSERT OR IGNORE INTO members (name, password_hash, nickname, balance_cents, free_songs, free_recordings, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, name).Bind(2, hash).Bind(3, name).Bind(4, kStartBalanceCents).Bind(5, kStartFreeSongs);
        insert.Bind(6, kStartFreeRecordings).Bind(7, NowSeconds());
        // A taken name is no error under OR IGNORE: Run succeeds but Changes is 0. This must be
        // checked before LastInsertId, which after an ignored insert still gives the id of an
        // earlier row.
        if (!insert.Run() || db.Changes() != 1) return false;
        id = db.LastInsertId();
        // Every member may sing and upload, paid from the balance once the free ones are used.
        Statement rights = db.Prepare(
            "INSERT INTO rights (member_id, vod, upload, vod_coins, upload_coins) VALUES (?, 1, 1, 1, 1)");
        return rights.Bind(1, *id).Run();
    });
    return id;
}

bool Accounts::HasMembers() {
    bool any = false;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT 1 FROM members LIMIT 1");
        any = query.Step();
    });
    return any;
}

std::optional<int64_t> Accounts::Authenticate(const std::string& name, const std::string& password) {
    std::optional<int64_t> id;
    std::string stored;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT id, password_hash FROM members WHERE name = ?");
        query.Bind(1, name);
        if (query.Step()) {
            id = query.Int(0);
            stored = query.Text(1);
        }
    });
    // An unknown name costs the same hash as a known one, so timing tells no names.
    static const std::string unknownNameHash = HashPassword("no member has this password");
    // Runs before id is looked at: returning early for an unknown name would skip the slow hash.
    const bool match = VerifyPassword(password, stored.empty() ? unknownNameHash : stored);
    // The match alone is not enough, since for an unknown name it was made against the filler
    // hash.
    if (!id || !match) return std::nullopt;
    return id;
}

std::optional<Accounts::NewSession> Accounts::StartSession(int64_t memberId, int deviceType) {
    NewSession session;
    session.token = RandomHex(kTokenBytes);
    if (session.token.empty()) return std::nullopt;
    const int64_t now = NowSeconds();
    const bool stored = m_database.Write([&](Connection& db) {
        Statement insert = db.Prepare(
            "INSERT INTO sessions (member_id, token_hash, device_type, created_at, last_seen) VALUES (?, ?, ?, ?, ?)");
        // Both times start equal, so the session begins with an idle age of 0. The writer enforces
        // foreign keys, so an id without a member row makes Run fail and no session is stored.
        insert.Bind(1, memberId).BindBlob(2, TokenHash(session.token)).Bind(3, deviceType).Bind(4, now).Bind(5, now);
        if (!insert.Run()) return false;
        session.id = db.LastInsertId();
        return true;
    });
    if (!stored) return std::nullopt;
    return session;
}

std::optional<int64_t> Accounts::SessionMember(const std::string& token) {
    if (token.empty()) return std::nullopt;
    const std::string hash = TokenHash(token);
    const int64_t now = NowSeconds();
    std::optional<int64_t> member;
    int64_t lastSeen = 0;
    m_database.Read([&](Connection& db) {
        Statement query =
            db.Prepare("SELECT member_id, last_seen FROM sessions WHERE token_hash = ? AND ended_at IS NULL");
        query.BindBlob(1, hash);
        if (query.Step()) {
            member = query.Int(0);
            lastSeen = query.Int(1);
        }
    });
    // An age of exactly 604800 seconds still passes, 604801 does not; LiveSession and
    // PruneSessions draw the line at the same second.
    if (!member || now - lastSeen > kSessionIdleSeconds) return std::nullopt;
    // At an age of 60 nothing is written, at 61 last_seen moves to now. If that write fails, the
    // older last_seen stays and the member is still returned.
    if (now - lastSeen > kTouchSeconds) {
        m_database.Write([&](Connection& db) {
            return db.Prepare("UPDATE sessions SET last_seen = ? WHERE token_hash = ?").Bind(1, now).BindBlob(2, hash).Run();
        });
    }
    return member;
}

// Asking does not count as use: last_seen stays as it is, and only SessionMember moves it.
std::optional<int64_t> Accounts::LiveSession(int64_t memberId) {
    std::optional<int64_t> session;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare(
            "SELECT id FROM sessions WHERE member_id = ? AND ended_at IS NULL AND last_seen >= ? ORDER BY id DESC "
            "LIMIT 1");
        query.Bind(1, memberId).Bind(2, NowSeconds() - kSessionIdleSeconds);
        if (query.Step()) session = query.Int(0);
    });
    return session;
}

std::optional<int64_t> Accounts::SignedInMember(const std::string& userId, const std::string& account) {
    // With at most 18 digits stoll cannot overflow, as 999999999999999999 is below the int64_t
    // limit of about 9.2e18. Signs and spaces, which stoll would accept, are refused; leading
    // zeros pass, so "007" is member 7.
    if (userId.empty() || userId.size() > 18 || userId.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int64_t member = std::stoll(userId);
    std::optional<MemberRecord> record = Member(member);
    if (!record || (!account.empty() && account != record->name) || !LiveSession(member)) return std::nullopt;
    return member;
}

void Accounts::EndSession(const std::string& token) {
    if (token.empty()) return;
    m_database.Write([&](Connection& db) {
        // The ended_at condition keeps the first end time when a token is ended twice; an unknown
        // token changes no row.
        return db.Prepare("UPDATE sessions SET ended_at = ? WHERE token_hash = ? AND ended_at IS NULL")
            .Bind(1, NowSeconds())
            .BindBlob(2, TokenHash(token))
            .Run();
    });
}

void Accounts::PruneSessions() {
    m_database.Write([&](Connection& db) {
        // Removes just the rows that SessionMember and LiveSession already refuse, so pruning
        // shrinks the table without signing anybody out.
        return db.Prepare("DELETE FROM sessions WHERE ended_at IS NOT NULL OR last_seen < ?")
            .Bind(1, NowSeconds() - kSessionIdleSeconds)
            .Run();
    });
}

std::optional<MemberRecord> Accounts::Member(int64_t memberId) {
    std::optional<MemberRecord> member;
    m_database.Read([&](Connection& db) {
        Statement query = db.Prepare(std::string("SELECT ") + kMemberColumns + " FROM members WHERE id = ?");
        query.Bind(1, memberId);
        if (query.Step()) member = ReadMember(query);
    });
    return member;
}

std::optional<int64_t> Accounts::MemberId(const std::string& name) {
    std::optional<int64_t> id;
    m_database.Read([&](Connection& db) {
        // The name column has SQLite's default collation, so the match is case-sensitive: "Anna"
        // and "anna" are two members.
        Statement query = db.Prepare("SELECT id FROM members WHERE name = ?");
        query.Bind(1, name);
        if (query.Step()) id = query.Int(0);
    });
    return id;
}

}  // namespace karvo::service
