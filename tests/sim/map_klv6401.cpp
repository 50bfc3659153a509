// KLV6401 register map (holding registers unless marked).
#include "tests/sim/maps.h"

#include <algorithm>
#include <ctime>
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

constexpr int kConfigurationWords = 43;
constexpr int kFirstTariffWord = 2 * kBands, kFirstMonthWord = kFirstTariffWord + kBands;
constexpr int kMinutesADay = 24 * 60;
constexpr double kSecondsADay = 24 * 3600.0;

// A configuration's programmes as its words hold them. Each band runs from its start to the next
// band's start, the last to midnight; the night before the first band's start is the last band's.
struct Piece {
    int from, to;  // minutes after midnight
    int tariff;
};
using Day = std::vector<Piece>;

std::array<Day, 2> days_of(const std::vector<uint16_t> &words)
{
    std::array<Day, 2> days;
    for (int programme = 0; programme < 2; ++programme) {
        auto start = [&](int band) {
            uint16_t w = words[static_cast<size_t>(kBands * programme + band)];
            return std::min(kMinutesADay, 60 * (w >> 8) + (w & 0xFF));
        };
        auto tariff = [&](int band) {
            uint16_t w = words[static_cast<size_t>(kFirstTariffWord + kBands / 2 * programme + band / 2)];
            return band % 2 ? w & 0xFF : w >> 8;
        };
        // Bands out of order are cut short rather than counted twice.
        int at = start(0);
        days[programme].push_back({0, at, tariff(kBands - 1)});
        for (int band = 0; band < kBands; ++band) {
            int to = band + 1 < kBands ? std::max(at, start(band + 1)) : kMinutesADay;
            days[programme].push_back({at, to, tariff(band)});
            at = to;
        }
    }
    return days;
}

int programme_of(const std::vector<uint16_t> &words, int month)
{
    uint16_t w = words[static_cast<size_t>(kFirstMonthWord + month / 2)];
    return (month % 2 ? w & 0xFF : w >> 8) == 1 ? 1 : 0;
}

// The hours of the clock's span [from, to) (seconds, the fields as UTC) in each tariff; a band
// naming no tariff 1 to 4 counts in none.
std::array<double, kTariffCount> tariff_hours(const std::vector<uint16_t> &words, double from, double to)
{
    std::array<Day, 2> days = days_of(words);
    std::array<double, kTariffCount> hours{};
    for (double day = std::floor(from / kSecondsADay) * kSecondsADay; day < to; day += kSecondsADay) {
        auto midnight = static_cast<std::time_t>(day);
        std::tm fields{};
        gmtime_r(&midnight, &fields);
        for (const Piece &piece : days[static_cast<size_t>(programme_of(words, fields.tm_mon))]) {
            double begins = std::max(from, day + 60.0 * piece.from), ends = std::min(to, day + 60.0 * piece.to);
            if (ends > begins && piece.tariff >= 1 && piece.tariff <= kTariffCount)
                hours[static_cast<size_t>(piece.tariff - 1)] += (ends - begins) / 3600;
        }
    }
    return hours;
}

// The start of the month `months` after the clock's (before it when negative).
double month_start(double clock, int months)
{
    auto at = static_cast<std::time_t>(std::floor(clock));
    std::tm fields{};
    gmtime_r(&at, &fields);
    fields.tm_mday = 1;
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    fields.tm_mon += months;
    return static_cast<double>(timegm(&fields));
}

// The clock's month, counted in months from January 1900.
int month_number(double clock)
{
    auto at = static_cast<std::time_t>(std::floor(clock));
    std::tm fields{};
    gmtime_r(&at, &fields);
    return 12 * fields.tm_year + fields.tm_mon;
}

double consumed_kwh_per_hour()
{
    double rate = 0;
    for (const EnergyCounter &phase : kConsumed[0])
        rate += phase.per_hour;
    return rate;
}

} // namespace

TariffCounters::TariffCounters(uint16_t configuration)
    : configuration_(configuration), accrued_to_(-3600 * consumed_total(0, 0, false) / consumed_kwh_per_hour())
{
}

std::vector<float> TariffCounters::totals(const Sim &sim)
{
    const std::vector<uint16_t> words = sim.get_registers(Table::Holding, configuration_, kConfigurationWords);
    const double now = sim.seconds(), clock = sim.clock_time(), rate = consumed_kwh_per_hour();
    // The simulator's time since the last accrual, as the clock's span that ends now: the energy
    // is that of the time that passed wherever the clock was set meanwhile, and goes to the
    // months and tariffs of that span, where it stays whatever is written later.
    for (double from = clock - (now - accrued_to_); from < clock;) {
        const double to = std::min(clock, month_start(from, 1));
        const std::array<double, kTariffCount> hours = tariff_hours(words, from, to);
        std::array<double, kTariffCount> &month = months_[month_number(from)];
        for (size_t t = 0; t < kTariffCount; ++t) {
            present_[t] += rate * hours[t];
            month[t] += rate * hours[t];
        }
        from = to;
    }
    accrued_to_ = now;

    std::vector<float> values;
    auto row = [&](const std::array<double, kTariffCount> &kwh) {
        double total = 0;
        for (double tariff : kwh)
            total += tariff;
        values.push_back(static_cast<float>(total));
        for (double tariff : kwh)
            values.push_back(static_cast<float>(tariff));
    };
    row(present_);
    for (int month = 0; month < 12; ++month) {
        auto counted = months_.find(month_number(month_start(clock, -month)));
        row(counted == months_.end() ? std::array<double, kTariffCount>{} : counted->second);
    }
    return values;
}

void TariffCounters::clear(const Sim &sim)
{
    accrued_to_ = sim.seconds();
    present_ = {};
    months_.clear();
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

    // The tariff totals start again from 0 at an energy clear, the months' rows with them.
    auto counters = std::make_shared<TariffCounters>(kTariffConfig);
    auto tariffs = [counters](Sim &s) { s.set_floats(Table::Holding, kTariffTotals, counters->totals(s)); };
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
    sim.add_clear_hook([counters, tariffs](Sim &s, uint8_t form, uint8_t code) {
        if ((form == 0xA9 && code == 0xA0) || (form == 0xAA && code == 1)) {
            counters->clear(s);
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
