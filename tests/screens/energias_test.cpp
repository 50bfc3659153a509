// The energy screen, its tariff sub-screen and the tariff-configuration screen against the
// simulated instrument over TCP: what each opening reads and shows, the ticks' values in their
// controls and cells, the failed reads' policies, both clears with their questions, the
// configuration write on the wire, and each closer bringing back the right panel with its timer.
#include "tests/screens/screens_fixture.h"

#include "instruments/klv6400/klv6400_registros.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "screens/energias.h"
#include "screens/pantalla.h"

#include <string>
#include <utility>
#include <vector>

using namespace screens_test;

namespace {

// Input register that the hour-counter clear reads its password from. SetUp stores 0x12A4 there,
// which reappears as bytes 0x12, 0xA4 in that clear's message.
constexpr int kPasswordRegister = 2050;
constexpr int kEnergyButton = 16;  // on the main panel

// Control of each of the energy values 0 to 12.
const int kEnergyControls[] = {20, 18, 17, 12, 19, 16, 15, 14, 13, 11, 10, 9, 8};

// Value k is base + k + 0.5. With base 1000 the values are 1000.5, 1001.5, and so on, so a shifted
// or misplaced read shows up as a wrong number whose index can be read off it.
std::vector<float> distinct_values(int count, float base)
{
    std::vector<float> v;
    for (int k = 0; k < count; k++)
        v.push_back(base + static_cast<float>(k) + 0.5f);
    return v;
}

// First register and count of a read.
using Block = std::pair<int, int>;
// Turns a logged request into a pair, so one EXPECT_EQ checks both its first register and its
// count against a Block.
Block block(const sim::Request &r) { return {r.first, r.count}; }

// Saves a picture of the panel only when KLV_UI_SHOTS names a directory; without it, nothing is
// written.
void grab(int panel, const char *name)
{
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/" + name).c_str());
}

class Energias : public ScreenTest {
protected:
    // Energy values start at 1000 and tariff values at 2000, both set before start(), so the first
    // read of each screen already sees them. The two bases keep the screens' values apart.
    void SetUp() override
    {
        sim_.set_floats(sim::Table::Holding, kKlv6400EnergyRegister, distinct_values(kKlv6400EnergyCount, 1000));
        sim_.set_floats(sim::Table::Holding, kKlv6401TariffRegister, distinct_values(kKlv6401TariffCount, 2000));
        sim_.set_input_registers(kPasswordRegister, {0x12A4});
        start();
    }
    void TearDown() override { finish({Panel_Config_Tarifas, Panel_Tarifas, Panel_Energias}); }
    int open_energy() { return open_from_main(kEnergyButton, Panel_Energias); }
    // The tariff panel is made by the energy screen's button callback, so its handle comes from
    // the global Panel_Tarifas and not from the commit, which returns only 1.
    int open_tariffs()
    {
        EXPECT_EQ(ui_test_commit(open_energy(), ENERGIAS_TARIFAS), 1);
        return Panel_Tarifas;
    }
    // The first 13 values go to the named controls and the next 12 fill the table column by
    // column, three rows each. For example, column 2, row 3 is k = 13 + 3 + 2 = 18, which with
    // base 1000 is 1018.5.
    void expect_energies(int panel, float base)
    {
        for (int k = 0; k < 13; k++)
            EXPECT_FLOAT_EQ(value_of(panel, kEnergyControls[k]), base + k + 0.5f) << "value " << k;
        for (int column = 1; column <= 4; column++)
            for (int row = 1; row <= 3; row++) {
                int k = 13 + 3 * (column - 1) + (row - 1);
                EXPECT_FLOAT_EQ(cell_of(panel, ENERGIAS_TABLA, column, row), base + k + 0.5f) << "value " << k;
            }
    }
};

TEST_F(Energias, OpensWithItsCaptionsAndPollsTheEnergyBlock)
{
    int panel = open_energy();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(title_of(panel), "Energy");
    EXPECT_EQ(text_of(panel, 25), "Consumed energy");
    EXPECT_EQ(label_of(panel, ENERGIAS_BORRAR_HORAS), "Reset Hour counter");
    EXPECT_EQ(timer_enabled_of(panel, ENERGIAS_TIMER), 1);
    // Opening sends no request; the first read waits for the first tick.
    EXPECT_EQ(sim_.request_count(), 0u);

    ASSERT_EQ(ui_test_timer_tick(panel, ENERGIAS_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, kKlv6400EnergyRegister);
    // One holding-register read (function 3) of 50 registers carries all 25 values, two registers
    // per float.
    EXPECT_EQ(log[0].count, 50);
    expect_energies(panel, 1000);
    EXPECT_EQ(timer_enabled_of(panel, ENERGIAS_TIMER), 1);
    grab(panel, "panel-5.png");

    // New register contents appear on the next tick, so each tick reads again rather than reusing
    // the first read.
    sim_.set_floats(sim::Table::Holding, kKlv6400EnergyRegister, distinct_values(kKlv6400EnergyCount, 3000));
    ASSERT_EQ(ui_test_timer_tick(panel, ENERGIAS_TIMER), 1);
    expect_energies(panel, 3000);
}

TEST_F(Energias, AFailedReadKeepsTheValuesAndStopsThePolling)
{
    int panel = open_energy();
    ASSERT_EQ(ui_test_timer_tick(panel, ENERGIAS_TIMER), 1);
    sim_.set_floats(sim::Table::Holding, kKlv6400EnergyRegister, distinct_values(kKlv6400EnergyCount, 3000));
    // The next request is answered with exception 2. The tick after it must keep the 1000 values,
    // not show the 3000 ones, and turn the timer off without a popup.
    sim_.push_fault(sim::Fault::exception(2));
    ASSERT_EQ(ui_test_timer_tick(panel, ENERGIAS_TIMER), 1);
    expect_energies(panel, 1000);
    EXPECT_EQ(timer_enabled_of(panel, ENERGIAS_TIMER), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
    // A stopped timer sends no further tick.
    EXPECT_EQ(ui_test_timer_tick(panel, ENERGIAS_TIMER), 0);
}

// The hour counter's clear sends the password the screen read before asking.
TEST_F(Energias, EachClearAsksFirstAndSendsOnlyOnYes)
{
    // Each case names the button, the popup's expected title and question, the register read
    // before asking (0 for none) and the bytes sent on yes. The hour counter's bytes include 0x12,
    // 0xA4, the password from SetUp.
    const ClearQuestion questions[] = {
        {"counters", ENERGIAS_BORRAR_ENERGIA, "Energy", "Do you want to reset the counters?", 0,
         {0xA9, 0xA0, 0xFF, 0xFF}},
        {"hour counter", ENERGIAS_BORRAR_HORAS, "Energy. RESET Hour counter", "Do you want to continue?",
         kPasswordRegister, {0xAA, 0xCC, 0x12, 0xA4, 0x06, 0xFF}},
    };
    int panel = open_energy();
    for (const ClearQuestion &q : questions)
        expect_clear_asks_first(sim_, panel, ENERGIAS_TIMER, q);
}

TEST_F(Energias, ALongHourCounterTitleIsCutToItsRoom)
{
    int panel = open_energy();
    const char *saved = etiqueta[LABEL_HOUR_COUNTER];
    std::string long_name(200, 'h');
    // long_name is destroyed at the end of the test, so the saved label is put back right after
    // the commit that uses it.
    etiqueta[LABEL_HOUR_COUNTER] = long_name.c_str();
    ui_test_queue_popup_answer(0);
    ASSERT_EQ(ui_test_commit(panel, ENERGIAS_BORRAR_HORAS), 1);
    etiqueta[LABEL_HOUR_COUNTER] = saved;
    ASSERT_EQ(ui_test_popup_count(), 1);
    std::string title = ui_test_popup_title(0);
    // The title is cut to one character less than kHourClearTitleRoom, and its start still reads
    // as the normal title.
    EXPECT_EQ(title.size(), static_cast<size_t>(kHourClearTitleRoom - 1));
    EXPECT_EQ(title.rfind("Energy. RESET hhh", 0), 0u);
}

TEST_F(Energias, WithoutThePasswordNothingIsAskedAndPollingStops)
{
    int panel = open_energy();
    // The password read gets no reply. The result must be one request, no question, and the energy
    // polling stopped.
    sim_.push_fault(sim::Fault::no_reply());
    ASSERT_EQ(ui_test_commit(panel, ENERGIAS_BORRAR_HORAS), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(sim_.request_count(), 1u);
    EXPECT_EQ(timer_enabled_of(panel, ENERGIAS_TIMER), 0);
}

TEST_F(Energias, ClosingBringsBackThePanelThatOpenedIt)
{
    expect_each_closer_brings_back([this] { return open_energy(); }, ENERGIAS_CERRAR, main_);
}

TEST_F(Energias, TheTariffScreenStopsTheEnergyPollingAndFillsItsRows)
{
    int tariffs = open_tariffs();
    ASSERT_GT(tariffs, 0);
    EXPECT_EQ(ui_test_is_visible(Panel_Energias), 0);
    EXPECT_EQ(timer_enabled_of(Panel_Energias, ENERGIAS_TIMER), 0);
    EXPECT_EQ(ui_test_is_visible(tariffs), 1);
    EXPECT_EQ(title_of(tariffs), "Tariffs");
    EXPECT_EQ(label_of(tariffs, TARIFAS_TABLA), "Energy (Tariffs)");
    EXPECT_EQ(timer_enabled_of(tariffs, TARIFAS_TIMER), 1);
    EXPECT_EQ(Panel_Anterior, main_);

    ASSERT_EQ(ui_test_timer_tick(tariffs, TARIFAS_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 2u);
    // The 130 tariff registers, 65 floats, are read in two consecutive blocks: 500 to 569 and 570
    // to 629.
    EXPECT_EQ(block(log[0]), Block(500, 70));
    EXPECT_EQ(block(log[1]), Block(570, 60));
    // Row 1 holds values 0 to 4, row 2 is left at 0, and row r from 3 holds values 5(r - 2) to 5(r
    // - 2) + 4. For example, column 3, row 4 is 2000 + 10 + 2 + 0.5 = 2012.5, and column 5, row 14
    // is value 64, 2064.5.
    for (int column = 1; column <= 5; column++) {
        EXPECT_FLOAT_EQ(cell_of(tariffs, TARIFAS_TABLA, column, 1), 2000 + (column - 1) + 0.5f);
        EXPECT_EQ(cell_of(tariffs, TARIFAS_TABLA, column, 2), 0) << "row 2 is never written";
        for (int row = 3; row <= 14; row++)
            EXPECT_FLOAT_EQ(cell_of(tariffs, TARIFAS_TABLA, column, row), 2000 + 5 * (row - 2) + (column - 1) + 0.5f)
                << "cell " << column << ", " << row;
    }
    EXPECT_EQ(timer_enabled_of(tariffs, TARIFAS_TIMER), 1);
    grab(tariffs, "panel-27.png");

    // A failed read keeps the table and stops the tariff polling.
    sim_.set_floats(sim::Table::Holding, kKlv6401TariffRegister, distinct_values(kKlv6401TariffCount, 4000));
    // The first block is read with the new 4000 values and the second fails with exception 4. Cell
    // (1, 1), which comes from the first block, must still show 2000.5, so nothing is written
    // unless both blocks succeed.
    sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::exception(4));
    ASSERT_EQ(ui_test_timer_tick(tariffs, TARIFAS_TIMER), 1);
    EXPECT_EQ(timer_enabled_of(tariffs, TARIFAS_TIMER), 0);
    EXPECT_FLOAT_EQ(cell_of(tariffs, TARIFAS_TABLA, 1, 1), 2000.5f);
    EXPECT_FLOAT_EQ(cell_of(tariffs, TARIFAS_TABLA, 5, 14), 2064.5f);

    // Closing brings the energy screen back, polling again.
    ASSERT_EQ(ui_test_commit(tariffs, TARIFAS_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(tariffs), 0);
    EXPECT_EQ(ui_test_is_visible(Panel_Energias), 1);
    EXPECT_EQ(timer_enabled_of(Panel_Energias, ENERGIAS_TIMER), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
}

class ConfigTarifas : public Energias {
protected:
    void SetUp() override
    {
        Energias::SetUp();
        config_.resize(kKlv6401TariffConfigRegisterCount);
        // Word k gets high byte k + 1 and low byte k + 101. For example, word 1 is 0x0266, shown
        // as 2 in control 69 and 102 in control 68.
        for (int k = 0; k < kKlv6401TariffConfigRegisterCount; k++)
            config_[k] = static_cast<uint16_t>(((k + 1) << 8) | (k + 101));
        // Word 24: the tariffs of bands 1 and 2; words 36 to 41 the months' programmes (0 or 1).
        config_[24] = 0x0A0B;
        // Even words get 0x0001 and odd words 0x0100. Word 36 therefore shows 0 in control 115 and
        // 1 in control 114, and word 37 the reverse.
        for (int k = 36; k <= 41; k++)
            config_[k] = static_cast<uint16_t>(k % 2 ? 0x0100 : 0x0001);
        sim_.set_holding_registers(kKlv6401TariffConfigRegister, config_);
    }
    int open_config()
    {
        int tariffs = open_tariffs();
        // Clears the log so it holds only the configuration screen's reads.
        sim_.clear_log();
        EXPECT_EQ(ui_test_commit(tariffs, TARIFAS_CONFIGURACION), 1);
        return Panel_Config_Tarifas;
    }
    std::vector<uint16_t> config_;
};

TEST_F(ConfigTarifas, OpeningReadsTheConfigurationIntoTheByteControls)
{
    int panel = open_config();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(Panel_Tarifas), 0);
    EXPECT_EQ(timer_enabled_of(Panel_Tarifas, TARIFAS_TIMER), 0);
    EXPECT_EQ(text_of(panel, 116), "Program for each month");
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 2u);
    // The two reads are contiguous: 2363 plus 24 registers ends where 2387 begins, and that block
    // runs to 2405.
    EXPECT_EQ(block(log[0]), Block(2363, 24));
    EXPECT_EQ(block(log[1]), Block(2387, 19));
    EXPECT_EQ(value_of(panel, 99), 10);
    EXPECT_EQ(value_of(panel, 86), 11);
    EXPECT_EQ(value_of(panel, 69), 2);    // word 1
    EXPECT_EQ(value_of(panel, 68), 102);
    EXPECT_EQ(value_of(panel, 4), 24);    // word 23
    EXPECT_EQ(value_of(panel, 3), 124);
    EXPECT_EQ(value_of(panel, 115), 0);   // word 36: January, February
    EXPECT_EQ(value_of(panel, 114), 1);
    EXPECT_EQ(value_of(panel, 113), 1);   // word 37
    EXPECT_EQ(value_of(panel, 112), 0);
    EXPECT_EQ(ui_test_is_dimmed(panel, CONFIG_TARIFAS_VALIDAR), 0);
    grab(panel, "panel-2.png");
}

TEST_F(ConfigTarifas, ValidatingWritesTheControlsBackWithWordsZeroAndTwelveCleared)
{
    int panel = open_config();
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, CONFIG_TARIFAS_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    // Validating writes the whole configuration block in one multiple-register write (function
    // 16). The words are those read, except words 0 and 12, which go out as 0.
    EXPECT_EQ(log[0].function, 16);
    EXPECT_EQ(log[0].first, kKlv6401TariffConfigRegister);
    EXPECT_EQ(log[0].count, kKlv6401TariffConfigRegisterCount);
    std::vector<uint16_t> expected = config_;
    expected[0] = 0;
    expected[12] = 0;
    EXPECT_EQ(log[0].words(), expected);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);

    // An edited byte goes into its word's half.
    ASSERT_EQ(ui_test_commit_value(panel, 99, 3), 1);
    ASSERT_EQ(ui_test_commit_value(panel, 104, 1), 1);  // December: low byte of word 41
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, CONFIG_TARIFAS_VALIDAR), 1);
    log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    expected[24] = 0x030B;
    expected[41] = static_cast<uint16_t>((config_[41] & 0xFF00) | 1);
    EXPECT_EQ(log[0].words(), expected);
}

// Whichever block of the read fails, the screen does not open: the tariff screen stays displayed
// and polling, and no panel is left whose validate could send bytes nobody read.
TEST_F(ConfigTarifas, AFailedReadLeavesTheTariffScreenAsItWasAndNothingToWrite)
{
    // Each case makes one of the two configuration reads fail; its name gives that read's
    // registers.
    const struct {
        const char *name;
        int failing_request;
    } kCases[] = {{"2363 to 2386", 0}, {"2387 to 2405", 1}};
    int tariffs = open_tariffs();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        expect_failed_opening(sim_, tariffs, TARIFAS_CONFIGURACION, c.failing_request, Panel_Config_Tarifas,
                              CONFIG_TARIFAS_VALIDAR);
        // After a failed opening, the tariff polling is still running.
        EXPECT_EQ(timer_enabled_of(tariffs, TARIFAS_TIMER), 1);
    }
    // The tariff screen still opens it once the read succeeds.
    ASSERT_EQ(ui_test_commit(tariffs, TARIFAS_CONFIGURACION), 1);
    EXPECT_EQ(ui_test_is_visible(Panel_Config_Tarifas), 1);
    EXPECT_EQ(timer_enabled_of(tariffs, TARIFAS_TIMER), 0);
}

TEST_F(ConfigTarifas, ClosingRestartsTheTariffPolling)
{
    int panel = open_config();
    ASSERT_EQ(ui_test_commit(panel, CONFIG_TARIFAS_CERRAR), 1);
    // Closing destroys the configuration panel. The tariff screen is shown again with its timer
    // restarted.
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(Panel_Tarifas), 1);
    EXPECT_EQ(timer_enabled_of(Panel_Tarifas, TARIFAS_TIMER), 1);
    // The energy screen stays hidden and stopped under the tariff screen.
    EXPECT_EQ(ui_test_is_visible(Panel_Energias), 0);
    EXPECT_EQ(timer_enabled_of(Panel_Energias, ENERGIAS_TIMER), 0);
}

}  // namespace
