/*
 * Routes a request to the handler registered for its command. A command without one gets the
 * default body cap, counts as logged each time, and is answered with a packet carrying the
 * not-served result.
 */
#include "core/command_table.h"

#include "core/packet.h"
#include "core/reply_packets.h"
#include "core/service_log.h"

namespace karvo::service {

void CommandTable::Add(uint16_t command, Handler handler, uint32_t bodyCap, RequestLog log) {
    // Adding a command again replaces its earlier entry.
    m_commands[command] = Entry{std::move(handler), bodyCap, log};
}

bool CommandTable::LogsEach(uint16_t command) const {
    auto found = m_commands.find(command);
    return found == m_commands.end() || found->second.log == RequestLog::Each;
}

uint32_t CommandTable::BodyCap(uint16_t command) const {
    auto found = m_commands.find(command);
    return found == m_commands.end() ? kDefaultBodyCap : found->second.bodyCap;
}

Reply CommandTable::Handle(const Request& request) {
    auto found = m_commands.find(request.command);
    if (found == m_commands.end()) return NotServed(request.command);
    return found->second.handler(request);
}

Reply CommandTable::NotServed(uint16_t command) {
    {
        std::lock_guard<std::mutex> guard(m_loggedLock);
        // insert reports true just the first time, so repeated requests for one unknown command
        // leave a single log line.
        if (m_loggedNotServed.insert(command).second)
            Log().Info("%s: command %u is not served; answered with an empty reply", m_name.c_str(), command);
    }
    return Reply::Packet(ResultPacket(command, m_notServedResult));
}

}  // namespace karvo::service
