// The value tables and graphs of the polling screens as a user reads them, against the simulated
// instrument: no cell shows a number before a read has filled it, every row that holds a value
// has a title, and the graphs' point axes tick at whole numbers.
#include "tests/screens/screens_fixture.h"

#include "screens/calidad.h"
#include "screens/energias.h"
#include "screens/harmonicos.h"
#include "screens/maximos.h"
#include "tests/sim/maps.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// One polling screen as the test reaches it: the main panel's `button` opens `*screen` and `timer`
// is held. When `sub_button` is set, that screen's button then opens `*sub_screen`, and
// `sub_timer` is the one ticked. `tables` lists the tables read on the panel finally under test.
struct ValueScreen {
    const char *name;
    int button;          // on the main panel
    const int *screen;   // its panel variable
    int timer;
    int sub_button = 0;  // > 0: the screen under test opens from this button of the first
    const int *sub_screen = nullptr;
    int sub_timer = 0;
    std::vector<int> tables;
};

// Only the tariffs entry goes through another screen: the energy screen (main button 16), then its
// ENERGIAS_TARIFAS button. Power quality and harmonics each check three tables.
const ValueScreen kScreens[] = {
    {"maxima and minima", 13, &Panel_MaxMin, MAXMIN_TIMER, 0, nullptr, 0, {MAXMIN_TABLA}},
    {"maximum demand", 12, &Panel_Max_Demanda, MAX_DEMANDA_TIMER, 0, nullptr, 0, {MAX_DEMANDA_TABLA}},
    {"energy", 16, &Panel_Energias, ENERGIAS_TIMER, 0, nullptr, 0, {ENERGIAS_TABLA}},
    {"tariffs", 16, &Panel_Energias, ENERGIAS_TIMER, ENERGIAS_TARIFAS, &Panel_Tarifas, TARIFAS_TIMER, {TARIFAS_TABLA}},
    {"power quality", 15, &Panel_Calidad, CALIDAD_TIMER, 0, nullptr, 0,
     {CALIDAD_TABLA_REGISTROS, CALIDAD_TABLA_THD, CALIDAD_TABLA_FP}},
    {"harmonics", 14, &Panel_Harmonicos, HARMONICOS_TIMER, 0, nullptr, 0,
     {HARMONICOS_THD, HARMONICOS_FUNDAMENTAL, HARMONICOS_TABLA}},
};

std::string cell_text_of(int panel, int table, int column, int row)
{
    // The buffer starts empty, so if the call writes nothing the result reads as an empty cell.
    char text[128] = "";
    ui_test_cell_text(panel, table, column, row, text, sizeof text);
    return text;
}

std::string row_title_of(int panel, int table, int row)
{
    char text[256] = "";
    GetTableRowAttribute(panel, table, row, ATTR_LABEL_TEXT, text);
    return text;
}

class Lectura : public ScreenTest {
protected:
    // Every model map is loaded into the simulator before the screens start, so the instrument
    // holds them from the first request.
    void SetUp() override
    {
        sim::load_all_models(sim_);
        start();
    }
    void TearDown() override
    {
        // Lists every panel the tests here may leave open, each sub-screen ahead of the screen it
        // opens from.
        finish({Panel_Tarifas, Panel_Energias, Panel_MaxMin, Panel_Max_Demanda, Panel_Calidad, Panel_Onda,
                Panel_Harmonicos_Grafico, Panel_Harmonicos});
    }
    // Returns the panel whose tables are checked. For a sub-screen, it commits the sub button on
    // the first screen and reads the panel variable that sets, holding its timer as well.
    int open(const ValueScreen &s)
    {
        int panel = open_from_main(s.button, *s.screen, s.timer);
        if (s.sub_button) {
            EXPECT_EQ(ui_test_commit(panel, s.sub_button), 1);
            panel = *s.sub_screen;
            hold_timer(panel, s.sub_timer);
        }
        return panel;
    }
};

// For each screen: each cell of each table is empty until the first tick. After one tick, every
// row with any non-empty cell needs a row title, and each table needs at least one filled row.
TEST_F(Lectura, NoCellShowsANumberBeforeAReadAndEveryRowWithValuesHasATitle)
{
    for (const ValueScreen &s : kScreens) {
        SCOPED_TRACE(s.name);
        int panel = open(s);
        ASSERT_GT(panel, 0);
        for (int table : s.tables) {
            int rows = 0, columns = 0;
            GetNumTableRows(panel, table, &rows);
            GetNumTableColumns(panel, table, &columns);
            for (int r = 1; r <= rows; r++)
                for (int c = 1; c <= columns; c++)
                    EXPECT_EQ(cell_text_of(panel, table, c, r), "") << "table " << table << " (" << c << ", " << r << ")";
        }
        // The tick goes to the panel being read: the sub-screen's timer when there is one.
        const int timer = s.sub_button ? s.sub_timer : s.timer;
        ASSERT_EQ(ui_test_timer_tick(panel, timer), 1);
        for (int table : s.tables) {
            int rows = 0, columns = 0;
            GetNumTableRows(panel, table, &rows);
            GetNumTableColumns(panel, table, &columns);
            int filled = 0;
            for (int r = 1; r <= rows; r++) {
                bool any = false;
                for (int c = 1; c <= columns; c++)
                    any = any || !cell_text_of(panel, table, c, r).empty();
                // The bool adds one for each row with any text, so a table left blank after the
                // tick fails below.
                filled += any;
                if (any) {
                    EXPECT_NE(row_title_of(panel, table, r), "") << "table " << table << " row " << r;
                }
            }
            EXPECT_GT(filled, 0) << "table " << table;
        }
        if (const char *dir = std::getenv("KLV_UI_SHOTS"))
            ui_test_grab_panel(panel, (std::string(dir) + "/values-" + std::to_string(s.button) + "-" +
                                       std::to_string(s.sub_button) + ".png")
                                          .c_str());
        // The main panel is shown again so the next entry opens from it as a user would.
        DiscardPanel(panel);
        if (s.sub_button)
            DiscardPanel(*s.screen);
        DisplayPanel(main_);
    }
}

// At most 64 ticks are read. The `i < 64` bound keeps the loop inside the buffer if more are
// reported. At least three ticks and the whole-number flag are required. Each tick must equal its
// floor: 2.0 passes, 2.5 fails.
void expect_whole_ticks(int panel, int graph)
{
    SCOPED_TRACE("graph " + std::to_string(graph));
    double ticks[64];
    int whole = 0;
    int n = ui_test_x_ticks(panel, graph, ticks, 64, &whole);
    ASSERT_GE(n, 3);
    EXPECT_EQ(whole, 1);
    for (int i = 0; i < n && i < 64; i++)
        EXPECT_EQ(ticks[i], std::floor(ticks[i])) << "tick " << i;
}

// The waveform's 32 samples and the harmonics' 63 orders.
TEST_F(Lectura, ThePointAxesOfTheGraphsTickAtWholeNumbers)
{
    int quality = open_from_main(15, Panel_Calidad, CALIDAD_TIMER);
    // Each graph opens from a button of its parent screen and is drawn only after one tick of its
    // own timer.
    ASSERT_EQ(ui_test_commit(quality, CALIDAD_FORMA_ONDA), 1);
    hold_timer(Panel_Onda, ONDA_TIMER);
    ASSERT_EQ(ui_test_timer_tick(Panel_Onda, ONDA_TIMER), 1);
    expect_whole_ticks(Panel_Onda, ONDA_GRAFICO);
    DiscardPanel(Panel_Onda);
    DiscardPanel(Panel_Calidad);
    DisplayPanel(main_);

    int harmonics = open_from_main(14, Panel_Harmonicos, HARMONICOS_TIMER);
    ASSERT_EQ(ui_test_commit(harmonics, HARMONICOS_GRAFICO), 1);
    hold_timer(Panel_Harmonicos_Grafico, HARMONICOS_GRAFICO_TIMER);
    ASSERT_EQ(ui_test_timer_tick(Panel_Harmonicos_Grafico, HARMONICOS_GRAFICO_TIMER), 1);
    expect_whole_ticks(Panel_Harmonicos_Grafico, HARMONICOS_GRAFICO_TENSIONES);
    expect_whole_ticks(Panel_Harmonicos_Grafico, HARMONICOS_GRAFICO_CORRIENTES);
}

}  // namespace
