/*
 * Turns one catalogue song into reply fields for both the song service and the member's lists. The
 * values are the same for both; the names argument changes only how some of the field names are
 * spelled. Numeric language codes become display names on the way.
 */
#include "handlers/song_rows.h"

#include <string>

#include "catalogue/song_file_info.h"

namespace karvo::service {

// A code outside the three named ones gets the name for "other", so the field is not left empty.
const char* LanguageName(int language) {
    switch (language) {
        case kLanguageMandarin: return "国语";
        case kLanguageHokkien: return "闽南语";
        case kLanguageCantonese: return "粤语";
        default: return "其他";
    }
}

void AddSongFields(ReplyRows& rows, const CatalogueSong& song, SongNames names) {
    const bool main = names == SongNames::MainService;
    const std::string id = std::to_string(song.id);
    // The five category codes: the song's class and its language, as the list kinds
    // that show it.
    const std::string style = song.style ? std::to_string(song.style) : std::string();
    // Language is written even when it is 0, whereas a style of 0 goes out as empty text.
    const std::string language = std::to_string(song.language);
    // The song's id is sent twice, as its id and as its number. The row's own "ID" is the
    // caller's: in the song book it is the entry's id.
    rows.Text(main ? "SONGID" : "SongID", id)
        .Text("SONGNAME", song.title)
        .Text("SONGPY", song.initials)
        .Text(main ? "LANGUAGECODE" : "languageCode", LanguageName(song.language))
        .Text(main ? "SONGNUM" : "SongNum", id)
        .Text(main ? "SONGADDRESS" : "SongAddress", "")
        .Text(main ? "SONGTYPE" : "SongType", "KVS")
        .Int(main ? "SONGBH" : "SongBh", song.strokes)
        .Text(main ? "SONGERYG" : "songerYg", "0")
        .Text(main ? "SINGERNAME" : "singerName", song.singer)
        .Text(main ? "SINGERPY" : "singerPy", song.singerInitials)
        .Text("FLASH1", style)
        .Text("FLASH2", language)
        .Text("FLASH3", "")
        .Text("FLASH4", "")
        .Text("FLASH5", "")
        .Int(main ? "SINGERNO" : "singerNo", song.singerId)
        .Int(main ? "SINGERBH" : "singerBh", song.singerStrokes);
}

}  // namespace karvo::service
