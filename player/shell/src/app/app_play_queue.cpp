// The play queue's hooks in the application: the queue is made at the start and deleted,
// with every entry it holds, at the exit.
#include "player/karvona_player_app.h"
#include "player/play_queue.h"

void CKarvonaPlayerApp::CreatePlayQueue() {
    if (CMissonManager::GetInstance() == nullptr) new CMissonManager();   // kept by its Singleton base
}

void CKarvonaPlayerApp::DeletePlayQueue() { delete CMissonManager::GetInstance(); }
