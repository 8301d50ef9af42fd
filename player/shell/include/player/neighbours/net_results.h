// The network results of the main and song services (PlayerNetResultCallback) and the
// announcement of a finished upload as an album. The network results implement this
// class and the program's main installs it (neighbours.h); until then a stand-in drops
// every result.
#pragma once

namespace player {

class NetResults {
public:
    virtual ~NetResults() = default;
    // On a network worker thread; the data is valid only during the call.
    virtual int OnNetResult(void* data, int count, int event, int result) = 0;
    virtual void SubmitAlbumInfo() = 0;
};

}  // namespace player
