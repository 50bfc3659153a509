// The maxima/minima and maximum-demand screens against the simulated instrument over TCP: what
// each opening shows, the reads and the cells their values land in, each screen's policy after a
// failed read, both clears with their question, the validate button, and the closers.
#include "tests/screens/screens_fixture.h"

#include "instruments/klv6400/klv6400_registros.h"
#include "screens/maximos.h"
#include "screens/pantalla.h"

#include <string>
#include <utility>
#include <vector>

using namespace screens_test;

namespace {

// One screen's numbers, so that what both share is tested once for each.
struct Screen {
    // Used both as the instantiation's test-name suffix and in the screenshot's file name.
    const char *name;
    int button;  // on the main panel
    // Points at the screen's panel variable rather than holding a handle, because that variable is
    // only set once the button opens the screen.
    int *panel;
    int timer;
    int table;
    int columns;
    int rows;
    int first_register;
    int count;
    // Each block reads 2 * count / blocks registers, two registers per float, and the blocks start
    // back to back.
    int blocks;  // reads of equal length, one after the other
    int reset;
    int close;
    // The second byte of the clear request, whose expected bytes are 0xA9, this code, 0xFF, 0xFF.
    uint8_t clear_code;
    // Whether the timer stays enabled after a failed read; when false, only reopening the screen
    // starts polling again.
    bool keeps_polling;
};
// Max/min reads its values in four blocks and stops polling after a failed read.
const Screen kMaxMin = {"MaxMin", 13, &Panel_MaxMin, MAXMIN_TIMER, MAXMIN_TABLA, kMaxMinColumns, kMaxMinRows,
                        kKlv6400MaxMinRegister, kKlv6400MaxMinCount, 4, MAXMIN_RESET, MAXMIN_CERRAR, 0xA2, false};
// Maximum demand reads in a single block and goes on polling after a failed read.
const Screen kMaxDemandScreen = {"MaxDemanda", 12, &Panel_Max_Demanda, MAX_DEMANDA_TIMER, MAX_DEMANDA_TABLA,
                            kMaxDemandColumns, kMaxDemandRows, kKlv6400MaxDemandRegister, kKlv6400MaxDemandCount,
                            1, MAX_DEMANDA_RESET, MAX_DEMANDA_CERRAR, 0xA1, true};

// Value k is base + k + 0.25, so each float differs from its neighbours and its index can be
// recovered from the cell: with base 100, value 16 is 116.25.
std::vector<float> distinct_values(int count, float base)
{
    std::vector<float> v;
    for (int k = 0; k < count; k++)
        v.push_back(base + static_cast<float>(k) + 0.25f);
    return v;
}

std::string column_title(int panel, int table, int column)
{
    char text[128] = "";
    GetTableColumnAttribute(panel, table, column, ATTR_LABEL_TEXT, text);
    return text;
}

class Maximos : public ScreenTest, public testing::WithParamInterface<const Screen *> {
protected:
    void SetUp() override
    {
        // Both ranges are filled before the link starts, so whichever screen is under test reads
        // known values on its first tick.
        set_values(100);
        start();
    }
    // Both panel variables are passed, since either screen may be the one left open.
    void TearDown() override { finish({Panel_MaxMin, Panel_Max_Demanda}); }
    void set_values(float base)
    {
        sim_.set_floats(sim::Table::Holding, kKlv6400MaxMinRegister, distinct_values(kKlv6400MaxMinCount, base));
        sim_.set_floats(sim::Table::Holding, kKlv6400MaxDemandRegister, distinct_values(kKlv6400MaxDemandCount, base));
    }
    // Uses the parameter's button and panel variable, so every TEST_P works for either screen.
    int open() { return open_from_main(screen().button, *screen().panel); }
    const Screen &screen() const { return *GetParam(); }
    // Value k of the read in cell (k div rows + 1, k mod rows + 1).
    void expect_table(int panel, float base)
    {
        const Screen &s = screen();
        // With 15 rows, value 16 lands in (2, 2) and value 119 in (8, 15); with 6 rows, value 35
        // lands in (6, 6).
        for (int k = 0; k < s.count; k++)
            EXPECT_FLOAT_EQ(cell_of(panel, s.table, k / s.rows + 1, k % s.rows + 1), base + k + 0.25f) << "value " << k;
    }

    void expect_table_zero(int panel)
    {
        const Screen &s = screen();
        // Walks the whole grid of columns by rows, not just the count cells that a read fills.
        for (int column = 1; column <= s.columns; column++)
            for (int row = 1; row <= s.rows; row++)
                EXPECT_EQ(cell_of(panel, s.table, column, row), 0) << column << ", " << row;
    }
};

TEST_P(Maximos, OpensInPlaceOfTheMainPanelAndPollsItsTable)
{
    const Screen &s = screen();
    int panel = open();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(timer_enabled_of(panel, s.timer), 1);
    // Opening sends nothing; the first request waits for the first tick.
    EXPECT_EQ(sim_.request_count(), 0u);

    ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
    auto log = sim_.take_log();
    int blocks = s.blocks;
    // One request per block, and only the blocks.
    ASSERT_EQ(log.size(), static_cast<size_t>(blocks));
    for (int b = 0; b < blocks; b++) {
        // Function 3 is the Modbus read of holding registers.
        EXPECT_EQ(log[b].function, 3);
        // Block b starts b block-lengths after the first register; for four blocks of count
        // floats, each block is count / 2 registers long.
        EXPECT_EQ(log[b].first, s.first_register + b * 2 * s.count / blocks);
        EXPECT_EQ(log[b].count, 2 * s.count / blocks);
    }
    expect_table(panel, 100);
    EXPECT_EQ(timer_enabled_of(panel, s.timer), 1);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-" + s.name + ".png").c_str());

    // New values on the instrument show on the next tick, so the table follows the reads instead
    // of keeping its first fill.
    set_values(500);
    ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
    expect_table(panel, 500);
}

TEST_P(Maximos, AFailedReadKeepsTheTableAndFollowsTheScreensPolicy)
{
    const Screen &s = screen();
    int panel = open();
    ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
    set_values(700);
    sim_.clear_log();
    // The next request is answered with Modbus exception 2.
    sim_.push_fault(sim::Fault::exception(2));
    ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
    // A failed first block ends the read there.
    EXPECT_EQ(sim_.request_count(), 1u);
    // The cells still hold the base-100 values from the good tick, not the 700 ones.
    expect_table(panel, 100);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(timer_enabled_of(panel, s.timer), s.keeps_polling ? 1 : 0);
    if (s.keeps_polling) {
        ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
        expect_table(panel, 700);
        return;
    }
    // A disabled timer refuses the tick, so it returns 0.
    EXPECT_EQ(ui_test_timer_tick(panel, s.timer), 0);
    // Opening the screen again starts the polling anew.
    ASSERT_EQ(ui_test_commit(panel, s.close), 1);
    panel = open();
    EXPECT_EQ(timer_enabled_of(panel, s.timer), 1);
    ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
    // The values set before the failure were never lost, and the reopened screen shows them.
    expect_table(panel, 700);
}

TEST_P(Maximos, TheClearAsksFirstAndSendsOnlyOnYes)
{
    const Screen &s = screen();
    // The hook zeroes the values only for this screen's own clear code, so a request with the
    // wrong code would leave the cells nonzero and fail the check below.
    sim_.add_clear_hook([&s](sim::Sim &sim, uint8_t form, uint8_t code) {
        if (form == 0xA9 && code == s.clear_code)
            sim.set_floats(sim::Table::Holding, s.first_register, std::vector<float>(s.count, 0.0f));
    });
    int panel = open();
    // The expected request bytes are form 0xA9, the screen's clear code, then two 0xFF.
    expect_clear_asks_first(sim_, panel, s.timer,
                            {s.name, s.reset, "Energy", "Do you want to reset the counters?", 0,
                             {0xA9, s.clear_code, 0xFF, 0xFF}});
    // The next tick shows what the instrument holds after the clear.
    ASSERT_EQ(ui_test_timer_tick(panel, s.timer), 1);
    expect_table_zero(panel);
}

TEST_P(Maximos, ClosingBringsBackTheMainPanel)
{
    expect_each_closer_brings_back([this] { return open(); }, screen().close, main_);
}

// The name lambda turns each parameter into a readable suffix such as /MaxMin.
INSTANTIATE_TEST_SUITE_P(Screens, Maximos, testing::Values(&kMaxMin, &kMaxDemandScreen),
                         [](const testing::TestParamInfo<const Screen *> &info) { return info.param->name; });

using MaxMin = Maximos;

TEST_P(MaxMin, TheCaptionsStandOnTheValueTable)
{
    int panel = open();
    EXPECT_EQ(title_of(panel), "Maxima and minima");
    EXPECT_EQ(column_title(panel, MAXMIN_TABLA, 3), "MAX. Month");
    EXPECT_EQ(column_title(panel, MAXMIN_TABLA, 6), "MIN. Month-1");
    EXPECT_EQ(column_title(panel, MAXMIN_TABLA, 8), "MIN. Month-2");
    // Values 16 and 119 of the read.
    ASSERT_EQ(ui_test_timer_tick(panel, MAXMIN_TIMER), 1);
    // Value 16 of the read, 100 + 16 + 0.25, in a grid of 15 rows.
    EXPECT_FLOAT_EQ(cell_of(panel, MAXMIN_TABLA, 2, 2), 116.25f);
    // Value 119, 100 + 119 + 0.25, in the last row of column 8.
    EXPECT_FLOAT_EQ(cell_of(panel, MAXMIN_TABLA, 8, 15), 219.25f);
}

// The alias gives a suite instantiated for max/min alone, so these caption checks never run
// against the demand screen.
INSTANTIATE_TEST_SUITE_P(Screen, MaxMin, testing::Values(&kMaxMin),
                         [](const testing::TestParamInfo<const Screen *> &info) { return info.param->name; });

using MaxDemanda = Maximos;

TEST_P(MaxDemanda, ReadsInTheChosenLanguageAndItsValidateButtonSendsNothing)
{
    // No caption filler: the texts that the label table holds come from it, the others are the
    // resource file's in the chosen language (the library's filler would form the month titles).
    const char **spanish = label_table("1");
    int panel = open();
    EXPECT_EQ(title_of(panel), spanish[LABEL_MAXIMUM_DEMAND]);
    EXPECT_EQ(column_title(panel, MAX_DEMANDA_TABLA, 1), spanish[LABEL_PRESENT]);
    EXPECT_EQ(column_title(panel, MAX_DEMANDA_TABLA, 4), "MD. Mes");
    ASSERT_EQ(ui_test_timer_tick(panel, MAX_DEMANDA_TIMER), 1);
    // Value 7 in a grid of 6 rows: 100 + 7 + 0.25.
    EXPECT_FLOAT_EQ(cell_of(panel, MAX_DEMANDA_TABLA, 2, 2), 107.25f);
    EXPECT_FLOAT_EQ(cell_of(panel, MAX_DEMANDA_TABLA, 6, 6), 135.25f);

    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, MAX_DEMANDA_VALIDAR), 1);
    // Validating sends no request, leaves the timer running and raises no popup.
    EXPECT_EQ(sim_.request_count(), 0u);
    EXPECT_EQ(timer_enabled_of(panel, MAX_DEMANDA_TIMER), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screen, MaxDemanda, testing::Values(&kMaxDemandScreen),
                         [](const testing::TestParamInfo<const Screen *> &info) { return info.param->name; });

}  // namespace
