/*
 * Holds the database layout as a list of SQL steps and brings a file up to the newest one, so
 * MigrateSchema has to succeed before other code uses the tables. Member data refers to members
 * with ON DELETE CASCADE, which works because the writer connection turns foreign keys on. A
 * recording shares its id with its upload, an album belongs to exactly one recording, and deleting
 * an album keeps its scores with album_id set to NULL. In song_ranks equal totals share a place:
 * 90, 90 and 80 rank 1, 1 and 3.
 */
#include "store/schema.h"

#include <string>

#include "core/service_log.h"

namespace karvo::service {
namespace {

// Each step moves the file one version up; a step is never changed once released, a
// new one is added instead. The version lives in the file's user_version.
const char* const kMigrations[] = {
    // 1: the first schema.
    R"sql(
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE TABLE members (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    nickname TEXT NOT NULL DEFAULT '',
    signature TEXT NOT NULL DEFAULT '',
    sex INTEGER NOT NULL DEFAULT 1,
    birthday TEXT NOT NULL DEFAULT '',
    marriage INTEGER NOT NULL DEFAULT 0,
    province TEXT NOT NULL DEFAULT '',
    city TEXT NOT NULL DEFAULT '',
    area TEXT NOT NULL DEFAULT '',
    constellation TEXT NOT NULL DEFAULT '',
    blood TEXT NOT NULL DEFAULT '',
    head_image TEXT,
    balance_cents INTEGER NOT NULL DEFAULT 0,
    free_songs INTEGER NOT NULL DEFAULT 0,
    free_recordings INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    experience INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL
);

CREATE TABLE privacy (
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    field TEXT NOT NULL,
    flag INTEGER NOT NULL,
    PRIMARY KEY (member_id, field)
);

CREATE TABLE rights (
    member_id INTEGER PRIMARY KEY REFERENCES members(id) ON DELETE CASCADE,
    vod INTEGER NOT NULL,
    upload INTEGER NOT NULL,
    vod_coins INTEGER NOT NULL,
    upload_coins INTEGER NOT NULL
);

CREATE TABLE sessions (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    token_hash BLOB NOT NULL UNIQUE,
    device_type INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    last_seen INTEGER NOT NULL,
    ended_at INTEGER
);
CREATE INDEX sessions_member ON sessions(member_id);

CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    order_no TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL,
    kind INTEGER,
    song_id TEXT,
    song_name TEXT,
    amount_cents INTEGER,
    from_free INTEGER,
    charged_at INTEGER
);

CREATE TABLE song_starts (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    song_id TEXT NOT NULL,
    song_name TEXT NOT NULL,
    started_at INTEGER NOT NULL
);

CREATE TABLE tones (
    member_id INTEGER PRIMARY KEY REFERENCES members(id) ON DELETE CASCADE,
    tone INTEGER NOT NULL,
    hertz TEXT NOT NULL,
    sex INTEGER NOT NULL,
    treble INTEGER NOT NULL,
    sound_file TEXT,
    saved_at INTEGER NOT NULL
);

CREATE TABLE singers (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    category INTEGER NOT NULL,
    initials TEXT NOT NULL,
    strokes INTEGER NOT NULL
);

CREATE TABLE songs (
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    mtime INTEGER NOT NULL,
    present INTEGER NOT NULL,
    title TEXT NOT NULL,
    singer_id INTEGER NOT NULL REFERENCES singers(id),
    language INTEGER NOT NULL,
    style INTEGER NOT NULL,
    initials TEXT NOT NULL,
    characters INTEGER NOT NULL,
    strokes INTEGER NOT NULL,
    added_at INTEGER NOT NULL
);
CREATE INDEX songs_singer ON songs(singer_id);

CREATE TABLE song_book (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    song_id INTEGER NOT NULL REFERENCES songs(id),
    added_at INTEGER NOT NULL,
    UNIQUE (member_id, song_id)
);

CREATE TABLE history (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    song_id INTEGER NOT NULL REFERENCES songs(id),
    sung_at INTEGER NOT NULL
);
CREATE INDEX history_member ON history(member_id, sung_at);

CREATE TABLE uploads (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    file_type TEXT NOT NULL,
    size INTEGER NOT NULL,
    blocks INTEGER NOT NULL,
    next_block INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    completed_at INTEGER
);

CREATE TABLE recordings (
    id INTEGER PRIMARY KEY REFERENCES uploads(id),
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    file_name TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    completed_at INTEGER NOT NULL
);

CREATE TABLE albums (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    recording_id INTEGER NOT NULL UNIQUE REFERENCES recordings(id),
    song_code TEXT NOT NULL,
    song_name TEXT NOT NULL,
    song_type TEXT NOT NULL,
    play_seconds INTEGER NOT NULL,
    size_kb INTEGER NOT NULL,
    album_time TEXT NOT NULL,
    created_at INTEGER NOT NULL
);

CREATE TABLE scores (
    id INTEGER PRIMARY KEY,
    member_id INTEGER NOT NULL REFERENCES members(id) ON DELETE CASCADE,
    album_id INTEGER REFERENCES albums(id) ON DELETE SET NULL,
    song_code TEXT NOT NULL,
    song_name TEXT NOT NULL,
    total INTEGER NOT NULL,
    feeling INTEGER NOT NULL,
    pitch INTEGER NOT NULL,
    rhythm INTEGER NOT NULL,
    scored_at INTEGER NOT NULL
);

-- A performance's place among all scores of its song, best first.
CREATE VIEW song_ranks AS
    SELECT scores.*, RANK() OVER (PARTITION BY song_code ORDER BY total DESC) AS rank FROM scores;
)sql",
};

}  // namespace

// The newest version is simply the number of steps, so appending one to kMigrations raises it with
// nothing else to edit. With one step it is 1; removing or reordering entries would shift the
// meaning of the versions already stored in files.
int SchemaVersion() { return static_cast<int>(std::size(kMigrations)); }

// Returns true at once when the file is already current, so it can run at each start. Each step
// commits in its own transaction: if a later one fails, the earlier ones stay, and the next run
// goes on from the version reached.
bool MigrateSchema(Database& database) {
    int version = 0;
    database.Read([&](Connection& connection) {
        // SQLite gives a new file the user_version 0, so an empty database needs no special case
        // and starts with the first step.
        Statement query = connection.Prepare("PRAGMA user_version");
        if (query.Step()) version = static_cast<int>(query.Int(0));
    });
    // An older program cannot know what later steps changed, so it refuses the file before writing
    // anything to it.
    if (version > SchemaVersion()) {
        Log().Error("the data folder was written by a newer service (schema %d, this one knows %d)", version,
                    SchemaVersion());
        return false;
    }
    // The entry at index next leads from version next to next + 1. A new file starts at 0 and runs
    // kMigrations[0], which makes it version 1; a file at version 1 skips the loop while there is
    // one step.
    for (int next = version; next < SchemaVersion(); ++next) {
        const bool migrated = database.Write([&](Connection& connection) {
            return connection.Execute(kMigrations[next]) &&
                   connection.Execute("PRAGMA user_version = " + std::to_string(next + 1));
        });
        if (!migrated) {
            Log().Error("cannot bring the database to schema %d", next + 1);
            return false;
        }
        // Logged after the commit, so the line means the step is in the file; a start that
        // migrates nothing logs no version.
        Log().Info("database schema %d", next + 1);
    }
    return true;
}

}  // namespace karvo::service
