// The execute right of a program file.
#include "core/program_file.h"

#include <sys/stat.h>

namespace updater {

bool MakeExecutable(const std::filesystem::path& program) {
    struct stat info {};
    if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return (info.st_mode & S_IXUSR) != 0 || ::chmod(program.c_str(), (info.st_mode & 07777) | S_IXUSR) == 0;
}

}  // namespace updater
