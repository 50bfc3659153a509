#pragma once
// Waits for what a test expects, up to a deadline, in place of a fixed sleep that assumes it is
// already there.
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

// Checks `condition` every millisecond until it holds or `seconds` pass; whether it held.
template <class Condition>
bool wait_until(Condition condition, double seconds = 5.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Whether `fd` has bytes, or its peer's end, to read within `seconds`; nothing is read.
inline bool wait_readable(int fd, double seconds = 5.0)
{
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&p, 1, static_cast<int>(seconds * 1000)) == 1;
}

// This process's socket connected to loopback port `peer_port` (the layer's end of a connection
// whose far end the test holds or serves), -1 when none.
inline int socket_connected_to(unsigned peer_port)
{
    for (int fd = 0; fd < 4096; fd++) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (getpeername(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0 && a.sin_family == AF_INET &&
            ntohs(a.sin_port) == peer_port)
            return fd;
    }
    return -1;
}

// The socket at the other end of the connected socket `fd`, in this process; -1 when none.
inline int other_end_of(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return -1;
    return socket_connected_to(ntohs(a.sin_port));
}
