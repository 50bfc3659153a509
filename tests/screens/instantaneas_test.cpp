// The instantaneous-values screen against the simulated instrument over TCP and a pty: opening,
// one read per tick into the 27 controls, failed reads, closing and a fresh reopening, and an
// opening whose panel cannot be loaded.
#include "tests/screens/screens_fixture.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "platform/utility/utility.h"
#include "screens/instantaneas.h"
#include "screens/pantalla.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>
#include <vector>

using namespace screens_test;

namespace {

// Control of each value shown, by value index.
const std::map<int, int> kControlOfValue = {
    {0, 7},   {1, 8},   {2, 10},  {3, 2},   {4, 3},   {5, 4},   {6, 15},  {7, 14},  {8, 13},
    {9, 12},  {10, 41}, {11, 34}, {12, 27}, {13, 22}, {14, 40}, {15, 33}, {16, 26}, {17, 21},
    {18, 39}, {19, 32}, {20, 25}, {21, 20}, {22, 38}, {23, 31}, {24, 24}, {25, 19}, {26, 9},
};

// Values that no two slots share, so that each control tells which value it got.
std::vector<float> distinct_values(float base)
{
    std::vector<float> v;
    for (int k = 0; k < kBxn9InstantaneousCount; k++)
        v.push_back(base + static_cast<float>(k) + 0.25f);
    return v;
}

class Instantaneas : public ScreenTest, public testing::WithParamInterface<Link> {
protected:
    void SetUp() override
    {
        sim_.set_floats(sim::Table::Input, kBxn9InstantaneousRegister, distinct_values(100));
        start(GetParam());
    }
    void TearDown() override { finish({Panel_Toma_Datos}); }
    int open() { return open_from_main(PRINCIPAL_TOMA_DATOS, Panel_Toma_Datos); }
    void expect_shown(int panel, float base)
    {
        for (auto [value, control] : kControlOfValue)
            EXPECT_FLOAT_EQ(value_of(panel, control), base + value + 0.25f) << "value " << value;
    }
};

TEST_P(Instantaneas, OpensInPlaceOfTheMainPanelWithItsCaptions)
{
    int panel = open();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(title_of(panel), "Data capture");
    EXPECT_EQ(text_of(panel, 5), "Voltage (V)");
    EXPECT_EQ(text_of(panel, 17), "Current (A)");
    EXPECT_EQ(text_of(panel, 16), "Total");
    int enabled = 0;
    double interval = 0;
    ui_test_timer_state(panel, TOMA_DATOS_TIMER, &enabled, &interval);
    EXPECT_EQ(enabled, 1);
    EXPECT_DOUBLE_EQ(interval, 1.0);
    // Nothing is read before the first tick.
    EXPECT_EQ(sim_.request_count(), 0u);
}

TEST_P(Instantaneas, EachTickReadsTheBlockOnceAndShowsIt)
{
    int panel = open();
    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 4);
    EXPECT_EQ(log[0].first, 6);
    EXPECT_EQ(log[0].count, 60);
    expect_shown(panel, 100);
    EXPECT_FLOAT_EQ(value_of(panel, 9), 126.25f);  // FR
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-28.png").c_str());

    // The three means appear in no control of the panel.
    std::set<float> shown;
    for (int control = 1; control <= 60; control++) {
        double v = 0;
        if (ui_test_value(panel, control, &v) == 0)
            shown.insert(static_cast<float>(v));
    }
    for (int k = 27; k < 30; k++)
        EXPECT_EQ(shown.count(100 + k + 0.25f), 0u) << "value " << k;

    int enabled = 0;
    double interval = 0;
    ui_test_timer_state(panel, TOMA_DATOS_TIMER, &enabled, &interval);
    EXPECT_EQ(enabled, 1);

    // The next tick shows what the instrument holds then.
    sim_.set_floats(sim::Table::Input, kBxn9InstantaneousRegister, distinct_values(500));
    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    expect_shown(panel, 500);
}

TEST_P(Instantaneas, AFailedReadLeavesEveryControlAndTheNextTickReadsAgain)
{
    int panel = open();
    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    sim_.set_floats(sim::Table::Input, kBxn9InstantaneousRegister, distinct_values(700));
    sim_.push_fault(sim::Fault::exception(4));
    sim_.clear_log();
    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 1u);
    expect_shown(panel, 100);
    EXPECT_EQ(ui_test_popup_count(), 0);
    int enabled = 0;
    double interval = 0;
    ui_test_timer_state(panel, TOMA_DATOS_TIMER, &enabled, &interval);
    EXPECT_EQ(enabled, 1);

    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 2u);
    expect_shown(panel, 700);
}

TEST_P(Instantaneas, ClosingBringsTheMainPanelBackAndReopeningStartsFresh)
{
    int first = open();
    ASSERT_EQ(ui_test_timer_tick(first, TOMA_DATOS_TIMER), 1);
    SetCtrlAttribute(first, TOMA_DATOS_TIMER, ATTR_INTERVAL, 3.0);
    ASSERT_EQ(ui_test_commit(first, TOMA_DATOS_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(first), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);

    int second = open();
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    for (auto [value, control] : kControlOfValue)
        EXPECT_EQ(value_of(second, control), 0) << "control " << control;
    int enabled = 0;
    double interval = 0;
    ui_test_timer_state(second, TOMA_DATOS_TIMER, &enabled, &interval);
    EXPECT_EQ(enabled, 1);
    EXPECT_DOUBLE_EQ(interval, 1.0);

    // The window's close box closes the screen too.
    ASSERT_EQ(ui_test_close_panel(second), 1);
    EXPECT_EQ(ui_test_panel_exists(second), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

// Until the instrument first answers, every field is empty: a 0.0 would read as a measurement.
TEST_P(Instantaneas, FieldsStayEmptyUntilTheFirstReply)
{
    int panel = open();
    sim_.push_fault(sim::Fault::exception(4));
    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 1u);
    for (auto [value, control] : kControlOfValue)
        EXPECT_EQ(text_of(panel, control), "") << "control " << control;
    ASSERT_EQ(ui_test_timer_tick(panel, TOMA_DATOS_TIMER), 1);
    EXPECT_EQ(text_of(panel, 9), "126.25");  // FR
}

INSTANTIATE_TEST_SUITE_P(Links, Instantaneas, testing::Values(Link::Tcp, Link::Pty),
                         [](const testing::TestParamInfo<Link> &info) { return link_name(info.param); });

// A resource file that lacks the screen's panel: the button leaves the user on the main panel.
TEST(InstantaneasSinPanel, TheMainPanelStaysDisplayedAndUsable)
{
    start_ui();
    etiqueta = label_table("2");
    int main = LoadPanel(0, KLV6400_UIR, PANEL_PRINCIPAL);
    ASSERT_GT(main, 0);
    DisplayPanel(main);
    Panel_Anterior = 0;
    int panels = ui_test_panel_count();

    std::string folder = std::string(wt_config_dir()) + "/no-screen";
    MakeDir(folder.c_str());
    std::ofstream(folder + "/" KLV6400_UIR) << "panel 25\nend\n";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    EXPECT_EQ(ui_test_commit(main, PRINCIPAL_TOMA_DATOS), 1);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(ui_test_is_visible(main), 1);
    EXPECT_EQ(ui_test_panel_count(), panels);
    EXPECT_EQ(Panel_Anterior, 0);
    // The user is told why, in the loader's words.
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Error");
    EXPECT_EQ(std::string(ui_test_popup_message(0)).rfind(KLV6400_UIR, 0), 0u) << ui_test_popup_message(0);
    ui_test_clear_popups();
    // Still usable: the same button opens the screen once its panel can be found.
    EXPECT_EQ(ui_test_commit(main, PRINCIPAL_TOMA_DATOS), 1);
    EXPECT_EQ(ui_test_is_visible(Panel_Toma_Datos), 1);
    EXPECT_EQ(ui_test_is_visible(main), 0);
    DiscardPanel(Panel_Toma_Datos);
    DiscardPanel(main);
}

}  // namespace
