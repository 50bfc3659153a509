// KLV6401 register map (holding registers unless marked).
#include "tests/sim/maps.h"

#include <memory>

namespace sim {

namespace {

enum : uint16_t {
    kStatus = 162,             // 4: clock (year-2000, month, day, hour, minute, second), 2 spare bytes
    kAlarmStates = 244,        // 3: one bit per alarm indicator
    kTariffTotals = 500,       // 65 floats (500-629)
    kWaveforms = 1824,         // 6 channels (U1 U2 U3 I1 I2 I3) of 32 signed samples
    kMakerInfo = 2048,         // 2: byte 0 self-powered, byte 3 input type 0-2
    kDo1ModeLast = 2053,       // the DO1 configuration's ninth register
    kDo1Config = 2102,         // 8: mode, word/100, word, word/100, float, float
    kAlarmLimits = 2128,       // 56 floats (2128-2239)
    kAlarmLimits2 = 2268,      // 4 words
    kAlarmActivation = 2276,   // 24 words
    kAlarmActivation2 = 2314,  // 7 words
    kTariffConfig = 2363,      // 43 words (2363-2405)
    kMakerText = 0xFF00,       // 16: 32 characters
};
constexpr uint16_t kDo1Coil = 4;
constexpr int kSamples = 32;

constexpr double kPi = 3.14159265358979323846;

std::vector<uint16_t> sine(double amplitude, double phase_degrees)
{
    std::vector<uint16_t> samples;
    for (int k = 0; k < kSamples; ++k) {
        double v = amplitude * std::sin(2 * kPi * k / kSamples + phase_degrees * kPi / 180);
        samples.push_back(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return samples;
}

// Peak (1) by day, shoulder (2, 3) around it, off-peak (4) at night; programme 2 an hour later,
// for the months of summer time.
struct Band {
    int hour, minute, tariff;
};
constexpr int kBands = 12;
constexpr Band kProgrammes[2][kBands] = {
    {{0, 0, 4}, {6, 0, 3}, {7, 0, 2}, {8, 0, 1}, {10, 30, 2}, {12, 0, 1}, {14, 0, 3}, {16, 0, 2}, {18, 0, 1},
     {21, 0, 2}, {22, 0, 3}, {23, 0, 4}},
    {{0, 0, 4}, {7, 0, 3}, {8, 0, 2}, {9, 0, 1}, {11, 30, 2}, {13, 0, 1}, {15, 0, 3}, {17, 0, 2}, {19, 0, 1},
     {22, 0, 2}, {23, 0, 3}, {23, 30, 4}},
};
// January to December: programme 2 from April to October.
constexpr uint8_t kMonthProgrammes[12] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0};

uint16_t two_bytes(int high, int low) { return static_cast<uint16_t>(high << 8 | low); }

// Shares of the tariffs in the energy counted; a month's consumption.
constexpr double kTariffShares[] = {0.45, 0.30, 0.15, 0.10};
constexpr double kMonthlyKwh = 6050.0;

} // namespace

std::vector<float> tariff_totals(double hours, bool cleared)
{
    std::vector<float> values;
    auto row = [&](double energy) {
        std::vector<double> tariffs;
        double total = 0;
        for (double share : kTariffShares) {
            tariffs.push_back(energy * share);
            total += tariffs.back();
        }
        values.push_back(static_cast<float>(total));
        for (double tariff : tariffs)
            values.push_back(static_cast<float>(tariff));
    };
    row(consumed_total(0, hours, cleared));
    for (int month = 0; month < 12; ++month)
        row(cleared ? 0 : kMonthlyKwh + 173.0 * ((month * 5) % 7) - 260.0 * (month % 3));
    return values;
}

std::vector<uint16_t> tariff_configuration()
{
    std::vector<uint16_t> words;
    for (const auto &programme : kProgrammes)
        for (const Band &band : programme)
            words.push_back(two_bytes(band.hour, band.minute));
    for (const auto &programme : kProgrammes)
        for (int band = 0; band < kBands; band += 2)
            words.push_back(two_bytes(programme[band].tariff, programme[band + 1].tariff));
    for (int month = 0; month < 12; month += 2)
        words.push_back(two_bytes(kMonthProgrammes[month], kMonthProgrammes[month + 1]));
    words.push_back(0);
    return words;
}

void load_klv6401(Sim &sim)
{
    sim.set_holding_registers(kStatus, clock_registers(sim));
    sim.set_holding_registers(kAlarmStates, {0x0005, 0x0000, 0x0100});
    sim.set_holding_registers(kMakerInfo, {0x0100, 0x0001});
    sim.set_text(Table::Holding, kMakerText, "KLV6401 SN 26-004417 FW 2.03", 16);

    sim.set_holding_registers(kDo1Config, {2, 150, 7, 250, 0, 0, 0, 0});
    sim.set_float(Table::Holding, kDo1Config + 4, 230.0f);
    sim.set_float(Table::Holding, kDo1Config + 6, 10.0f);
    sim.set_holding_registers(kDo1ModeLast, {5});
    sim.set_coils(kDo1Coil, {false});

    sim.set_holding_registers(kTariffConfig, tariff_configuration());

    // Alarm limits: over, under, hysteresis (%), delay (s) for each of 14 quantities.
    std::vector<float> limits;
    for (int q = 0; q < 14; ++q) {
        float nominal = q < 6 ? 230.0f : q < 9 ? 10.0f : 2300.0f;
        limits.insert(limits.end(), {nominal * 1.1f, nominal * 0.9f, 5.0f, 10.0f});
    }
    sim.set_floats(Table::Holding, kAlarmLimits, limits);
    sim.set_holding_registers(kAlarmLimits2, {60, 30, 10, 5});
    std::vector<uint16_t> activation;
    for (int i = 0; i < 24; ++i)
        activation.push_back(static_cast<uint16_t>(i % 3 == 0));
    sim.set_holding_registers(kAlarmActivation, activation);
    sim.set_holding_registers(kAlarmActivation2, {1, 0, 0, 1, 0, 0, 0});

    // The present period's tariffs grow with the consumed energy, from 0 again after an energy
    // clear, which empties the months too.
    auto cleared_at = std::make_shared<double>(-1);
    auto tariffs = [cleared_at](Sim &s) {
        double hours = (s.seconds() - std::max(*cleared_at, 0.0)) / 3600;
        s.set_floats(Table::Holding, kTariffTotals, tariff_totals(hours, *cleared_at >= 0));
    };
    // The supply's waveforms, in tenths of volts and amperes: each current lags its voltage by its
    // power factor's angle.
    auto waveforms = [](Sim &s, double seconds) {
        Supply supply = supply_at(seconds);
        for (int k = 0; k < kPhases; ++k) {
            double lag = std::acos(supply.power_factor[k]) * 180 / kPi;
            s.set_holding_registers(static_cast<uint16_t>(kWaveforms + kSamples * k),
                                    sine(10 * std::sqrt(2.0) * supply.volts[k], kPhaseAngles[k]));
            s.set_holding_registers(static_cast<uint16_t>(kWaveforms + kSamples * (k + kPhases)),
                                    sine(10 * std::sqrt(2.0) * supply.amps[k], kPhaseAngles[k] - lag));
        }
    };
    tariffs(sim);
    waveforms(sim, sim.seconds());
    sim.add_hook([tariffs, waveforms](Sim &s, const Request &r) {
        tariffs(s);
        waveforms(s, r.time);
        s.set_holding_registers(kStatus, clock_registers(s));
    });
    sim.add_clear_hook([cleared_at, tariffs](Sim &s, uint8_t form, uint8_t code) {
        if ((form == 0xA9 && code == 0xA0) || (form == 0xAA && code == 1)) {
            *cleared_at = s.seconds();
            tariffs(s);
        }
    });
}

void load_all_models(Sim &sim)
{
    load_bxn9(sim);
    load_klv6400(sim);
    load_klv6401(sim);
}

} // namespace sim
