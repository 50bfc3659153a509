// BXN9 register map with its expansion modules and the logger's history files (input
// registers unless marked; the instrument takes function-16 writes at the same addresses).
#include "tests/sim/maps.h"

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

const float kInstant[kInstantaneousValues] = {230.5f, 229.7f, 231.0f, 399.1f, 398.6f, 400.2f, 12.4f, 11.9f, 12.7f, 0.5f,
                            2790.0f, 2680.0f, 2850.0f, 8320.0f, 640.0f, 590.0f, 700.0f, 1930.0f,
                            2860.0f, 2740.0f, 2930.0f, 8530.0f, 0.975f, 0.978f, 0.972f, 0.975f,
                            50.0f, 230.4f, 399.3f, 12.3f};

std::vector<uint16_t> counting(int count, int start, int step)
{
    std::vector<uint16_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(static_cast<uint16_t>(start + step * i));
    return v;
}

void load_histories(Sim &sim)
{
    // Per record: start day month year-2000 hour minute second, end the same, then the
    // extreme, the mean and the duration (voltages in tenths, currents in thousandths).
    const uint16_t value[] = {2561, 1980, 15230, 810, 4100, 120};
    for (uint16_t file = kFirstHistoryFile; file <= kLastHistoryFile; ++file) {
        int records = 4 - (file - kFirstHistoryFile) % 4;
        for (int r = 0; r < records; ++r) {
            uint16_t v = value[file - kFirstHistoryFile];
            uint16_t day = static_cast<uint16_t>(1 + r * 3);
            sim.set_file_record(file, static_cast<uint16_t>(r),
                                {static_cast<uint16_t>(day << 8 | 12), static_cast<uint16_t>(26 << 8 | (8 + r)),
                                 static_cast<uint16_t>(15 << 8 | (10 * r)), static_cast<uint16_t>(day << 8 | 12),
                                 static_cast<uint16_t>(26 << 8 | (8 + r)), static_cast<uint16_t>(17 << 8 | (10 * r)),
                                 static_cast<uint16_t>(v + 13 * r), static_cast<uint16_t>(v - 7 * r + 20),
                                 static_cast<uint16_t>(30 + 11 * r)});
        }
    }
}

} // namespace

std::vector<float> instantaneous_values(const Sim &sim)
{
    std::vector<float> v;
    for (int k = 0; k < kInstantaneousValues; ++k)
        v.push_back(wobble(sim, kInstant[k], kInstant[k] * (k == 26 ? 0.0004f : 0.006f), static_cast<float>(k)));
    return v;
}

void load_bxn9(Sim &sim)
{
    auto live = [](Sim &s) { s.set_floats(Table::Input, kInstantaneous, instantaneous_values(s)); };
    live(sim);
    sim.add_hook([live](Sim &s, const Request &) { live(s); });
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
