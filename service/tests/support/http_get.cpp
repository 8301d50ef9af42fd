/*
 * Sends one request to the loopback address over a new connection, collects everything until the
 * service closes it or stays silent for 10 seconds, and splits the result into status and body.
 */
#include "support/http_get.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service_testing {

std::optional<HttpAnswer> HttpGet(uint16_t port, const std::string& target, const std::string& method) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[65536];
            // A time-out ends the loop like a close does, and what has arrived by then is still
            // parsed below.
            for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(got));
        }
    }
    close(fd);
    const size_t headEnd = answer.find("\r\n\r\n");
    // "HTTP/1.1 " is 9 characters, so atoi starts at the status: "HTTP/1.1 404 Not Found" gives
    // 404.
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos) return std::nullopt;
    return HttpAnswer{std::atoi(answer.c_str() + 9), answer.substr(headEnd + 4)};
}

}  // namespace service_testing
