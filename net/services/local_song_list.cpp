// Local song, history and album lists in XML files: "NewDataSet" holding one
// "V_MusicList" row per entry, oldest first.
#include "karvonet/local_song_list.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "core/xml_doc.h"
#include "karvonet/album_records.h"
#include "karvonet/song_records.h"
#include "services/song_replies_fields.h"

namespace {

constexpr const char* kListRootName = "NewDataSet";
constexpr const char* kListRowName = "V_MusicList";
constexpr const char* kListRowPath = "//V_MusicList";
// A song list or history of exactly this many rows drops its oldest row for a new one.
constexpr size_t kSongListLimit = 50;

struct ListFile {
    XmlDoc doc;
    XmlNodeList rows;
};

// The file and its rows; empty when it cannot be opened for reading. A file that does
// not parse has no rows.
std::optional<ListFile> OpenList(const std::string& path) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) return std::nullopt;
    std::fclose(probe);
    ListFile file;
    file.doc = XmlDoc::LoadFile(path);
    file.rows = file.doc.SelectNodes(kListRowPath);
    return file;
}

std::wstring RowText(const xmlNode* row, const char* name) { return XmlFindChildTextW(XmlChildElements(row), name); }

xmlNode* NewSongRow(const SongRowRecord& song) {
    xmlNode* row = XmlNewNode(kListRowName);
    ForEachSongText(song, [&](const char* name, const std::wstring& text) { XmlAddChild(XmlNewTextNodeW(name, text), row); });
    return row;
}

xmlNode* NewAlbumRow(const AlbumMicRecord& album) {
    xmlNode* row = XmlNewNode(kListRowName);
    XmlAddChild(XmlNewTextNodeW("MicID", album.MICID), row);
    XmlAddChild(XmlNewTextNodeW("AlbumLen", album.ALBUMLEN), row);
    XmlAddChild(XmlNewTextNodeW("AlbumName", album.ALBUMNAME), row);
    XmlAddChild(XmlNewTextNodeW("AlbumTime", album.ALBUMTIME), row);
    return row;
}

// Replaces whatever is at path by a new list of one row; false when it was not written.
bool WriteNewList(const std::string& path, xmlNode* row) {
    XmlDoc doc = XmlDoc::Create();
    if (!XmlAddChild(row, doc.CreateRoot(kListRootName))) return false;
    return doc.SaveFile(path);
}

// Appends a row to the list at path, under its "NewDataSet" root; a list whose rows sit
// under another root gets the row under that root, so nothing is lost and the row is
// found with the others. False when the row was not written.
bool AppendRow(const std::string& path, xmlNode* row) {
    XmlDoc doc = XmlDoc::LoadFile(path);
    XmlNodeList roots = doc.SelectNodes("/NewDataSet");
    xmlNode* parent = roots.empty() ? XmlRootElement(doc) : roots.front();
    return XmlAddChild(row, parent) && doc.SaveFile(path);   // a row without parent is freed
}

// Removes the first row whose element name holds key; 0 when a row was removed and the
// file was written again, else -1. The file is rewritten also when no row matched.
int RemoveFirstRow(const std::string& path, const char* name, const std::wstring& key) {
    if (path.empty()) return -1;
    std::optional<ListFile> file = OpenList(path);
    if (!file || file->rows.empty()) return -1;
    bool removed = false;
    for (xmlNode* row : file->rows) {
        if (RowText(row, name) == key) {
            XmlRemoveNode(row);
            removed = true;
            break;
        }
    }
    const bool saved = file->doc.SaveFile(path);
    return removed && saved ? 0 : -1;
}

bool ListsSong(const ListFile& file, const std::wstring& songId) {
    for (const xmlNode* row : file.rows)
        if (RowText(row, "SongID") == songId) return true;
    return false;
}

}  // namespace

LocalSongList::LocalSongList() = default;
LocalSongList::LocalSongList(const LocalSongList& other) = default;
LocalSongList& LocalSongList::operator=(const LocalSongList& other) = default;
LocalSongList::~LocalSongList() = default;

int LocalSongList::SetFileName(std::string path) {
    if (path.empty()) return -1;
    m_fileName = std::move(path);
    return 0;
}

int LocalSongList::AddOneSongInfoToFile(void* record) {
    if (m_fileName.empty() || !record) return -1;
    const auto& song = *static_cast<const SongRowRecord*>(record);
    std::optional<ListFile> file = OpenList(m_fileName);
    if (!file || file->rows.empty()) return WriteNewList(m_fileName, NewSongRow(song)) ? 0 : -1;
    file->doc.SaveFile(m_fileName);
    if (file->rows.size() == kSongListLimit) DelOneSongInfoFromFIle(RowText(file->rows.front(), "SongID"));
    return AppendRow(m_fileName, NewSongRow(song)) ? 0 : -1;
}

int LocalSongList::AddOneSongInfoToHistoryFile(void* record) {
    if (m_fileName.empty() || !record) return -1;
    const auto& song = *static_cast<const SongRowRecord*>(record);
    std::optional<ListFile> file = OpenList(m_fileName);
    if (!file || file->rows.empty()) return WriteNewList(m_fileName, NewSongRow(song)) ? 0 : -1;
    if (ListsSong(*file, song.SONGID)) {
        file->doc.SaveFile(m_fileName);
        return 1;
    }
    if (file->rows.size() == kSongListLimit) DelOneSongInfoFromFIle(RowText(file->rows.front(), "SongID"));
    return AppendRow(m_fileName, NewSongRow(song)) ? 0 : -1;
}

int LocalSongList::DelOneSongInfoFromFIle(std::wstring songId) { return RemoveFirstRow(m_fileName, "SongID", songId); }

int LocalSongList::GetAllSongInfoFromFIle(void* records) {
    if (m_fileName.empty() || !records) return -1;
    std::optional<ListFile> file = OpenList(m_fileName);
    if (!file) return -1;
    auto& out = *static_cast<std::vector<SongRowRecord>*>(records);
    for (auto row = file->rows.rbegin(); row != file->rows.rend(); ++row) {
        const XmlNodeList fields = XmlChildElements(*row);
        SongRowRecord song;
        ReadSongTexts(song, fields);
        out.push_back(std::move(song));
    }
    return 0;
}

int LocalSongList::AddOneAlbumMicToFile(void* record) {
    if (m_fileName.empty() || !record) return -1;
    const auto& album = *static_cast<const AlbumMicRecord*>(record);
    std::optional<ListFile> file = OpenList(m_fileName);
    if (!file || file->rows.empty()) return WriteNewList(m_fileName, NewAlbumRow(album)) ? 0 : -1;
    file->doc.SaveFile(m_fileName);
    for (const xmlNode* row : file->rows)
        if (RowText(row, "MicID") == album.MICID) return 1;
    return AppendRow(m_fileName, NewAlbumRow(album)) ? 0 : -1;
}

int LocalSongList::DelOneAlbumMicFromFile(const std::wstring& micId) { return RemoveFirstRow(m_fileName, "MicID", micId); }

int LocalSongList::GetAllAlbumMicFromFile(void* records) {
    if (m_fileName.empty() || !records) return -1;
    std::optional<ListFile> file = OpenList(m_fileName);
    if (!file) return -1;
    auto& out = *static_cast<std::vector<AlbumMicRecord>*>(records);
    for (auto row = file->rows.rbegin(); row != file->rows.rend(); ++row) {
        const XmlNodeList fields = XmlChildElements(*row);
        AlbumMicRecord album;
        album.MICID = XmlFindChildTextW(fields, "MicID");
        album.ALBUMLEN = XmlFindChildTextW(fields, "AlbumLen");
        album.ALBUMNAME = XmlFindChildTextW(fields, "AlbumName");
        album.ALBUMTIME = XmlFindChildTextW(fields, "AlbumTime");
        out.push_back(std::move(album));
    }
    return 0;
}
