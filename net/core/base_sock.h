// The socket wrapper every worker uses for one exchange. It never creates its socket:
// the user creates one and hands it over with Attach; from then on the wrapper owns it.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/sock_addr.h"

// One open descriptor, closed by its destructor. The socket object and every call that
// is using the descriptor share it, so the number is freed only when the last of them
// is done: a socket made meanwhile anywhere in the process can never be given a number
// that a call of another thread is still sending on or reading from.
class SocketDescriptor {
public:
    explicit SocketDescriptor(int handle) : m_handle(handle) {}
    ~SocketDescriptor();
    SocketDescriptor(const SocketDescriptor&) = delete;
    SocketDescriptor& operator=(const SocketDescriptor&) = delete;
    int Handle() const { return m_handle; }

private:
    const int m_handle;
};
using HeldDescriptor = std::shared_ptr<const SocketDescriptor>;

class BaseSock {
public:
    BaseSock();
    virtual ~BaseSock();
    BaseSock(const BaseSock&) = delete;
    BaseSock& operator=(const BaseSock&) = delete;

    virtual int SetSendTimeOut(int seconds);
    virtual bool Connect(const SockAddr* address);
    virtual bool Connect(const std::string& host, uint16_t port);
    virtual bool IsConnected();
    virtual bool GetFlag();
    virtual bool Bind(uint16_t port);
    virtual bool Accept(BaseSock& out);
    virtual int Close();
    virtual int Send(const void* data, int length);
    virtual int Recv(char* buffer, int length);
    virtual int RecvCMDHeader(uint8_t* version, uint16_t* command, int16_t* result, uint32_t* bodyLength);
    virtual int SendTo(const char* data, int length, const SockAddr* to);
    virtual int RecvFrom(char* buffer, int size, SockAddr* from);
    virtual bool GetPeerName(std::string& ip, uint16_t* port);
    virtual int SetRecvTimeOut(int seconds);
    virtual int SetRecvBuffer(int bytes);

    // Takes ownership of a socket the caller made (a held one is closed first).
    void Attach(int handle);
    // Makes and attaches a new IPv4 stream socket; false when none could be made.
    bool CreateStream();
    // Makes and attaches a new IPv4 datagram socket; false when none could be made.
    bool CreateDatagram();
    // The number of the socket, -1 without one; for a system call of the socket's own
    // thread. A call that another thread's Close may meet holds the descriptor instead.
    int Handle() const { return m_handle; }
    // The descriptor, kept open while the result is held even if another thread closes
    // the socket meanwhile; null without a socket.
    HeldDescriptor Hold();

    // Wakes a call blocked on this socket from another thread (shutdown, no close), so
    // a cancelled exchange returns at once. Safe against a concurrent Close.
    void Interrupt();
    bool Interrupted() const { return m_interrupted; }

private:
    bool ConnectResolved(const SockAddr& address);

    // Close shuts the socket down at once (which wakes every call blocked on it) and lets
    // go of the descriptor; a call still using it closes it when it returns.
    std::mutex m_handleLock;               // serialises Interrupt against Close and Attach
    HeldDescriptor m_descriptor;           // guarded by m_handleLock
    std::atomic<int> m_handle;             // its number, written under m_handleLock
    bool m_secondFlag;
    bool m_connected;
    std::atomic<bool> m_interrupted{false};
    std::string m_host;
    uint16_t m_port;
};

struct CMD_HEADER_T;

// Reads exactly bodyLength bytes, the body a header announced, into body (whatever it
// held is replaced; a length of 0 reads nothing). False on a short read, or when the
// length exceeds cap or what one Recv can take: the server does not size our buffers,
// so nothing is allocated for such a length, and below it the buffer grows with the
// bytes that arrived, never to the announced length ahead of them.
bool RecvBody(BaseSock& sock, uint32_t bodyLength, std::string& body, uint32_t cap);

// Reads one reply: the header, then exactly its body (RecvBody). False on a short read
// or when the announced body exceeds cap.
bool RecvReply(BaseSock& sock, CMD_HEADER_T& header, std::string& body, uint32_t cap);
