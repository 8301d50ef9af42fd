// The record-set reads of the user-data service (placeholder until the record sets exist).
#include "services/user_data_base.h"

int CUserDataBase::GetKoipInfo() { return -1; }
int CUserDataBase::GetFrendsTeams() { return 0; }
int CUserDataBase::GetFrendsInfos(const FriendPageRequest*) { return 0; }
int CUserDataBase::GetIsGoldMic() { return 0; }
int CUserDataBase::GetUserInfo() { return 0; }
int CUserDataBase::GetCurrentFrends() { return 0; }
int CUserDataBase::GetUserCounts() { return 0; }
