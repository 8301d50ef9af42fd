// Message tables: a class answers its messages from a table next to it, as MFC's
// message maps did, instead of a long switch.
//
//   class CSongListPage : public CListBase {
//       LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
//       LRESULT OnSongListReady(WPARAM wParam, LPARAM lParam);
//       static const kvwin::MessageEntry<CSongListPage> kMessages[];
//   };
//   const kvwin::MessageEntry<CSongListPage> CSongListPage::kMessages[] = {
//       {UM_SONG_LIST_READY, &CSongListPage::OnSongListReady},
//   };
//   LRESULT CSongListPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
//       return kvwin::RouteMessage<CListBase>(this, kMessages, message, wParam, lParam);
//   }
#pragma once

#include <cstddef>

#include "kvwin/types.h"

namespace kvwin {

template <class Window>
struct MessageEntry {
    UINT message;
    LRESULT (Window::*handler)(WPARAM wParam, LPARAM lParam);
    UINT lastMessage = 0;   // when set, the entry answers message through lastMessage
};

// Runs the first entry that answers the message; anything else goes to Base's window
// procedure (not the virtual one, so a class's table never sees its own result twice).
template <class Base, class Window, size_t Count>
LRESULT RouteMessage(Window* self, const MessageEntry<Window> (&table)[Count], UINT message, WPARAM wParam,
                     LPARAM lParam) {
    for (const MessageEntry<Window>& entry : table) {
        const bool match = entry.lastMessage ? (message >= entry.message && message <= entry.lastMessage)
                                             : message == entry.message;
        if (match) return (self->*entry.handler)(wParam, lParam);
    }
    return self->Base::WindowProc(message, wParam, lParam);
}

}  // namespace kvwin
