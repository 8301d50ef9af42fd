// Mapping the stem files.
#include "mix/stem_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace karvona {
namespace {

// Maps the first `bytes` of the file; the file may hold no fewer.
const int16_t* MapStem(const std::string& path, size_t bytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* map = MAP_FAILED;
    if (fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) >= bytes) map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return nullptr;
    // Playback reads it in order on the audio thread: read ahead, so pages are there.
    madvise(map, bytes, MADV_SEQUENTIAL);
    madvise(map, bytes, MADV_WILLNEED);
    return static_cast<const int16_t*>(map);
}

}  // namespace

std::unique_ptr<StemView> StemView::Map(const TakeStems& stems) {
    std::unique_ptr<StemView> view(new StemView());
    if (stems.frames <= 0) return view;
    view->m_voiceBytes = static_cast<size_t>(stems.frames) * 2;
    view->m_musicBytes = static_cast<size_t>(stems.frames) * 4;
    view->m_voice = MapStem(stems.voicePath, view->m_voiceBytes);
    view->m_music = MapStem(stems.musicPath, view->m_musicBytes);
    if (view->m_voice == nullptr || view->m_music == nullptr) return nullptr;
    view->m_frames = stems.frames;
    return view;
}

StemView::~StemView() {
    if (m_voice != nullptr) munmap(const_cast<int16_t*>(m_voice), m_voiceBytes);
    if (m_music != nullptr) munmap(const_cast<int16_t*>(m_music), m_musicBytes);
}

}  // namespace karvona
