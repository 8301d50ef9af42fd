// The song service for the player's tests: the stand-in server on loopback answering the
// song file request (1026) with a song's bytes behind the 4-byte lead word, and the
// current folder's config.ini pointing the song server at it.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "support/stand_in_server.h"

namespace playertest {

inline constexpr uint16_t kSongFileCommand = 1026;

// A demo song of the engine's build ("twinkle", "jasmine", "tigers").
std::string DemoSong(const std::string& name);
// The song with one byte of its body changed: it fails the checksum test.
std::string Damaged(std::string song);

class SongStandIn {
public:
    // Writes config.ini into the current folder.
    SongStandIn();
    ~SongStandIn();

    // The bytes the song id is answered with; an id without bytes is refused.
    void Serve(const std::wstring& songId, std::string song);
    // The answers to the song id come this much later.
    void Delay(const std::wstring& songId, int delayMs);
    // Song file requests of the id so far.
    int RequestsFor(const std::wstring& songId) const;
    int SongRequests() const;
    bool WaitForSongRequests(int count, int timeoutMs = 20000) const;

    testing_support::StandInServer& Server() { return m_server; }

private:
    testing_support::ScriptedAnswer Answer(const testing_support::RecordedRequest& request);

    testing_support::StandInServer m_server;
    mutable std::mutex m_lock;
    std::map<std::wstring, std::string> m_songs;   // guarded by m_lock
    std::map<std::wstring, int> m_delays;          // guarded by m_lock
    std::map<std::wstring, int> m_requests;        // guarded by m_lock
};

}  // namespace playertest
