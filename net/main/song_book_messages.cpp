// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::AndSongInfoToSongBook(const SongInfoRecord*) { return -1; }
int MainNetWork::DeleteSongInfoFromSongBook(int) { return -1; }
int MainNetWork::SongInfoFromSongBook(int, int) { return -1; }
int MainNetWork::AndSongInfoToHistorySongList(const SongInfoRecord*) { return -1; }
int MainNetWork::DeleteSongInfoFromHistorySongList(int) { return -1; }
int MainNetWork::SongInfoFromHistorySongList(int, int) { return -1; }
