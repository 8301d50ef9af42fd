// One song file fetched on the download worker.
#include <cstring>

#include "karvona/karvona.h"
#include "karvonet/exported_structs.h"
#include "karvonet/song_interface.h"
#include "kvcom/types.h"
#include "kvwin/queue.h"
#include "player/song_data_cache.h"

CTaskMicFetch::CTaskMicFetch(std::wstring songKey, HWND target, UINT message)
    : m_songKey(std::move(songKey)), m_target(target), m_message(message) {}

CTaskMicFetch::~CTaskMicFetch() = default;

// Marks the task as in the worker's hands, which is what HandOverToWorker goes by when it decides
// who deletes it.
int CTaskMicFetch::OnBegin() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_begun = true;
    return E_NOTIMPL;
}

int CTaskMicFetch::Run() {
    CSongInterface* songs = CSongInterface::CreateInstance();
    // Dropped before the fetch, so a retry that fails leaves no bytes of the earlier one and OnEnd
    // reports no data.
    m_data.reset();
    m_dataLength = 0;
    int result = -1;
    if (songs != nullptr) {
        SYN_MIDIFILE_LIST_T file;
        result = songs->SynGetMIDIFile(&file, m_songKey);
        // A file that is empty or fails the checksum leaves m_data null while result may still be
        // 0. Success is therefore told by m_data, which OnEnd looks at, and not by this result.
        if (result == 0 && file.data != nullptr && file.dataLength > 0 &&
            KarvoMicCheckSumTestFromBuffer(file.data, file.dataLength) == 0) {
            m_data = std::make_unique<unsigned char[]>(static_cast<size_t>(file.dataLength));
            std::memcpy(m_data.get(), file.data, static_cast<size_t>(file.dataLength));
            m_dataLength = file.dataLength;
        }
        CSongInterface::ReleaseInstance();
    }
    return result;
}

int CTaskMicFetch::OnEnd() {
    // Everything the post needs is taken first: once the flag is set the window thread may
    // move or delete the task.
    const HWND target = m_target;
    const UINT message = m_message;
    const WPARAM self = reinterpret_cast<WPARAM>(this);
    const LPARAM holdsData = m_data ? 1 : 0;
    bool orphaned = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_done = true;
        orphaned = m_orphaned;
    }
    // Tested after the lock's block has closed, because deleting the task destroys the mutex,
    // which must not be held then.
    if (orphaned) {
        delete this;   // the cache went while the fetch ran; nothing is told
        return 0;
    }
    if (target != nullptr && message != 0) ::PostMessage(target, message, self, holdsData);
    return 0;
}

bool CTaskMicFetch::IsDone() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_done;
}

// Both flags go back, so a task that is queued again but not yet begun counts as the caller's to
// delete.
void CTaskMicFetch::ClearDone() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_done = false;
    m_begun = false;
}

// Settles under the lock OnEnd uses which side deletes the task. Begun and not done gives true,
// and OnEnd will delete it; a task not begun, or already done, gives false and stays with the
// caller.
bool CTaskMicFetch::HandOverToWorker() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_orphaned = m_begun && !m_done;
    return m_orphaned;
}
