// The status and versions screens against the simulated instrument over TCP: the five reads of a
// status tick and what each shows (clock texts, relay picture, power and input text, maker text,
// DO1 configuration, the 30 alarm indicators), a failed clock read, a failed later read, and the
// versions screen's way in and out.
#include "tests/screens/screens_fixture.h"

#include "instruments/klv6401/klv6401_registros.h"
#include "screens/modulos.h"
#include "screens/pantalla.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// The main panel's buttons of the two screens.
constexpr int kStatusButton = 17;
constexpr int kVersionsButton = 43;

// Indicator of each bit, by byte of Alarmas_Estado.
struct Bit {
    int byte, bit, control;
};
const Bit kIndicators[] = {
    {1, 0, 28}, {1, 1, 25}, {1, 2, 48}, {1, 3, 45}, {1, 4, 47}, {1, 5, 44}, {1, 6, 46}, {1, 7, 43},
    {0, 0, 42}, {0, 1, 39}, {0, 2, 41}, {0, 3, 38}, {0, 4, 40}, {0, 5, 37}, {3, 0, 36}, {3, 1, 33},
    {3, 2, 35}, {3, 3, 32}, {3, 4, 34}, {3, 5, 31}, {2, 6, 30}, {2, 7, 27}, {5, 6, 54}, {5, 7, 51},
    {4, 0, 53}, {4, 1, 50}, {4, 2, 52}, {4, 3, 49}, {4, 4, 29}, {4, 5, 26},
};

uint16_t reg(int high, int low) { return static_cast<uint16_t>(high << 8 | low); }

std::string image_of(int panel, int control)
{
    char file[256] = "";
    GetCtrlAttribute(panel, control, ATTR_IMAGE_FILE, file);
    return file;
}

class Modulos : public ScreenTest {
protected:
    void SetUp() override
    {
        // Clock 14-12-26 9:5:3 (year - 2000, month, day, hour, minute, second).
        sim_.set_holding_registers(kKlv6401WholeStatusRegister, {reg(26, 12), reg(14, 9), reg(5, 3), 0});
        sim_.set_coils(kKlv6401Do1Coil, {false});
        sim_.set_holding_registers(kKlv6401MakerInfoRegister, {reg(0, 0), reg(0, 2)});
        sim_.set_text(sim::Table::Holding, kKlv6401MakerTextRegister, "KLV6401 SN 26-004417", 16);
        sim_.set_holding_registers(kKlv6401Do1ConfigRegister, {2, 12345, 7, 250, 0, 0, 0, 0});
        sim_.set_float(sim::Table::Holding, kKlv6401Do1ConfigRegister + 4, 230.5f);
        sim_.set_float(sim::Table::Holding, kKlv6401Do1ConfigRegister + 6, 10.25f);
        sim_.set_holding_registers(kKlv6401Do1Config2053Register, {65535});
        sim_.set_holding_registers(kKlv6401AlarmStateRegister, {0, 0, 0});
        start();
    }
    void TearDown() override { finish({Panel_Modulos, Panel_Versiones}); }
    int open() { return open_from_main(kStatusButton, Panel_Modulos, MODULOS_TIMER); }
    void set_alarms(std::vector<uint8_t> bytes)
    {
        sim_.set_holding_registers(kKlv6401AlarmStateRegister,
                                   {reg(bytes[0], bytes[1]), reg(bytes[2], bytes[3]), reg(bytes[4], bytes[5])});
    }
};

TEST_F(Modulos, ATickReadsTheFiveBlocksAndShowsEachGroup)
{
    int panel = open();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(timer_enabled_of(panel, MODULOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 0u);

    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 7u);
    const int firsts[] = {162, 4, 2048, 0xFF00, 2102, 2053, 244};
    for (size_t k = 0; k < log.size(); k++)
        EXPECT_EQ(log[k].first, firsts[k]) << "request " << k;
    EXPECT_EQ(log[1].function, 1);

    EXPECT_EQ(text_of(panel, MODULOS_FECHA), "14-12-26");
    EXPECT_EQ(text_of(panel, MODULOS_HORA), "9:5:3");
    EXPECT_EQ(value_of(panel, MODULOS_RELE), 0);
    EXPECT_EQ(image_of(panel, MODULOS_RELE), "open3.ico");
    EXPECT_EQ(text_of(panel, MODULOS_ALIMENTACION), "AuxPower_10/2.5");
    EXPECT_EQ(text_of(panel, MODULOS_FABRICANTE), "KLV6401 SN 26-004417");
    EXPECT_EQ(value_of(panel, MODULOS_DO1_MODO), 2);
    EXPECT_DOUBLE_EQ(value_of(panel, 6), 123.45);
    for (int control : {14, 63, 60})
        EXPECT_EQ(value_of(panel, control), 7) << control;
    EXPECT_DOUBLE_EQ(value_of(panel, 16), 2.5);
    EXPECT_FLOAT_EQ(static_cast<float>(value_of(panel, 18)), 230.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(value_of(panel, 17)), 10.25f);
    EXPECT_EQ(value_of(panel, 22), 65535);
    for (const Bit &b : kIndicators)
        EXPECT_EQ(value_of(panel, b.control), 0) << b.control;
    EXPECT_EQ(timer_enabled_of(panel, MODULOS_TIMER), 1);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-22.png").c_str());
}

TEST_F(Modulos, TheRelayStateAndTheMakerInformationInEachForm)
{
    int panel = open();
    struct Case {
        bool relay;
        int self_powered, input_type;
        const char *text;
        const char *power;
    } cases[] = {
        {true, 1, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "SelfPower_80mA"},
        {false, 0, 1, "short", "AuxPower_0.333V"},
        {true, 0, 7, "", "AuxPower"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.power);
        sim_.set_coils(kKlv6401Do1Coil, {c.relay});
        sim_.set_holding_registers(kKlv6401MakerInfoRegister, {reg(c.self_powered, 0), reg(0, c.input_type)});
        // Sixteen registers of text; a text of 32 characters has no terminating zero.
        sim_.set_text(sim::Table::Holding, kKlv6401MakerTextRegister, c.text, 16);
        ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
        EXPECT_EQ(value_of(panel, MODULOS_RELE), c.relay ? 1 : 0);
        EXPECT_EQ(image_of(panel, MODULOS_RELE), c.relay ? "close3.ico" : "open3.ico");
        EXPECT_EQ(text_of(panel, MODULOS_ALIMENTACION), c.power);
        EXPECT_EQ(text_of(panel, MODULOS_FABRICANTE), c.text);
    }
}

// Five ticks give each indicator its own on/off sequence (indicator k lights at tick t when bit t
// of k + 1 is set), so a bit sent to the wrong indicator shows as a wrong sequence.
TEST_F(Modulos, EachAlarmBitLightsItsOwnIndicator)
{
    int panel = open();
    const int count = static_cast<int>(std::size(kIndicators));
    for (int tick = 0; tick < 5; tick++) {
        std::vector<uint8_t> bytes(6, 0);
        for (int k = 0; k < count; k++)
            if ((k + 1) >> tick & 1)
                bytes[kIndicators[k].byte] |= static_cast<uint8_t>(1 << kIndicators[k].bit);
        set_alarms(bytes);
        ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
        for (int k = 0; k < count; k++)
            EXPECT_EQ(value_of(panel, kIndicators[k].control), (k + 1) >> tick & 1)
                << "tick " << tick << ", indicator " << kIndicators[k].control;
    }
    // Register 244's low bit lights indicator 28 alone; the bits that no indicator shows light
    // nothing.
    set_alarms({0xC0, 0x01, 0x3F, 0xC0, 0xC0, 0x3F});
    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    for (const Bit &b : kIndicators)
        EXPECT_EQ(value_of(panel, b.control), b.control == 28 ? 1 : 0) << b.control;
}

TEST_F(Modulos, AFailedClockReadLeavesThePanelAndKeepsPolling)
{
    int panel = open();
    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    sim_.set_holding_registers(kKlv6401WholeStatusRegister, {reg(27, 1), reg(2, 3), reg(4, 5), 0});
    sim_.set_coils(kKlv6401Do1Coil, {true});
    sim_.push_fault(sim::Fault::exception(4));
    sim_.clear_log();
    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 1u);
    EXPECT_EQ(text_of(panel, MODULOS_FECHA), "14-12-26");
    EXPECT_EQ(image_of(panel, MODULOS_RELE), "open3.ico");
    EXPECT_EQ(timer_enabled_of(panel, MODULOS_TIMER), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);

    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    EXPECT_EQ(text_of(panel, MODULOS_FECHA), "2-1-27");
    EXPECT_EQ(text_of(panel, MODULOS_HORA), "3:4:5");
    EXPECT_EQ(image_of(panel, MODULOS_RELE), "close3.ico");
}

// A later read that fails does not end the tick: the groups after it are read and shown, and the
// failed group keeps what it showed.
TEST_F(Modulos, AFailedLaterReadKeepsItsGroupAndTheTickGoesOn)
{
    int panel = open();
    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    sim_.set_holding_registers(kKlv6401MakerInfoRegister, {reg(1, 0), reg(0, 0)});
    sim_.set_holding_registers(kKlv6401Do1ConfigRegister, {3});
    set_alarms({0, 1, 0, 0, 0, 0});
    // The clock and the relay answer; the maker information's first block fails.
    sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::exception(4));
    sim_.clear_log();
    ASSERT_EQ(ui_test_timer_tick(panel, MODULOS_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 6u);
    EXPECT_EQ(text_of(panel, MODULOS_ALIMENTACION), "AuxPower_10/2.5");
    EXPECT_EQ(text_of(panel, MODULOS_FABRICANTE), "KLV6401 SN 26-004417");
    EXPECT_EQ(value_of(panel, MODULOS_DO1_MODO), 3);
    EXPECT_EQ(value_of(panel, 28), 1);
    EXPECT_EQ(timer_enabled_of(panel, MODULOS_TIMER), 1);
}

TEST_F(Modulos, ClosingTheStatusScreenDisplaysTheMainPanel)
{
    int panel = open();
    ASSERT_EQ(ui_test_commit(panel, MODULOS_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

TEST_F(Modulos, TheVersionsScreenReadsNothingAndReturnsToItsCaller)
{
    ASSERT_EQ(ui_test_commit(main_, kVersionsButton), 1);
    int panel = Panel_Versiones;
    ASSERT_EQ(ui_test_panel_exists(panel), 1);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(title_of(panel), "Versions");
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-29.png").c_str());
    ASSERT_EQ(ui_test_commit(panel, VERSIONES_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
    EXPECT_EQ(sim_.request_count(), 0u);
}

}  // namespace
