// The transport's own cost per transaction, beyond the fixed pauses: the Delay hook scales those
// to nothing, and the TCP reply wait blocks on the socket until the reply arrives, so what is
// timed is framing, the writes, the reads and the simulator's turnaround. The benchmark pins
// itself to the processor it starts on, before the simulated slave's thread starts, so that both
// share one core; every transaction must still be answered, and any that is not is listed by
// number and code (its time, and a settle after a missed RTU reply, stay in the figures). Where
// libmodbus is installed (KLV_HAVE_LIBMODBUS), its Modbus TCP round trip against the same
// simulated slave is the baseline, timed in rounds that alternate with ours so that a change in
// the machine's load falls on both; and its CRC beside ours, with a plain bitwise CRC. Beside each
// round trip's median and p90, the processor time the calling thread spent on each transaction
// (the simulator runs on its own thread, so its share is not counted).
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "link/modbus.h"
#include "link/modbus_transport.h"
#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/sim/sim.h"

#ifdef KLV_HAVE_LIBMODBUS
#include <modbus.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// 400 transactions a side, in rounds; on Modbus TCP ours and libmodbus's take turns.
constexpr int kTimedRounds = 8, kPerRound = 50;
constexpr int kRegisters = 60;
constexpr uint16_t kFirstRegister = 6;
// How many failed transactions are listed one by one; the count is always given.
constexpr size_t kListedFailures = 20;

double thread_micros()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Pins the process to the processor it runs on now: the threads it starts later (the simulated
// slave's) inherit the mask, so the slave and the caller share that one core. The processor's
// number, or -1 when it could not be pinned.
int pin_to_current_processor()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
}

struct Failure {
    int number;       // the transaction's number, from 1, in the order this side ran them
    std::string why;  // the code or the library's text
};

// One side's transactions: their round trips, the calling thread's processor time and the failures.
struct Side {
    explicit Side(const char *side_name) : name(side_name) {}
    const char *name;
    std::vector<double> took;  // microseconds
    double processor = 0;      // microseconds in all
    std::vector<Failure> failures;

    double quantile(double q) const
    {
        std::vector<double> sorted = took;
        std::sort(sorted.begin(), sorted.end());
        return sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5)];
    }
    double median() const { return quantile(0.5); }
    double p90() const { return quantile(0.9); }
    double processor_each() const { return processor / static_cast<double>(took.size()); }

    // One round; transaction() returns an empty text on success, else what went wrong.
    template <typename F>
    void round(F transaction)
    {
        const double cpu_start = thread_micros();
        for (int i = 0; i < kPerRound; ++i) {
            const auto start = Clock::now();
            std::string why = transaction();
            took.push_back(micros(Clock::now() - start));
            if (!why.empty())
                failures.push_back({static_cast<int>(took.size()), std::move(why)});
        }
        processor += thread_micros() - cpu_start;
    }

    void print() const
    {
        std::printf("%-14s %4zu transactions of %d registers: median %8.1f us  p90 %8.1f us  processor %6.1f us  "
                    "failures %zu\n",
                    name, took.size(), kRegisters, median(), p90(), processor_each(), failures.size());
        if (failures.empty())
            return;
        std::printf("%-14s FAILED transactions (their time, and any settle they caused, are in the figures):", name);
        for (size_t i = 0; i < failures.size() && i < kListedFailures; ++i)
            std::printf(" #%d (%s)", failures[i].number, failures[i].why.c_str());
        if (failures.size() > kListedFailures)
            std::printf(" and %zu more", failures.size() - kListedFailures);
        std::printf("\n");
    }
};

// One read of the 60 registers through the transport.
std::string our_transaction(int port, int tcp_port, char *ip)
{
    unsigned char request[8], reply[300];
    char none[] = "";
    Vexo_Comando_Lectura(1, kFnReadInput, kFirstRegister, kRegisters, request);
    const int code = Vexo_Transmitir_Modbus(port, request, 6, reply, 2 * kRegisters, 1, none, tcp_port, ip,
                                            sizeof reply);
    return code == 1 ? std::string() : "code " + std::to_string(code);
}

unsigned short bitwise_crc(const unsigned char *p, int n)
{
    unsigned short crc = 0xFFFF;
    for (int i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<unsigned short>((crc >> 1) ^ 0xA001) : static_cast<unsigned short>(crc >> 1);
    }
    return crc;
}

template <typename F>
double megabytes_per_second(F crc, const std::vector<unsigned char> &data)
{
    constexpr int kRounds = 2000;
    volatile unsigned sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i)
        sink = sink + crc(data.data(), static_cast<int>(data.size()));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return kRounds * data.size() / seconds / 1e6;
}

#ifdef KLV_HAVE_LIBMODBUS
// libmodbus's read of the same registers against the same simulated slave.
std::string libmodbus_transaction(modbus_t *ctx)
{
    uint16_t words[kRegisters];
    if (modbus_read_input_registers(ctx, kFirstRegister, kRegisters, words) == kRegisters)
        return {};
    return modbus_strerror(errno);
}

// libmodbus keeps its CRC to itself; its RTU back end reaches it through the hook that appends the
// CRC to each request. The context's layout is that of libmodbus 3.1 (checked below on a frame
// whose CRC is known), since the library publishes no CRC call.
struct LibmodbusBackend {
    unsigned int backend_type, header_length, checksum_length, max_adu_length;
    void *set_slave, *build_request_basis, *build_response_basis, *prepare_response_tid;
    int (*send_msg_pre)(uint8_t *req, int req_length);
};
struct LibmodbusContext {
    int slave, s, debug, error_recovery;
    timeval response_timeout, byte_timeout, indication_timeout;
    const LibmodbusBackend *backend;
};

using AppendCrc = int (*)(uint8_t *, int);

AppendCrc libmodbus_append_crc(modbus_t *rtu)
{
    if (LIBMODBUS_VERSION_MAJOR != 3 || LIBMODBUS_VERSION_MINOR != 1)
        return nullptr;
    const LibmodbusBackend *b = reinterpret_cast<const LibmodbusContext *>(rtu)->backend;
    if (!b || b->header_length != 1 || b->checksum_length != 2 || b->max_adu_length != 256 || !b->send_msg_pre)
        return nullptr;
    uint8_t frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    if (b->send_msg_pre(frame, 6) != 8 || frame[6] != 0x84 || frame[7] != 0x0A)
        return nullptr;
    return b->send_msg_pre;
}
#endif

// Throughput over frames of the longest RTU length, as the link computes it.
template <typename F>
double frame_megabytes_per_second(F crc)
{
    constexpr int kFrame = 254, kRounds = 400000;
    unsigned char frame[kFrame + 2];
    for (int i = 0; i < kFrame; ++i)
        frame[i] = static_cast<unsigned char>(i * 31 + 7);
    volatile unsigned sink = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        frame[0] = static_cast<unsigned char>(i);
        sink = sink + crc(frame, kFrame);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return static_cast<double>(kRounds) * kFrame / seconds / 1e6;
}

// Ours against libmodbus's on Modbus TCP, each figure with the ratio (libmodbus / ours).
void compare(const char *what, double ours, double theirs)
{
    std::printf("Modbus TCP %s (our fixed pauses scaled to nothing): ours %.1f us, libmodbus %.1f us, "
                "ratio (libmodbus / ours) %.2f\n",
                what, ours, theirs, theirs / ours);
}

} // namespace

int main()
{
    // Before anything starts a thread.
    const int cpu = pin_to_current_processor();
    if (cpu >= 0)
        std::printf("pinned to processor %d, with the simulated slave\n", cpu);
    else
        std::printf("NOT pinned to one processor (%s): the figures may spread\n", std::strerror(errno));
    utility_set_delay_scale(0);
    char ip[] = "127.0.0.1", none[] = "";
    enum class Link { ModbusTcp, RtuTcp, Pty };
    const struct {
        const char *name;
        Link link;
    } links[] = {{"Modbus TCP", Link::ModbusTcp}, {"RTU over TCP", Link::RtuTcp}, {"serial (pty)", Link::Pty}};
    Side ours_mbap{"Modbus TCP"}, theirs_mbap{"libmodbus TCP"};
    bool baseline = false;
    for (const auto &l : links) {
        sim::Sim sim;
        sim.set_address(1);
        sim.set_input_registers(kFirstRegister, std::vector<uint16_t>(kRegisters, 0x4000));
        int puerto = 9, tcp_port = 0;
        char *address = none;
        if (l.link == Link::Pty) {
            rs232_set_device(puerto, sim.start_pty().c_str());
        } else {
            // Puerto 100 selects Modbus TCP on any port, 99 RTU frames.
            puerto = l.link == Link::ModbusTcp ? 100 : 99;
            tcp_port = sim.start_tcp(0, l.link == Link::ModbusTcp ? sim::Framing::Mbap : sim::Framing::Rtu);
            address = ip;
        }
        if (Vexo_Abrir_Puerto(puerto, 115200, 8, 0, 1, static_cast<unsigned short>(tcp_port), address) < 0) {
            std::printf("%-14s could not be opened\n", l.name);
            continue;
        }
        Side local{l.name};
        Side &ours = l.link == Link::ModbusTcp ? ours_mbap : local;
        auto ours_round = [&] { ours.round([&] { return our_transaction(puerto, tcp_port, address); }); };
#ifdef KLV_HAVE_LIBMODBUS
        modbus_t *ctx = nullptr;
        if (l.link == Link::ModbusTcp) {
            ctx = modbus_new_tcp(ip, tcp_port);
            if (ctx && modbus_connect(ctx) == 0) {
                modbus_set_slave(ctx, 1);
                baseline = true;
            } else {
                std::printf("libmodbus could not connect: %s\n", modbus_strerror(errno));
            }
        }
        for (int r = 0; r < kTimedRounds; ++r) {
            ours_round();
            if (baseline && l.link == Link::ModbusTcp)
                theirs_mbap.round([&] { return libmodbus_transaction(ctx); });
        }
        if (ctx) {
            modbus_close(ctx);
            modbus_free(ctx);
        }
#else
        for (int r = 0; r < kTimedRounds; ++r)
            ours_round();
#endif
        Vexo_Cerrar_Puerto(puerto);
        ours.print();
        if (baseline && l.link == Link::ModbusTcp)
            theirs_mbap.print();
    }
    if (baseline) {
        compare("round trip, median", ours_mbap.median(), theirs_mbap.median());
        compare("round trip, p90", ours_mbap.p90(), theirs_mbap.p90());
        compare("processor time per transaction", ours_mbap.processor_each(), theirs_mbap.processor_each());
    } else if (!ours_mbap.took.empty()) {
        std::printf("Modbus TCP round trip: ours median %.1f us, p90 %.1f us, processor %.1f us per transaction "
                    "(libmodbus not built in)\n",
                    ours_mbap.median(), ours_mbap.p90(), ours_mbap.processor_each());
    }
    std::vector<unsigned char> data(64 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + 7);
    const double table = megabytes_per_second(modbus_crc16, data);
    const double bitwise = megabytes_per_second(bitwise_crc, data);
    std::printf("CRC-16: %.1f MB/s, bitwise %.1f MB/s, ratio %.2f\n", table, bitwise, table / bitwise);
    const double ours_frames = frame_megabytes_per_second(modbus_crc16);
#ifdef KLV_HAVE_LIBMODBUS
    modbus_t *rtu = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    AppendCrc append = rtu ? libmodbus_append_crc(rtu) : nullptr;
    if (append) {
        const double theirs = frame_megabytes_per_second([append](unsigned char *f, int n) { return append(f, n); });
        std::printf("CRC-16 over 254-byte frames: ours %.1f MB/s, libmodbus %.1f MB/s, ratio (ours / libmodbus) %.2f\n",
                    ours_frames, theirs, ours_frames / theirs);
    } else {
        std::printf("CRC-16 over 254-byte frames: ours %.1f MB/s (libmodbus's CRC not reachable in this version)\n",
                    ours_frames);
    }
    if (rtu)
        modbus_free(rtu);
#else
    std::printf("CRC-16 over 254-byte frames: ours %.1f MB/s (libmodbus not built in)\n", ours_frames);
#endif
    return 0;
}
