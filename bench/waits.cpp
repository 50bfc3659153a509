// The link's fixed waits at their real length: the pause that ends each transaction (and follows
// a Modbus TCP write), and one round of the TCP reply wait, run by the transport on a connection
// to the simulated instrument that sends nothing. Each is to end within 0.1 ms of its length at
// the median and at p90; beside each, the processor time it takes, and a plain relative sleep of
// the same length under the same (least) timer slack.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "link/modbus.h"
#include "link/modbus_codec.h"
#include "link/modbus_link.h"
#include "link/modbus_transporte.h"
#include "link/semaforo.h"
#include "platform/utility/utility.h"
#include "tests/sim/sim.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTolerance = 0.1e-3;

double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Timing {
    double median, p90;  // seconds past the nominal length
    double processor;    // processor seconds per wait
};

template <typename F>
Timing time_waits(double nominal, int runs, F wait)
{
    std::vector<double> over;
    const double cpu_start = thread_seconds();
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        wait(nominal);
        over.push_back(std::chrono::duration<double>(Clock::now() - start).count() - nominal);
    }
    const double cpu = (thread_seconds() - cpu_start) / runs;
    std::sort(over.begin(), over.end());
    return {over[over.size() / 2], over[over.size() * 9 / 10], cpu};
}

void relative_sleep(double seconds)
{
    timespec t;
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    nanosleep(&t, nullptr);
}

bool within(const Timing &t) { return t.median >= 0 && t.p90 >= 0 && t.median <= kTolerance && t.p90 <= kTolerance; }

} // namespace

int main()
{
    // Delay's first call lowers the timer slack, which the plain sleeps then share.
    Delay(0.001);
    sim::Sim sim;
    sim.set_address(1);
    const int tcp_port = sim.start_tcp(0, sim::Framing::Rtu);
    char ip[] = "127.0.0.1";
    // Puerto 99: RTU frames over TCP. Nothing is asked, so every round ends without a reply.
    if (Vexo_Abrir_Puerto(99, 115200, 8, 0, 1, static_cast<unsigned short>(tcp_port), ip) < 0) {
        std::printf("the TCP link to the simulator could not be opened\n");
        return 1;
    }
    ModbusRequest request;
    request.address = 1;
    request.function = kFnReadHolding;
    int unexpected = 0;
    auto wait_round = [&](double) {
        unsigned char got[kSocketFrameMax];
        if (modbus_transport.wait_frame(kRtuCodec, request, 1, got) != -4)
            ++unexpected;
    };
    const struct {
        const char *name;
        double nominal;
        int runs;
        bool round;
    } waits[] = {
        {"closing pause", kLinkPause, 60, false},
        {"pause after a Modbus TCP write", kLinkPause, 60, false},
        {"round of the TCP wait", kSocketWaitCycle, 400, true},
    };
    std::printf("%-31s %7s %20s %9s %30s %s\n", "wait", "nominal", "over: median   p90", "processor",
                "nanosleep: med   p90 processor", "within 0.1 ms");
    bool all = true;
    for (const auto &w : waits) {
        const Timing ours = w.round ? time_waits(w.nominal, w.runs, wait_round) : time_waits(w.nominal, w.runs, Delay);
        const Timing plain = time_waits(w.nominal, w.runs, relative_sleep);
        all = all && within(ours);
        std::printf("%-31s %4.0f ms %9.3f %7.3f ms %6.3f ms %9.3f %7.3f %6.3f ms %s\n", w.name, w.nominal * 1e3,
                    ours.median * 1e3, ours.p90 * 1e3, ours.processor * 1e3, plain.median * 1e3, plain.p90 * 1e3,
                    plain.processor * 1e3, within(ours) ? "yes" : "NO");
    }
    Vexo_Cerrar_Puerto(99);
    if (unexpected)
        std::printf("%d rounds of the TCP wait ended otherwise than without a reply\n", unexpected);
    std::printf("every fixed wait and TCP wait round within 0.1 ms of its length (median and p90): %s\n",
                all ? "yes" : "no");
    return 0;
}
