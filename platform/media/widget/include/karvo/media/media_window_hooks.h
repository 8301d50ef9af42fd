// What the programs register once at start-up so that graphs reach their windows: the
// event message a graph posts to its notify window goes through the window layer's
// PostMessage, and a video renderer given an owner window shows its pictures in a child
// widget of that window. Linked only by programs and by the tests that need widgets.
#pragma once

namespace karvo::media {

// Call on the window thread, after the application object exists.
void RegisterMediaWindowHooks();

}  // namespace karvo::media
