// The lyric file's XML in memory: what SaveFile writes and what LoadFile reads, apart
// from the file itself (also for the fuzz target).
#pragma once

#include <string>
#include <string_view>

#include "karvo/lyric/lyrics_data.h"

// Files larger than this are refused unread; a song's lyrics take a few hundred KiB.
inline constexpr size_t kLyricFileCap = size_t{4} << 20;

// The document in the file's layout: TinyXML's printing, four spaces a level, CR LF.
std::string LyricXmlText(const CLyricsData& document);

// Adds what the text holds to the document (see CLyricsData::LoadFile). False, with the
// document unchanged, for text that is not plain, well-formed XML with a root element.
bool ReadLyricXml(std::string_view text, CLyricsData& document);
