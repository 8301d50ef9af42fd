// Replacing a file whole: the one way the programs write a local file over an old one.
#pragma once

#include <string>
#include <string_view>

namespace karvo {

// Whether a replacement waits until its bytes are on the disk before it takes the old
// file's place: settings that are rarely written do; files rewritten all the time do
// not (a power cut at worst loses their latest change).
enum class FileFlush { Cached, ToDisk };

// Replaces the file at path by the bytes, whole or not at all. They go to a new hidden
// file in the same folder, which is renamed over the old one only once every byte was
// written and the file closed; so a failed write (a full disk, a crash midway) leaves the
// old file as it was, and a reader finds the old file or the new one, never half of one.
// The new file keeps the old one's permissions (0644 when there was none). False when
// any step failed; the temporary file is then removed.
bool ReplaceFileWhole(const std::string& path, std::string_view bytes, FileFlush flush);

}  // namespace karvo
