// Creates a directory path with all its missing parents.
#pragma once

#include <string>

// Creates every missing directory of the path, parents first. Both '\' and '/' separate
// the parts (stored paths may carry either); the directories are made as '/' paths.
// Failures are not reported: a later open of a file in the path shows them.
void CreateDirectoryTree(const std::wstring& path);
