#pragma once
// A scripted device at the far end of a pseudo-terminal pair, for what the simulated instrument
// cannot be: a Hayes modem that answers its commands line by line and, once it has answered
// "CONNECT", carries the bytes on to the simulated instrument's own terminal; or a line that
// answers each request with bytes given by the test (a reply that stops short, a zero byte count);
// or a bus that answers each command, up to its terminator, as the test's function says.
//
// The code under test opens path() as its serial port. The peer holds that side open too, so the
// port may be opened and closed at will.
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <deque>
#include <atomic>

// One part of a scripted reply: sent `pause` seconds after the part before it (the first, after
// the request).
struct ReplyPart {
    double pause = 0;
    std::vector<uint8_t> bytes;
};

class SerialPeer {
public:
    SerialPeer()
    {
        char name[128];
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return;
        termios t;
        tcgetattr(slave_, &t);
        cfmakeraw(&t);
        tcsetattr(slave_, TCSANOW, &t);
        path_ = name;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        thread_ = std::thread([this] { run(); });
    }
    ~SerialPeer()
    {
        hang_up();
        if (bridge_ >= 0)
            close(bridge_);
        close(slave_);
    }
    SerialPeer(const SerialPeer &) = delete;
    SerialPeer &operator=(const SerialPeer &) = delete;

    const std::string &path() const { return path_; }

    // The far end goes away, as an unplugged adapter does: the terminal hangs up, and every later
    // read or write of the code under test fails.
    void hang_up()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (master_ >= 0)
            close(master_);
        master_ = -1;
    }

    // Modem: a received line (ended by a carriage return) that begins with `prefix` is answered
    // with `answer`; the first matching rule wins, and a line no rule matches gets no answer.
    void on_line(const std::string &prefix, const std::string &answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rules_.push_back({prefix, answer});
    }
    // After an answer that holds "CONNECT", the bytes go both ways between this line and the
    // terminal at `path` (the simulated instrument's), until the code under test hangs up.
    void bridge_to(const std::string &path) { std::lock_guard<std::mutex> lock(mutex_); bridge_path_ = path; }

    // Frames ended by a terminator byte (a bus's commands): each is handed, terminator included,
    // to `answer`, and what it returns is sent back (nothing when it returns nothing).
    void on_frame(char terminator, std::function<std::string(const std::string &)> answer)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        terminator_ = terminator;
        frame_answer_ = std::move(answer);
    }

    // Frames: each request (a burst of bytes followed by a silence) takes the next reply, sent
    // as given; with none queued the request is not answered.
    void push_reply(const std::vector<uint8_t> &reply) { push_reply_parts({{0, reply}}); }
    // The same, the reply sent in parts, each after its pause.
    void push_reply_parts(const std::vector<ReplyPart> &parts)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.push_back(parts);
    }

    // Every byte received from the code under test (the bridged ones included).
    std::string received() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    // The lines received while acting as a modem, without their carriage returns.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool bridged() const { return bridged_; }
    int requests() const { return requests_; }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_.clear();
        lines_.clear();
        requests_ = 0;
    }

private:
    struct Rule {
        std::string prefix, answer;
    };

    void write_all(int fd, const std::string &bytes)
    {
        size_t done = 0;
        while (done < bytes.size() && !stop_) {
            ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else
                usleep(1000);
        }
    }

    void open_bridge()
    {
        bridge_ = open(bridge_path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (bridge_ < 0)
            return;
        termios t;
        tcgetattr(bridge_, &t);
        cfmakeraw(&t);
        tcsetattr(bridge_, TCSANOW, &t);
        bridged_ = true;
    }

    void take_line(const std::string &line)
    {
        std::string answer;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
            for (const Rule &rule : rules_)
                if (line.compare(0, rule.prefix.size(), rule.prefix) == 0) {
                    answer = rule.answer;
                    found = true;
                    break;
                }
        }
        if (!found)
            return;
        write_all(master_, answer);
        if (answer.find("CONNECT") != std::string::npos && !bridge_path_.empty())
            open_bridge();
    }

    void answer_frame()
    {
        std::vector<ReplyPart> parts;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++requests_;
            if (replies_.empty())
                return;
            parts = replies_.front();
            replies_.pop_front();
        }
        for (const ReplyPart &part : parts) {
            std::this_thread::sleep_for(std::chrono::duration<double>(part.pause));
            write_all(master_, std::string(part.bytes.begin(), part.bytes.end()));
        }
    }

    void run()
    {
        std::string line, pending;
        bool burst = false;
        auto last = std::chrono::steady_clock::now();
        while (!stop_) {
            pollfd fds[2] = {{master_, POLLIN, 0}, {bridge_, POLLIN, 0}};
            poll(fds, bridge_ >= 0 ? 2 : 1, 5);
            char buffer[512];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    received_.append(buffer, static_cast<size_t>(n));
                }
                std::function<std::string(const std::string &)> frame_answer;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    frame_answer = frame_answer_;
                }
                if (bridge_ >= 0) {
                    write_all(bridge_, std::string(buffer, static_cast<size_t>(n)));
                } else if (frame_answer) {
                    pending.append(buffer, static_cast<size_t>(n));
                    size_t end;
                    while ((end = pending.find(terminator_)) != std::string::npos) {
                        write_all(master_, frame_answer(pending.substr(0, end + 1)));
                        pending.erase(0, end + 1);
                    }
                } else if (!rules_.empty()) {
                    for (ssize_t i = 0; i < n; ++i) {
                        if (buffer[i] == '\r') {
                            take_line(line);
                            line.clear();
                        } else {
                            line += buffer[i];
                        }
                    }
                } else {
                    burst = true;
                    last = std::chrono::steady_clock::now();
                }
            }
            if (bridge_ >= 0) {
                ssize_t m = read(bridge_, buffer, sizeof buffer);
                if (m > 0)
                    write_all(master_, std::string(buffer, static_cast<size_t>(m)));
            }
            if (burst && std::chrono::steady_clock::now() - last > std::chrono::milliseconds(30)) {
                burst = false;
                answer_frame();
            }
        }
    }

    int master_ = -1, slave_ = -1, bridge_ = -1;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> bridged_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::vector<Rule> rules_;
    std::string bridge_path_;
    std::deque<std::vector<ReplyPart>> replies_;
    char terminator_ = 0;
    std::function<std::string(const std::string &)> frame_answer_;
    std::string received_;
    std::vector<std::string> lines_;
};
