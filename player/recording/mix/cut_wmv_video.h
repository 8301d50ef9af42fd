// The recording's video made from a background video: its compressed frames copied up to
// the recording's length, the source repeated when it is shorter (each copy after the
// last frame of the one before). Nothing is decoded or encoded.
#pragma once

#include <string>

#include "karvo/media/graph_interfaces.h"

// endTime in 100 ns units. The result of ending the file, or the first failure.
HRESULT CutWmvVideo(const std::wstring& source, const std::wstring& destination, LONGLONG endTime);
