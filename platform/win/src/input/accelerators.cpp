// Accelerator tables and their translation into WM_COMMAND.
#include "kvwin/accel.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "kvwin/input.h"
#include "kvwin/keys.h"
#include "kvwin/messages.h"
#include "kvwin/queue.h"

namespace {

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

std::mutex g_resourceLock;
std::map<UINT, std::unique_ptr<AcceleratorTable>> g_resources;   // guarded by g_resourceLock
// Addresses of the tables that g_resources owns, so that a bare handle can be recognised as a
// loaded one; an entry is never removed, matching the lifetime of the tables.
std::set<const AcceleratorTable*> g_resourceTables;              // guarded by g_resourceLock

AcceleratorTable* TableOf(HACCEL handle) { return reinterpret_cast<AcceleratorTable*>(handle); }

bool Down(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// Modifiers must match exactly, not merely be present: an entry with only FCONTROL for 'S' fires
// on Ctrl+S but not on Ctrl+Shift+S. Their state is read through GetKeyState, not from the
// message.
bool Matches(const ACCEL& entry, const MSG& message) {
    const bool alt = Down(VK_MENU);
    if (entry.fVirt & FVIRTKEY) {
        if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
        if (entry.key != message.wParam) return false;
        return Down(VK_SHIFT) == ((entry.fVirt & FSHIFT) != 0) && Down(VK_CONTROL) == ((entry.fVirt & FCONTROL) != 0) &&
               alt == ((entry.fVirt & FALT) != 0);
    }
    // A character entry: the character already says Shift and Ctrl.
    if (message.message != WM_CHAR && message.message != WM_SYSCHAR) return false;
    return entry.key == message.wParam && alt == ((entry.fVirt & FALT) != 0);
}

}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count) {
    if (!entries || count <= 0) return nullptr;
    auto* table = new AcceleratorTable{std::vector<ACCEL>(entries, entries + count)};
    return reinterpret_cast<HACCEL>(table);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!table) return FALSE;
    {
        std::lock_guard<std::mutex> lock(g_resourceLock);
        if (g_resourceTables.count(TableOf(table))) return FALSE;   // loaded tables live as long as the program
    }
    delete TableOf(table);
    return TRUE;
}

// Entries are tried in order and the first match wins. SendMessage runs the window's handler
// before this returns 1, which tells the caller that the message is used up.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* message) {
    if (!table || !message || !hwnd) return 0;
    for (const ACCEL& entry : TableOf(table)->entries) {
        if (!Matches(entry, *message)) continue;
        ::SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
        // Leaving at once also means the entries are not touched again after the handler, which
        // may have destroyed the table.
        return 1;
    }
    return 0;
}

namespace kvwin {

void RegisterAcceleratorResource(UINT id, const ACCEL* entries, int count) {
    if (!entries || count <= 0) return;
    std::lock_guard<std::mutex> lock(g_resourceLock);
    auto& slot = g_resources[id];
    if (slot) {
        // Refilled in place, so handles that LoadAccelerators already gave out stay valid and see
        // the new entries.
        slot->entries.assign(entries, entries + count);
        return;
    }
    slot = std::make_unique<AcceleratorTable>(AcceleratorTable{std::vector<ACCEL>(entries, entries + count)});
    g_resourceTables.insert(slot.get());
}

}  // namespace kvwin

// Loads of one id share a single table that g_resources still owns, so the handle is borrowed; an
// unknown id gives null.
HACCEL LoadAccelerators(void* /*instance*/, UINT id) {
    std::lock_guard<std::mutex> lock(g_resourceLock);
    auto it = g_resources.find(id);
    return it == g_resources.end() ? nullptr : reinterpret_cast<HACCEL>(it->second.get());
}
