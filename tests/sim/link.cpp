// The simulated instrument's links: a TCP listener on loopback carrying Modbus TCP or RTU
// frames, or the master side of a pseudo-terminal carrying RTU frames. One thread serves every
// connection; frames are cut by the framing's own length rules, and a silence ends whatever
// those rules cannot tell.
#include "tests/sim/frame.h"
#include "tests/sim/sim_impl.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// A request's bytes come in one write; this much silence ends a frame the rules cannot measure
// and drops a cut one.
constexpr double kFrameSilence = 0.05;

struct Connection {
    int fd = -1;
    bool socket = true;
    std::vector<uint8_t> pending;
    std::chrono::steady_clock::time_point last_byte;
};

double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// How many bytes at the start of `pending` form one whole frame; 0 while more may come.
size_t whole_frame(const std::vector<uint8_t> &pending, Framing framing)
{
    if (framing == Framing::Mbap) {
        if (pending.size() < kMbapHeaderSize)
            return 0;
        size_t total = kMbapHeaderSize + (static_cast<size_t>(pending[4]) << 8 | pending[5]);
        return pending.size() >= total ? total : 0;
    }
    int length = rtu_request_length(pending.data(), pending.size());
    if (length > 0 && pending.size() >= static_cast<size_t>(length))
        return static_cast<size_t>(length);
    return 0;
}

// A peer that went away just loses the reply, as it would from a real slave.
void write_all(const Connection &c, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = c.socket ? send(c.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                             : write(c.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{c.fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

// Answers every frame that is whole (or that a silence ended) on a connection; false when the
// simulator was asked to stop meanwhile. `drop`: the connection is to be closed.
static bool answer_pending(Sim::Impl &impl, Sim &sim, Connection &c, bool &drop)
{
    for (;;) {
        size_t length = whole_frame(c.pending, impl.framing);
        if (length == 0 && !c.pending.empty() && since(c.last_byte) >= kFrameSilence)
            length = c.pending.size();
        if (length == 0)
            return true;
        std::vector<uint8_t> frame(c.pending.begin(), c.pending.begin() + static_cast<long>(length));
        c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<long>(length));
        Answer answer = impl.take_frame(sim, frame, impl.framing);
        if (answer.drop) {
            drop = c.socket;
            return true;
        }
        if (!answer.parts.empty() && !impl.wait_or_stop(answer.delay))
            return false;
        for (size_t part = 0; part < answer.parts.size(); ++part) {
            if (part > 0 && !impl.wait_or_stop(answer.pause))
                return false;
            write_all(c, answer.parts[part]);
        }
    }
}

bool Sim::Impl::wait_or_stop(double seconds) const
{
    pollfd p{wake_read, POLLIN, 0};
    int r;
    do
        r = poll(&p, 1, static_cast<int>(seconds * 1000));
    while (r < 0 && errno == EINTR);
    return r == 0;
}

void Sim::Impl::serve(Sim &sim)
{
    std::vector<Connection> conns;
    if (pty_master >= 0)
        conns.push_back({pty_master, false, {}, std::chrono::steady_clock::now()});
    for (;;) {
        std::vector<pollfd> fds{{wake_read, POLLIN, 0}};
        if (listen_fd >= 0)
            fds.push_back({listen_fd, POLLIN, 0});
        size_t first_conn = fds.size();
        int timeout = -1;
        for (auto &c : conns) {
            fds.push_back({c.fd, POLLIN, 0});
            if (!c.pending.empty()) {
                int left = static_cast<int>((kFrameSilence - since(c.last_byte)) * 1000) + 1;
                timeout = timeout < 0 ? std::max(left, 0) : std::min(timeout, std::max(left, 0));
            }
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (listen_fd >= 0 && (fds[1].revents & POLLIN)) {
            int fd = accept(listen_fd, nullptr, nullptr);
            if (fd >= 0) {
                int one = 1;
                // Each reply must leave in one segment, as a slave's does, unless a fault splits it.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
                conns.push_back({fd, true, {}, std::chrono::steady_clock::now()});
                std::lock_guard lock(mu);
                ++connections;
            }
        }
        std::vector<size_t> closed;
        for (size_t i = 0; i < conns.size() && first_conn + i < fds.size(); ++i) {
            Connection &c = conns[i];
            if (fds[first_conn + i].revents) {
                uint8_t buf[512];
                ssize_t n = read(c.fd, buf, sizeof buf);
                if (n > 0) {
                    c.pending.insert(c.pending.end(), buf, buf + n);
                    c.last_byte = std::chrono::steady_clock::now();
                } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                    if (c.socket) {
                        closed.push_back(i);
                        continue;
                    }
                    wait_or_stop(0.01);  // the terminal side hung up: do not spin
                }
            }
            bool drop = false;
            if (!answer_pending(*this, sim, c, drop))
                goto stopping;
            if (drop)
                closed.push_back(i);
        }
        for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
            close(conns[*it].fd);
            conns.erase(conns.begin() + static_cast<long>(*it));
        }
    }
stopping:
    for (auto &c : conns)
        if (c.socket)
            close(c.fd);
}

void Sim::Impl::close_link()
{
    if (thread.joinable()) {
        char b = 1;
        (void)!write(wake_write, &b, 1);
        thread.join();
    }
    for (int *fd : {&wake_read, &wake_write, &listen_fd, &pty_master, &pty_slave})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

void Sim::stop() { impl_->close_link(); }

bool Sim::Impl::start_thread(Sim &sim, Framing link_framing)
{
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) < 0)
        return false;
    wake_read = wake[0];
    wake_write = wake[1];
    framing = link_framing;
    thread = std::thread([this, &sim] { serve(sim); });
    return true;
}

std::string Sim::start_pty()
{
    stop();
    int master, slave;
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) < 0)
        return {};
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    impl_->pty_master = master;
    impl_->pty_slave = slave;
    if (!impl_->start_thread(*this, Framing::Rtu)) {
        impl_->close_link();
        return {};
    }
    return name;
}

uint16_t Sim::start_tcp(uint16_t port, Framing framing)
{
    stop();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) < 0 || listen(fd, 8) < 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) < 0) {
        close(fd);
        return 0;
    }
    impl_->listen_fd = fd;
    if (!impl_->start_thread(*this, framing)) {
        impl_->close_link();
        return 0;
    }
    return ntohs(addr.sin_port);
}

} // namespace sim
