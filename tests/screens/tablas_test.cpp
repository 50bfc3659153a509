// Every table of the screens, in each of the five languages, as the screen shows it filled from
// the simulated instrument: its row titles (which take the width their texts need) and all its
// columns side by side in the room the panel gives the table, with no horizontal scroll bar (but
// on the one table that holds more columns than any panel could show), each column title whole
// in its column.
#include "tests/screens/screens_fixture.h"

#include "screens/calidad.h"
#include "screens/energias.h"
#include "screens/eventos.h"
#include "screens/harmonicos.h"
#include "screens/maximos.h"
#include "tests/sim/maps.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace screens_test;

namespace {

// More records in each history file than its table shows at once, so that the table shows its
// vertical scroll bar beside the columns. A download pauses at every record: a twentieth of real
// time keeps the test short.
constexpr int kHistoryRecords = 20;
constexpr double kDownloadPauses = 0.05;
// The events panel's buttons of the six event classes.
constexpr int kEventClassButtons[] = {15, 16, 17, 18, 19, 20};

struct Table {
    int control;
    // Its columns are many more than any panel is wide: it scrolls in every language.
    bool scrollsSideways = false;
};

void expect_shown_whole(const std::string &where, int panel, const Table &table)
{
    SCOPED_TRACE(where + " table " + std::to_string(table.control));
    UiTestTableView view;
    ASSERT_EQ(ui_test_table_view(panel, table.control, view), 0);
    if (!table.scrollsSideways) {
        EXPECT_FALSE(view.horizontalScrollBar);
        EXPECT_LE(view.columnsWidth, view.shownWidth)
            << "lacks " << view.columnsWidth - view.shownWidth << " px";
    }
    std::vector<UiTestShownText> texts;
    ASSERT_EQ(ui_test_shown_texts(panel, table.control, texts), 0);
    for (const UiTestShownText &t : texts)
        EXPECT_LE(t.needed, t.room) << t.what << " \"" << t.text << "\" lacks " << t.needed - t.room << " px";
}

class Tablas : public ScreenTest, public testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        sim::load_all_models(sim_);
        // From 11:30:00 to 11:30:45 on 10 December 2026: extreme 2561, mean 2540, 45 s.
        const std::vector<uint16_t> record = {10 << 8 | 12, 26 << 8 | 11, 30 << 8 | 0, 10 << 8 | 12,
                                              26 << 8 | 11, 30 << 8 | 45, 2561, 2540, 45};
        for (int file = sim::kFirstHistoryFile; file <= sim::kLastHistoryFile; file++)
            for (int r = 0; r < kHistoryRecords; r++)
                sim_.set_file_record(static_cast<uint16_t>(file), static_cast<uint16_t>(r), record);
        start(Link::Tcp, kDownloadPauses);
    }
    void TearDown() override
    {
        finish({Panel_Calidad, Panel_Max_Demanda, Panel_Energias, Panel_Tarifas, Panel_Harmonicos, Panel_MaxMin,
                Panel_Historico, Panel_Eventos});
    }
    // Opens a polling screen from `caller` and lets it poll once.
    int open_polled(int caller, int button, const int &screen, int timer)
    {
        EXPECT_EQ(ui_test_commit(caller, button), 1);
        hold_timer(screen, timer);
        EXPECT_EQ(ui_test_timer_tick(screen, timer), 1);
        return screen;
    }
};

TEST_P(Tablas, EveryTableShowsAllItsColumnsAndWholeTitles)
{
    // After the fixture's start, which loads the main panel in English.
    ChosenLanguage language(GetParam());
    auto open_energy = [&] { return open_polled(main_, PRINCIPAL_ENERGIAS, Panel_Energias, ENERGIAS_TIMER); };
    const struct {
        const char *name;
        std::function<int()> open;
        std::vector<Table> tables;
        // The buttons that lead back to the main panel.
        std::vector<std::pair<const int *, int>> closers;
    } screens[] = {
        {"quality", [&] { return open_polled(main_, PRINCIPAL_CALIDAD, Panel_Calidad, CALIDAD_TIMER); },
         {{CALIDAD_TABLA_REGISTROS}, {CALIDAD_TABLA_THD}, {CALIDAD_TABLA_FP}}, {{&Panel_Calidad, CALIDAD_CERRAR}}},
        {"maximum demand",
         [&] { return open_polled(main_, PRINCIPAL_MAX_DEMANDA, Panel_Max_Demanda, MAX_DEMANDA_TIMER); },
         {{MAX_DEMANDA_TABLA}}, {{&Panel_Max_Demanda, MAX_DEMANDA_CERRAR}}},
        {"energy", open_energy, {{ENERGIAS_TABLA}}, {{&Panel_Energias, ENERGIAS_CERRAR}}},
        {"tariffs", [&] { return open_polled(open_energy(), ENERGIAS_TARIFAS, Panel_Tarifas, TARIFAS_TIMER); },
         {{TARIFAS_TABLA}}, {{&Panel_Tarifas, TARIFAS_CERRAR}, {&Panel_Energias, ENERGIAS_CERRAR}}},
        {"harmonics", [&] { return open_polled(main_, PRINCIPAL_HARMONICOS, Panel_Harmonicos, HARMONICOS_TIMER); },
         {{HARMONICOS_THD}, {HARMONICOS_FUNDAMENTAL}, {HARMONICOS_TABLA, true}},
         {{&Panel_Harmonicos, HARMONICOS_CERRAR}}},
        {"maxima and minima", [&] { return open_polled(main_, PRINCIPAL_MAXMIN, Panel_MaxMin, MAXMIN_TIMER); },
         {{MAXMIN_TABLA}}, {{&Panel_MaxMin, MAXMIN_CERRAR}}},
    };
    for (const auto &s : screens) {
        int panel = s.open();
        ASSERT_EQ(ui_test_is_visible(panel), 1) << s.name;
        for (const Table &t : s.tables)
            expect_shown_whole(s.name, panel, t);
        for (const auto &[screen, button] : s.closers)
            ASSERT_EQ(ui_test_commit(*screen, button), 1) << s.name;
    }
    ASSERT_EQ(ui_test_commit(main_, PRINCIPAL_EVENTOS), 1);
    const int events = Panel_Eventos;
    for (int button : kEventClassButtons) {
        ASSERT_EQ(ui_test_commit(events, button), 1);
        const int history = Panel_Historico;
        ASSERT_EQ(ui_test_commit(history, HISTORICO_DESCARGAR), 1);
        int rows = 0;
        GetNumTableRows(history, HISTORICO_TABLA, &rows);
        ASSERT_EQ(rows, kHistoryRecords);
        expect_shown_whole("event class " + std::to_string(button), history, {HISTORICO_TABLA});
        ASSERT_EQ(ui_test_commit(history, HISTORICO_CERRAR), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, Tablas, testing::Values("1", "2", "3", "4", "5"));

}  // namespace
