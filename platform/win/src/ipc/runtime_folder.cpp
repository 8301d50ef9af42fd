#include "ipc/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "karvo/user_folders.h"

namespace kvwin::ipc {

FolderCheck CheckPrivateFolder(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return FolderCheck::Missing;
    if (!S_ISDIR(info.st_mode)) return FolderCheck::NotAFolder;
    if (info.st_uid != ::geteuid()) return FolderCheck::NotOurs;
    if (info.st_mode & (S_IRWXG | S_IRWXO)) return FolderCheck::OpenToOthers;
    return FolderCheck::Private;
}

std::string PrepareRuntimeFolder() {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && CheckPrivateFolder(runtime) == FolderCheck::Private) {
        folder = std::string(runtime) + "/karvo";
    } else {
        folder = "/tmp/karvo-" + std::to_string(::geteuid());
    }
    // An existing folder is never repaired: if it is not ours and private, somebody else
    // may have made it, and nothing of ours goes in.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return CheckPrivateFolder(folder) == FolderCheck::Private ? folder : std::string();
}

std::string PrepareLockFolder() {
    std::string runtime = PrepareRuntimeFolder();
    if (!runtime.empty()) return runtime;
    // Another user may have taken the shared fallback; the user's own folder cannot be.
    const std::filesystem::path config = karvo::UserKarvoConfigFolder();
    if (config.empty()) return {};
    const std::filesystem::path locks = config / "locks";
    if (!karvo::MakePrivateFolder(locks) || !karvo::OnlyUserCanWrite(config) || !karvo::OnlyUserCanWrite(locks))
        return {};
    return locks.string();
}

}  // namespace kvwin::ipc
