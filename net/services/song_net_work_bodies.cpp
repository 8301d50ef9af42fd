// The request bodies of the song service.
#include "services/song_net_work_bodies.h"

#include "core/base64.h"
#include "core/request_body.h"
#include "karvo/text_codec.h"
#include "services/song_net_work_commands.h"

namespace {

// The shared start of the list, song and scene bodies; each caller then adds SessionId first.
RequestBody MusicList() { return RequestBody("NewDataSet", "T_MusicList"); }

}  // namespace

std::string SongListBody(const std::string& session, int recordCount, int currentPage, int type,
                         const std::wstring& keyWord) {
    // Base64 is taken over the converted bytes, not the wide characters: the key word AB becomes
    // the bytes 41 42 hex and travels as QUI=.
    const std::string ansi = karvo::WideToAnsi(keyWord);
    return MusicList()
        .AddText("SessionId", session)
        .AddInt("RecordCount", recordCount)
        .AddInt("CurrPage", currentPage)
        .AddInt("TYPE", type)
        .AddText("KeyWord", Base64Encode(ansi.data(), ansi.size()))
        .Dump();
}

std::string SongIdBody(const std::string& session, const std::wstring& songId) {
    return MusicList().AddText("SessionId", session).AddTextW("SongID", songId).Dump();
}

std::string MenuListBody(const std::string& session) {
    return RequestBody("NewDataSet", "T_Menum").AddText("SessionId", session).Dump();
}

std::string SceneVersionBody(const std::string& session, int downType, int sceneId, int fileExt) {
    return MusicList()
        .AddText("SessionId", session)
        .AddInt("downtype", downType)
        .AddInt("sceneid", sceneId)
        .AddInt("fileext", fileExt)
        .Dump();
}

// The version comes before the two file numbers here, but last in SongNetWork::SceneDownload. The
// integer parameters are easy to swap without a compiler error, so check the order at each call.
std::string SceneDownloadBody(const std::string& session, int downType, int sceneId, const std::wstring& verNo,
                              int fileExt, int fileCount) {
    return MusicList()
        .AddText("SessionId", session)
        .AddInt("downtype", downType)
        .AddInt("sceneid", sceneId)
        .AddTextW("verno", verNo)
        .AddInt("fileext", fileExt)
        .AddInt("filecount", fileCount)
        .Dump();
}

// The command picks which fields of the query are sent, and the others are ignored: number goes
// out only for first words, shortName only for the song query. The class text is named SINGERCLS
// for the two singer commands and SONGCLS for the two song commands.
std::string SongQueryBody(int command, const std::string& session, const SongQueryRecord& query) {
    RequestBody body;
    body.AddText("SESSIONID", session);
    switch (command) {
        case kCmdSingerSurnames:
            body.AddInt("CURRPAGE", query.currentPage).AddInt("PAGECOUNT", query.pageSize);
            body.AddTextW("SINGERCLS", query.classText);
            break;
        case kCmdSongFirstWords:
            body.AddInt("CURRPAGE", query.currentPage).AddInt("PAGECOUNT", query.pageSize);
            body.AddTextW("SONGCLS", query.classText).AddInt("SONGNUM", query.number);
            break;
        case kCmdSongQuery:
            // The two query commands put the page size ahead of the page number, the reverse of
            // the two cases above.
            body.AddInt("PAGECOUNT", query.pageSize).AddInt("CURRPAGE", query.currentPage);
            body.AddTextW("SONGCLS", query.classText).AddTextW("OPTTYPE", query.optType);
            body.AddTextW("KEYWORD", query.keyWord).AddTextW("SHNAME", query.shortName);
            break;
        case kCmdSingerQuery:
            body.AddInt("PAGECOUNT", query.pageSize).AddInt("CURRPAGE", query.currentPage);
            body.AddTextW("SINGERCLS", query.classText).AddTextW("OPTTYPE", query.optType);
            body.AddTextW("KEYWORD", query.keyWord);
            break;
        // An unlisted command is no error here: it yields a body that holds the session alone, the
        // same as SessionOnlyBody.
        default:
            break;
    }
    return body.Dump();
}

std::string SessionOnlyBody(const std::string& session) { return RequestBody().AddText("SESSIONID", session).Dump(); }

// Differs from the session-only body just by the VERSION field, which is added even when the text
// is empty.
std::string MenuVersionBody(const std::string& session, const std::wstring& version) {
    return RequestBody().AddText("SESSIONID", session).AddTextW("VERSION", version).Dump();
}
