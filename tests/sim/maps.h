#pragma once
// Register maps of the instrument models, as data: each loads plausible values (and the hooks
// that keep the live ones moving) into a simulated instrument. The live values of every map are
// those of one supply (tests/sim/supply.h) at the moment of the request.
#include "tests/sim/sim.h"
#include "tests/sim/supply.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

void load_klv6401(Sim &sim);
void load_klv6400(Sim &sim);
void load_bxn9(Sim &sim);
// Every model's registers in one slave; where two maps share an address the KLV6401's value is
// kept, then the KLV6400's (the application reads those two). klv-sim serves this.
void load_all_models(Sim &sim);

// Helpers the maps share.

// Demand values a little above the supply's means: P, Q, S (no less than the root of P² + Q²)
// and the mean current.
inline const std::vector<float> kDemandValues = {8400.0f, 1980.0f, 8650.0f, 12.8f};
// The maximum demands' currents of phases L1 to L3, whose mean the demand current is.
inline constexpr float kDemandCurrents[kPhases] = {12.9f, 12.4f, 13.1f};

// The energy counters of a consuming site, one of each kind (kWh, kvarh L, kvarh C, kVAh) per
// phase L1 L2 L3: what each held when the simulator started (some 500 days at these rates), and
// what it adds each hour (the instantaneous powers' share). Every phase lags, so the capacitive
// counters keep what they held. A total is the sum of its phases; generated energy stays small
// and still. After a clear every counter starts again from 0.
constexpr int kEnergyKinds = 4;
struct EnergyCounter {
    double at_start;
    double per_hour;
};
inline constexpr EnergyCounter kConsumed[kEnergyKinds][kPhases] = {
    {{33512.5, 2.79}, {32174.0, 2.68}, {34258.5, 2.85}},
    {{7705.2, 0.64}, {7071.6, 0.59}, {8418.4, 0.70}},
    {{21.3, 0}, {18.7, 0}, {24.9, 0}},
    {{34476.9, 2.87}, {33075.3, 2.75}, {35364.3, 2.94}},
};
inline constexpr EnergyCounter kGenerated[kEnergyKinds] = {{12.4, 0}, {1.1, 0}, {0.6, 0}, {12.5, 0}};

inline double counted(const EnergyCounter &counter, double hours, bool cleared)
{
    return (cleared ? 0 : counter.at_start) + counter.per_hour * hours;
}
inline double consumed_total(int kind, double hours, bool cleared)
{
    double sum = 0;
    for (const EnergyCounter &phase : kConsumed[kind])
        sum += counted(phase, hours, cleared);
    return sum;
}

// The history files of the event classes: over-voltage, then under-voltage, over- and
// under-current, over- and under-load. A record: start day, month, year - 2000, hour, minute,
// second (a byte each), the end likewise, then the extreme, the mean and the duration (s).
constexpr uint16_t kFirstHistoryFile = 8;
constexpr uint16_t kLastHistoryFile = 13;
constexpr int kHistoryRecordRegisters = 9;
constexpr int kHistoryExtremeWord = 6;

// The 65 tariff totals as both maps keep them: the present period, this month and the eleven
// months before, each a total and then tariffs 1 to 4, the total their sum. The consumed active
// energy of the time that passes accrues to the tariff that the served tariff configuration names
// for the clock's time and month, and to the clock's month, and stays there: a configuration
// written later, or the clock set, moves none of it (after the clock is set back, this month's
// row may hold more than the clock's month so far). Counting began with the history the consumed
// counters hold at start, or at the last energy clear.
constexpr int kTariffCount = 4;
class TariffCounters {
public:
    // `configuration`: the first of the map's tariff-configuration registers.
    explicit TariffCounters(uint16_t configuration);
    std::vector<float> totals(const Sim &sim);  // as they stand at this moment
    void clear(const Sim &sim);

private:
    uint16_t configuration_;
    double accrued_to_;  // simulator seconds up to which present_ and months_ hold the energy
    std::array<double, kTariffCount> present_{};
    std::map<int, std::array<double, kTariffCount>> months_;  // by the clock's month (12 * year + month)
};

// The 43 tariff-configuration words as both maps keep them and the tariff-configuration screen
// splits them, high byte first: the band starts of programme 1 (bands 1 to 12, hour and minute;
// band 1 at midnight), those of programme 2, the tariffs (1 to 4) of programme 1's bands two to a
// word, those of programme 2, the programme (0 or 1) of each month two to a word, a reserved word.
std::vector<uint16_t> tariff_configuration();

inline float wobble(double seconds, float centre, float swing, float phase = 0)
{
    return centre + swing * static_cast<float>(std::sin(seconds / 7.0 + phase));
}

// Clock bytes as the status blocks hold them: year-2000 month, day hour, minute second, 0.
inline std::vector<uint16_t> clock_registers(const Sim &sim)
{
    auto c = sim.clock();
    return {static_cast<uint16_t>(c[0] << 8 | c[1]), static_cast<uint16_t>(c[2] << 8 | c[3]),
            static_cast<uint16_t>(c[4] << 8 | c[5]), 0};
}

} // namespace sim
