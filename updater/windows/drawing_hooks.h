// Lets windows paint with the drawing layer: device contexts over a window's painter and
// GDI fonts for controls. Called once by the program (and the window tests) at start.
#pragma once

namespace updater {

void ConnectDrawingToWindows();

}  // namespace updater
