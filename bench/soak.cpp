// A long run of every polling screen in turn, inside the real event loop, against the simulated
// instrument spoiling a share of its replies. At the end it prints, as a table, the process's
// resident memory and open descriptors, and per screen its polls, the values that differ from
// what the instrument served, and whether it stopped reading for good.
//
// What "served" means here: the instrument's registers hold random values that stay put during a
// turn, so every poll that succeeds must show what the first two fault-free polls of the turn
// showed (values that moved between those two are live and left out); a failed poll shows
// nothing new. Any other value on a screen came from the wrong reply.
//
// Usage: bench_soak [seconds]   (3600 by default). Runs on the offscreen platform; the faults
// follow a fixed seed, so that a run can be repeated.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "link/modbus_transporte.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "screens/alarmas.h"
#include "screens/calidad.h"
#include "screens/callbacks.h"
#include "screens/etiquetas.h"
#include "screens/energias.h"
#include "screens/harmonicos.h"
#include "screens/instantaneas.h"
#include "screens/maximos.h"
#include "screens/modulos.h"
#include "screens/principal.h"
#include "services/idioma.h"
#include "tests/sim/sim.h"

namespace {

using Clock = std::chrono::steady_clock;


struct Screen {
    const char *name;
    int parent;  // index of the screen it opens from, -1: the main panel
    int button;  // on the main panel or the parent's panel
    int *panel;
    int close;
};
const Screen kScreens[] = {
    {"instantaneous values", -1, PRINCIPAL_TOMA_DATOS, &Panel_Toma_Datos, TOMA_DATOS_CERRAR},
    {"energy", -1, PRINCIPAL_ENERGIAS, &Panel_Energias, ENERGIAS_CERRAR},
    {"tariffs", 1, ENERGIAS_TARIFAS, &Panel_Tarifas, TARIFAS_CERRAR},
    {"power quality", -1, PRINCIPAL_CALIDAD, &Panel_Calidad, CALIDAD_CERRAR},
    {"waveform", 3, CALIDAD_FORMA_ONDA, &Panel_Onda, ONDA_CERRAR},
    {"harmonics", -1, PRINCIPAL_HARMONICOS, &Panel_Harmonicos, HARMONICOS_CERRAR},
    {"harmonics graph", 5, HARMONICOS_GRAFICO, &Panel_Harmonicos_Grafico, HARMONICOS_GRAFICO_CERRAR},
    {"maxima and minima", -1, PRINCIPAL_MAXMIN, &Panel_MaxMin, MAXMIN_CERRAR},
    {"maximum demand", -1, PRINCIPAL_MAX_DEMANDA, &Panel_Max_Demanda, MAX_DEMANDA_CERRAR},
    {"status", -1, PRINCIPAL_MODULOS, &Panel_Modulos, MODULOS_CERRAR},
    {"event record", -1, PRINCIPAL_EVENT_RECORD, &Panel_Event_Record, EVENT_RECORD_CERRAR},
};
constexpr int kScreenCount = static_cast<int>(std::size(kScreens));

constexpr double kFaultShare = 0.2;
// A turn lasts this long at most, and less in a short run, so that every screen has its turn.
constexpr double kLongestTurn = 30, kShortestTurn = 8;
// No poll for this long: the screen has stopped (a stop-polling screen after a failure, or a
// link that no longer carries anything).
constexpr double kSilentSeconds = 15;
constexpr int kHighestControl = 200;

// What a screen shows: (control, column, row) -> value; plots as (control, -1, index) -> a sum.
using Shown = std::map<std::tuple<int, int, int>, double>;

Shown shown_on(int panel)
{
    Shown s;
    for (int c = 1; c <= kHighestControl; ++c) {
        double v = 0;
        if (ui_test_value(panel, c, &v) == 0) {
            s[{c, 0, 0}] = v;
            continue;
        }
        char text[64];
        if (ui_test_cell_text(panel, c, 1, 1, text, sizeof text) == 0) {
            for (int col = 1; ui_test_cell_text(panel, c, col, 1, text, sizeof text) == 0; ++col)
                for (int row = 1; ui_test_cell_text(panel, c, col, row, text, sizeof text) == 0; ++row)
                    if (ui_test_cell_value(panel, c, col, row, &v) == 0)
                        s[{c, col, row}] = v;
            continue;
        }
        int plots = ui_test_plot_count(panel, c);
        static std::vector<double> points(8192);
        for (int i = 0; i < plots; ++i) {
            int n = std::min(ui_test_plot_points(panel, c, i, points.data(), static_cast<int>(points.size())),
                             static_cast<int>(points.size()));
            double sum = n;
            for (int k = 0; k < n; ++k)
                sum += points[static_cast<size_t>(k)] * (k + 1);
            s[{c, -1, i}] = sum;
        }
    }
    return s;
}

long resident_kib()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int open_descriptors()
{
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (dirent *e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
        --n;  // the listing's own
    }
    return n;
}

struct Tally {
    long turns = 0, polls = 0, checked = 0, values = 0, wrong = 0, stops = 0, dead = 0;
    bool dead_at_end = false;
    std::string first_wrong;
};

struct Range {
    long first = 0, last = 0, most = 0;
    void add(long v)
    {
        if (first == 0)
            first = most = v;
        last = v;
        most = std::max(most, v);
    }
};

class Soak {
public:
    Soak(double seconds)
        : seconds_(seconds), turn_seconds_(std::clamp(seconds / kScreenCount, kShortestTurn, kLongestTurn)),
          rng_(12345)
    {
    }

    int run()
    {
        if (!start())
            return 1;
        int driver = NewPanel(0, "soak", 0, 0, 10, 10);
        int timer = NewCtrl(driver, CTRL_TIMER, "", 0, 0);
        SetCtrlAttribute(driver, timer, ATTR_INTERVAL, 0.05);
        InstallCtrlCallback(driver, timer, tick, this);
        SetCtrlAttribute(driver, timer, ATTR_ENABLED, 1);
        started_ = Clock::now();
        memory_.add(resident_kib());
        descriptors_.add(open_descriptors());
        RunUserInterface();
        DiscardPanel(driver);
        report();
        return 0;
    }

private:
    enum class Phase { Open, Reference, Faults, Close };

    bool start()
    {
        static char arg0[] = "bench_soak";
        static char *argv[] = {arg0, nullptr};
        if (InitCVIRTEEx(1, argv, nullptr) != 1)
            return false;
        register_callback_table();
        char path[64];
        language_key_path(path, sizeof path);
        WT_RegWriteString(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME, "2");
        if (!Vexo_AsignarIdioma()) {
            std::fprintf(stderr, "no label table\n");
            return false;
        }
        // The reply wait and the pauses at a tenth, as the screen tests run them: ten times the
        // polls in the same time.
        utility_set_delay_scale(0.1);
        sim_.set_address(1);
        sim_.set_coils(0, std::vector<bool>(64, false));
        fill_registers();
        uint16_t port = sim_.start_tcp(0, sim::Framing::Rtu);
        main_ = LoadPanel(0, KLV6400_UIR, PANEL_PRINCIPAL);
        if (port == 0 || main_ < 0) {
            std::fprintf(stderr, "no simulator or no main panel: %s\n", ui_last_error());
            return false;
        }
        Panel_Principal = main_;
        DisplayPanel(main_);
        ui_test_commit_value(main_, PRINCIPAL_PUERTO, kTcpLinkSelector);
        ui_test_commit_text(main_, PRINCIPAL_IP, "127.0.0.1");
        ui_test_commit_value(main_, PRINCIPAL_TCP_PUERTO, port);
        ui_test_commit_value(main_, PRINCIPAL_IDENTIDAD, sim_.address());
        ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1);
        return true;
    }

    // Random words whose floats are never NaN nor infinite (bit 14 clear keeps the exponent
    // below all ones), fresh for every turn.
    void fill_registers()
    {
        std::vector<uint16_t> words(4096);
        for (sim::Table table : {sim::Table::Holding, sim::Table::Input}) {
            for (uint16_t &w : words)
                w = static_cast<uint16_t>(rng_() & 0xBFFF);
            sim_.set_registers(table, 0, words);
        }
    }

    struct FaultKind {
        const char *name;
        sim::Fault fault;
    };
    static inline const FaultKind kFaults[] = {
        {"no reply", sim::Fault::no_reply()},        {"late reply", sim::Fault::delay(1.5)},
        {"cut in two", sim::Fault::split(0.05)},     {"wrong CRC", sim::Fault::bad_crc()},
        {"exception", sim::Fault::exception(4)},     {"over-long", sim::Fault::over_long(3)},
        {"other address", sim::Fault::other_address(7)}, {"dropped connection", sim::Fault::drop()},
    };
    // Not among them: the previous reply sent again ahead of the answer. An RTU reply carries no
    // transaction number, so a repeat of a read of the same function and size (the waveform's six
    // channels, back to back) cannot be told from the answer by any master; over Modbus TCP the
    // transport drops it by its number, which the link tests show.
    static constexpr int kNoFault = -1;

    // The faults the instrument has taken since the last look, by kind.
    void count_taken_faults()
    {
        size_t pending = sim_.pending_faults();
        while (queued_.size() > pending) {
            if (queued_.front() != kNoFault)
                ++taken_[queued_.front()];
            queued_.pop_front();
        }
    }

    void top_up_faults()
    {
        std::uniform_real_distribution<double> share(0, 1);
        while (queued_.size() < 32) {
            int kind = kNoFault;
            if (share(rng_) < kFaultShare)
                kind = static_cast<int>(rng_() % std::size(kFaults));
            sim_.push_fault(kind == kNoFault ? sim::Fault::none() : kFaults[kind].fault);
            queued_.push_back(kind);
        }
    }

    void no_faults()
    {
        count_taken_faults();
        sim_.clear_faults();
        queued_.clear();
    }

    static int tick(int, int, int event, void *data, int, int)
    {
        if (event == EVENT_TIMER_TICK)
            static_cast<Soak *>(data)->step();
        return 0;
    }

    double since(Clock::time_point t) const { return std::chrono::duration<double>(Clock::now() - t).count(); }

    void step()
    {
        memory_.add(resident_kib());
        descriptors_.add(open_descriptors());
        // Every callback has run to its end by now: a poll's requests are all in the log or none.
        size_t requests = sim_.request_count();
        sim_.clear_log();
        requests_ += static_cast<long>(requests);
        bool polled = requests > 0;
        count_taken_faults();
        if (polled)
            last_poll_ = Clock::now();
        const Screen &s = kScreens[current_];
        Tally &t = tallies_[current_];
        switch (phase_) {
        case Phase::Open:
            no_faults();
            fill_registers();
            if (s.parent >= 0) {
                ui_test_commit(main_, kScreens[s.parent].button);
                ui_test_commit(*kScreens[s.parent].panel, s.button);
            } else {
                ui_test_commit(main_, s.button);
            }
            ++t.turns;
            reference_.clear();
            references_ = 0;
            turn_start_ = last_poll_ = Clock::now();
            phase_ = Phase::Reference;
            return;
        case Phase::Reference:
            if (polled) {
                Shown now = shown_on(*s.panel);
                if (references_++ == 0) {
                    reference_ = now;
                } else {
                    for (auto it = reference_.begin(); it != reference_.end();)
                        it = now.count(it->first) && now[it->first] == it->second ? std::next(it)
                                                                                  : reference_.erase(it);
                    t.dead_at_end = false;
                    phase_ = Phase::Faults;
                }
            } else if (since(last_poll_) > kSilentSeconds) {
                ++t.dead;  // not even a fault-free poll got through
                t.dead_at_end = true;
                phase_ = Phase::Close;
            }
            return;
        case Phase::Faults:
            top_up_faults();
            if (polled) {
                ++t.polls;
                ++t.checked;
                Shown now = shown_on(*s.panel);
                for (const auto &[where, value] : reference_) {
                    auto it = now.find(where);
                    if (it == now.end())
                        continue;  // a plot that a failed poll did not draw again
                    ++t.values;
                    if (it->second != value && !(std::isnan(it->second) && std::isnan(value))) {
                        ++t.wrong;
                        if (t.first_wrong.empty()) {
                            char text[160];
                            std::snprintf(text, sizeof text, "control %d (%d,%d): %g, served %g",
                                          std::get<0>(where), std::get<1>(where), std::get<2>(where), it->second,
                                          value);
                            t.first_wrong = text;
                        }
                    }
                }
            }
            if (since(last_poll_) > kSilentSeconds) {
                ++t.stops;
                phase_ = Phase::Close;
            } else if (since(turn_start_) > turn_seconds_) {
                phase_ = Phase::Close;
            }
            return;
        case Phase::Close:
            no_faults();
            ui_test_commit(*s.panel, s.close);
            if (s.parent >= 0)
                ui_test_commit(*kScreens[s.parent].panel, kScreens[s.parent].close);
            current_ = (current_ + 1) % kScreenCount;
            phase_ = Phase::Open;
            if (since(started_) > seconds_)
                QuitUserInterface(0);
            return;
        }
    }

    void report()
    {
        long faults = 0;
        for (long n : taken_)
            faults += n;
        std::printf("soak: %.0f s, %ld requests, %ld of them spoilt (a fault on %.0f%% of the requests of each\n"
                    "turn after its two fault-free polls), %d connections accepted by the instrument\n",
                    since(started_), requests_, faults, kFaultShare * 100, sim_.connections());
        for (size_t k = 0; k < std::size(kFaults); ++k)
            std::printf("  %-20s %6ld\n", kFaults[k].name, taken_[k]);
        std::printf("%-22s %8s %8s %8s\n", "", "start", "end", "max");
        std::printf("%-22s %8ld %8ld %8ld\n", "resident memory (KiB)", memory_.first, memory_.last, memory_.most);
        std::printf("%-22s %8ld %8ld %8ld\n", "open descriptors", descriptors_.first, descriptors_.last,
                    descriptors_.most);
        std::printf("\n%-22s %6s %7s %9s %6s %6s %5s %14s\n", "screen", "turns", "polls", "checked", "wrong",
                    "stops", "dead", "stopped for good");
        for (int i = 0; i < kScreenCount; ++i) {
            const Tally &t = tallies_[i];
            std::printf("%-22s %6ld %7ld %9ld %6ld %6ld %5ld %14s\n", kScreens[i].name, t.turns, t.polls, t.values,
                        t.wrong, t.stops, t.dead, t.dead_at_end ? "yes" : "no");
            if (!t.first_wrong.empty())
                std::printf("    first wrong value: %s\n", t.first_wrong.c_str());
        }
        std::printf("\nstops: turns that ended with the screen no longer polling (a stop-polling screen after\n"
                    "a failed read); dead: turns in which not even a fault-free poll got through.\n");
    }

    double seconds_, turn_seconds_;
    std::mt19937 rng_;
    sim::Sim sim_;
    int main_ = 0;
    int current_ = 0;
    Phase phase_ = Phase::Open;
    Shown reference_;
    int references_ = 0;
    Clock::time_point started_, turn_start_, last_poll_;
    Tally tallies_[kScreenCount];
    Range memory_, descriptors_;
    long requests_ = 0;
    std::deque<int> queued_;  // the kinds in the instrument's fault queue, oldest first
    long taken_[std::size(kFaults)] = {};
};

}  // namespace

int main(int argc, char **argv)
{
    double seconds = argc > 1 ? std::atof(argv[1]) : 3600;
    if (!(seconds > 0)) {
        std::fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char folder[] = "/tmp/klv-soak-XXXXXX";
    if (mkdtemp(folder))
        setenv("KLV_CONFIG_HOME", folder, 1);
    Soak soak(seconds);
    return soak.run();
}
