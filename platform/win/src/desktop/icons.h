// The images behind HICON handles. Images, not pixmaps: any thread may load an icon,
// while only the GUI thread turns it into what the desktop shows.
#pragma once

#include <QImage>

#include "kvwin/tray.h"

namespace kvwin::detail {

// A null image for an unknown handle.
QImage ImageOfIcon(HICON icon);

}  // namespace kvwin::detail
