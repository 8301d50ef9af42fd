// The exported song information record and its implementation.
#include "services/song_replies_info.h"

#include "services/song_replies_fields.h"

ISongInfo::ISongInfo() = default;
ISongInfo::~ISongInfo() = default;

void SongInfo::Fill(const XmlNodeList& fields) { ReadSongTexts(m_song, fields); }
