// Not built yet: every slot of this family reports that no request started.
#include "main/main_net_work.h"

int MainNetWork::KPSAddAlbumInfo(KPS_IAddAlbumInfo*) { return -1; }
int MainNetWork::AddAlbumInfoWithVolume(IAlbumInfoWithVolume*) { return -1; }
int MainNetWork::AddAlbumInfo(const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&) { return -1; }
int MainNetWork::GetAlbumInfo(int, int) { return -1; }
int MainNetWork::DeleteAlbumInfo(const std::wstring&) { return -1; }
int MainNetWork::AddAlbumInfoWithScore(const AlbumInfoWithScore*) { return -1; }
