/*
 * Finds the desktop folder and lists the starting places of a file browser as pairs of display
 * name and path. GetComputerPlaces puts home and the root first, then adds the folders FoldersIn
 * finds under the user's /media folder and under /mnt.
 */
#include "kvwin/shell_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <algorithm>

namespace kvwin {

namespace {

constexpr const wchar_t* kHomeName = L"主文件夹";
constexpr const wchar_t* kRootName = L"文件系统";

// The folders directly in a folder, without dot entries, in name order.
std::vector<ComputerPlace> FoldersIn(const QString& folder) {
    std::vector<ComputerPlace> places;
    const QDir dir(folder);
    // A folder that does not exist yields an empty list, so callers need not test for it. Hidden
    // folders are left out, as QDir::Hidden is not asked for.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        places.push_back({name.toStdWString(), dir.filePath(name).toStdWString()});
    return places;
}

}  // namespace

std::wstring GetDesktopFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // An empty, missing or root desktop path falls back to the home folder.
    if (!desktop.isEmpty() && QDir(desktop).exists() && desktop != QDir::rootPath()) return QDir::cleanPath(desktop).toStdWString();
    return QDir::cleanPath(QDir::homePath()).toStdWString();
}

std::vector<ComputerPlace> GetComputerPlaces() {
    std::vector<ComputerPlace> places{{kHomeName, QDir::cleanPath(QDir::homePath()).toStdWString()}, {kRootName, L"/"}};
    // Without a passwd entry for the user, the /media places are skipped.
    if (const passwd* user = ::getpwuid(::getuid())) {
        for (ComputerPlace& place : FoldersIn(QStringLiteral("/media/") + QString::fromLocal8Bit(user->pw_name)))
            places.push_back(std::move(place));
    }
    for (ComputerPlace& place : FoldersIn(QStringLiteral("/mnt"))) places.push_back(std::move(place));
    return places;
}

}  // namespace kvwin
