// The transport's own cost per transaction, beyond the fixed pauses: the Delay hook scales those
// to nothing, and the TCP reply wait blocks on the socket until the reply arrives, so what is
// timed is framing, the writes, the reads and the simulator's turnaround. Pinned to one core with
// its simulated slave (taskset -c 0), every transaction must still be answered. Also the CRC's throughput beside a plain bitwise CRC.
// Where libmodbus is installed (KLV_HAVE_LIBMODBUS), its Modbus TCP round trip against the same
// simulated slave and its CRC stand beside ours as the baseline. Beside each round trip, the
// processor time the calling thread spent on each transaction (the simulator runs on its own
// thread, so its share is not counted).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "link/modbus.h"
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

constexpr int kRuns = 400;

double thread_micros()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct Cost {
    double median = -1;     // round trip, microseconds
    double processor = -1;  // the calling thread's processor time per transaction, microseconds
};

// One transaction of 60 registers.
Cost transactions(const char *name, sim::Sim &sim, int port, int tcp_port, char *ip)
{
    sim.set_input_registers(6, std::vector<uint16_t>(60, 0x4000));
    std::vector<double> took;
    unsigned char request[8], reply[300];
    char none[] = "";
    int failures = 0;
    const double cpu_start = thread_micros();
    for (int i = 0; i < kRuns; ++i) {
        Vexo_Comando_Lectura(1, kFnReadInput, 6, 60, request);
        const auto start = Clock::now();
        if (Vexo_Transmitir_Modbus(port, request, 6, reply, 120, 1, none, tcp_port, ip, sizeof reply) != 1)
            ++failures;
        took.push_back(micros(Clock::now() - start));
    }
    const double processor = (thread_micros() - cpu_start) / kRuns;
    std::sort(took.begin(), took.end());
    std::printf("%-14s %4d transactions of 60 registers: median %8.1f us  p99 %8.1f us  processor %6.1f us  "
                "failures %d\n",
                name, kRuns, took[took.size() / 2], took[took.size() * 99 / 100], processor, failures);
    return {took[took.size() / 2], processor};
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
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// libmodbus's round trip of the same read against the same simulated slave; negative values when it
// could not connect.
Cost libmodbus_transactions(sim::Sim &sim, int tcp_port)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", tcp_port);
    if (!ctx || modbus_connect(ctx) != 0) {
        if (ctx)
            modbus_free(ctx);
        return {};
    }
    modbus_set_slave(ctx, 1);
    sim.set_input_registers(6, std::vector<uint16_t>(60, 0x4000));
    std::vector<double> took;
    uint16_t words[60];
    int failures = 0;
    const double cpu_start = thread_micros();
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        if (modbus_read_input_registers(ctx, 6, 60, words) != 60)
            ++failures;
        took.push_back(micros(Clock::now() - start));
    }
    const double processor = (thread_micros() - cpu_start) / kRuns;
    modbus_close(ctx);
    modbus_free(ctx);
    std::printf("%-14s %4d transactions of 60 registers: median %8.1f us  processor %6.1f us  failures %d\n",
                "libmodbus TCP", kRuns, median(took), processor, failures);
    return {median(took), processor};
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

} // namespace

int main()
{
    utility_set_delay_scale(0);
    char ip[] = "127.0.0.1", none[] = "";
    enum class Link { ModbusTcp, RtuTcp, Pty };
    const struct {
        const char *name;
        Link link;
    } links[] = {{"Modbus TCP", Link::ModbusTcp}, {"RTU over TCP", Link::RtuTcp}, {"serial (pty)", Link::Pty}};
    Cost ours_mbap, theirs_mbap;
    for (const auto &l : links) {
        sim::Sim sim;
        sim.set_address(1);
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
        const Cost ours = transactions(l.name, sim, puerto, tcp_port, address);
        Vexo_Cerrar_Puerto(puerto);
        if (l.link == Link::ModbusTcp) {
            ours_mbap = ours;
#ifdef KLV_HAVE_LIBMODBUS
            theirs_mbap = libmodbus_transactions(sim, tcp_port);
#endif
        }
    }
    if (theirs_mbap.median > 0) {
        std::printf("Modbus TCP round trip (our fixed pauses scaled to nothing): ours %.1f us, libmodbus %.1f us, "
                    "ratio (libmodbus / ours) %.2f\n",
                    ours_mbap.median, theirs_mbap.median, theirs_mbap.median / ours_mbap.median);
        std::printf("Modbus TCP processor time per transaction: ours %.1f us, libmodbus %.1f us, "
                    "ratio (libmodbus / ours) %.2f\n",
                    ours_mbap.processor, theirs_mbap.processor, theirs_mbap.processor / ours_mbap.processor);
    } else {
        std::printf("Modbus TCP round trip: ours %.1f us, processor %.1f us per transaction (libmodbus not built in)\n",
                    ours_mbap.median, ours_mbap.processor);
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
