// The link's fixed waits at their real length: the pause that ends each transaction (and follows
// a Modbus TCP write) and one round of the TCP wait. Each is to end within 0.1 ms of its length;
// the median over-run is printed beside a plain relative sleep of the same length under the
// system's default timer slack.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <vector>

#include "link/modbus_codec.h"
#include "link/semaforo.h"
#include "platform/utility/utility.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTolerance = 0.1e-3;

template <typename F>
double median_overrun(double nominal, int runs, F wait)
{
    std::vector<double> over;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        wait(nominal);
        over.push_back(std::chrono::duration<double>(Clock::now() - start).count() - nominal);
    }
    std::sort(over.begin(), over.end());
    return over[over.size() / 2];
}

void relative_sleep(double seconds)
{
    timespec t;
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    nanosleep(&t, nullptr);
}

} // namespace

int main()
{
    const struct {
        const char *name;
        double nominal;
        int runs;
    } waits[] = {
        {"closing pause", kLinkPause, 60},
        {"pause after a Modbus TCP write", kLinkPause, 60},
        {"round of the TCP wait", kSocketWaitCycle, 400},
    };
    // The relative sleeps first, with the default timer slack that Delay's first call lowers.
    double plain[std::size(waits)];
    for (size_t i = 0; i < std::size(waits); ++i)
        plain[i] = median_overrun(waits[i].nominal, waits[i].runs, relative_sleep);
    std::printf("%-32s %9s %14s %14s %s\n", "wait", "nominal", "Delay over", "nanosleep over", "within 0.1 ms");
    bool all = true;
    for (size_t i = 0; i < std::size(waits); ++i) {
        const auto &w = waits[i];
        const double delay = median_overrun(w.nominal, w.runs, Delay);
        const bool within = delay >= 0 && delay <= kTolerance;
        all = all && within;
        std::printf("%-32s %7.1f ms %11.3f ms %11.3f ms %s\n", w.name, w.nominal * 1e3, delay * 1e3, plain[i] * 1e3,
                    within ? "yes" : "NO");
    }
    std::printf("every fixed wait within 0.1 ms of its length (median): %s\n", all ? "yes" : "no");
    return 0;
}
