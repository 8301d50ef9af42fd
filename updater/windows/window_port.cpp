// Posting and sending the work's messages.
#include "windows/window_port.h"

#include <kvwin/queue.h>

namespace updater {

void WindowPort::Post(uint32_t message) { ::PostMessage(m_window.load(), message, 0, 0); }

void WindowPort::Send(uint32_t message) { ::SendMessage(m_window.load(), message, 0, 0); }

}  // namespace updater
