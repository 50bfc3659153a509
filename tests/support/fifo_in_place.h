#pragma once
// A FIFO made where the code under test opens a file by name. Opening a FIFO without O_NONBLOCK
// waits for the other end, so a watchdog comes as that other end once the deadline has passed:
// a reader held at its open is let go with an empty file, a writer with a reader that takes all
// it writes, and the test learns that someone was held rather than hanging.
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

class FifoInPlace {
public:
    explicit FifoInPlace(std::string path, std::chrono::milliseconds deadline = std::chrono::seconds(1))
        : path_(std::move(path)), made_(mkfifo(path_.c_str(), 0600) == 0)
    {
        if (made_)
            watchdog_ = std::thread([this, deadline] { watch(deadline); });
    }
    ~FifoInPlace()
    {
        stop();
        if (made_)
            unlink(path_.c_str());
    }
    FifoInPlace(const FifoInPlace &) = delete;
    FifoInPlace &operator=(const FifoInPlace &) = delete;

    bool made() const { return made_; }
    // Ends the watch (the FIFO stays until the guard ends); whether anyone was held at the FIFO
    // past the deadline.
    bool held_someone()
    {
        stop();
        return held_;
    }

private:
    void stop()
    {
        {
            std::lock_guard<std::mutex> hold(guard_);
            done_ = true;
        }
        finished_.notify_one();
        if (watchdog_.joinable())
            watchdog_.join();
    }
    bool done()
    {
        std::lock_guard<std::mutex> hold(guard_);
        return done_;
    }
    void watch(std::chrono::milliseconds deadline)
    {
        {
            std::unique_lock<std::mutex> hold(guard_);
            if (finished_.wait_for(hold, deadline, [this] { return done_; }))
                return;
        }
        int reader = -1;
        while (!done()) {
            if (reader < 0) {
                // Only a reader at the FIFO lets a writer's open through without waiting.
                int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) {
                    held_ = true;
                    close(writer);
                }
                reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            }
            if (reader < 0)
                break;
            // Kept open while a writer is there, so that its writes never meet a closed FIFO.
            pollfd p{reader, POLLIN, 0};
            bool writer_gone = true;
            if (poll(&p, 1, 100) == 1) {
                char scratch[4096];
                held_ = true;
                writer_gone = (p.revents & POLLIN) == 0 || read(reader, scratch, sizeof scratch) <= 0;
            }
            if (writer_gone) {
                close(reader);
                reader = -1;
            }
        }
        if (reader >= 0)
            close(reader);
    }

    std::string path_;
    bool made_;
    bool held_ = false;  // written by the watchdog, read after it has been joined
    bool done_ = false;
    std::mutex guard_;
    std::condition_variable finished_;
    std::thread watchdog_;
};
