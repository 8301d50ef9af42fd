#include "services/user_data_base.h"

#include "core/directory_tree.h"
#include "main/main_net_work.h"

CUserDataBase::CUserDataBase() : m_cachePath(kCachePath) { CreateDirectoryTree(L"Data\\headicon"); }

CUserDataBase::~CUserDataBase() = default;

void CUserDataBase::AttachOwner(void* owner) { m_owner = static_cast<MainNetWork*>(owner); }
