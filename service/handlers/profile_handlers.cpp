// The member's profile as the lobby's pages save it (record-set requests of the pay
// service): the personal fields and signature, and which fields others may see.
#include "handlers/handlers.h"

#include <map>

#include "core/reply_packets.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"

namespace karvo::service {
namespace {

constexpr uint16_t kCmdKoipInfo = 6313;
constexpr uint16_t kCmdSavePrivacy = 6314;
constexpr uint16_t kCmdSaveProfile = 6315;

// Visibility: 1 everybody, 2 nobody.
constexpr int kVisible = 1;
// The one flag value that SavePrivacy keeps as it is; whatever else arrives is stored as visible.
constexpr int kHidden = 2;

// The visibility fields of the answer; the ones the lobby saves are kept per member, the
// others read as visible.
constexpr const char* kVisibilityFields[] = {
    "IS_NICKNAME", "IS_PINYIN", "IS_QUANPIN", "IS_HEADIMGURL", "IS_SEX", "IS_AGE", "IS_BIRTHDAY",
    "IS_PROVINCE", "IS_CITY", "IS_AREA", "IS_HEIGHT", "IS_CONSTELLATION", "IS_TEL", "IS_MOBILE",
    "IS_EMAIL", "IS_QQ", "IS_MSN", "IS_DESCR", "IS_INDUSTRY", "IS_MARRY", "IS_UIDENTITY", "IS_BLOOD",
    "IS_SHENGXIAO", "IS_XUELI", "IS_RANK", "IS_SIGNNAME", "IS_TRUENAME", "IS_ISCHECK",
};
// Each name must also stand in kVisibilityFields with the same spelling: KoipInfo looks saved
// flags up by that list, so a name missing there would be stored but never answered.
constexpr const char* kSavedVisibility[] = {"IS_NICKNAME", "IS_SEX", "IS_BIRTHDAY", "IS_MARRY",
                                            "IS_PROVINCE", "IS_CONSTELLATION", "IS_BLOOD"};

// A profile text field, its column and its longest value in bytes.
struct ProfileText {
    const char* field;
    // Put into the SQL text as it is, so it must be a constant column name and never come from a
    // request.
    const char* column;
    size_t cap;
};
constexpr ProfileText kProfileTexts[] = {
    {"NICKNAME", "nickname", 64},       {"BIRTHDAY", "birthday", 32},  {"JOBPROVINCE", "province", 32},
    {"JOBCITY", "city", 32},            {"JOBAREA", "area", 32},       {"CONSTELLATION", "constellation", 32},
    {"BLOOD", "blood", 16},             {"HEART", "signature", 512},
};
struct ProfileNumber {
    const char* field;
    const char* column;
    // Both ends are allowed: with 0 and 2, the values 0, 1 and 2 pass and 3 is refused.
    int low, high;
};
constexpr ProfileNumber kProfileNumbers[] = {{"SEX", "sex", 0, 2}, {"MARRIAGE", "marriage", 0, 2}};

// Answers a single row with a flag for each visibility field, laying the member's saved flags over
// the default. A member who never saved any gets 1 throughout.
Reply KoipInfo(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = context.accounts.SignedInMember(fields->Text("USERID"), "");
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    std::map<std::string, int64_t> saved;
    context.database.Read([&](Connection& db) {
        Statement query = db.Prepare("SELECT field, flag FROM privacy WHERE member_id = ?");
        query.Bind(1, *member);
        while (query.Step()) saved[query.Text(0)] = query.Int(1);
    });
    ReplyRows rows;
    // Opens the one row that the Int calls in the loop fill.
    rows.Row();
    for (const char* field : kVisibilityFields) {
        // Looked up with find, because the map's index operator would add a missing field as 0,
        // which is neither visible nor hidden.
        auto found = saved.find(field);
        rows.Int(field, found == saved.end() ? kVisible : found->second);
    }
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Stores the flags the request brings; a field it leaves out keeps its earlier flag, or the
// default if it has none.
Reply SavePrivacy(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = context.accounts.SignedInMember(fields->Text("USERID"), fields->Text("EMAIL"));
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    const bool stored = context.database.Write([&](Connection& db) {
        for (const char* field : kSavedVisibility) {
            std::optional<int64_t> flag = fields->Int(field);
            if (!flag) continue;
            // 2 stays 2, while 0, 1 or 7 all become 1, so the table gets no flag from here but
            // these two.
            const int64_t value = *flag == kHidden ? kHidden : kVisible;
            // A later save replaces the flag instead of adding a second row. The conflict clause
            // relies on a unique key over member_id and field.
            Statement save = db.Prepare(
                "INSERT INTO privacy (member_id, field, flag) VALUES (?, ?, ?) "
                "ON CONFLICT(member_id, field) DO UPDATE SET flag = excluded.flag");
            // The first failed statement ends the loop, and the request is answered with
            // kResultStoreFailed.
            if (!save.Bind(1, *member).Bind(2, field).Bind(3, value).Run()) return false;
        }
        return true;
    });
    return Reply::Packet(ResultPacket(request.command, stored ? kResultOk : kResultStoreFailed));
}

// Works in two passes over the same tables: everything is checked first, then written. One bad
// value therefore refuses the whole request before any column has changed.
Reply SaveProfile(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = context.accounts.SignedInMember(fields->Text("USERID"), fields->Text("EMAIL"));
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    for (const ProfileText& text : kProfileTexts) {
        // Size is in bytes: a NICKNAME of 64 passes, one of 65 is refused.
        if (fields->Text(text.field).size() > text.cap) return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    }
    for (const ProfileNumber& number : kProfileNumbers) {
        // A number left out is no error and is skipped; one that is present but unreadable or out
        // of range is refused.
        if (!fields->Has(number.field)) continue;
        std::optional<int64_t> value = fields->Int(number.field);
        if (!value || *value < number.low || *value > number.high)
            return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    }
    const bool stored = context.database.Write([&](Connection& db) {
        // Only the fields the request holds change; the column names are the table's own.
        for (const ProfileText& text : kProfileTexts) {
            // Asks whether the field is present, not whether it has text, so a field sent empty
            // clears its column.
            if (!fields->Has(text.field)) continue;
            // SQL parameters can stand for values but not for column names, so the column is
            // joined into the text while the value is bound.
            Statement save = db.Prepare(std::string("UPDATE members SET ") + text.column + " = ? WHERE id = ?");
            if (!save.Bind(1, fields->Text(text.field)).Bind(2, *member).Run()) return false;
        }
        for (const ProfileNumber& number : kProfileNumbers) {
            if (!fields->Has(number.field)) continue;
            Statement save = db.Prepare(std::string("UPDATE members SET ") + number.column + " = ? WHERE id = ?");
            // Read without a test because the checking pass has already refused any present number
            // that Int cannot read; that pass must stay ahead of this one.
            if (!save.Bind(1, *fields->Int(number.field)).Bind(2, *member).Run()) return false;
        }
        // Also reached when the request holds none of the known fields, which counts as a
        // successful save.
        return true;
    });
    return Reply::Packet(ResultPacket(request.command, stored ? kResultOk : kResultStoreFailed));
}

}  // namespace

// As the handlers capture the context by reference, it has to live as long as the table can call
// them.
void AddProfileHandlers(CommandTable& table, ServiceContext& context) {
    table.Add(kCmdKoipInfo, [&context](const Request& r) { return KoipInfo(context, r); });
    table.Add(kCmdSavePrivacy, [&context](const Request& r) { return SavePrivacy(context, r); });
    table.Add(kCmdSaveProfile, [&context](const Request& r) { return SaveProfile(context, r); });
}

}  // namespace karvo::service
