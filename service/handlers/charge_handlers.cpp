// The pay service: order numbers, charges for a song or a recording (a free one first,
// then the demo balance), and the note that a song started.
#include "handlers/handlers.h"

#include "core/reply_packets.h"
#include "core/service_log.h"
#include "handlers/charges.h"
#include "handlers/member_lookup.h"
#include "handlers/result_codes.h"
#include "store/credentials.h"

namespace karvo::service {
namespace {

// Order numbers, charges and song starts arrive as separate commands; the two OperateUpload
// commands without Charge in their name both lead to SongStarted.
constexpr uint16_t kCmdKtvOperateUpload = 2554;
constexpr uint16_t kCmdKpsKtvOperateUpload = 6301;
constexpr uint16_t kCmdKpsChargeOperateUpload = 6307;
constexpr uint16_t kCmdKpsChargeOrderNo = 6320;

constexpr int kChargeSong = 1;
constexpr int kChargeRecording = 2;
// The lobby hands an order text of at most 13 characters back to the player.
constexpr size_t kOrderDigits = 12;
// Counted in bytes: a text of 256 passes, one of 257 is refused.
constexpr size_t kSongTextCap = 256;

// Opens an order for the member the request names and answers its number, which the player sends
// back as ORDERNO when Charge is to settle it.
Reply OrderNumber(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = NamedMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    // One random byte gives two hex digits, so 12 / 2 = 6 is passed to get a text of 12.
    const std::string order = RandomHex(kOrderDigits / 2);
    // An empty order text skips the write and ends as a store failure, so no order without a
    // number is kept.
    const bool stored = !order.empty() && context.database.Write([&](Connection& db) {
        // The insert leaves charged_at out; Charge takes a null there as an order still to be
        // paid.
        return db.Prepare("INSERT INTO orders (member_id, order_no, created_at) VALUES (?, ?, ?)")
            .Bind(1, *member)
            .Bind(2, order)
            .Bind(3, NowSeconds())
            .Run();
    });
    if (!stored) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    ReplyRows rows;
    rows.Row().Text("ORDERNO", order);
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Charges the order once: a second upload of the same order is answered as the first
// was, without a second charge.
Reply Charge(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = NamedMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    // A request without OPTTYPE gets 0, which is neither kind, and is refused below before the
    // database is touched.
    const int kind = static_cast<int>(fields->IntOr("OPTTYPE", 0));
    const std::string order = fields->Text("ORDERNO");
    const std::string songId = fields->Text("SONGID");
    const std::string songName = fields->Text("SONGNAME");
    if ((kind != kChargeSong && kind != kChargeRecording) || songId.size() > kSongTextCap ||
        songName.size() > kSongTextCap)
        return Reply::Packet(ResultPacket(request.command, kResultBadValue));

    // Carries a refusal out of the write: the lambda's return value tells only whether the store
    // worked, so refusals return true and set this instead.
    int16_t result = kResultOk;
    const bool written = context.database.Write([&](Connection& db) {
        // The order must belong to this member; another member's order number finds no row and is
        // refused like an unknown one. The second column is 1 once the order is charged.
        Statement find = db.Prepare("SELECT id, charged_at IS NOT NULL FROM orders WHERE order_no = ? AND member_id = ?");
        find.Bind(1, order).Bind(2, *member);
        if (!find.Step()) {
            result = kResultBadValue;
            return true;
        }
        const int64_t orderId = find.Int(0);
        // Already charged: result stays kResultOk and nothing is deducted again.
        if (find.Int(1) != 0) return true;
        const bool song = kind == kChargeSong;
        const char* freeColumn = song ? "free_songs" : "free_recordings";
        const int64_t amount = song ? kSongChargeCents : kRecordingChargeCents;
        // The test for a remaining free item sits in the update itself, so the count cannot drop
        // below zero here. The column name is one of two literals, never text from the request.
        Statement useFree = db.Prepare(std::string("UPDATE members SET ") + freeColumn + " = " + freeColumn +
                                       " - 1 WHERE id = ? AND " + freeColumn + " > 0");
        if (!useFree.Bind(1, *member).Run()) return false;
        // Read straight after the update, since the next statement that changes rows would replace
        // this count.
        const bool fromFree = db.Changes() == 1;
        if (!fromFree) {
            // Takes the whole amount or nothing: a balance of 100 pays a recording and becomes 0,
            // while 99 matches no row and stays.
            Statement pay = db.Prepare(
                "UPDATE members SET balance_cents = balance_cents - ? WHERE id = ? AND balance_cents >= ?");
            if (!pay.Bind(1, amount).Bind(2, *member).Bind(3, amount).Run()) return false;
            if (db.Changes() != 1) {
                // Neither update changed a row, so the order stays uncharged and the same number
                // can be used again later.
                result = kResultLowBalance;
                return true;
            }
        }
        // Marked in the same write as the deduction, because charged_at is what keeps a repeated
        // upload from paying twice.
        Statement mark = db.Prepare(
            "UPDATE orders SET kind = ?, song_id = ?, song_name = ?, amount_cents = ?, from_free = ?, charged_at = ? "
            "WHERE id = ?");
        // A recording paid from the balance is noted as amount 100 and from_free 0; a free one as
        // 0 and 1.
        mark.Bind(1, kind).Bind(2, songId).Bind(3, songName).Bind(4, fromFree ? 0 : amount).Bind(5, fromFree ? 1 : 0);
        return mark.Bind(6, NowSeconds()).Bind(7, orderId).Run();
    });
    // Checked before result, which can still read kResultOk when a statement failed.
    if (!written) return Reply::Packet(ResultPacket(request.command, kResultStoreFailed));
    if (result != kResultOk) return Reply::Packet(ResultPacket(request.command, result));
    Log().Info("member %lld charged for a %s", static_cast<long long>(*member), kind == kChargeSong ? "song" : "recording");
    ReplyRows rows;
    rows.Row().Text("USERID", UserIdText(*member)).Text("NOTICECODE", "1").Int("OPTTYPE", kind);
    return Reply::Packet(RowsPacket(request.command, rows));
}

// Takes the member from the session, unlike the two pay requests above, and adds a row at each
// call, so the same song started twice is kept twice. The song id is required, the name may be
// empty.
Reply SongStarted(ServiceContext& context, const Request& request) {
    std::optional<RequestFields> fields = RequestFields::Parse(request.body);
    if (!fields) return Reply::Malformed();
    std::optional<int64_t> member = SessionMember(context, *fields);
    if (!member) return Reply::Packet(ResultPacket(request.command, kResultNotSignedIn));
    const std::string songId = fields->Text("SONGID");
    const std::string songName = fields->Text("SONGNAME");
    if (songId.empty() || songId.size() > kSongTextCap || songName.size() > kSongTextCap)
        return Reply::Packet(ResultPacket(request.command, kResultBadValue));
    const bool stored = context.database.Write([&](Connection& db) {
        return db.Prepare("INSERT INTO song_starts (member_id, song_id, song_name, started_at) VALUES (?, ?, ?, ?)")
            .Bind(1, *member)
            .Bind(2, songId)
            .Bind(3, songName)
            .Bind(4, NowSeconds())
            .Run();
    });
    return Reply::Packet(ResultPacket(request.command, stored ? kResultOk : kResultStoreFailed));
}

}  // namespace

void AddChargeHandlers(CommandTable& table, ServiceContext& context) {
    // The handlers keep a reference to the context, so it must outlive the table.
    table.Add(kCmdKpsChargeOrderNo, [&context](const Request& r) { return OrderNumber(context, r); });
    table.Add(kCmdKpsChargeOperateUpload, [&context](const Request& r) { return Charge(context, r); });
    for (uint16_t command : {kCmdKtvOperateUpload, kCmdKpsKtvOperateUpload})
        table.Add(command, [&context](const Request& r) { return SongStarted(context, r); });
}

}  // namespace karvo::service
