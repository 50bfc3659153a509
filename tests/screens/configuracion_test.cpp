// The configuration and relay-output screens against the simulated instrument over TCP: what the
// openers read and show, the failed first reads, the validates on the wire block by block with
// their pauses, register 2053 between the two maps, the relay switch, the pulse-counter clear and
// the clock button.
#include "tests/screens/screens_fixture.h"

#include "platform/utility/utility.h"
#include "screens/configuracion.h"
#include "screens/pantalla.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

using Words = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kBasicFirst = 2049, kMaxDemandFirst = 2062, kQualify = 2066, kDO1 = 2102, kReg2053 = 2053;
constexpr uint16_t kCoilDO1 = 4;
// The main panel's button of the configuration screen.
constexpr int kConfigurationButton = 10;

// 2049 .. 2061: bytes 0x01 0x03, 500, 100, 7, [2053], 0x02 0x05, [2055], 230, 400, 70000, -2.
const Words kBasicWords = {0x0103, 500, 100, 7, 0x0009, 0x0205, 0x4444, 230, 400, 0x0001, 0x1170, 0xFFFF, 0xFFFE};
// 2062 .. 2065: 2063's low byte 15, 60, 1.
const Words kMaxDemandWords = {0x1111, 0x220F, 60, 1};
const Words kQualifyWords = {235, 2070, 1000, 250};
// 2102 .. 2109: mode 2, 12.34, 7, 2.5, 230.0, 10.0; then 2053.
const Words kDO1Words = {2, 1234, 7, 250, 0x4366, 0x0000, 0x4120, 0x0000};

class Configuracion : public ScreenTest {
protected:
    void SetUp() override
    {
        sim_.set_holding_registers(kBasicFirst, kBasicWords);
        sim_.set_holding_registers(kMaxDemandFirst, kMaxDemandWords);
        sim_.set_holding_registers(kQualify, kQualifyWords);
        sim_.set_holding_registers(kDO1, kDO1Words);
        sim_.set_coils(kCoilDO1, {true});
        start();
    }
    void TearDown() override { finish({Panel_InOut, Panel_Configuracion}); }
    int open_config() { return open_from_main(kConfigurationButton, Panel_Configuracion); }
    // The configuration screen, opened on first asking; the I/O screen opened in front of it
    // likewise.
    int screen(bool inout)
    {
        if (!config_)
            config_ = open_config();
        if (inout && !inout_) {
            EXPECT_EQ(ui_test_commit(config_, CONFIG_INOUT), 1);
            inout_ = Panel_InOut;
        }
        return inout ? inout_ : config_;
    }
    // The screen's validate refuses the control's value: one message, nothing sent.
    void expect_validate_refused(bool inout, int control)
    {
        int panel = screen(inout);
        ui_test_clear_popups();
        sim_.clear_log();
        ASSERT_EQ(ui_test_commit(panel, inout ? int{INOUT_VALIDAR} : int{CONFIG_VALIDAR}), 1);
        EXPECT_EQ(sim_.request_count(), 0u) << "control " << control;
        expect_refused(panel, control);
    }
    int open_inout()
    {
        int config = open_config();
        sim_.clear_log();
        EXPECT_EQ(ui_test_commit(config, CONFIG_INOUT), 1);
        return Panel_InOut;
    }
    int config_ = 0, inout_ = 0;
};

struct Expected {
    int control;
    double value;
};

TEST_F(Configuracion, OpeningReadsTheThreeBlocksAndShowsThemInPlaceOfTheMainPanel)
{
    int panel = open_config();
    ASSERT_GT(panel, 0);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 3u);
    const uint16_t firsts[] = {kBasicFirst, kMaxDemandFirst, kQualify};
    const uint16_t counts[] = {13, 4, 4};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(log[i].function, 3);
        EXPECT_EQ(log[i].first, firsts[i]);
        EXPECT_EQ(log[i].count, counts[i]);
    }
    const Expected kShown[] = {
        {CONFIG_2049_ALTO, 1},  {CONFIG_2049_BAJO, 3}, {CONFIG_2050, 500},  {CONFIG_2051, 100},
        {CONFIG_2052, 7},       {CONFIG_2054_ALTO, 2}, {CONFIG_2054_BAJO, 5}, {CONFIG_2056, 230},
        {CONFIG_2057, 400},     {CONFIG_2058, 70000},  {CONFIG_2060, -2},   {CONFIG_2063_BAJO, 15},
        {CONFIG_2064, 60},      {CONFIG_2065, 1},      {CONFIG_2066, 23.5}, {CONFIG_2067, 207},
        {CONFIG_2068, 10},      {CONFIG_2069, 2.5},
    };
    for (const Expected &e : kShown)
        EXPECT_NEAR(value_of(panel, e.control), e.value, 1e-4) << "control " << e.control;
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-3.png").c_str());

    ASSERT_EQ(ui_test_commit(panel, CONFIG_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

// Whichever of the three reads fails, the screen does not open: no panel is left whose validate
// could send values nobody read, and the main panel stays displayed and usable.
TEST_F(Configuracion, AnyFailedReadOfTheOpenerLeavesTheMainPanelDisplayed)
{
    const struct {
        const char *name;
        int failing_request;
    } kCases[] = {{"basic", 0}, {"maximum demand", 1}, {"qualify", 2}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        expect_failed_opening(sim_, main_, kConfigurationButton, c.failing_request, Panel_Configuracion,
                              CONFIG_VALIDAR);
    }
    // The main panel still opens the screen.
    int panel = open_config();
    EXPECT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
}

TEST_F(Configuracion, ValidateWritesTheControlsBlockByBlock)
{
    int panel = open_config();
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2050, 501), 1);
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2058, 123456), 1);
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2063_BAJO, 30), 1);
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2066, 23.5), 1);
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2067, 23.4), 1);
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2068, 2.35), 1);
    ASSERT_EQ(ui_test_commit_value(panel, CONFIG_2069, 0.53), 1);
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, CONFIG_VALIDAR), 1);

    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    for (const auto &r : log)
        EXPECT_EQ(r.function, 16);
    // Register 2053 goes back as read; 2055 is never written.
    EXPECT_EQ(log[0].first, 2049);
    EXPECT_EQ(log[0].words(), (Words{0x0103, 501, 100, 7, 0x0009, 0x0205}));
    EXPECT_EQ(log[1].first, 2056);
    EXPECT_EQ(log[1].words(), (Words{230, 400, 0x0001, 0xE240, 0xFFFF, 0xFFFE}));
    // 2063 carries 0 in its high byte.
    EXPECT_EQ(log[2].first, 2063);
    EXPECT_EQ(log[2].data, (Bytes{0x00, 30, 0x00, 60, 0x00, 1}));
    // 23.5 and 23.4 tenths, 2.35 and 0.53 hundredths, each to the nearest word.
    EXPECT_EQ(log[3].first, 2066);
    EXPECT_EQ(log[3].data, (Bytes{0x00, 0xEB, 0x00, 0xEA, 0x00, 0xEB, 0x00, 0x35}));
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
}

TEST_F(Configuracion, AFailedWriteEndsTheValidateAtThatBlock)
{
    struct Case {
        const char *name;
        int failing_request;  // 0-based
        size_t sent;
    };
    // The basic block is two requests; the maximum-demand block is the third.
    const Case kCases[] = {{"basic", 0, 1}, {"basic, second request", 1, 2}, {"maximum demand", 2, 3}};
    int panel = open_config();
    for (const Case &c : kCases) {
        sim_.clear_log();
        for (int i = 0; i < c.failing_request; i++)
            sim_.push_fault(sim::Fault::none());
        sim_.push_fault(sim::Fault::exception(4));
        ASSERT_EQ(ui_test_commit(panel, CONFIG_VALIDAR), 1);
        EXPECT_EQ(sim_.request_count(), c.sent) << c.name;
        EXPECT_EQ(ui_test_popup_count(), 0) << c.name;
    }
    // A failed qualify write is not reported either.
    sim_.clear_log();
    for (int i = 0; i < 3; i++)
        sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::exception(4));
    ASSERT_EQ(ui_test_commit(panel, CONFIG_VALIDAR), 1);
    EXPECT_EQ(sim_.request_count(), 4u);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

// At real speed: a pause of 1.0 s after the basic block and after the maximum-demand block.
TEST_F(Configuracion, ValidatePausesOneSecondBeforeTheNextBlock)
{
    int panel = open_config();
    utility_set_delay_scale(1);
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, CONFIG_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    // Each gap also holds the transaction's closing pause of 0.15 s.
    double gap_after_basic = log[2].time - log[1].time;
    double gap_after_demand = log[3].time - log[2].time;
    EXPECT_GE(gap_after_basic, kSettingsWritePause + 0.1);
    EXPECT_LT(gap_after_basic, kSettingsWritePause + 1.0);
    EXPECT_GE(gap_after_demand, kSettingsWritePause + 0.1);
    EXPECT_LT(gap_after_demand, kSettingsWritePause + 1.0);
    // No pause between the basic block's two requests beyond the transaction's own.
    EXPECT_LT(log[1].time - log[0].time, kSettingsWritePause);
}

TEST_F(Configuracion, TheIOScreenReadsTheRelayOutputAndClosesBackToTheConfiguration)
{
    sim_.set_holding_registers(kReg2053, {0x1234});
    int config = open_config();
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(config, CONFIG_INOUT), 1);
    int panel = Panel_InOut;
    ASSERT_GT(panel, 0);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, kDO1);
    EXPECT_EQ(log[0].count, 8);
    EXPECT_EQ(log[1].first, kReg2053);
    EXPECT_EQ(log[1].count, 1);
    EXPECT_EQ(log[2].function, 1);
    EXPECT_EQ(log[2].first, kCoilDO1);

    const Expected kShown[] = {
        {INOUT_MODO, 2},   {INOUT_2103, 12.34}, {INOUT_2104, 7}, {INOUT_2104_COPIA_1, 7}, {INOUT_2104_COPIA_2, 7},
        {INOUT_2105, 2.5}, {INOUT_2106, 230},   {INOUT_2108, 10}, {INOUT_2053, 0x1234},   {INOUT_ESTADO, 1},
    };
    for (const Expected &e : kShown)
        EXPECT_NEAR(value_of(panel, e.control), e.value, 1e-4) << "control " << e.control;
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(config), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-24.png").c_str());

    ASSERT_EQ(ui_test_commit(panel, INOUT_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(config), 1);
    ASSERT_EQ(ui_test_commit(config, CONFIG_CERRAR), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

// The relay output's two blocks and the relay state: whichever read fails, the I/O screen does
// not open, so neither its validate nor its relay switch can send a value nobody read.
TEST_F(Configuracion, AnyFailedReadOfTheRelayOutputLeavesTheConfigurationDisplayed)
{
    const struct {
        const char *name;
        int failing_request;
    } kCases[] = {{"2102 to 2109", 0}, {"2053", 1}, {"relay state", 2}};
    int config = open_config();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        expect_failed_opening(sim_, config, CONFIG_INOUT, c.failing_request, Panel_InOut, INOUT_VALIDAR);
        EXPECT_EQ(Panel_Anterior, main_);
        sim_.clear_log();
        EXPECT_LT(ui_test_commit_value(Panel_InOut, INOUT_ESTADO, 1), 1);
        EXPECT_EQ(sim_.request_count(), 0u);
    }
    // The configuration panel stays usable: it opens the I/O screen once the reads succeed.
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(config, CONFIG_INOUT), 1);
    EXPECT_EQ(ui_test_is_visible(Panel_InOut), 1);
}

// Words that single-precision truncation used to send back one lower (2.34 as 233, 0.53 as 52),
// and the ends of each scale: validating what was read sends it back byte for byte.
TEST_F(Configuracion, ValidatingUnchangedValuesSendsBackWhatWasRead)
{
    const Words kQualifyAsRead = {65535, 1, 234, 53};
    const Words kDO1AsRead = {2, 235, 7, 65535, 0x4366, 0x0000, 0x4120, 0x0000};
    sim_.set_holding_registers(kQualify, kQualifyAsRead);
    sim_.set_holding_registers(kDO1, kDO1AsRead);
    sim_.set_holding_registers(kReg2053, {0x0009});
    int panel = open_inout();
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, INOUT_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].words(), kDO1AsRead);
    EXPECT_EQ(log[1].words(), (Words{0x0009}));

    ASSERT_EQ(ui_test_commit(panel, INOUT_CERRAR), 1);
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(Panel_Configuracion, CONFIG_VALIDAR), 1);
    log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].words(), Words(kBasicWords.begin(), kBasicWords.begin() + 6));
    EXPECT_EQ(log[1].words(), Words(kBasicWords.begin() + 7, kBasicWords.end()));
    // The high byte of 2063 goes as 0 whatever was read.
    EXPECT_EQ(log[2].words(), (Words{static_cast<uint16_t>(kMaxDemandWords[1] & 0x00FF), kMaxDemandWords[2], kMaxDemandWords[3]}));
    EXPECT_EQ(log[3].words(), kQualifyAsRead);
}

// Each control that feeds a 16-bit register (or a byte) takes nothing beyond what it can hold.
TEST_F(Configuracion, TheValueControlsHoldOnlyWhatTheirRegistersCan)
{
    struct Range {
        int control;
        double lowest, highest;
    };
    const Range kConfig[] = {
        {CONFIG_2049_ALTO, 0, 255}, {CONFIG_2050, 0, 65535},   {CONFIG_2052, 0, 65535},
        {CONFIG_2054_BAJO, 0, 255}, {CONFIG_2063_BAJO, 0, 255}, {CONFIG_2064, 0, 65535},
        {CONFIG_2066, 0, 6553.5},   {CONFIG_2067, 0, 6553.5},   {CONFIG_2068, 0, 655.35},
        {CONFIG_2069, 0, 655.35},
    };
    const Range kInOut[] = {
        {INOUT_MODO, 0, 65535},  {INOUT_2103, 0, 655.35}, {INOUT_2104, 0, 65535},
        {INOUT_2105, 0, 655.35}, {INOUT_2053, 0, 65535},
    };
    auto check = [](int panel, std::span<const Range> ranges) {
        for (const Range &r : ranges) {
            ASSERT_EQ(ui_test_commit_value(panel, r.control, 1e7), 1);
            EXPECT_NEAR(value_of(panel, r.control), r.highest, 1e-4) << "control " << r.control;
            ASSERT_EQ(ui_test_commit_value(panel, r.control, -1e7), 1);
            EXPECT_EQ(value_of(panel, r.control), r.lowest) << "control " << r.control;
        }
    };
    int config = open_config();
    check(config, kConfig);
    ASSERT_EQ(ui_test_commit(config, CONFIG_INOUT), 1);
    check(Panel_InOut, kInOut);
}

// A value beyond its register that reaches the validate all the same (here through a range
// widened behind the panel's back) refuses the whole validate, with a message; nothing is sent.
TEST_F(Configuracion, AValueTheRegisterCannotHoldRefusesTheWholeValidate)
{
    const struct {
        bool inout;
        int control;
        double value;
    } kCases[] = {
        {false, CONFIG_2066, 6553.6}, {false, CONFIG_2069, 655.36}, {false, CONFIG_2068, -0.01},
        {true, INOUT_2103, 700},      {true, INOUT_2105, -1},
    };
    // The configuration cases come first; then the I/O screen opens in front of it.
    for (const auto &c : kCases) {
        int panel = screen(c.inout);
        double lowest = 0, highest = 0, was = value_of(panel, c.control);
        GetCtrlAttribute(panel, c.control, ATTR_MIN_VALUE, &lowest);
        GetCtrlAttribute(panel, c.control, ATTR_MAX_VALUE, &highest);
        SetCtrlAttribute(panel, c.control, ATTR_MIN_VALUE, -1e6);
        SetCtrlAttribute(panel, c.control, ATTR_MAX_VALUE, 1e6);
        ASSERT_EQ(ui_test_commit_value(panel, c.control, c.value), 1);
        expect_validate_refused(c.inout, c.control);
        SetCtrlVal(panel, c.control, was);
        SetCtrlAttribute(panel, c.control, ATTR_MIN_VALUE, lowest);
        SetCtrlAttribute(panel, c.control, ATTR_MAX_VALUE, highest);
    }
}

// The I/O validate writes register 2053 from its own control; a later configuration validate
// sends that value again rather than an older one.
TEST_F(Configuracion, RegisterOf2053StaysWhatTheRelayOutputWroteLast)
{
    sim_.set_holding_registers(kReg2053, {5});
    int panel = open_inout();
    ASSERT_EQ(ui_test_commit_value(panel, INOUT_2103, 12.5), 1);
    ASSERT_EQ(ui_test_commit_value(panel, INOUT_2104, 8), 1);
    ASSERT_EQ(ui_test_commit_value(panel, INOUT_2106, -1.5), 1);
    ASSERT_EQ(ui_test_commit_value(panel, INOUT_2053, 77), 1);
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, INOUT_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].function, 16);
    EXPECT_EQ(log[0].first, kDO1);
    EXPECT_EQ(log[0].words(), (Words{2, 1250, 8, 250, 0xBFC0, 0x0000, 0x4120, 0x0000}));
    EXPECT_EQ(log[1].first, kReg2053);
    EXPECT_EQ(log[1].words(), (Words{77}));
    EXPECT_EQ(ui_test_popup_count(), 0);

    ASSERT_EQ(ui_test_commit(panel, INOUT_CERRAR), 1);
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(Panel_Configuracion, CONFIG_VALIDAR), 1);
    log = sim_.take_log();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log[0].first, 2049);
    EXPECT_EQ(log[0].words()[4], 77);
}

// The two float registers go back byte for byte when left alone, infinities, NaN payloads and
// singles beyond the range the boxes step through or rounded to their precision included, also
// after an Enter or a focus loss that changed nothing; each shows by its name or as its box can.
TEST_F(Configuracion, UnchangedFloatsGoBackAsTheirVeryBytes)
{
    const struct {
        Words floats;  // 2106-2107, 2108-2109
        const char *shown[2];
    } kCases[] = {
        {{0x7F80, 0x0000, 0xFF80, 0x0000}, {"Inf", "-Inf"}},
        {{0x7F80, 0x0001, 0xFFC0, 0x1234}, {"NaN", "NaN"}},
        {{0x7F7F, 0xFFFF, 0xFF7F, 0xFFFF}, {"340282346638528859811704183484516925440.000", "-340282346638528859811704183484516925440.000"}},
        {{0x0080, 0x0000, 0x0000, 0x0001}, {"0.000", "0.000"}},  // the smallest normal, a denormal
    };
    int config = open_config();
    const int kFloats[] = {INOUT_2106, INOUT_2108};
    for (bool enter : {true, false}) {
        for (const auto &c : kCases) {
            Words leido = kDO1Words;
            std::copy(c.floats.begin(), c.floats.end(), leido.begin() + 4);
            sim_.set_holding_registers(kDO1, leido);
            ASSERT_EQ(ui_test_commit(config, CONFIG_INOUT), 1);
            int panel = Panel_InOut;
            for (int i = 0; i < 2; i++) {
                EXPECT_EQ(text_of(panel, kFloats[i]), c.shown[i]);
                if (enter) {
                    ASSERT_EQ(ui_test_commit(panel, kFloats[i]), 1);
                } else {
                    ASSERT_EQ(ui_test_focus(panel, kFloats[i]), 1);
                    ASSERT_EQ(ui_test_focus(panel, kFloats[1 - i]), 1);
                }
            }
            sim_.clear_log();
            ASSERT_EQ(ui_test_commit(panel, INOUT_VALIDAR), 1);
            auto log = sim_.take_log();
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].words(), leido) << c.shown[0] << (enter ? " after Enter" : " after a focus loss");
            EXPECT_EQ(ui_test_popup_count(), 0);
            ASSERT_EQ(ui_test_commit(panel, INOUT_CERRAR), 1);
        }
    }
}

// A 32-bit value beyond its two registers refuses the whole validate as a 16-bit one does; the
// ends of the ranges go. The floats are put in behind the panel's back: the box takes no number
// that large.
TEST_F(Configuracion, A32BitValueBeyondItsRegistersRefusesTheWholeValidate)
{
    const struct {
        bool inout;
        int control;
        double value;
    } kCases[] = {
        {false, CONFIG_2058, -2147483649.0}, {false, CONFIG_2060, 2147483648.0},
        {true, INOUT_2106, 1e39},            {true, INOUT_2108, -1e39},
    };
    for (const auto &c : kCases) {
        int panel = screen(c.inout);
        double was = value_of(panel, c.control);
        if (c.inout)
            SetCtrlVal(panel, c.control, c.value);
        else
            ASSERT_EQ(ui_test_commit_value(panel, c.control, c.value), 1);
        expect_validate_refused(c.inout, c.control);
        SetCtrlVal(panel, c.control, was);
    }
    int config = screen(false);
    ASSERT_EQ(ui_test_commit(screen(true), INOUT_CERRAR), 1);
    ASSERT_EQ(ui_test_commit_value(config, CONFIG_2058, -2147483648.0), 1);
    ASSERT_EQ(ui_test_commit_value(config, CONFIG_2060, 2147483647.0), 1);
    ui_test_clear_popups();
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(config, CONFIG_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].words(), (Words{230, 400, 0x8000, 0x0000, 0x7FFF, 0xFFFF}));
    EXPECT_EQ(ui_test_popup_count(), 0);
}

// A relay-output write whose reply was lost may have reached the instrument: the next
// configuration validate reads 2053 again before it sends it, and when that read fails, says so
// and sends nothing.
TEST_F(Configuracion, After2053WriteWithALostReplyTheConfigurationReadsItAgain)
{
    sim_.set_holding_registers(kReg2053, {5});
    int panel = open_inout();
    ASSERT_EQ(ui_test_commit_value(panel, INOUT_2053, 77), 1);
    sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::bad_crc());
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, INOUT_VALIDAR), 1);
    EXPECT_EQ(sim_.request_count(), 2u);
    EXPECT_EQ(sim_.get_register(sim::Table::Holding, kReg2053), 77);
    ASSERT_EQ(ui_test_commit(panel, INOUT_CERRAR), 1);
    int config = Panel_Configuracion;

    ui_test_clear_popups();
    sim_.clear_log();
    sim_.push_fault(sim::Fault::exception(4));
    ASSERT_EQ(ui_test_commit(config, CONFIG_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, kBasicFirst);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), etiqueta[LABEL_ERROR]);
    EXPECT_EQ(sim_.get_register(sim::Table::Holding, kReg2053), 77);

    ui_test_clear_popups();
    ASSERT_EQ(ui_test_commit(config, CONFIG_VALIDAR), 1);
    log = sim_.take_log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, kBasicFirst);
    EXPECT_EQ(log[1].function, 16);
    EXPECT_EQ(log[1].words(), (Words{0x0103, 500, 100, 7, 77, 0x0205}));
    EXPECT_EQ(ui_test_popup_count(), 0);
    // Read once, it is known again.
    ASSERT_EQ(ui_test_commit(config, CONFIG_VALIDAR), 1);
    EXPECT_EQ(sim_.take_log().size(), 4u);
}

TEST_F(Configuracion, TheRelaySwitchSendsTheStateOnlyInModeTwo)
{
    struct Case {
        double mode;
        double state;
        Bytes sent;  // empty: nothing sent
    };
    const Case kCases[] = {{1, 1, {}}, {3, 0, {}}, {2, 1, {0xFF, 0x00}}, {2, 0, {0x00, 0x00}}};
    int panel = open_inout();
    for (const Case &c : kCases) {
        ASSERT_EQ(ui_test_commit_value(panel, INOUT_MODO, c.mode), 1);
        sim_.clear_log();
        ASSERT_EQ(ui_test_commit_value(panel, INOUT_ESTADO, c.state), 1);
        auto log = sim_.take_log();
        if (c.sent.empty()) {
            EXPECT_TRUE(log.empty()) << "mode " << c.mode;
            continue;
        }
        ASSERT_EQ(log.size(), 1u) << "mode " << c.mode;
        EXPECT_EQ(log[0].function, 5);
        EXPECT_EQ(log[0].first, kCoilDO1);
        EXPECT_EQ(log[0].data, c.sent);
        EXPECT_EQ(sim_.get_coil(kCoilDO1), c.state != 0);
    }
}

TEST_F(Configuracion, ThePulseCounterClearAsksFirst)
{
    int panel = open_inout();
    // Return answers no, as the default button is no.
    for (int answer : {UI_TEST_PRESS_RETURN, 0, 1}) {
        sim_.clear_log();
        ui_test_clear_popups();
        ui_test_queue_popup_answer(answer);
        ASSERT_EQ(ui_test_commit(panel, INOUT_BORRAR_PULSOS), 1);
        ASSERT_EQ(ui_test_popup_count(), 1);
        EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_CONFIRM_POPUP);
        EXPECT_STREQ(ui_test_popup_title(0), etiqueta[15]);
        EXPECT_STREQ(ui_test_popup_message(0), etiqueta[85]);
        auto log = sim_.take_log();
        if (answer != 1) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].function, 0x0E);
        EXPECT_EQ(log[0].data, (Bytes{0xA9, 0xA6, 0xFF, 0xFF}));
    }
}

TEST_F(Configuracion, TheClockButtonSetsTheInstrumentClockAndSaysSoOnlyOnSuccess)
{
    int panel = open_config();
    sim_.clear_log();
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit(panel, CONFIG_FECHA_HORA), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 0x0E);
    ASSERT_EQ(log[0].data.size(), 8u);
    EXPECT_EQ(log[0].data[0], 0xA3);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_MESSAGE_POPUP);
    EXPECT_STREQ(ui_test_popup_title(0), "");
    EXPECT_STREQ(ui_test_popup_message(0), "Date updated");  // in English

    ui_test_clear_popups();
    sim_.push_fault(sim::Fault::exception(1));
    ASSERT_EQ(ui_test_commit(panel, CONFIG_FECHA_HORA), 1);
    EXPECT_EQ(sim_.request_count(), 1u);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
}

// The close boxes close the screens as their buttons do.
TEST_F(Configuracion, TheCloseBoxesCloseBothScreens)
{
    int panel = open_inout();
    int config = Panel_Configuracion;
    ASSERT_EQ(ui_test_close_panel(panel), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(config), 1);
    ASSERT_EQ(ui_test_close_panel(config), 1);
    EXPECT_EQ(ui_test_panel_exists(config), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

}  // namespace
