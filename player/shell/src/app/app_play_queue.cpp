// The play queue's hooks in the application: the queue is made at the start and deleted
// at the exit. The play queue's part of the player fills them.
#include "player/karvona_player_app.h"

void CKarvonaPlayerApp::CreatePlayQueue() {}
void CKarvonaPlayerApp::DeletePlayQueue() {}
