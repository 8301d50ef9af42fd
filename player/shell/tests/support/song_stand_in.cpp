/*
 * Plays the song service for the player: the constructor points config.ini at a local server, and
 * each song file request that reaches it is counted and answered from the maps the case fills. One
 * lock guards the songs, delays and counts, so a case can change or read them while requests come
 * in.
 */
#include "support/song_stand_in.h"

#include <fstream>

#include "karvo/testing/temp_folder.h"
#include "karvo/text_codec.h"
#include "support/wait_until.h"

namespace playertest {

namespace {

// Returns an empty id when a tag is missing or they stand in the wrong order. In
// "<SongID>7</SongID>" the tags are at 0 and 9, so one character is taken from position 8.
std::wstring SongIdOf(const std::string& body) {
    const std::string open = "<SongID>";
    const size_t start = body.find(open);
    const size_t end = body.find("</SongID>");
    if (start == std::string::npos || end == std::string::npos || end < start) return L"";
    return karvo::Utf8ToWide(body.substr(start + open.size(), end - start - open.size()));
}

}  // namespace

std::string DemoSong(const std::string& name) { return FileText(std::string(KARVONA_DEMO_SONGS_DIR) + "/" + name + ".kvs"); }

std::string Damaged(std::string song) {
    // XOR with a nonzero value always changes the byte, and the length stays the same.
    if (!song.empty()) song[song.size() / 2] ^= 0x5A;
    return song;
}

SongStandIn::SongStandIn() {
    std::ofstream config("config.ini");
    config << "[serveraddr]\n";
    for (const char* server : {"KDS", "SCENEKDS"})
        config << server << "Srv_ip = " << m_server.IP() << "\n" << server << "Srv_port = " << m_server.Port() << "\n";
    m_server.ScriptWith(kSongFileCommand, [this](const testing_support::RecordedRequest& request) { return Answer(request); });
}

// Stopped by hand because the maps and the lock are destroyed before m_server, and Answer uses
// them.
SongStandIn::~SongStandIn() { m_server.Stop(); }

void SongStandIn::Serve(const std::wstring& songId, std::string song) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_songs[songId] = std::move(song);
}

void SongStandIn::Delay(const std::wstring& songId, int delayMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_delays[songId] = delayMs;
}

int SongStandIn::RequestsFor(const std::wstring& songId) const {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_requests.find(songId);
    return found == m_requests.end() ? 0 : found->second;
}

int SongStandIn::SongRequests() const {
    std::lock_guard<std::mutex> hold(m_lock);
    int count = 0;
    for (const auto& [id, requests] : m_requests) count += requests;
    return count;
}

bool SongStandIn::WaitForSongRequests(int count, int timeoutMs) const {
    // The lock is taken anew for each check and not held between them, so Answer can go on
    // counting.
    return testing_support::WaitUntil([&] { return SongRequests() >= count; }, timeoutMs);
}

testing_support::ScriptedAnswer SongStandIn::Answer(const testing_support::RecordedRequest& request) {
    const std::wstring songId = SongIdOf(request.body);
    std::lock_guard<std::mutex> hold(m_lock);
    // Counted before the lookup, so refused requests count too.
    ++m_requests[songId];
    const auto song = m_songs.find(songId);
    testing_support::ScriptedAnswer answer =
        song == m_songs.end() ? testing_support::ScriptedAnswer::Packet(-1)
                              : testing_support::ScriptedAnswer::Packet(0, std::string(4, '\0') + song->second);
    // The delay is handed over with the answer, not slept here, where it would hold the lock.
    if (const auto delay = m_delays.find(songId); delay != m_delays.end()) answer.delayMs = delay->second;
    return answer;
}

}  // namespace playertest
