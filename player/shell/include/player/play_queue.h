// The play queue: the member's chosen songs as entries (sing, sing with a score, record),
// each made current in turn by the main dialog, prepared, started once its song data is
// loaded, and stopped when the song ends. Window thread only.
#pragma once

#include <deque>
#include <vector>

#include "player/song_record.h"

// Keeps the one instance of T: set by T's constructor, cleared by its destructor.
template <class T>
class Singleton {
public:
    static T* GetInstance() { return s_instance; }

protected:
    Singleton() { s_instance = static_cast<T*>(this); }
    ~Singleton() {
        if (s_instance == static_cast<T*>(this)) s_instance = nullptr;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};

// What plays behind the lyrics.
inline constexpr int kBackgroundNone = 0;
inline constexpr int kBackgroundCamera = 1;
inline constexpr int kBackgroundFlashVideo = 2;   // a video of "Data/Wmv/FLASH"
inline constexpr int kBackgroundPhotoShow = 3;
inline constexpr int kBackgroundMusicVideo = 4;   // a video of "Data/Wmv/MV"

// Entry kinds (GetKind).
inline constexpr int kMissonSing = 0;
inline constexpr int kMissonRec = 1;
inline constexpr int kMissonSingGrading = 2;

// One queued song. The slots' results are ignored by their callers.
class CBaseMisson {
public:
    explicit CBaseMisson(const SongRecord& song) : m_song(song) {}
    virtual ~CBaseMisson() = default;
    CBaseMisson(const CBaseMisson&) = delete;
    CBaseMisson& operator=(const CBaseMisson&) = delete;

    // The entry became current: asks for its song data and sets up the background.
    virtual int Prepare() = 0;
    // The song data is in the engine: plays and sings.
    virtual int Start() = 0;
    // The song ended: stops, runs the follow-up and asks for the next entry.
    virtual int Stop() = 0;
    virtual int GetStatus() = 0;
    virtual int GetKind() = 0;
    // A new entry of the same kind for the same song; null when memory runs out.
    virtual CBaseMisson* Clone() = 0;

    SongRecord m_song;
    int m_nBackgroundMode = kBackgroundNone;   // given when the entry becomes current
    int m_nKeyChoice = 0;                      // 1: the member's own voice key at the start
};

// The one play queue, made by the application at start and deleted at exit. It owns every
// entry it holds, the current one included.
class CMissonManager : public Singleton<CMissonManager> {
public:
    CMissonManager() = default;
    ~CMissonManager();

    // Appends the entry, asks the song-data cache for its song at once (so downloads run
    // ahead in queue order) and, when nothing is current, posts UM_NEXT_SONG. 0 for null.
    int AddMisson(CBaseMisson* entry);
    // The same at the front: the song comes next.
    int InsertMissonFirst(CBaseMisson* entry);
    // The current entry goes to the back of the played ones; the front pending entry
    // becomes current (1), or nothing does (0).
    int NextMisson();
    int GetPendingCount() const { return static_cast<int>(m_pending.size()); }
    // Zero-based, inclusive: the out list becomes entries first to last (still owned by
    // the queue) and 1 is returned; a range outside the sequence gives 0, list untouched.
    int GetPendingRange(int first, int last, std::vector<CBaseMisson*>& out) const;
    int GetPlayedRange(int first, int last, std::vector<CBaseMisson*>& out) const;
    // Removes the entry from pending without deleting it (the caller owns it then); 0 when
    // it is not pending.
    int RemovePending(CBaseMisson* entry);

    CBaseMisson* GetCurrentMisson() const { return m_pCurrent; }

private:
    int Queue(CBaseMisson* entry, bool atFront);

    std::deque<CBaseMisson*> m_pending;   // front: next
    std::deque<CBaseMisson*> m_played;    // oldest first
    CBaseMisson* m_pCurrent = nullptr;
    bool m_bNextSongPosted = false;       // posted while idle and not yet handled
};
