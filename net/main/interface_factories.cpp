// The exported factories: one shared, counted object per service family. The last
// ReleaseInstance destroys the object (outside the family's lock, since destruction
// waits for the object's threads).
#include <mutex>
#include <new>

#include "karvonet/main_interface.h"
#include "karvonet/room_interface.h"
#include "karvonet/song_interface.h"
#include "karvonet/tcp_interface.h"
#include "karvonet/update_interface.h"
#include "karvonet/upload_interface.h"
#include "karvonet/user_data_interface.h"
#include "main/main_net_work.h"
#include "room/room_net_work.h"
#include "services/song_net_work.h"
#include "services/tcp_net_work.h"
#include "services/update_net_work.h"
#include "services/upload_net_work.h"
#include "services/user_data_base.h"

namespace {

// Keeps one object per service family and counts its users. Each CreateInstance goes through
// CreateShared, which builds the object on first use and afterwards hands out the same pointer;
// ReleaseShared counts down and deletes it at zero. Each family has its own lock, object and
// count, so the families do not block one another here. Callers need to pair each create with one
// release and stop using the pointer after their release, since another caller's release may then
// destroy the object.
template <typename Interface>
struct SharedFamily {
    std::mutex lock;
    Interface* object = nullptr;   // guarded by lock
    int count = 0;                 // guarded by lock; may go below 0 when released too often
};

// make() builds the object and runs the owner steps; it runs only for the first use.
template <typename Interface, typename Make>
Interface* CreateShared(SharedFamily<Interface>& family, Make make) {
    // The lock is held while make runs, so two threads arriving together get one object. The mutex
    // is not recursive: a make that creates an instance of its own family would deadlock.
    std::lock_guard<std::mutex> guard(family.lock);
    if (!family.object) family.object = make();
    // The count goes up even when make returned null, so each create call still pairs with one
    // release; the next create tries to build again.
    ++family.count;
    return family.object;
}

template <typename Interface>
int ReleaseShared(SharedFamily<Interface>& family) {
    Interface* doomed = nullptr;
    int count;
    {
        std::lock_guard<std::mutex> guard(family.lock);
        // After two creates the count is 2: the first release returns 1 and keeps the object, the
        // second returns 0 and deletes it. One more would return -1 and delete null, which does
        // nothing.
        count = --family.count;
        if (count > 0) return count;
        doomed = family.object;
        family.object = nullptr;
    }
    // The family is already empty here, so a CreateInstance on another thread can build a new
    // object while the old one is still being destroyed.
    delete doomed;
    return count;
}

SharedFamily<CMainInterface> g_main;
SharedFamily<CRoomInterface> g_room;
SharedFamily<CSongInterface> g_song;
SharedFamily<CUploadInterface> g_upload;
SharedFamily<CUserDataInterface> g_userData;
SharedFamily<CUpdateInterface> g_update;
SharedFamily<CTcpInterface> g_tcp;

}  // namespace

CMainInterface::~CMainInterface() = default;
CRoomInterface::~CRoomInterface() = default;
CSongInterface::~CSongInterface() = default;
CUploadInterface::~CUploadInterface() = default;
CUserDataInterface::~CUserDataInterface() = default;
CUpdateInterface::~CUpdateInterface() = default;
CTcpInterface::~CTcpInterface() = default;

CMainInterface* CMainInterface::CreateInstance() {
    // With nothrow, a failed allocation of the object gives null instead of an exception, and the
    // caller receives that null.
    return CreateShared(g_main, [] { return new (std::nothrow) MainNetWork(); });
}
int CMainInterface::ReleaseInstance() { return ReleaseShared(g_main); }

CRoomInterface* CRoomInterface::CreateInstance() {
    return CreateShared(g_room, [] { return new (std::nothrow) RoomNetWork(); });
}
CRoomInterface* CRoomInterface::CreateInstance(void* owner) {
    // The owner takes effect only when this call builds the object. If a room already exists, the
    // caller gets it with its earlier owner, or with none. The same holds for the other factories
    // that take an owner.
    return CreateShared(g_room, [owner] {
        auto* room = new (std::nothrow) RoomNetWork();
        if (room) room->SetOwner(owner);
        return room;
    });
}
int CRoomInterface::ReleaseInstance() { return ReleaseShared(g_room); }

CSongInterface* CSongInterface::CreateInstance() {
    return CreateShared(g_song, [] { return new (std::nothrow) SongNetWork(); });
}
CSongInterface* CSongInterface::CreateInstance(void* owner) {
    return CreateShared(g_song, [owner] {
        auto* song = new (std::nothrow) SongNetWork(owner);
        if (song) song->SetMainNetWork(owner);
        return song;
    });
}
int CSongInterface::ReleaseInstance() { return ReleaseShared(g_song); }

CUploadInterface* CUploadInterface::CreateInstance(void* owner) {
    return CreateShared(g_upload, [owner] {
        auto* upload = new (std::nothrow) UploadNetWork();
        if (upload) {
            upload->SetOwner(owner);
            // The owner has to be set first, because the upload server may be taken from it; a
            // server that is already known is kept.
            if (!upload->HasUploadServer()) upload->UseOwnerUploadServer();
        }
        return upload;
    });
}
int CUploadInterface::ReleaseInstance() { return ReleaseShared(g_upload); }

CUserDataInterface* CUserDataInterface::CreateInstance() {
    return CreateShared(g_userData, [] { return new (std::nothrow) CUserDataBase(); });
}
CUserDataInterface* CUserDataInterface::CreateInstance(void* owner) {
    return CreateShared(g_userData, [owner] {
        auto* userData = new (std::nothrow) CUserDataBase();
        if (userData) userData->AttachOwner(owner);
        return userData;
    });
}
int CUserDataInterface::ReleaseInstance() { return ReleaseShared(g_userData); }

CUpdateInterface* CUpdateInterface::CreateInstance() {
    return CreateShared(g_update, [] { return new (std::nothrow) UpdateNetWork(); });
}
int CUpdateInterface::ReleaseInstance() { return ReleaseShared(g_update); }

CTcpInterface* CTcpInterface::CreateInstance() {
    return CreateShared(g_tcp, [] { return new (std::nothrow) TcpNetWork(); });
}
int CTcpInterface::ReleaseInstance() { return ReleaseShared(g_tcp); }
