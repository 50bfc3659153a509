// The transport's own cost per transaction, beyond the fixed pauses and the 10 ms rounds of the
// TCP wait: the Delay hook scales those to nothing, so what is timed is framing, the writes, the
// reads and the simulator's turnaround. Also the CRC's throughput beside a plain bitwise CRC.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "link/modbus.h"
#include "link/modbus_transporte.h"
#include "link/tramas.h"
#include "platform/rs232/rs232.h"
#include "platform/utility/utility.h"
#include "tests/sim/sim.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void transactions(const char *name, sim::Sim &sim, int puerto, int tcp_port, char *ip)
{
    constexpr int kRuns = 400;
    sim.set_input_registers(6, std::vector<uint16_t>(60, 0x4000));
    std::vector<double> took;
    unsigned char request[8], reply[300];
    char none[] = "";
    int failures = 0;
    for (int i = 0; i < kRuns; ++i) {
        Vexo_Comando_Lectura(1, kFnReadInput, 6, 60, request);
        const auto start = Clock::now();
        if (Vexo_Transmitir_Modbus(puerto, request, 6, reply, 120, 1, none, tcp_port, ip, sizeof reply) != 1)
            ++failures;
        took.push_back(micros(Clock::now() - start));
    }
    std::sort(took.begin(), took.end());
    std::printf("%-14s %4d transactions of 60 registers: median %8.1f us  p99 %8.1f us  failures %d\n", name, kRuns,
                took[took.size() / 2], took[took.size() * 99 / 100], failures);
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
        transactions(l.name, sim, puerto, tcp_port, address);
        Vexo_Cerrar_Puerto(puerto);
    }
    std::vector<unsigned char> data(64 * 1024);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 31 + 7);
    const double table = megabytes_per_second(modbus_crc16, data);
    const double bitwise = megabytes_per_second(bitwise_crc, data);
    std::printf("CRC-16: %.1f MB/s, bitwise %.1f MB/s, ratio %.2f\n", table, bitwise, table / bitwise);
    return 0;
}
