// Sign-in and the account answers: the login check, the account figures, the song
// rights, the voice key, the web addresses and the end of a session. Passwords are
// checked against their hashes and go nowhere else; no line of the log holds one.
#include "handlers/handlers.h"

#include <ctime>

#include "core/base64.h"
#include "core/local_file.h"
#include "core/reply_packets.h"
#include "core/service_log.h"
#include "handlers/charges.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdQuit = 10;
constexpr uint16_t kCmdKisLogCheck = 1001;
constexpr uint16_t kCmdLanLogCheck = 2576;
constexpr uint16_t kCmdKpsLogCheck = 6309;
constexpr uint16_t kCmdUserSpecialInfo = 2551;
constexpr uint16_t kCmdKpsUserSpecialInfo = 6305;
constexpr uint16_t kCmdSaveUserTone = 6316;
constexpr uint16_t kCmdUserTone = 6318;
constexpr uint16_t kCmdUserRight = 6319;
constexpr uint16_t kCmdWebAddresses = 2593;

// The voice key sample is a few seconds of MP3, as Base64 inside the XML.
constexpr uint32_t kToneBodyCap = 4 * 1024 * 1024;
// A member's texts (nickname, voice key fields) are short.
constexpr size_t kShortTextCap = 64;

// Checks the name and password, opens a session and answers with its token. An unreadable body, a
// refused login and a session that could not be started each give a different answer, so the
// client can tell them apart.
Reply LogCheck(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    const std::string name = fields->Text("USERID");
    std::optional<int64_t> member = context.accounts.Authenticate(name, fields->Text("PASSWORD"));
    if (!member) {
        // The name is not logged: a member may have typed a password into it.
        Log().Info("a login was refused");
        return Reply::Packet(ResultPacket(request.command, kResultBadLogin));
    }
    // DEVTYPE is optional and counts as 0 when absent or not a number.
    std::optional<Accounts::NewSession> session =
        context.accounts.StartSession(*member, static_cast<int>(fields->IntOr("DEVTYPE", 0)));
    if (!session) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    Log().Info("%s signed in (device type %lld)", name.c_str(), static_cast<long long>(fields->IntOr("DEVTYPE", 0)));
    ReplyRows rows;
    // USERID goes back as UserIdText makes it from the member's number, not as it was typed.
    rows.Row().Text("SESSIONID", session->token).Text("USERID", UserIdText(*member)).Text("WLAN", "127.0.0.1");
    return Reply::Packet(RowsPacket(request.command, rows));
}

Reply Quit(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    // An absent SESSIONID reaches EndSession as an empty string, and the answer is kResultOk
    // whatever EndSession did.
    context.accounts.EndSession(fields->Text("SESSIONID"));
    return Reply::Packet(ResultPacket(request.command, kResultOk));
}

// Gives the date in the host's time zone, so the day can differ from the UTC one: 0 is 1970-01-01
// in UTC but 1969-12-31 in zones west of it.
std::string DateText(int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// How many songs and albums the member has to show.
struct MemberCounts {
    int64_t sung = 0, albums = 0, uploads = 0;
};

// Runs the three counts as one statement with one result row. All of them stay 0 if the read
// yields no row.
MemberCounts CountsOf(ServiceContext& context, int64_t member) {
    MemberCounts counts;
    context.database.Read([&](Connection& db) {
        Statement query = db.Prepare(
            "SELECT (SELECT COUNT(*) FROM song_starts WHERE member_id = ?1), (SELECT COUNT(*) FROM albums WHERE "
            "member_id = ?1), (SELECT COUNT(*) FROM recordings WHERE member_id = ?1)");
        // ?1 appears in all three subqueries, so a single bind serves them.
        query.Bind(1, member);
        if (query.Step()) counts = {query.Int(0), query.Int(1), query.Int(2)};
    });
    return counts;
}

// The main service asks with the session; the user-data service names the member.
Reply SpecialInfo(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    // The presence of SESSIONID picks the lookup, even when its value is empty; the command number
    // plays no part.
    std::optional<int64_t> member =
        fields->Has("SESSIONID") ? SessionMember(context, *fields) : NamedMember(context, *fields);
    std::optional<MemberRecord> record = member ? context.accounts.Member(*member) : std::nullopt;
    // A live session is needed on both paths, since SecretKey below takes it as input. A known
    // member without one gets kResultNotSignedIn.
    std::optional<int64_t> session = member ? context.accounts.LiveSession(*member) : std::nullopt;
    if (!record || !session) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    const MemberCounts counts = CountsOf(context, *member);
    ReplyRows rows;
    // Several fields are constants, such as 0 or an empty text. VOTECOUNT repeats the free songs
    // of LEFTSINGC and UPLOADVIDEOCOUNT the free recordings of LEFTUPLOADC, so the two of a pair
    // must change together.
    rows.Row()
        .Int("GOLDMIC", 0)
        .Int("LEVEL", record->level)
        .Int("EXPER", record->experience)
        .Int("IPERCENT", 0)
        .Int("SINGC", counts.sung)
        .Int("ALBUMC", counts.albums)
        .Int("UPLOADC", counts.uploads)
        .Int("LEFTSINGC", record->freeSongs)
        .Int("LEFTALBUMC", 0)
        .Int("LEFTUPLOADC", record->freeRecordings)
        .Int("REVIEWSC", 0)
        .Text("ISCURRENCY", BalanceText(record->balanceCents))
        .Text("PAYTYPE", "demo")
        .Text("DUEDATE", "")
        .Int("VOTECOUNT", record->freeSongs)
        .Int("UPLOADVIDEOCOUNT", record->freeRecordings)
        .Text("SECRETKEY", context.SecretKey(*member, *session))
        .Text("EMAIL", record->name)
        .Text("NICKNAME", record->nickname)
        .Text("HEADIMGURL", record->headImage)
        .Text("HEART", record->signature)
        .Int("SEX", record->sex)
        .Text("BIRTHDAY", record->birthday)
        .Int("MARRIAGE", record->marriage)
        .Text("ADDRESS", "")
        .Text("CONSTELLATION", record->constellation)
        .Text("BLOOD", record->blood)
        .Text("JOBPROVINCE", record->province)
        .Text("JOBCITY", record->city)
        .Text("JOBAREA", record->area)
        .Text("TONENAME", "")
        .Text("STARTDATE", DateText(record->createdAt));
    return Reply::Packet(RowsPacket(request.command, rows));
}

// VOD and UPLOAD come from the rights table alone; VODCOINS and UPLOADCOINS also need a balance
// that covers one charge.
Reply UserRight(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = NamedMember(context, *fields);
    std::optional<MemberRecord> record = member ? context.accounts.Member(*member) : std::nullopt;
    if (!record) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    // A member without a row in rights keeps both false.
    bool vod = false, upload = false;
    context.database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT vod, upload FROM rights WHERE member_id = ?");
        query.Bind(1, *member);
        if (query.Step()) vod = query.Int(0) != 0, upload = query.Int(1) != 0;
    });
    auto flag = [](bool value) { return value ? "true" : "false"; };
    ReplyRows rows;
    // With vod set and a balance one cent below kSongChargeCents, VOD is true and VODCOINS false;
    // a balance equal to the charge makes both true.
    rows.Row()
        .Text("VOD", flag(vod))
        .Text("UPLOAD", flag(upload))
        .Text("VODCOINS", flag(vod && record->balanceCents >= kSongChargeCents))
        .Text("UPLOADCOINS", flag(upload && record->balanceCents >= kRecordingChargeCents));
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Reads back what SaveUserTone stored, except the sample, which is not part of the answer.
Reply UserTone(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = NamedMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    ReplyRows rows;
    context.database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT sex, tone, hertz, treble FROM tones WHERE member_id = ?");
        query.Bind(1, *member);
        // Leaves rows without a Row call; the count of 0 is how the code after the read learns
        // that nothing is stored.
        if (!query.Step()) return;
        rows.Row().Int("SEX", query.Int(0)).Int("TONE", query.Int(1)).Text("HERTZ", query.Text(2));
        rows.Int("TREBLE", query.Int(3)).Text("IP", "127.0.0.1");
    });
    if (rows.Count() == 0) return Reply::Packet(ResultPacket(request.command, kResultNothingStored));
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Stores the voice key fields in one row per member and the decoded sample in a file. The values
// are checked first, then the file is written, then the row, so a file that cannot be written ends
// the request before the database is touched.
Reply SaveUserTone(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = NamedMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    const std::string hertz = fields->Text("HERTZ");
    std::optional<int64_t> tone = fields->Int("TONE"), sex = fields->Int("SEX"), treble = fields->Int("TREBLE");
    // The three numbers have no fallback here: each must be present and readable. The text cap
    // counts bytes, so 64 pass and 65 are refused.
    if (!tone || !sex || !treble || hertz.size() > kShortTextCap)
        return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    // The sample is kept under a name of the service's, one per member.
    const std::string sound = Base64Decode(fields->Text("SOUND"));
    // Built from the member's number alone, so no text of the request reaches the path: member 7
    // gets member-7.mp3, and a later sample uses the same name.
    const std::string soundFile = "member-" + std::to_string(*member) + ".mp3";
    if (!sound.empty() && !WriteWholeFile((context.folder.Tones() / soundFile).string(), sound))
        return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    // member_id is the conflict key, so a second save updates the existing row with the new values
    // instead of adding one.
    const bool stored = context.database.Write([&](Connection& db) {
        Statement save = db.Prepare(
            "INSERT INTO tones (member_id, tone, hertz, sex, treble, sound_file, saved_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(member_id) DO UPDATE SET tone = excluded.tone, hertz = excluded.hertz, sex = excluded.sex, "
            "treble = excluded.treble, sound_file = excluded.sound_file, saved_at = excluded.saved_at");
        save.Bind(1, *member).Bind(2, *tone).Bind(3, hertz).Bind(4, *sex).Bind(5, *treble);
        // Without a sample the column is set to null, which the update also copies over an earlier
        // file name.
        if (sound.empty()) save.BindNull(6);
        else save.Bind(6, soundFile);
        return save.Bind(7, NowSeconds()).Run();
    });
    return Reply::Packet(ResultPacket(request.command, stored ? kResultOk : kResultStoreFailed));
}

// The member pages of the lobby, by their numbers, on the service's own web pages.
struct WebAddress {
    int number;
    const char* name;
    const char* path;
};
// The numbers go out as HTTPNO and have gaps at 2 and 9, so a position in the array is not a
// number. Each path starts with a slash because it is appended directly to HttpBase().
constexpr WebAddress kWebAddresses[] = {
    {1, "首页", "/index.shtml"},
    {3, "注册", "/channel/member/register.shtml"},
    {4, "找回密码", "/channel/member/findpassword.shtml"},
    {5, "充值", "/channel/recharge/recharge.shtml"},
    {6, "开通套餐", "/channel/recharge/opensuiteme.shtml"},
    {7, "会员体验", "/vip/exp.shtml"},
    {8, "会员帮助", "/vip/memberhelp.shtml"},
    {10, "活动", "/channel/member/activity.shtml"},
    {11, "商城", "/channel/mall/index.shtml"},
    {12, "论坛", "/forum/forums/list.page"},
    {13, "个人空间", "/blog/"},
    {14, "音色", "/channel/tone/index.shtml"},
    {15, "歌曲页", "/blog/music/musicdetail/"},
    {16, "公告", "/forum/posts/list/24.page"},
};

// Needs a body that parses but no member: apart from DEVTYPE, nothing in the request changes the
// list.
Reply WebAddresses(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    ReplyRows rows;
    for (const WebAddress& address : kWebAddresses) {
        rows.Row().Int("HTTPNO", address.number).Text("HTTPNAME", address.name);
        // For number 1 the address is HttpBase() followed by /index.shtml. DEVTYPE is echoed from
        // the request in each row, or 6 when absent or not a number.
        rows.Text("HTTPURL", context.HttpBase() + address.path).Int("DEVTYPE", fields->IntOr("DEVTYPE", 6));
    }
    return Reply::Packet(RowsPacket(request.command, rows));
}

}  // namespace

// The handlers hold context by reference, so context must outlive the table.
void AddAccountHandlers(CommandTable& table, ServiceContext& context) {
    for (uint16_t command : {kCmdKisLogCheck, kCmdLanLogCheck, kCmdKpsLogCheck})
        table.Add(command, [&context](const Request& r) { return LogCheck(context, r); });
    table.Add(kCmdQuit, [&context](const Request& r) { return Quit(context, r); });
    for (uint16_t command : {kCmdUserSpecialInfo, kCmdKpsUserSpecialInfo})
        table.Add(command, [&context](const Request& r) { return SpecialInfo(context, r); });
    table.Add(kCmdUserRight, [&context](const Request& r) { return UserRight(context, r); });
    table.Add(kCmdUserTone, [&context](const Request& r) { return UserTone(context, r); });
    // The one command here that passes its own cap: Base64 turns 3 bytes into 4, so a 4 MB body
    // leaves room for a sample of just under 3 MB.
    table.Add(kCmdSaveUserTone, [&context](const Request& r) { return SaveUserTone(context, r); }, kToneBodyCap);
    table.Add(kCmdWebAddresses, [&context](const Request& r) { return WebAddresses(context, r); });
}

}  // namespace karvo::service
