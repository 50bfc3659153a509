#pragma once
// The far ends the link fuzz targets talk to: a pseudo-terminal that answers every request it
// sees with the current reply, padded so that every read a link makes is satisfied at once and
// no input costs a reply time-out; and a loopback listener that answers each request with the
// next reply of a script and then ends the conversation, so that a read past the replies ends
// at once.
#include <algorithm>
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

#include "fuzz/scratch.h"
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

// The TCP far end for links that connect anew for every exchange. What it is given is its script:
// replies one after the other, each a length byte and that many bytes (254: 254 more than the
// byte behind it, so that a reply of any length the link reads can be followed by another; 255:
// all the rest). Each request a conversation reads is answered with the next reply, and once
// the script is spent the far end ends its sending side, so that whatever the link still reads
// ends at once; it does the same when no further request comes within kSilenceMs of a reply (the
// link still waits for bytes that reply did not hold). A reply longer than what the link reads
// leaves the rest for the link's flush between attempts. The script runs on across
// conversations, and starts again with each set(). A conversation ends when the link closes it.
struct TcpServer {
    static constexpr int kSilenceMs = 10;
    // The link closes its conversation at the end of each exchange; this only bounds one that
    // does not.
    static constexpr int kIdleMs = 1000;
    static constexpr uint8_t kLongReply = 254, kRestOfScript = 255;
    int listener = -1;
    uint16_t port = 0;
    std::mutex mutex;
    std::vector<uint8_t> script;
    size_t at = 0;

    TcpServer()
    {
        listener = loopback_listener(&port);
        std::thread([this] { run(); }).detach();
    }
    void set(const uint8_t *data, size_t size)
    {
        std::lock_guard<std::mutex> lock(mutex);
        script.assign(data, data + size);
        at = 0;
    }
    // The next reply of the script; false when there is none.
    bool next(std::vector<uint8_t> &reply)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (at >= script.size())
            return false;
        size_t length = script[at++];
        if (length == kRestOfScript)
            length = script.size() - at;
        else if (length == kLongReply && at < script.size())
            length += script[at++];
        length = std::min(length, script.size() - at);
        reply.assign(script.begin() + static_cast<long>(at), script.begin() + static_cast<long>(at + length));
        at += length;
        return true;
    }
    bool spent()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return at >= script.size();
    }
    void run()
    {
        for (;;) {
            const int peer = accept(listener, nullptr, nullptr);
            if (peer < 0)
                continue;
            converse(peer);
            close(peer);
        }
    }
    void converse(int peer)
    {
        bool answered = false, ended = false;
        auto end_sending = [&] {
            shutdown(peer, SHUT_WR);
            ended = true;
        };
        if (spent())
            end_sending();
        uint8_t request[512];
        std::vector<uint8_t> reply;
        for (;;) {
            pollfd p{peer, POLLIN, 0};
            const int ready = poll(&p, 1, answered && !ended ? kSilenceMs : kIdleMs);
            if (ready == 0 && answered && !ended) {
                end_sending();
                continue;
            }
            if (ready <= 0 || read(peer, request, sizeof request) <= 0)
                return;
            if (ended)
                continue;
            if (!next(reply)) {
                end_sending();
                continue;
            }
            (void)send(peer, reply.data(), reply.size(), MSG_NOSIGNAL);
            answered = true;
            if (spent())
                end_sending();
        }
    }
};

// The pauses at a millionth: next to nothing, and the TCP reply wait with them its shortest, one
// round of 1 ms, where a scale of nothing would keep that wait at 100 ms for inputs that bring no
// answer.
constexpr double kPauseScale = 1e-6;

// What every link target starts with: no pauses, the program's texts loaded, as they are before
// any link is used, and a settings folder of the run's own, so that the settings an exchange
// reads are neither the user's nor left behind.
inline void prepare_link()
{
    utility_set_delay_scale(0);
    setenv("KLV_CONFIG_HOME", make_scratch_folder("link").c_str(), 1);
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
