// Album messages. The registration forms read the caller's getters once each, in slot
// order, on the caller's thread; the album list is a paged reply.
#include "main/album_messages.h"

#include "core/request_body.h"
#include "core/text_convert.h"
#include "karvonet/album_records.h"
#include "main/main_net_work.h"
#include "main/reply_pattern.h"
#include "main/request_builder.h"

namespace {

// Album commands; the 63xx numbers go to the pay server for device type 6.
constexpr int kCmdAddAlbum = 2548;
// Paired with 2548, as 6312 is with 2550: UsesKpsCommands picks one number of the pair. The page
// command has no such partner here.
constexpr int kCmdKpsAddAlbum = 6302;
constexpr int kCmdAlbumPage = 2549;
constexpr int kCmdDeleteAlbum = 2550;
constexpr int kCmdKpsDeleteAlbum = 6312;

// Ties an element name to the member function that supplies its text. A whole form is then a table
// of these, and a further field is one more row rather than another call.
template <typename Interface>
struct GetterField {
    const char* element;
    const wchar_t* (Interface::*getter)();
};

// These 18 elements follow SESSIONID and EMAIL in the body. Row order is both the order of the
// getter calls and the order of the elements, so moving a row changes both.
constexpr GetterField<KPS_IAddAlbumInfo> kAddAlbumFields[] = {
    {"SONGCODE", &KPS_IAddAlbumInfo::GetSongCode},
    {"SNAME", &KPS_IAddAlbumInfo::GetSongName},
    {"STYPE", &KPS_IAddAlbumInfo::GetSongType},
    {"UPLOADSNAME", &KPS_IAddAlbumInfo::GetUploadSongName},
    {"SONGURL", &KPS_IAddAlbumInfo::GetSongUrl},
    {"PINYIN", &KPS_IAddAlbumInfo::GetPinyin},
    {"PLAYTIMELENGTH", &KPS_IAddAlbumInfo::GetPlayTimeLength},
    {"SIZE", &KPS_IAddAlbumInfo::GetSize},
    {"GENERALSCORE", &KPS_IAddAlbumInfo::GetGeneralScore},
    {"FEELINGSCORE", &KPS_IAddAlbumInfo::GetFeelingScore},
    {"PITCHSCORE", &KPS_IAddAlbumInfo::GetPitchScore},
    {"RHYTHMSCORE", &KPS_IAddAlbumInfo::GetRhythmScore},
    {"TERMINER", &KPS_IAddAlbumInfo::GetTerminer},
    {"ALBUMTIME ", &KPS_IAddAlbumInfo::GetAlbumTime},   // the blank is part of the name
    {"MASTERVOL", &KPS_IAddAlbumInfo::GetMasterVol},
    {"MUSICVOL", &KPS_IAddAlbumInfo::GetMusicVol},
    {"SYNCADJUSTVOL", &KPS_IAddAlbumInfo::GetSyncAdjustVol},
    {"UPID", &KPS_IAddAlbumInfo::GetUpId},
};

// These 15 elements follow SESSIONID. Similar values have other names than in the table above,
// such as PINGYING for PINYIN and SIZES for SIZE, and ALBUMTIME has no blank, so rows cannot be
// copied between the tables unchanged.
constexpr GetterField<IAlbumInfoWithVolume> kVolumeAlbumFields[] = {
    {"MICID", &IAlbumInfoWithVolume::GetMicID},
    {"ALBUMNAME", &IAlbumInfoWithVolume::GetAlbumName},
    {"ALBUMLEN", &IAlbumInfoWithVolume::GetAlbumLen},
    {"ALBUMTIME", &IAlbumInfoWithVolume::GetAlbumTime},
    {"PINGYING", &IAlbumInfoWithVolume::GetPingying},
    {"SIZES", &IAlbumInfoWithVolume::GetSizes},
    {"TSCORE", &IAlbumInfoWithVolume::GetTScore},
    {"FSCORE", &IAlbumInfoWithVolume::GetFScore},
    {"PSCORE", &IAlbumInfoWithVolume::GetPScore},
    {"RSCORE", &IAlbumInfoWithVolume::GetRScore},
    {"SONGURL", &IAlbumInfoWithVolume::GetSongUrl},
    {"MASTERVOL", &IAlbumInfoWithVolume::GetMasterVol},
    {"MUSICVOL", &IAlbumInfoWithVolume::GetMusicVol},
    {"SYNCADJUSTVOL", &IAlbumInfoWithVolume::GetSyncAdjustVol},
    {"STYPE", &IAlbumInfoWithVolume::GetSType},
};

// Calls every getter once, in slot order; a null text goes out empty.
template <typename Interface, size_t N>
void AddGetterFields(RequestBody& body, Interface& source, const GetterField<Interface> (&fields)[N]) {
    // N is deduced from the array, so tables of different lengths need no separate count. The
    // parentheses around source.*field.getter are required, because a function call binds more
    // tightly than the .* operator.
    for (const GetterField<Interface>& field : fields)
        body.AddTextW(field.element, WideTextOrEmpty((source.*field.getter)()));
}

}  // namespace

// ---------------------------------------------------------------- requests

int MainNetWork::KPSAddAlbumInfo(KPS_IAddAlbumInfo* album) {
    // A null album returns -1 before any getter runs. Otherwise the body is complete before
    // SendRequest is called, so the request carries the texts and not the caller's object.
    if (!album) return -1;
    RequestBody body;
    body.AddText("SESSIONID", SessionIDText()).AddTextW("EMAIL", GetAccount());
    AddGetterFields(body, *album, kAddAlbumFields);
    // The elements are the same for both commands; UsesKpsCommands changes the number alone, to
    // 6302 instead of 2548.
    const int command = UsesKpsCommands(*this) ? kCmdKpsAddAlbum : kCmdAddAlbum;
    // This form expects rows holding an ID, whereas AddAlbumInfoWithVolume sends the same command
    // numbers and expects an acknowledgement. The reply function therefore belongs to the request
    // and cannot be derived from the command.
    return SendRequest(*this, command, body.Dump(), &RecvMainNetWork::RecvKPSAddAlbumInfo);
}

// Sends the session without the account text that KPSAddAlbumInfo adds. As there, a null album
// returns -1 and the getters are finished with before the request starts.
int MainNetWork::AddAlbumInfoWithVolume(IAlbumInfoWithVolume* album) {
    if (!album) return -1;
    RequestBody body;
    body.AddText("SESSIONID", SessionIDText());
    AddGetterFields(body, *album, kVolumeAlbumFields);
    const int command = UsesKpsCommands(*this) ? kCmdKpsAddAlbum : kCmdAddAlbum;
    return SendRequest(*this, command, body.Dump(), &RecvMainNetWork::RecvAddAlbumInfo);
}

// The shortest form, with four texts after the session. It sends 2548 whatever UsesKpsCommands
// says, as AddAlbumInfoWithScore does.
int MainNetWork::AddAlbumInfo(const std::wstring& micId, const std::wstring& albumName, const std::wstring& albumLen,
                              const std::wstring& albumTime) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionIDText())
                           .AddTextW("MICID", micId)
                           .AddTextW("ALBUMNAME", albumName)
                           .AddTextW("ALBUMLEN", albumLen)
                           .AddTextW("ALBUMTIME", albumTime)
                           .Dump();
    return SendRequest(*this, kCmdAddAlbum, body, &RecvMainNetWork::RecvAddAlbumInfo);
}

// The body names the page size before the page wanted, the reverse of the arguments.
int MainNetWork::GetAlbumInfo(int currentPage, int pageSize) {
    // GetAlbumInfo(3, 20) thus sends PAGECOUNT 20 followed by CURRPAGE 3. Both values go out as
    // given, with no range check here.
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionIDText())
                           .AddInt("PAGECOUNT", pageSize)
                           .AddInt("CURRPAGE", currentPage)
                           .Dump();
    return SendRequest(*this, kCmdAlbumPage, body, &RecvMainNetWork::RecvGetAlbumInfo);
}

// The element name "ID " ends in a blank, which is sent as part of the name, like the one in
// "ALBUMTIME " above; trimming it would change the request.
int MainNetWork::DeleteAlbumInfo(const std::wstring& id) {
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionIDText())
                           .AddTextW("EMAIL", GetAccount())
                           .AddTextW("ID ", id)
                           .Dump();
    const int command = UsesKpsCommands(*this) ? kCmdKpsDeleteAlbum : kCmdDeleteAlbum;
    return SendRequest(*this, command, body, &RecvMainNetWork::RecvDeleteAlbumInfo);
}

// Reads a plain record instead of getters, so sizes and scores are integers and go through AddInt.
// The record is read before SendRequest and is not needed afterwards; null returns -1.
int MainNetWork::AddAlbumInfoWithScore(const AlbumInfoWithScore* album) {
    if (!album) return -1;
    std::string body = RequestBody()
                           .AddText("SESSIONID", SessionIDText())
                           .AddTextW("MICID", album->MICID)
                           .AddTextW("ALBUMNAME", album->ALBUMNAME)
                           .AddTextW("ALBUMLEN", album->ALBUMLEN)
                           .AddTextW("ALBUMTIME", album->ALBUMTIME)
                           .AddTextW("PINGYING", album->PINGYING)
                           .AddInt("SIZES", album->SIZES)
                           .AddInt("TSCORE", album->TSCORE)
                           .AddInt("FSCORE", album->FSCORE)
                           .AddInt("PSCORE", album->PSCORE)
                           .AddInt("RSCORE", album->RSCORE)
                           .AddTextW("SONGURL", album->SONGURL)
                           .Dump();
    return SendRequest(*this, kCmdAddAlbum, body, &RecvMainNetWork::RecvAddAlbumInfo);
}

// ---------------------------------------------------------------- replies

namespace RecvMainNetWork {

// The record type is a bare wide string: each row is reduced to the ID of the new entry, and that
// is what the receiver must read the data as.
int RecvKPSAddAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return RowReply<std::wstring>({body, bodyLength, result, request, command},
                                  FamilyRowSpec("RecvMainNetWork::RecvKPSAddAlbumInfo"),
                                  [](const XmlNodeList& fields, const ListHeader&) {
                                      return XmlFindChildTextW(fields, "ID");
                                  });
}

// Shared by the three registration forms other than KPSAddAlbumInfo. It reads no ID, so those
// callers learn whether the entry was accepted but not its number.
int RecvAddAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvAddAlbumInfo"});
}

int RecvGetAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    // The family defaults are taken first and then changed to a paged list, so the remaining
    // settings stay the same as for the other row replies.
    ReplySpec spec = FamilyRowSpec("RecvMainNetWork::RecvGetAlbumInfo");
    spec.paged = true;
    return RowReply<AlbumMicRecord>({body, bodyLength, result, request, command}, spec,
                                    [](const XmlNodeList& fields, const ListHeader& header) {
                                        AlbumMicRecord entry;
                                        // The list header is repeated in each entry, so its values
                                        // can be read from any of them. The entry's own fields are
                                        // filled afterwards.
                                        header.CopyTo(entry);
                                        entry.ID = XmlFindChildTextW(fields, "ID");
                                        entry.MICID = XmlFindChildTextW(fields, "MICID");
                                        entry.ALBUMNAME = XmlFindChildTextW(fields, "ALBUMNAME");
                                        entry.ALBUMLEN = XmlFindChildTextW(fields, "ALBUMLEN");
                                        entry.ALBUMTIME = XmlFindChildTextW(fields, "ALBUMTIME");
                                        entry.PLAYID = XmlFindChildTextW(fields, "PLAYID");
                                        return entry;
                                    });
}

// Serves both delete commands, 2550 and 6312, since the request chose the number and the
// acknowledgement is read the same way.
int RecvDeleteAlbumInfo(const char* body, int bodyLength, int result, RequestThreadParam& request, int command) {
    return AckReply({body, bodyLength, result, request, command}, {.name = "RecvMainNetWork::RecvDeleteAlbumInfo"});
}

}  // namespace RecvMainNetWork
