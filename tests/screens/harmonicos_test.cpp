// The harmonics table and graph screens against the simulated instrument over TCP: where each
// fundamental and each harmonics word lands with its scale, the pause between the two reads, the
// stop-polling policy of both screens, the six curves of the graph and the way back from each.
#include "tests/screens/screens_fixture.h"

#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "screens/harmonicos.h"
#include "screens/pantalla.h"

#include <cstdlib>
#include <vector>

using namespace screens_test;

namespace {

// The main panel's button of the screen.
constexpr int kHarmonicsButton = 14;

// Word k of the block: distinct, with hundredths that the graph drops.
uint16_t word(int k) { return static_cast<uint16_t>(1000 + 7 * k); }
std::vector<uint16_t> words()
{
    std::vector<uint16_t> v;
    for (int k = 0; k < kKlv6400HarmonicsCount; k++)
        v.push_back(word(k));
    return v;
}
float fundamental(int k) { return 200.0f + static_cast<float>(k) + 0.5f; }
std::vector<float> fundamentals()
{
    std::vector<float> v;
    for (int k = 0; k < kKlv6400FundamentalCount; k++)
        v.push_back(fundamental(k));
    return v;
}

class Harmonicos : public ScreenTest {
protected:
    void SetUp() override
    {
        sim_.set_floats(sim::Table::Holding, kKlv6400FundamentalRegister, fundamentals());
        sim_.set_holding_registers(kKlv6400HarmonicsRegister, words());
        start();
    }
    void TearDown() override { finish({Panel_Harmonicos_Grafico, Panel_Harmonicos}); }
    int open() { return open_from_main(kHarmonicsButton, Panel_Harmonicos, HARMONICOS_TIMER); }
    int open_graph(int table)
    {
        EXPECT_EQ(ui_test_commit(table, HARMONICOS_GRAFICO), 1);
        hold_timer(Panel_Harmonicos_Grafico, HARMONICOS_GRAFICO_TIMER);
        return Panel_Harmonicos_Grafico;
    }
    void expect_table(int panel)
    {
        for (int c = 1; c <= 6; c++)
            EXPECT_DOUBLE_EQ(cell_of(panel, HARMONICOS_THD, c, 1), word(c - 1) / 100.0) << "H" << c - 1;
        const int rows[] = {1, 2, 3, 6, 7, 8};
        for (int x = 1; x <= 62; x++)
            for (int s = 0; s < 6; s++)
                EXPECT_DOUBLE_EQ(cell_of(panel, HARMONICOS_TABLA, x, rows[s]), word(6 * x + s) / 100.0)
                    << "column " << x << " row " << rows[s];
    }
};

TEST_F(Harmonicos, ATickFillsTheThreeTablesAndPollsAgain)
{
    utility_set_delay_scale(1.0);
    int panel = open();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(timer_enabled_of(panel, HARMONICOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 0u);

    ASSERT_EQ(ui_test_timer_tick(panel, HARMONICOS_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0].first, 1322);
    EXPECT_EQ(log[0].count, 38);
    EXPECT_EQ(log[1].first, 1410);
    EXPECT_EQ(log[1].count, 6);
    // The tick's own pause comes on top of the transport's pause after the first read.
    EXPECT_GE(log[1].time - log[0].time, 0.15 + kHarmonicsPause - 0.02);
    EXPECT_LT(log[1].time - log[0].time, 0.15 + kHarmonicsPause + 0.25);

    expect_table(panel);
    EXPECT_DOUBLE_EQ(cell_of(panel, HARMONICOS_THD, 1, 1), 10.0);
    EXPECT_DOUBLE_EQ(cell_of(panel, HARMONICOS_TABLA, 62, 8), word(377) / 100.0);
    // Rows 4 and 5 of table 3 keep the description's zeros.
    for (int x = 1; x <= 62; x++)
        for (int r : {4, 5})
            EXPECT_EQ(cell_of(panel, HARMONICOS_TABLA, x, r), 0) << "column " << x << " row " << r;
    // Fundamentals: three to a column in columns 1 to 5, the last four in row 4 of columns 6 to 9.
    for (int c = 1; c <= 5; c++) {
        for (int r = 1; r <= 3; r++)
            EXPECT_FLOAT_EQ(cell_of(panel, HARMONICOS_FUNDAMENTAL, c, r), fundamental(3 * (c - 1) + r - 1));
        EXPECT_EQ(cell_of(panel, HARMONICOS_FUNDAMENTAL, c, 4), 0) << "column " << c;
    }
    for (int c = 6; c <= 9; c++) {
        EXPECT_FLOAT_EQ(cell_of(panel, HARMONICOS_FUNDAMENTAL, c, 4), fundamental(c + 9));
        for (int r = 1; r <= 3; r++)
            EXPECT_EQ(cell_of(panel, HARMONICOS_FUNDAMENTAL, c, r), 0);
    }
    EXPECT_EQ(timer_enabled_of(panel, HARMONICOS_TIMER), 1);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-9.png").c_str());
}

// Either read failing leaves all three tables as the description loads them (the instrument holds
// no zero word) and stops the polling; the pause is made only once the fundamentals are in.
TEST_F(Harmonicos, AFailedReadLeavesTheTablesAndStopsThePolling)
{
    struct Case {
        int failing_request;  // 0 the fundamentals, 1 the head of the block, 4 a later block
        size_t requests;
    };
    utility_set_delay_scale(1.0);
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{4, 5}}) {
        SCOPED_TRACE(c.failing_request);
        int panel = open();
        for (int k = 0; k < c.failing_request; k++)
            sim_.push_fault(sim::Fault::none());
        sim_.push_fault(sim::Fault::exception(4));
        sim_.clear_log();
        double start = sim_.seconds();
        ASSERT_EQ(ui_test_timer_tick(panel, HARMONICOS_TIMER), 1);
        double took = sim_.seconds() - start;
        EXPECT_EQ(sim_.request_count(), c.requests);
        if (c.failing_request == 0)
            EXPECT_LT(took, 0.15 + kHarmonicsPause);
        else
            EXPECT_GE(took, 0.15 + kHarmonicsPause);
        for (int table : {int{HARMONICOS_THD}, int{HARMONICOS_FUNDAMENTAL}, int{HARMONICOS_TABLA}})
            for (int col = 1; col <= 62; col++)
                for (int row = 1; row <= 8; row++) {
                    double v = 0;
                    if (ui_test_cell_value(panel, table, col, row, &v) == 0) {
                        EXPECT_EQ(v, 0) << "table " << table << " cell " << col << "," << row;
                    }
                }
        EXPECT_EQ(timer_enabled_of(panel, HARMONICOS_TIMER), 0);
        EXPECT_EQ(ui_test_timer_tick(panel, HARMONICOS_TIMER), 0);
        EXPECT_EQ(ui_test_popup_count(), 0);
        ASSERT_EQ(ui_test_commit(panel, HARMONICOS_CERRAR), 1);
        EXPECT_EQ(ui_test_is_visible(main_), 1);
    }
}

// Two good ticks leave three curves on each graph; a failed one leaves both graphs empty and stops
// the graph, and closing it still restarts the table's polling.
TEST_F(Harmonicos, TheGraphDrawsSixCurvesEachTickStopsAtAFailureAndRestartsTheTable)
{
    int table = open();
    int graph = open_graph(table);
    ASSERT_GT(graph, 0);
    EXPECT_EQ(ui_test_is_visible(graph), 1);
    EXPECT_EQ(ui_test_is_visible(table), 0);
    EXPECT_EQ(timer_enabled_of(table, HARMONICOS_TIMER), 0);
    EXPECT_EQ(timer_enabled_of(graph, HARMONICOS_GRAFICO_TIMER), 1);
    EXPECT_EQ(Panel_Anterior, main_);

    for (int tick = 0; tick < 2; tick++) {
        ASSERT_EQ(ui_test_timer_tick(graph, HARMONICOS_GRAFICO_TIMER), 1);
        EXPECT_EQ(sim_.take_log().size(), 7u);
        const int colours[] = {MakeColor(255, 255, 0), MakeColor(0, 0, 255), MakeColor(255, 0, 0)};
        for (int g : {HARMONICOS_GRAFICO_TENSIONES, HARMONICOS_GRAFICO_CORRIENTES}) {
            ASSERT_EQ(ui_test_plot_count(graph, g), 3) << "graph " << g << " tick " << tick;
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(ui_test_plot_color(graph, g, i), colours[i]);
                const int series = (g == HARMONICOS_GRAFICO_TENSIONES ? 0 : 3) + i;
                double y[80];
                ASSERT_EQ(ui_test_plot_points(graph, g, i, y, 80), 63);
                // Point n of a series is its n-th word in whole hundredths.
                for (int n : {0, 1, 62})
                    EXPECT_EQ(y[n], word(6 * n + series) / 100) << "series " << series << " point " << n;
            }
        }
        EXPECT_EQ(timer_enabled_of(graph, HARMONICOS_GRAFICO_TIMER), 1);
    }
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(graph, (std::string(dir) + "/panel-8.png").c_str());

    // The paced reader fails at its fourth block: nothing of the tick is drawn.
    for (int k = 0; k < 3; k++)
        sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::exception(4));
    ASSERT_EQ(ui_test_timer_tick(graph, HARMONICOS_GRAFICO_TIMER), 1);
    EXPECT_EQ(sim_.take_log().size(), 4u);
    EXPECT_EQ(ui_test_plot_count(graph, HARMONICOS_GRAFICO_TENSIONES), 0);
    EXPECT_EQ(ui_test_plot_count(graph, HARMONICOS_GRAFICO_CORRIENTES), 0);
    EXPECT_EQ(timer_enabled_of(graph, HARMONICOS_GRAFICO_TIMER), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);

    ASSERT_EQ(ui_test_commit(graph, HARMONICOS_GRAFICO_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(graph), 0);
    EXPECT_EQ(ui_test_is_visible(table), 1);
    EXPECT_EQ(timer_enabled_of(table, HARMONICOS_TIMER), 1);
    EXPECT_EQ(Panel_Anterior, main_);
}

}  // namespace
