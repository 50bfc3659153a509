#pragma once
// The far ends the link fuzz targets talk to: a pseudo-terminal that answers every request it
// sees with the current reply, and a loopback listener. Each reply is padded, so that every read
// a link makes is satisfied at once and no input costs a reply time-out.
#include <arpa/inet.h>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"

namespace fuzz {

inline void write_all(int fd, const std::vector<uint8_t> &bytes)
{
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
}

// What every far end answers with: the current reply and its padding.
struct Reply {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
    uint8_t pad = 0;

    void set(const uint8_t *data, size_t size, uint8_t padding = 0)
    {
        std::lock_guard<std::mutex> lock(mutex);
        bytes.assign(data, data + size);
        pad = padding;
    }
    std::vector<uint8_t> padded()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<uint8_t> out = bytes;
        out.resize(out.size() + 300, pad);
        return out;
    }
};

// The serial far end (the padding is flushed by the link before its next transaction).
struct SerialEnd : Reply {
    int master = -1;
    std::string path;

    SerialEnd()
    {
        int slave;
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        path = name;
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        uint8_t buffer[512];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, -1) <= 0)
                continue;
            if (read(master, buffer, sizeof buffer) <= 0)
                continue;
            write_all(master, padded());
        }
    }
};

// A loopback listener; its port, or 0 when it could not listen.
inline int loopback_listener(uint16_t *port)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listener, 4) != 0) {
        *port = 0;
        return listener;
    }
    socklen_t len = sizeof a;
    getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
    *port = ntohs(a.sin_port);
    return listener;
}

// The TCP far end for links that connect anew for every exchange: each connection gets the
// current reply at once and is closed when the link closes it (or after a second of silence).
struct TcpServer : Reply {
    int listener = -1;
    uint16_t port = 0;

    TcpServer()
    {
        listener = loopback_listener(&port);
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0)
                continue;
            const std::vector<uint8_t> out = padded();
            (void)send(peer, out.data(), out.size(), MSG_NOSIGNAL);
            uint8_t buffer[512];
            for (;;) {
                pollfd p{peer, POLLIN, 0};
                if (poll(&p, 1, 1000) <= 0 || read(peer, buffer, sizeof buffer) <= 0)
                    break;
            }
            close(peer);
        }
    }
};

// What every link target starts with: no pauses, and the program's texts loaded, as they are
// before any link is used.
inline void prepare_link()
{
    utility_set_delay_scale(0);
    etiqueta = new_label_table(LABEL_TABLE_MIN_SLOTS);
}

// The same with a serial far end as serial port com.
inline SerialEnd *start_serial_link(int com)
{
    prepare_link();
    auto *end = new SerialEnd;
    rs232_set_device(com, end->path.c_str());
    return end;
}

} // namespace fuzz
