// Ending the client programs that are still running when an installation starts.
#pragma once

#include <string>

namespace updater {

// Ends every process of this user whose executable's file name, in lower case, equals
// lowerName; never this process. Returns how many were ended; nothing for an empty name.
int KillClientProcesses(const std::string& lowerName);

}  // namespace updater
