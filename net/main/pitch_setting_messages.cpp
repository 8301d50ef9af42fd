// Pitch and local setting messages. The setting requests take an async flag: anything
// but 1 runs the exchange and the callback on the caller's thread.
#include "main/pitch_setting_messages.h"

#include "core/request_body.h"
#include "karvonet/pitch_setting_records.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Pitch and local setting commands.
constexpr int kCmdAddMyPitch = 2556;
constexpr int kCmdChangeMyPitch = 2557;
constexpr int kCmdDeleteMyPitch = 2558;
constexpr int kCmdGetMyPitch = 2559;
constexpr int kCmdAddLocalSetting = 2564;
constexpr int kCmdGetLocalSetting = 2565;
constexpr int kCmdChangeLocalSetting = 2566;


// Serves the delete and get requests, which send no tone.
std::string SessionBody(MainNetWork& owner) { return RequestBody().AddText("SESSIONID", owner.SessionIDText()).Dump(); }

// The add and change requests share this body and differ in the command number. The tone goes out
// as given, without a range check.
std::string PitchBody(MainNetWork& owner, int tone) {
    return RequestBody().AddText("SESSIONID", owner.SessionIDText()).AddInt("TONE", tone).Dump();
}

// Returns the body it was given, so the caller can go on chaining fields. The parameter is a
// non-const reference, which is why callers keep a named RequestBody and call Dump on it
// afterwards. These two fields identify whose settings are meant; no SESSIONID is added to the
// setting bodies.
RequestBody& AddMachineAndUser(RequestBody& body, MainNetWork& owner) {
    return body.AddText("MACHINENO", owner.GetMachineID()).AddTextW("USERID", owner.UserIDText());
}

// The key travels as "KEY" here and comes back as "V_KEY".
std::string SettingBody(MainNetWork& owner, const LocalSettingRecord& settings) {
    RequestBody body;
    AddMachineAndUser(body, owner)
        .AddInt("ISGRADEAFSING", settings.ISGRADEAFSING)
        .AddInt("SINGBKTYPE", settings.SINGBKTYPE)
        .AddText("PATHVIDEO", settings.PATHVIDEO)
        .AddText("PATHFLASH", settings.PATHFLASH)
        .AddText("PATHPIC", settings.PATHPIC)
        .AddText("PATHUSB", settings.PATHUSB)
        .AddInt("VOL", settings.VOL)
        .AddInt("MICVOL", settings.MICVOL)
        .AddInt("RECVOL", settings.RECVOL)
        .AddInt("MUSICVOL", settings.MUSICVOL)
        .AddInt("MELODYVOL", settings.MELODYVOL)
        .AddInt("KEY", settings.KEY)
        .AddInt("ECHOLEVEL", settings.ECHOLEVEL)
        .AddInt("ECHODEEP", settings.ECHODEEP)
        .AddInt("EFFECTTYPE", settings.EFFECTTYPE)
        .AddInt("ISMUTE", settings.ISMUTE)
        .AddInt("ISTONEASK", settings.ISTONEASK);
    return body.Dump();
}

// Counterpart of SettingBody: a setting added to one has to be added to the other, or it is lost
// in one direction. MACHINENO and USERID are not read back, since the request already named them.
// The unused list header is there to fit the row reader that RowReply takes.
LocalSettingRecord ReadSettingRow(const XmlNodeList& fields, const ListHeader&) {
    LocalSettingRecord settings;
    settings.ISGRADEAFSING = XmlFindChildInt(fields, "ISGRADEAFSING");
    settings.SINGBKTYPE = XmlFindChildInt(fields, "SINGBKTYPE");
    settings.PATHVIDEO = XmlFindChildText(fields, "PATHVIDEO");
    settings.PATHFLASH = XmlFindChildText(fields, "PATHFLASH");
    settings.PATHPIC = XmlFindChildText(fields, "PATHPIC");
    settings.PATHUSB = XmlFindChildText(fields, "PATHUSB");
    settings.VOL = XmlFindChildInt(fields, "VOL");
    settings.MICVOL = XmlFindChildInt(fields, "MICVOL");
    settings.RECVOL = XmlFindChildInt(fields, "RECVOL");
    settings.MUSICVOL = XmlFindChildInt(fields, "MUSICVOL");
    settings.MELODYVOL = XmlFindChildInt(fields, "MELODYVOL");
    settings.KEY = XmlFindChildInt(fields, "V_KEY");
    settings.ECHOLEVEL = XmlFindChildInt(fields, "ECHOLEVEL");
    settings.ECHODEEP = XmlFindChildInt(fields, "ECHODEEP");
    settings.EFFECTTYPE = XmlFindChildInt(fields, "EFFECTTYPE");
    settings.ISMUTE = XmlFindChildInt(fields, "ISMUTE");
    settings.ISTONEASK = XmlFindChildInt(fields, "ISTONEASK");
    return settings;
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::AddMyPitch(int tone) {
    // The returned value is that of sending; the service's answer goes to RecvAddMyPitch.
    // AddMyPitch(3) sends command 2556 with the session and TONE 3.
    return SendRequest(*this, kCmdAddMyPitch, PitchBody(*this, tone), &RecvMainNetWork::RecvAddMyPitch);
}

int MainNetWork::ChangeMyPitch(int tone) {
    return SendRequest(*this, kCmdChangeMyPitch, PitchBody(*this, tone), &RecvMainNetWork::RecvChangeMyPitch);
}

int MainNetWork::DeleteMyPitch() {
    return SendRequest(*this, kCmdDeleteMyPitch, SessionBody(*this), &RecvMainNetWork::RecvDeleteMyPitch);
}

// The pitch is not in the return value: RecvGetMyPitch reads it from the reply and delivers it.
int MainNetWork::GetMyPitch() {
    return SendRequest(*this, kCmdGetMyPitch, SessionBody(*this), &RecvMainNetWork::RecvGetMyPitch);
}

// A null record returns -1 before a body is built, so no request goes out. Otherwise SettingBody
// turns the record into text before the exchange starts, and the caller may change or free it once
// this call returns, even with async 1.
int MainNetWork::AddLocalSetting(const LocalSettingRecord* settings, int async) {
    if (!settings) return -1;
    return SendRequestOrRunHere(*this, kCmdAddLocalSetting, SettingBody(*this, *settings),
                                &RecvMainNetWork::RecvAddLocalSetting, async);
}

// Sends just the machine and the user, the pair under which SettingBody stores the settings. With
// async 0 or 2 the exchange has ended by the time this returns; with 1 the caller must not count
// on that.
int MainNetWork::GetLocalSetting(int async) {
    RequestBody body;
    AddMachineAndUser(body, *this);
    return SendRequestOrRunHere(*this, kCmdGetLocalSetting, body.Dump(), &RecvMainNetWork::RecvGetLocalSetting, async);
}

// Sends the full set of seventeen settings, not just the changed ones. A caller that wants to
// alter VOL alone should start from a record that GetLocalSetting delivered, because the other
// fields of the record travel as well. Null is refused with -1, as in AddLocalSetting.
int MainNetWork::ChangeLocalSetting(const LocalSettingRecord* settings, int async) {
    if (!settings) return -1;
    return SendRequestOrRunHere(*this, kCmdChangeLocalSetting, SettingBody(*this, *settings),
                                &RecvMainNetWork::RecvChangeLocalSetting, async);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

// The acknowledgement handlers pass AckReply no row reader, since these replies bring no record to
// deliver. The spec sets the name alone and leaves its other members at their defaults.
int RecvAddMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvAddMyPitch"});
}

int RecvChangeMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvChangeMyPitch"});
}

int RecvDeleteMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvDeleteMyPitch"});
}

// Several rows: the last row's pitch is the one delivered.
int RecvGetMyPitch(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The row reader writes into this local and OneRecordReply delivers its address, so a receiver
    // has to copy the number before the handler returns. Rows with TONE 2 and then 5 set it to 2,
    // then 5, and 5 is delivered.
    int tone = 0;
    return OneRecordReply({body, bodyLength, result, request, command},
                          FamilyRowSpec("RecvMainNetWork::RecvGetMyPitch", kRowReportCount), &tone,
                          [&tone](const XmlNodeList& fields) { tone = XmlFindChildInt(fields, "TONE"); });
}

int RecvAddLocalSetting(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvAddLocalSetting"});
}

// Differs from RecvGetMyPitch in that each row becomes a LocalSettingRecord of its own, built by
// ReadSettingRow, rather than overwriting one shared value.
int RecvGetLocalSetting(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return RowReply<LocalSettingRecord>({body, bodyLength, result, request, command},
                                        FamilyRowSpec("RecvMainNetWork::RecvGetLocalSetting", kRowReportCount),
                                        &ReadSettingRow);
}

int RecvChangeLocalSetting(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command},
                    {.name = "RecvMainNetWork::RecvChangeLocalSetting"});
}

}  // namespace RecvMainNetWork
