// A catalogue song as the replies carry it: the song service names its eighteen texts
// one way ("SongID", "singerName", ...), the main service's song book and history the
// other ("SONGID", "SINGERNAME", ...).
#pragma once

#include "catalogue/catalogue.h"
#include "core/reply_packets.h"

namespace karvo::service {

enum class SongNames { SongService, MainService };

// Adds the song's fields to the current row of rows (after the row's "ID").
void AddSongFields(ReplyRows& rows, const CatalogueSong& song, SongNames names);

// The language kind's name ("国语", ...), for the language code.
const char* LanguageName(int language);

}  // namespace karvo::service
