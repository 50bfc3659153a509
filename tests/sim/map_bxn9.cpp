// BXN9 register map with its expansion modules and the logger's history files (input
// registers unless marked; the instrument takes function-16 writes at the same addresses).
#include "tests/sim/maps.h"

#include <ctime>
#include <iterator>

namespace sim {

namespace {

enum : uint16_t {
    kInstantaneous = 6,         // 30 floats (6-65)
    kDemand = 66,               // 4 floats
    kDateTime = 496,            // 4
    kThdBlock = 528,            // 18 words, the first six in hundredths of %
    kModuleInputs = 1286,       // one nibble per slot
    kRelayStates = 1287,        // bits 0, 1 base relays; 2n, 2n+1 slot n
    kModuleValues = 1288,       // XK5, XK2, XK3, XK4 values (1288-1319), counters (1320-1351)
    kFirmware = 1888,           // 40
    kModulesConnected = 2048,   // 2
    kBasicConfig = 2050,        // 22: user password first, then PLCBR, address/baud, wiring, scales...
    kXk5Config = 2144,          // 64
    kXk4Config = 2248,          // 4
    kRelayConfig = 2252,        // 18 base relays, then 72 for the slots (2270-2341)
    kXk11 = 2342,               // 13
    kXk12 = 2355,               // 85
    kXk13 = 2440,               // 130
    // Holding registers.
    kEnergiesTimes = 66,        // 44
    kTariffCounters = 110,      // 68
    kMaxMin = 178,              // 108
    kMaxDemand = 286,           // 44
    kTariffCosts = 336,         // 68
    kTariffCo2 = 404,           // 68
    kQuality = 512,             // 15 signed words
    kFft = 546,                 // 6 blocks of 62 words
    kCostConfig = 2080,         // 32 words, hundredths
    kCo2Config = 2112,          // 32 words, hundredths
    kMaxDemandConfig = 2224,    // 4
    kInputConfig = 2236,        // 8
};
constexpr uint16_t kUserPassword = 1234;
constexpr uint8_t kClearHistories = 7;

std::vector<uint16_t> counting(int count, int start, int step)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(static_cast<uint16_t>(start + step * i));
    return v;
}

// Each event class's extreme in its first record (voltages in tenths, currents in thousandths,
// loads in watts), and whether it is an excess, whose extreme lies above its mean, or a shortfall.
struct EventClass {
    int extreme;
    bool excess;
};
constexpr EventClass kEventClasses[kLastHistoryFile - kFirstHistoryFile + 1] = {
    {2561, true}, {1980, false}, {15230, true}, {810, false}, {4100, true}, {120, false}};

// Day and month, year - 2000 and hour, minute and second, as a record holds them.
void put_time(std::vector<uint16_t> &words, std::time_t at)
{
    std::tm t{};
    gmtime_r(&at, &t);
    words.push_back(static_cast<uint16_t>(t.tm_mday << 8 | (t.tm_mon + 1)));
    words.push_back(static_cast<uint16_t>((t.tm_year - 100) << 8 | t.tm_hour));
    words.push_back(static_cast<uint16_t>(t.tm_min << 8 | t.tm_sec));
}

// Records on 1, 4, 7 and 10 December, each class at its own time of day; each ends its duration
// after it starts.
void load_histories(Sim &sim)
{
    for (int c = 0; c < static_cast<int>(std::size(kEventClasses)); ++c) {
        const EventClass &kind = kEventClasses[c];
        int records = 4 - c % 4;
        for (int r = 0; r < records; ++r) {
            std::tm start{};
            start.tm_year = 126;
            start.tm_mon = 11;
            start.tm_mday = 1 + 3 * r;
            start.tm_hour = 6 + 3 * c + r;
            start.tm_min = (17 * c + 11 * r) % 60;
            start.tm_sec = (7 * c + 13 * r) % 60;
            int duration = 30 + 11 * r + 5 * c;
            std::time_t begins = timegm(&start);
            int extreme = kind.excess ? kind.extreme + 13 * r : kind.extreme - 13 * r;
            int mean = kind.excess ? extreme - 20 - 7 * r : extreme + 20 + 7 * r;
            std::vector<uint16_t> words;
            put_time(words, begins);
            put_time(words, begins + duration);
            words.insert(words.end(), {static_cast<uint16_t>(extreme), static_cast<uint16_t>(mean),
                                       static_cast<uint16_t>(duration)});
            sim.set_file_record(static_cast<uint16_t>(kFirstHistoryFile + c), static_cast<uint16_t>(r), words);
        }
    }
}

} // namespace

void load_bxn9(Sim &sim)
{
    auto live = [](Sim &s, double seconds) {
        s.set_floats(Table::Input, kInstantaneous, instantaneous_values(supply_at(seconds)));
    };
    live(sim, sim.seconds());
    sim.add_hook([live](Sim &s, const Request &r) { live(s, r.time); });
    sim.set_floats(Table::Input, kDemand, kDemandValues);

    sim.set_input_registers(kDateTime, clock_registers(sim));
    std::vector<uint16_t> thd{305, 297, 318, 1820, 1760, 1880};
    for (int i = 0; i < 12; ++i)
        thd.push_back(static_cast<uint16_t>(150 + 10 * i));
    sim.set_input_registers(kThdBlock, thd);
    sim.set_input_registers(kModuleInputs, {0x0021, 0x0005});
    sim.set_input_registers(kModuleValues, counting(64, 100, 37));
    sim.set_text(Table::Input, kFirmware, "BXN9 3.12 XK1 1.04 XK6 1.01", 40);
    sim.set_input_registers(kModulesConnected, {0x0001, 0x0601});
    sim.set_input_registers(kBasicConfig, {kUserPassword, 0, 9600, 0, 1, 0x0602, 0, 0, 3, 0, 5, 1, 100, 1, 1, 1,
                                           0, 1, 2, 3, 4, 5});
    sim.set_input_registers(kXk5Config, counting(64, 0, 1));
    sim.set_input_registers(kXk4Config, {1, 2, 3, 4});
    sim.set_input_registers(kRelayConfig, counting(90, 1, 3));
    sim.set_input_registers(kXk11, counting(13, 10, 10));
    sim.set_input_registers(kXk12, counting(85, 500, 2));
    sim.set_input_registers(kXk13, counting(130, 1000, 5));
    sim.set_coils(0, {false, true});
    sim.set_coils(2, std::vector<bool>(8, false));  // the relays of slots X1 to X4

    std::vector<float> energies;
    for (int i = 0; i < 22; ++i)
        energies.push_back(9000.0f + 377 * i);
    sim.set_floats(Table::Holding, kEnergiesTimes, energies);
    for (uint16_t at : {kEnergiesTimes + 18, kEnergiesTimes + 20, kEnergiesTimes + 40, kEnergiesTimes + 42})
        sim.set_u32(Table::Holding, at, 3600u * 1000 + at);  // hour counters, seconds
    auto floats = [&](uint16_t first, int count, float base, float step) {
        std::vector<float> v;
        for (int i = 0; i < count; ++i)
            v.push_back(base + step * static_cast<float>(i));
        sim.set_floats(Table::Holding, first, v);
    };
    floats(kTariffCounters, 34, 1200, 95);
    floats(kMaxMin, 54, 240, -1.5f);
    floats(kMaxDemand, 22, 12.5f, 0.5f);
    floats(kTariffCosts, 34, 180, 14);
    floats(kTariffCo2, 34, 420, 31);
    sim.set_holding_registers(kQuality, {2305, 2297, 2310, 0xFFF6, 12, 0, 0, 498, 31, 29, 33, 0, 1, 0, 2});
    std::vector<uint16_t> fft;
    for (int series = 0; series < 6; ++series)
        for (int order = 1; order <= 62; ++order)
            fft.push_back(static_cast<uint16_t>(std::lround((series < 3 ? 10000 : 4000) * std::pow(order, -1.3))));
    sim.set_holding_registers(kFft, fft);
    sim.set_holding_registers(kCostConfig, counting(32, 1250, 5));
    sim.set_holding_registers(kCo2Config, counting(32, 35, 1));
    sim.set_holding_registers(kMaxDemandConfig, {15, 1, 0, 1});
    sim.set_holding_registers(kInputConfig, {1, 100, 1, 100, 0, 1, 0, 1});

    load_histories(sim);
    sim.add_clear_hook([](Sim &s, uint8_t form, uint8_t code) {
        if (form == 0xAA && code == kClearHistories)
            for (uint16_t file = kFirstHistoryFile; file <= kLastHistoryFile; ++file)
                s.clear_file(file);
    });
}

} // namespace sim
