// Where the member keeps files, as the desktop shell names them: the desktop folder, and
// the places "my computer" shows (the home folder, the file system and the mounted disks).
#pragma once

#include <string>
#include <vector>

namespace kvwin {

// The desktop's own folder when it exists, else the home folder; no trailing separator.
std::wstring GetDesktopFolder();

struct ComputerPlace {
    std::wstring name;   // as the member sees it
    std::wstring path;
};

// The home folder, the file system's root, then the mount points under /media/<user>
// and /mnt (each folder there, in name order).
std::vector<ComputerPlace> GetComputerPlaces();

}  // namespace kvwin
