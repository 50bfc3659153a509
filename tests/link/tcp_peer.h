#pragma once
// A scripted TCP far end on loopback, for replies the simulated instrument does not make: each
// request it reads (one write of the code under test) takes the next queued answer, which the
// test builds from the request (a Modbus TCP reply echoes its transaction identifier) and which is
// sent in parts, each after its pause. With no answer queued the request is not answered. One
// connection at a time; a connection the code under test closes is followed by the next one.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/link/serial_peer.h"

class TcpPeer {
public:
    using Answer = std::function<std::vector<ReplyPart>(const std::vector<uint8_t> &request)>;

    TcpPeer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~TcpPeer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            close(listener_);
    }
    TcpPeer(const TcpPeer &) = delete;
    TcpPeer &operator=(const TcpPeer &) = delete;

    // 0 when no port could be had.
    uint16_t port() const { return port_; }

    void push_answer(Answer answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    // An answer that does not depend on the request.
    void push_reply_parts(const std::vector<ReplyPart> &parts)
    {
        push_answer([parts](const std::vector<uint8_t> &) { return parts; });
    }

private:
    // Whether fd became readable within a short step; the step lets the thread see stop_.
    bool readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 20) == 1;
    }

    void serve(int peer)
    {
        while (!stop_) {
            if (!readable(peer))
                continue;
            uint8_t buffer[512];
            const ssize_t n = read(peer, buffer, sizeof buffer);
            if (n <= 0)
                return;
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (answers_.empty())
                    continue;
                answer = std::move(answers_.front());
                answers_.pop_front();
            }
            for (const ReplyPart &part : answer(std::vector<uint8_t>(buffer, buffer + n))) {
                std::this_thread::sleep_for(std::chrono::duration<double>(part.pause));
                (void)send(peer, part.bytes.data(), part.bytes.size(), MSG_NOSIGNAL);
            }
        }
    }

    void run()
    {
        while (!stop_) {
            if (!readable(listener_))
                continue;
            const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            serve(peer);
            close(peer);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::deque<Answer> answers_;
};
