/*
 * Translates errno values into Winsock codes, and codes of either kind into message text, through
 * one shared table. LastSocketError has to be called right after the failed call, since later
 * calls may change errno.
 */
#include "karvo/socket_errors.h"

#include <cerrno>
#include <cstring>

namespace karvo {
namespace {

struct ErrnoMapping { int errnoValue; int winsock; };

// Both searches stop at the first matching row, so the order counts where a Winsock code appears
// twice: kWsaEConnAborted gets the text of ECONNABORTED, not of EPIPE.
constexpr ErrnoMapping kErrnoToWinsock[] = {
    {EINTR, kWsaEInterrupted},     {EAGAIN, kWsaETimedOut},        {EBADF, kWsaENotSocket},
    {ENOTSOCK, kWsaENotSocket},    {EMSGSIZE, kWsaEMsgSize},       {EADDRINUSE, kWsaEAddrInUse},
    {EADDRNOTAVAIL, kWsaEAddrNotAvail}, {ENETDOWN, kWsaENetDown},  {ENETUNREACH, kWsaENetUnreach},
    {ECONNABORTED, kWsaEConnAborted}, {EPIPE, kWsaEConnAborted},   {ECONNRESET, kWsaEConnReset},
    {ENOTCONN, kWsaENotConn},      {ESHUTDOWN, kWsaEShutdown},     {ETIMEDOUT, kWsaETimedOut},
    {ECONNREFUSED, kWsaEConnRefused}, {EHOSTUNREACH, kWsaEHostUnreach}, {EINPROGRESS, kWsaEWouldBlock},
};

}  // namespace

int WinsockErrorFromErrno(int errnoValue) {
    // A receive or send time-out (SO_RCVTIMEO / SO_SNDTIMEO) surfaces as EAGAIN, which
    // Winsock reports as a timed-out connection.
    for (const ErrnoMapping& m : kErrnoToWinsock) {
        if (m.errnoValue == errnoValue) return m.winsock;
    }
    // A value without a row passes through unchanged, and SystemErrorText then finds its text
    // through strerror_r.
    return errnoValue;
}

int LastSocketError() { return WinsockErrorFromErrno(errno); }

std::string SystemErrorText(int code) {
    for (const ErrnoMapping& m : kErrnoToWinsock) {
        if (m.winsock == code) return std::strerror(m.errnoValue);
    }
    char buffer[256];
    return strerror_r(code, buffer, sizeof buffer);
}

}  // namespace karvo
