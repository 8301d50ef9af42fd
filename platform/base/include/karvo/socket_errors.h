// Socket error numbers as callers of the library expect them: the Winsock values.
#pragma once

#include <string>

namespace karvo {

inline constexpr int kWsaEInterrupted = 10004;
inline constexpr int kWsaEWouldBlock = 10035;
inline constexpr int kWsaENotSocket = 10038;
inline constexpr int kWsaEMsgSize = 10040;
inline constexpr int kWsaEAddrInUse = 10048;
inline constexpr int kWsaEAddrNotAvail = 10049;
inline constexpr int kWsaENetDown = 10050;
inline constexpr int kWsaENetUnreach = 10051;
inline constexpr int kWsaEConnAborted = 10053;
inline constexpr int kWsaEConnReset = 10054;
inline constexpr int kWsaENotConn = 10057;
inline constexpr int kWsaEShutdown = 10058;
inline constexpr int kWsaETimedOut = 10060;
inline constexpr int kWsaEConnRefused = 10061;
inline constexpr int kWsaEHostUnreach = 10065;

// The Winsock number for an errno value; 0 stays 0, an unknown value maps to itself.
int WinsockErrorFromErrno(int errnoValue);

// The last socket error of this thread, as a Winsock number.
int LastSocketError();

// A readable text for a Winsock number or errno value, for log lines only.
std::string SystemErrorText(int code);

}  // namespace karvo
