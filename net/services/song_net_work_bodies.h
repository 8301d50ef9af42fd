// The XML bodies of the song service's requests. Two shapes exist: "NewDataSet" /
// "T_MusicList" (or "T_Menum") with "SessionId" first, and "ROOT" / "ITEM" with
// "SESSIONID" first.
#pragma once

#include <string>

#include "karvonet/song_records.h"

// Slots 3 and 4: the key word travels as Base64 of its ANSI code page bytes.
std::string SongListBody(const std::string& session, int recordCount, int currentPage, int type,
                         const std::wstring& keyWord);
// Slots 5 to 8.
std::string SongIdBody(const std::string& session, const std::wstring& songId);
// Slot 9.
std::string MenuListBody(const std::string& session);
// Slot 10.
std::string SceneVersionBody(const std::string& session, int downType, int sceneId, int fileExt);
// Slot 11.
std::string SceneDownloadBody(const std::string& session, int downType, int sceneId, const std::wstring& verNo,
                              int fileExt, int fileCount);
// Slots 12, 13, 16 and 17 by command.
std::string SongQueryBody(int command, const std::string& session, const SongQueryRecord& query);
// Slots 14, 15 and 18.
std::string SessionOnlyBody(const std::string& session);
// Slot 19.
std::string MenuVersionBody(const std::string& session, const std::wstring& version);
