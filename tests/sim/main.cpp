// klv-sim: the simulated instrument on its own, so that the application can be tried without
// one. It serves every model's register map (the KLV6401's where they collide) until
// interrupted.
#include "tests/sim/maps.h"
#include "tests/sim/sim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <string>

namespace {

constexpr long kDefaultPort = 1502;

// Prints usage and returns 2, which main passes on as the exit status for any bad argument.
int usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s [--tcp PORT [--mbap] | --pty] [--address N] [--trace]\n"
                 "  --tcp PORT   listen on 127.0.0.1:PORT (0 picks a free port); RTU frames with CRC;\n"
                 "               without --tcp or --pty: --tcp %ld\n"
                 "  --mbap       Modbus TCP framing instead (the application uses it on port 502 only)\n"
                 "  --pty        RTU on a pseudo-terminal that stands in for a serial port\n"
                 "  --address N  slave address, 1 to 247 (default 1)\n"
                 "  --trace      print every request and reply\n",
                 program, kDefaultPort);
    return 2;
}

void print_bytes(const char *label, const std::vector<uint8_t> &bytes)
{
    std::printf("  %s", label);
    for (uint8_t b : bytes)
        std::printf(" %02X", b);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    long port = -1;
    bool pty = false, mbap = false, trace = false;
    long address = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        char *end = nullptr;
        if (a == "--tcp" && i + 1 < argc) {
            port = std::strtol(argv[++i], &end, 10);
            // A non-zero *end means characters followed the number, so the argument is rejected.
            if (*end || port < 0 || port > 65535)
                return usage(argv[0]);
        } else if (a == "--address" && i + 1 < argc) {
            address = std::strtol(argv[++i], &end, 10);
            if (*end || address < 1 || address > 247)
                return usage(argv[0]);
        } else if (a == "--mbap") {
            mbap = true;
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--trace") {
            trace = true;
        } else {
            return usage(argv[0]);
        }
    }
    // --pty cannot be combined with --tcp or --mbap, because the pseudo-terminal carries only RTU
    // frames.
    if ((pty && port >= 0) || (pty && mbap))
        return usage(argv[0]);
    if (!pty && port < 0)
        port = kDefaultPort;

    // The link thread must not take the signals that end the program; a shell that starts it in
    // the background leaves SIGINT ignored, which would discard it before sigtimedwait sees it.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The mask is set before the Sim starts its link thread, since a new thread inherits the mask
    // of the thread that creates it.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    sim::Sim instrument;
    instrument.set_address(static_cast<uint8_t>(address));
    sim::load_all_models(instrument);
    if (pty) {
        std::string path = instrument.start_pty();
        if (path.empty()) {
            std::fprintf(stderr, "klv-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
            return 1;
        }
        std::printf("klv-sim: instrument at slave address %ld, RTU on %s\n"
                    "Point a serial port of the application at it, e.g. port 1:\n"
                    "  KLV_COM1=%s build/bin/klv6401\n",
                    address, path.c_str(), path.c_str());
    } else {
        // The returned port is the one actually bound, which matters when 0 was given and the
        // system chose a port. A return of 0 means failure.
        uint16_t bound = instrument.start_tcp(static_cast<uint16_t>(port), mbap ? sim::Framing::Mbap : sim::Framing::Rtu);
        if (bound == 0) {
            std::fprintf(stderr, "klv-sim: cannot listen on port %ld: %s\n", port, std::strerror(errno));
            return 1;
        }
        std::printf("klv-sim: instrument at slave address %ld, %s on 127.0.0.1:%u\n"
                    "In the application choose the TCP link, IP 127.0.0.1, port %u.\n",
                    address, mbap ? "Modbus TCP" : "RTU frames over TCP", bound, bound);
    }
    std::printf("Ctrl-C ends it.\n");
    std::fflush(stdout);

    // sigtimedwait returns -1 after each 200 ms with no signal, so the loop drains the log five
    // times a second. A pending SIGINT or SIGTERM returns its number and ends the loop.
    timespec tick{0, 200 * 1000 * 1000};
    while (sigtimedwait(&stop_signals, nullptr, &tick) < 0) {
        // The log is drained so that a long session does not grow it without end.
        auto log = instrument.take_log();
        if (!trace)
            continue;
        for (const auto &r : log) {
            // The time is printed in seconds with millisecond precision, followed by the request's
            // function code.
            std::printf("%9.3f s  function %u\n", r.time, r.function);
            print_bytes("request:", r.raw);
            print_bytes("reply:  ", r.reply);
        }
        std::fflush(stdout);
    }
    // stop wakes and joins the link thread and closes its descriptors before the program returns.
    instrument.stop();
    return 0;
}
