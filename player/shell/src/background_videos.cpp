// The background video of a song, chosen by its category codes (a letter and two digits).
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "karvo/text_codec.h"
#include "player/player_utilities.h"

namespace {

// Which numbers of a letter use which videos; number 0 stands for any number.
struct CategoryVideos {
    wchar_t letter;
    std::initializer_list<int> numbers;
    std::initializer_list<const wchar_t*> files;
};

// Rows are tried from top to bottom and the first match wins. One video may serve several codes:
// B04 names no video of its own and draws on those of B01, B02 and B03.
const CategoryVideos kCategoryVideos[] = {
    {L'A', {3, 4, 5, 7, 11}, {L"A04_103_04.wmv", L"A05_204_01.wmv"}},
    {L'A', {8}, {L"A08_111_01.wmv"}},
    {L'A', {1, 2, 6, 9, 10}, {L"A01_304_01.wmv"}},
    {L'B', {1}, {L"B01_102_01.wmv"}},
    {L'B', {2}, {L"B02_304_01.wmv"}},
    {L'B', {3}, {L"B03_102_01.wmv"}},
    {L'B', {4}, {L"B01_102_01.wmv", L"B02_304_01.wmv", L"B03_102_01.wmv"}},
    {L'C', {1, 4}, {L"C01_102_01.wmv"}},
    {L'C', {2}, {L"C02_302_01.wmv"}},
    {L'C', {3}, {L"C03_110_01.wmv"}},
    {L'C', {5}, {L"C05_201_01.wmv"}},
    {L'D', {1, 2, 3}, {L"D01_101_01.wmv", L"D01_202_01.wmv"}},
    {L'D', {4}, {L"D04_205_01.wmv"}},
    {L'D', {5}, {L"D05_101_03.wmv"}},
    {L'E', {1, 3}, {L"E01_201_01.wmv"}},
    {L'E', {2, 4}, {L"E02_201_01.wmv"}},
    {L'F', {1, 2, 3}, {L"F01_203_01.wmv"}},
    {L'F', {4}, {L"F04_104_01.wmv", L"F05_305_01.wmv"}},
    {L'X', {0}, {L"D04_205_01.wmv"}},
};

// Used when the folder lists no video at all; the name is handed on without checking that the file
// exists.
constexpr const wchar_t* kLastResortVideo = L"D04_205_01.wmv";
constexpr const wchar_t* kDefaultVideo = L"Default.wmv";

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The row for a code, or null. "A07" gives 0 * 10 + 7 = 7 and finds the first row; "A12" finds
// none. A code without two digits after its letter gets -1 and can match only a row holding 0, so
// a bare "X" still finds its video.
const CategoryVideos* FindRow(const std::wstring& code) {
    if (code.empty()) return nullptr;
    const bool hasNumber = code.size() >= 3 && IsDigit(code[1]) && IsDigit(code[2]);
    const int number = hasNumber ? (code[1] - L'0') * 10 + (code[2] - L'0') : -1;
    for (const CategoryVideos& row : kCategoryVideos) {
        if (row.letter != code[0]) continue;
        for (int n : row.numbers) {
            if (n == 0 || (hasNumber && n == number)) return &row;
        }
    }
    return nullptr;
}

std::filesystem::path FileSystemPath(const std::wstring& path) { return std::filesystem::path(karvo::WideToUtf8(path)); }

bool Exists(const std::wstring& path) {
    // The error_code overload makes a missing or unreadable path count as false instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(FileSystemPath(path), error);
}

// The folder's ".wmv" files (any case of the extension), sorted.
std::vector<std::wstring> VideoFiles(const std::wstring& folder) {
    std::vector<std::wstring> files;
    // A folder that cannot be opened leaves the iterator at its end, so the list comes back empty;
    // an error while stepping ends the walk and keeps the files found so far.
    std::error_code error;
    for (std::filesystem::directory_iterator it(FileSystemPath(folder), error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        std::wstring extension = karvo::Utf8ToWide(it->path().extension().string());
        std::transform(extension.begin(), extension.end(), extension.begin(), ::towlower);
        if (extension == L".wmv") files.push_back(karvo::Utf8ToWide(it->path().filename().string()));
    }
    // Directory order is unspecified; sorting gives the random index a fixed list to work on.
    std::sort(files.begin(), files.end());
    return files;
}

std::wstring WithForwardSlashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

}  // namespace

// Fills paths in stages: the existing videos of a randomly chosen code's row, else one random file
// of the folder, preferably one sharing its first letter with a second random code. File names are
// appended directly, so folderText must end with a separator. Without codes the list stays empty.
void ListBackgroundVideos(const std::wstring& folderText, const std::vector<std::wstring>& codes,
                          std::vector<std::wstring>& paths) {
    paths.clear();
    if (codes.empty()) return;
    const std::wstring folder = WithForwardSlashes(folderText);
    const std::wstring code = codes[std::size_t(std::rand()) % codes.size()];
    if (const CategoryVideos* row = FindRow(code.substr(0, 3))) {
        for (const wchar_t* file : row->files) {
            if (Exists(folder + file)) paths.push_back(folder + file);
        }
    }
    if (!paths.empty()) return;

    // The songs carry five codes; with fewer, the pick may find none and the search ends.
    const std::size_t pick = std::size_t(std::rand()) % 5;
    // With three codes, picks 0 to 2 go on, while 3 and 4 leave paths empty, which
    // PickBackgroundVideo turns into the default video.
    if (pick >= codes.size()) return;
    const std::wstring& other = codes[pick];
    // The file's own name is kept (its extension's case included): the file system is exact.
    const std::vector<std::wstring> files = VideoFiles(folder);
    std::vector<std::wstring> matching;
    for (const std::wstring& file : files) {
        if (!other.empty() && file[0] == other[0]) matching.push_back(file);
    }
    // When no file has that letter, the whole folder takes part in the draw.
    const std::vector<std::wstring>& from = matching.empty() ? files : matching;
    if (from.empty()) {
        paths.push_back(folder + kLastResortVideo);
        return;
    }
    paths.push_back(folder + from[std::size_t(std::rand()) % from.size()]);
}

void PickBackgroundVideo(const std::wstring& folder, std::wstring& path, const std::vector<std::wstring>& codes) {
    std::vector<std::wstring> paths;
    ListBackgroundVideos(folder, codes, paths);
    path = paths.empty() ? WithForwardSlashes(folder) + kDefaultVideo : paths[std::size_t(std::rand()) % paths.size()];
}
