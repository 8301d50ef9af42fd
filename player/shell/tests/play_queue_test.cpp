// The play queue's sequences and the song record, without a main dialog.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "karvonet/song_records.h"
#include "player/play_queue.h"
#include "player/song_record.h"

namespace {

// Reports its own lifetime through the caller's counter, which shows when the queue deletes an
// entry. The counter must outlive every entry that refers to it.
class CountedEntry : public CBaseMisson {
public:
    CountedEntry(const SongRecord& song, int& alive) : CBaseMisson(song), m_alive(alive) { ++m_alive; }
    ~CountedEntry() override { --m_alive; }
    int Prepare() override { return 1; }
    int Start() override { return 1; }
    int Stop() override { return 1; }
    int GetStatus() override { return 0; }
    int GetKind() override { return 0; }
    // Goes through the counting constructor, so a clone adds to the counter as well; the caller
    // gets a new object to delete.
    CBaseMisson* Clone() override { return new CountedEntry(m_song, m_alive); }

private:
    int& m_alive;
};

SongRecord Named(const wchar_t* id) {
    SongRecord song;
    song.m_strSongId = id;
    return song;
}

TEST(CMissonManager, RangesOutsideTheSequenceGiveNothingAndLeaveTheListAlone) {
    int alive = 0;
    CMissonManager queue;
    // Kept only to compare pointers; the queue deletes the entries.
    std::vector<CBaseMisson*> entries;
    for (const wchar_t* id : {L"a", L"b", L"c"}) {
        entries.push_back(new CountedEntry(Named(id), alive));
        queue.AddMisson(entries.back());
    }
    struct Case {
        int first;
        int last;
        int result;
        std::vector<int> expected;   // indices of entries
    };
    // Both ends of a range are included, so with three entries 0..2 is the whole list and 0..3
    // reaches one too far. The 9 is no index but marks the null pointer that must still be in the
    // output.
    const Case cases[] = {
        {0, 2, 1, {0, 1, 2}}, {1, 1, 1, {1}}, {0, 3, 0, {9}}, {2, 1, 0, {9}}, {-1, 1, 0, {9}}, {3, 3, 0, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // When the range holds, the null must be gone, so the result replaces what was in the
        // vector and is not appended to it.
        std::vector<CBaseMisson*> out = {nullptr};   // untouched unless the range holds
        EXPECT_EQ(queue.GetPendingRange(c.first, c.last, out), c.result);
        std::vector<CBaseMisson*> expected;
        for (int index : c.expected) expected.push_back(index == 9 ? nullptr : entries[static_cast<size_t>(index)]);
        EXPECT_EQ(out, expected);
    }
    std::vector<CBaseMisson*> played;
    // Nothing has been played yet, so even the range of the first entry alone fails.
    EXPECT_EQ(queue.GetPlayedRange(0, 0, played), 0);
    EXPECT_EQ(queue.GetPlayedRange(-1, 0, played), 0);
}

TEST(CMissonManager, EntriesMoveFromPendingThroughCurrentToPlayed) {
    // Declared outside the block, so that it outlives the queue and can be read after the queue's
    // destructor has run.
    int alive = 0;
    {
        CMissonManager queue;
        EXPECT_EQ(CMissonManager::GetInstance(), &queue);
        EXPECT_EQ(queue.AddMisson(nullptr), 0);
        EXPECT_EQ(queue.InsertMissonFirst(nullptr), 0);
        auto* a = new CountedEntry(Named(L"a"), alive);
        auto* b = new CountedEntry(Named(L"b"), alive);
        auto* first = new CountedEntry(Named(L"first"), alive);
        queue.AddMisson(a);
        queue.AddMisson(b);
        // Makes a the current entry and leaves b pending, so the entry inserted next has something
        // to go in front of.
        EXPECT_EQ(queue.NextMisson(), 1);
        EXPECT_EQ(queue.GetCurrentMisson(), a);
        // Sung next, before every other pending entry.
        queue.InsertMissonFirst(first);
        std::vector<CBaseMisson*> pending;
        // The end of the range is included, hence the count less one: 1 for the two pending
        // entries.
        ASSERT_EQ(queue.GetPendingRange(0, queue.GetPendingCount() - 1, pending), 1);
        EXPECT_EQ(pending, (std::vector<CBaseMisson*>{first, b}));
        // Current and played entries are not pending.
        EXPECT_EQ(queue.RemovePending(a), 0);
        // Now first is current and a has moved to played, which is why the next removal of a must
        // fail too.
        EXPECT_EQ(queue.NextMisson(), 1);
        EXPECT_EQ(queue.RemovePending(a), 0);
        EXPECT_EQ(queue.RemovePending(b), 1);
        delete b;   // the caller's once removed
        // Nothing is pending, so the result is 0, yet the current entry still moves to played and
        // leaves no current one.
        EXPECT_EQ(queue.NextMisson(), 0);
        EXPECT_EQ(queue.GetCurrentMisson(), nullptr);
        std::vector<CBaseMisson*> played;
        // The entry played earliest has index 0.
        ASSERT_EQ(queue.GetPlayedRange(0, 1, played), 1);
        EXPECT_EQ(played, (std::vector<CBaseMisson*>{a, first}));
        // A current entry at exit is the queue's too.
        queue.AddMisson(new CountedEntry(Named(L"c"), alive));
        EXPECT_EQ(queue.NextMisson(), 1);
        queue.AddMisson(new CountedEntry(Named(L"d"), alive));
        // Two played entries, a and first, with c current and d pending; b was deleted above. The
        // queue's destructor must delete all four.
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(CMissonManager::GetInstance(), nullptr);
}

// Nearly every text has its own value, so a conversion that mixes up two fields shows. SONGERYG
// has to be a plain number, because the record keeps it as an int and writes it out again.
SongInfoRecord Row() {
    SongInfoRecord row;
    row.currentPage = 3;
    row.pageTotal = 9;
    row.ID = 77;
    row.SONGID = L"S1";
    row.SONGNAME = L"名字";
    row.SONGPY = L"mz";
    row.LANGUAGECODE = L"1";
    row.SONGNUM = L"2";
    row.SONGADDRESS = L"addr";
    row.SONGTYPE = L"pop";
    row.SONGBH = L"12";
    row.SONGERYG = L"42";
    row.SINGERNAME = L"歌手";
    row.SINGERPY = L"gs";
    row.FLASH1 = L"f1";
    row.FLASH2 = L"f2";
    row.FLASH3 = L"f3";
    row.FLASH4 = L"f4";
    row.FLASH5 = L"f5";
    row.SINGERNO = L"N9";
    row.SINGERBH = L"7";
    return row;
}

TEST(SongRecord, ARowRoundTripsThroughTheRecordWithEveryText) {
    const SongInfoRecord row = Row();
    const SongRecord record = MakeSongRecord(row);
    EXPECT_EQ(record.m_nPage, 3);
    EXPECT_EQ(record.m_nPageCount, 9);
    EXPECT_EQ(record.m_nRowId, 77);
    EXPECT_EQ(record.m_nSongerYg, 42);
    EXPECT_EQ(record.m_nSpare, 0);
    // The flag changes only the page total among the values checked here: 9 comes back for history
    // and 0 for the song book. The row's ID of 77 is not carried back in either case.
    for (bool history : {true, false}) {
        SCOPED_TRACE(history ? "history" : "song book");
        const SongInfoRecord back = MakeSongInfoRecord(record, history);
        EXPECT_EQ(back.currentPage, 3);
        EXPECT_EQ(back.pageTotal, history ? 9 : 0);
        EXPECT_EQ(back.ID, 0);
        // Pointers to members let one loop compare each text with the row it came from.
        for (auto field : {&SongInfoRecord::SONGID, &SongInfoRecord::SONGNAME, &SongInfoRecord::SONGPY,
                           &SongInfoRecord::LANGUAGECODE, &SongInfoRecord::SONGNUM, &SongInfoRecord::SONGADDRESS,
                           &SongInfoRecord::SONGTYPE, &SongInfoRecord::SONGBH, &SongInfoRecord::SONGERYG,
                           &SongInfoRecord::SINGERNAME, &SongInfoRecord::SINGERPY, &SongInfoRecord::FLASH1,
                           &SongInfoRecord::FLASH2, &SongInfoRecord::FLASH3, &SongInfoRecord::FLASH4,
                           &SongInfoRecord::FLASH5, &SongInfoRecord::SINGERNO, &SongInfoRecord::SINGERBH})
            EXPECT_EQ(back.*field, row.*field);
    }
}

TEST(SongRecord, SongerYgIsReadAsADecimalNumber) {
    struct Case {
        const wchar_t* text;
        int value;
        const wchar_t* sentBack;
    };
    // Leading space is skipped and reading stops at the first character that is no digit, so "
    // 12abc" gives 12. The text itself is not kept: what goes back is the number written out, and
    // an empty text therefore returns as 0.
    const Case cases[] = {{L"", 0, L"0"}, {L"abc", 0, L"0"}, {L" 12abc", 12, L"12"}, {L"-3", -3, L"-3"}};
    for (const Case& c : cases) {
        SongInfoRecord row = Row();
        row.SONGERYG = c.text;
        const SongRecord record = MakeSongRecord(row);
        EXPECT_EQ(record.m_nSongerYg, c.value) << c.value;
        EXPECT_EQ(MakeSongInfoRecord(record, false).SONGERYG, c.sentBack);
    }
}

// A queued entry owns its copy: the page it came from can go.
TEST(SongRecord, AnEntryKeepsItsCopyAfterThePageGoes) {
    int alive = 0;
    auto page = std::make_unique<std::vector<SongRecord>>(1, MakeSongRecord(Row()));
    CountedEntry entry((*page)[0], alive);
    // Destroys the record that the entry was built from, so the checks below can hold only if the
    // entry made its own copy.
    page.reset();
    EXPECT_EQ(entry.m_song.m_strSongName, L"名字");
    // The five FLASH texts sit in one array counted from 0, so FLASH5 is at index 4.
    EXPECT_EQ(entry.m_song.m_strCategoryCodes[4], L"f5");
    EXPECT_EQ(entry.m_nKeyChoice, 0);
}

}  // namespace
