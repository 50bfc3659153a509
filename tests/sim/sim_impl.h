#pragma once
// Inside of the simulated instrument, shared by the slave's service (sim.cpp) and its links
// (link.cpp).
#include "tests/sim/sim.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace sim {

// The bytes to send for one request: parts written one after the other, `pause` seconds apart,
// the first after `delay` seconds; or the connection to close.
struct Answer {
    std::vector<std::vector<uint8_t>> parts;
    double delay = 0;
    double pause = 0;
    bool drop = false;
};

struct Sim::Impl {
    // Tests change the map while the link thread serves it; hooks run inside the lock and call
    // the set_* functions, hence recursive.
    mutable std::recursive_mutex mu;
    mutable std::condition_variable_any logged;

    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<double> skipped{0};  // seconds that advance() moved the time on
    uint8_t address = 1;
    std::map<uint16_t, uint16_t> holding, input;
    std::map<uint16_t, bool> coils;
    std::map<std::pair<uint16_t, uint16_t>, std::vector<uint16_t>> files;  // (file, record)
    std::time_t clock_base = 0;  // the clock's fields when set, taken as UTC
    double clock_set = 0;        // seconds() when it was set
    std::vector<Hook> hooks;
    std::vector<ClearHook> clear_hooks;
    std::deque<Fault> faults;
    std::vector<Request> log;
    std::vector<uint8_t> last_reply;
    int connections = 0;

    // Link.
    std::thread thread;
    int wake_read = -1, wake_write = -1;
    int listen_fd = -1;
    int pty_master = -1, pty_slave = -1;
    Framing framing = Framing::Rtu;

    double seconds() const;
    std::map<uint16_t, uint16_t> &table(Table t) { return t == Table::Holding ? holding : input; }

    // Takes one whole frame (or what a silence left of one): logs it, carries it out and says
    // what to send back. Locks.
    Answer take_frame(Sim &sim, const std::vector<uint8_t> &frame, Framing framing);
    // The reply's protocol data unit (function code on) for a request (address on, no CRC).
    std::vector<uint8_t> execute(Sim &sim, const std::vector<uint8_t> &body);
    std::vector<uint8_t> read_coils(const std::vector<uint8_t> &body);
    std::vector<uint8_t> write_coil(const std::vector<uint8_t> &body);
    std::vector<uint8_t> write_registers(const std::vector<uint8_t> &body);
    std::vector<uint8_t> read_file_record(const std::vector<uint8_t> &body);
    std::vector<uint8_t> private_function(Sim &sim, const std::vector<uint8_t> &body);
    std::map<uint16_t, uint16_t> *writable(uint16_t reg);

    // Link thread.
    bool start_thread(Sim &sim, Framing link_framing);
    void serve(Sim &sim);
    bool wait_or_stop(double seconds) const;  // false when asked to stop
    void close_link();
};

} // namespace sim
