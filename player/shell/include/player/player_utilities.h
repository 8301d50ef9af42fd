// Free functions of the player: comma lists, the one HTTP GET of the account page, the
// settings reader, and the choice of a background video for a song. They keep no state.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The parts between commas in order (empty ones included); the last part only when it is
// not empty.
void SplitCommaList(const std::wstring& text, std::vector<std::wstring>& parts);

// Results of HttpGetText.
inline constexpr int kHttpTextRead = 1;
inline constexpr int kHttpTextMaintenance = -2;   // read, but the page reports maintenance
inline constexpr int kHttpTextFailed = -1;        // not an http or https URL, the request failed, an
                                                  // answer outside 2xx, or cancelled
inline constexpr int kHttpTextNoInternet = 0;     // the HTTP functions could not be set up

// GETs the page (http or https only, redirects included) and puts its text, read as UTF-8,
// into the buffer cut to capacity - 1 characters; the buffer always ends up zero-terminated
// (empty when nothing was read). A page that carries the maintenance marker shows the
// maintenance message and gives kHttpTextMaintenance, with its text in the buffer. A set
// cancel flag ends a running request within moments.
int HttpGetText(const std::wstring& url, wchar_t* buffer, std::size_t capacity,
                const std::atomic<bool>* cancel = nullptr);

// A settings value as the private-profile reader gives it: "" by default, at most 259
// characters.
void ReadIniString(const std::wstring& section, std::wstring& value, const std::wstring& iniPath,
                   const std::wstring& key);

// Candidate videos for a song's category codes: the table's files of a code chosen with
// rand() that exist in the folder, else a random ".wmv" of the folder beginning with the
// letter of another random code (or any of its ".wmv"), else "D04_205_01.wmv". The folder
// ends with a separator; '\' is read as '/'.
void ListBackgroundVideos(const std::wstring& folder, const std::vector<std::wstring>& codes,
                          std::vector<std::wstring>& paths);
// One of the candidates at random, or the folder's "Default.wmv" when there is none.
void PickBackgroundVideo(const std::wstring& folder, std::wstring& path, const std::vector<std::wstring>& codes);

// Whether a name from outside may become a part of a file name in a folder of ours: not
// empty, at most maxLength characters, not "." or "..", no separator and no control
// character.
bool IsPlainNamePart(std::wstring_view name, std::size_t maxLength);
