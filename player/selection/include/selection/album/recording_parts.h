// The recording side's parts behind the album page and the background settings: the real
// upload queue (CUploadManager) under the album page's task rows, the share dialog
// (CShareDlg) for an album entry and the photo album maker (CPictureRecordDlg,
// "CPictureView") behind the background settings' new album row.
#pragma once

#include <functional>
#include <memory>

#include "selection/album/album_uploads.h"

class CUploadManager;
class CUploadInterface;

namespace selection {

// The album page's rows over a queue; the transfer (pause, cancel, send) goes to the
// upload interface the provider gives when it is asked (none: nothing is sent).
std::unique_ptr<AlbumUploads> NewQueueUploads(std::function<CUploadManager&()> queue,
                                              std::function<CUploadInterface*()> transfer);

// Installs the process's queue, the share dialog and the album maker.
void InstallRecordingParts();

}  // namespace selection
