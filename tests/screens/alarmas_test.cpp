// The event-record and alarm screens against the simulated instrument over TCP: the event record
// polled into its 35 controls, a failed read stopping the poll and the erase button restarting
// it; the alarm screen's one load on its first tick, its failed reads with their message, and the
// validate's writes: only the groups that loaded, each word rounded and never wrapped round.
#include "tests/screens/screens_fixture.h"

#include "screens/alarmas.h"
#include "screens/pantalla.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

using Words = std::vector<uint16_t>;
using Bytes = std::vector<uint8_t>;

// Register addresses of the blocks the two screens read and write. The read counts in the tests,
// 112, 4, 24 and 7 words, are these blocks' sizes in the same order.
constexpr uint16_t kEventRecord = 2016;
constexpr uint16_t kLimitsFirst = 2128, kLimits2First = 2268, kActivationFirst = 2276, kActivation2First = 2314;
// The main panel's buttons of the two screens.
constexpr int kEventRecordButton = 40;
// These button ids open each screen from the main panel.
constexpr int kAlarmsButton = 41;

// Entry k: bytes 10k+1 .. 10k+6, then the value 1000k + 7; the last entry's value is 0xFFFE.
Words event_record_words()
{
    // For entry 1 this gives the words 0x0B0C, 0x0D0E, 0x0F10 and 1007. The words are laid out
    // four per entry, 20 in all for the five entries the screen reads.
    Words w;
    for (int k = 0; k < kEventRecordEntries; k++) {
        int b = 10 * k;
        w.push_back(static_cast<uint16_t>((b + 1) << 8 | (b + 2)));
        w.push_back(static_cast<uint16_t>((b + 3) << 8 | (b + 4)));
        w.push_back(static_cast<uint16_t>((b + 5) << 8 | (b + 6)));
        w.push_back(k == kEventRecordEntries - 1 ? 0xFFFE : static_cast<uint16_t>(1000 * k + 7));
    }
    return w;
}

// Fields 0 to 5 are the bytes, so entry 1 field 0 is 11. Field 6 is the word: 1007 for entry 1,
// and 65534 for the last entry.
double expected_event_field(int entry, int field)
{
    if (field < 6)
        return 10 * entry + field + 1;
    return entry == kEventRecordEntries - 1 ? 65534 : 1000 * entry + 7;
}

// Float limits are 1000.5 + k. The rest are 100 + k, small enough for one 16-bit register.
float limit_value(int k) { return k < kFloatLimitCount ? 1000.5f + k : 100.0f + k; }
// kActivationWithoutControl gets 9999 instead of 200 + k. If the instrument's word were sent back,
// it would show.
int activation_value(int k) { return k == kActivationWithoutControl ? 9999 : 200 + k; }

class AlarmasTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The simulator is loaded before start(), so the program sees these values from its first
        // request.
        sim_.set_holding_registers(kEventRecord, event_record_words());
        std::vector<float> limits;
        for (int k = 0; k < kFloatLimitCount; k++)
            limits.push_back(limit_value(k));
        sim_.set_floats(sim::Table::Holding, kLimitsFirst, limits);
        Words limits2, activation;
        for (int k = kFloatLimitCount; k < kAlarmLimitCount; k++)
            limits2.push_back(static_cast<uint16_t>(limit_value(k)));
        sim_.set_holding_registers(kLimits2First, limits2);
        for (int k = 0; k < kAlarmActivationCount; k++)
            activation.push_back(static_cast<uint16_t>(activation_value(k)));
        // The first 24 activation words go to one block; the rest go to the second block at 2314.
        sim_.set_holding_registers(kActivationFirst, Words(activation.begin(), activation.begin() + 24));
        sim_.set_holding_registers(kActivation2First, Words(activation.begin() + 24, activation.end()));
        start();
    }
    void TearDown() override { finish({Panel_Event_Record, Panel_Alarmas}); }
    int open(int button)
    {
        // Opens the screen from its main-panel button and returns that screen's panel id.
        return open_from_main(button, button == kEventRecordButton ? Panel_Event_Record : Panel_Alarmas);
    }
    void expect_event_record(int panel)
    {
        for (int k = 0; k < kEventRecordEntries; k++)
            for (int f = 0; f < 7; f++)
                EXPECT_EQ(value_of(panel, kEventRecordControls[k][f]), expected_event_field(k, f))
                    << "entry " << k << " field " << f;
    }
};

TEST_F(AlarmasTest, TheEventRecordOpensWithItsTimerAndReadsNothingBeforeTheFirstTick)
{
    int panel = open(kEventRecordButton);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(timer_enabled_of(panel, EVENT_RECORD_TIMER), 1);
    // Opening reads nothing; only timer ticks send requests.
    EXPECT_EQ(sim_.request_count(), 0u);
}

TEST_F(AlarmasTest, EachEventRecordTickShowsTheFiveEntries)
{
    int panel = open(kEventRecordButton);
    ASSERT_EQ(ui_test_timer_tick(panel, EVENT_RECORD_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, kEventRecord);
    // Each tick sends one function-3 read of all 20 words.
    EXPECT_EQ(log[0].count, 20);
    // The last entry's 0xFF 0xFE is 65534, not negative.
    expect_event_record(panel);
    EXPECT_EQ(timer_enabled_of(panel, EVENT_RECORD_TIMER), 1);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-6.png").c_str());

    // Setting all 20 words to 0x0101 turns the last entry's value into 257.
    sim_.set_holding_registers(kEventRecord, Words(20, 0x0101));
    ASSERT_EQ(ui_test_timer_tick(panel, EVENT_RECORD_TIMER), 1);
    EXPECT_EQ(value_of(panel, kEventRecordControls[4][6]), 257);
}

TEST_F(AlarmasTest, AFailedEventRecordReadStopsThePollUntilTheEraseButton)
{
    int panel = open(kEventRecordButton);
    ASSERT_EQ(ui_test_timer_tick(panel, EVENT_RECORD_TIMER), 1);
    sim_.set_holding_registers(kEventRecord, Words(20, 0));
    sim_.push_fault(sim::Fault::exception(4));
    sim_.clear_log();
    ASSERT_EQ(ui_test_timer_tick(panel, EVENT_RECORD_TIMER), 1);
    EXPECT_EQ(sim_.request_count(), 1u);
    // The failed read leaves the last good values on screen even though the registers now hold
    // zeros. The timer goes off and no message is shown.
    expect_event_record(panel);
    EXPECT_EQ(timer_enabled_of(panel, EVENT_RECORD_TIMER), 0);
    // No further tick arrives.
    EXPECT_EQ(ui_test_timer_tick(panel, EVENT_RECORD_TIMER), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);

    // The erase asks nothing, is sent while polling is stopped, and starts the poll again.
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, EVENT_RECORD_BORRAR), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 0x0E);
    // The erase is a single function-0x0E request with these four fixed bytes.
    EXPECT_EQ(log[0].data, (Bytes{0xA9, 0xA3, 0xFF, 0xFF}));
    EXPECT_EQ(timer_enabled_of(panel, EVENT_RECORD_TIMER), 1);
    ASSERT_EQ(ui_test_timer_tick(panel, EVENT_RECORD_TIMER), 1);
    // With polling back on, the next tick shows the zeroed registers.
    EXPECT_EQ(value_of(panel, kEventRecordControls[0][0]), 0);
}

// A failed erase restarts the timer all the same.
TEST_F(AlarmasTest, AFailedEraseStillRestartsThePoll)
{
    int panel = open(kEventRecordButton);
    sim_.push_fault(sim::Fault::exception(3));
    ASSERT_EQ(ui_test_commit(panel, EVENT_RECORD_BORRAR), 1);
    // The erase sends its one request even though the timer never ticked.
    EXPECT_EQ(sim_.request_count(), 1u);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(timer_enabled_of(panel, EVENT_RECORD_TIMER), 1);
}

TEST_F(AlarmasTest, ClosingTheEventRecordBringsTheMainPanelBack)
{
    int panel = open(kEventRecordButton);
    ASSERT_EQ(ui_test_commit(panel, EVENT_RECORD_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
    int again = open(kEventRecordButton);
    // Closing through the window returns to the main panel just as the close button does.
    ASSERT_EQ(ui_test_close_panel(again), 1);
    EXPECT_EQ(ui_test_panel_exists(again), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

TEST_F(AlarmasTest, TheAlarmScreenLoadsOnceOnItsFirstTick)
{
    int panel = open(kAlarmsButton);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(sim_.request_count(), 0u);
    EXPECT_EQ(timer_enabled_of(panel, ALARMAS_TIMER), 1);
    // Nothing is loaded yet, so nothing may be validated.
    EXPECT_EQ(ui_test_is_dimmed(panel, ALARMAS_VALIDAR), 1);

    ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    const uint16_t firsts[] = {kLimitsFirst, kLimits2First, kActivationFirst, kActivation2First};
    const uint16_t counts[] = {112, 4, 24, 7};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(log[i].function, 3);
        EXPECT_EQ(log[i].first, firsts[i]);
        EXPECT_EQ(log[i].count, counts[i]);
    }
    for (int k = 0; k < kAlarmLimitCount; k++)
        EXPECT_FLOAT_EQ(value_of(panel, kLimitControls[k]), limit_value(k)) << "limit " << k;
    for (int k = 0; k < kAlarmActivationCount; k++)
        if (kActivationControls[k] > 0) {
            EXPECT_EQ(value_of(panel, kActivationControls[k]), activation_value(k)) << "word " << k;
        }
    // The load turns its timer off, so the tick tried below is not delivered and sends nothing.
    EXPECT_EQ(timer_enabled_of(panel, ALARMAS_TIMER), 0);
    EXPECT_EQ(ui_test_is_dimmed(panel, ALARMAS_VALIDAR), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
    // Never again while the panel lives.
    EXPECT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 0);
    EXPECT_EQ(sim_.request_count(), 0u);
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-26.png").c_str());

    ASSERT_EQ(ui_test_commit(panel, ALARMAS_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

TEST_F(AlarmasTest, AFailedAlarmReadLeavesItsControlsAndTheTimerOff)
{
    struct Case {
        const char *name;
        int failing_request;
        size_t sent;
        bool limits_shown;
        const char *registers;
    };
    // The limits are two requests, then the activation words two more.
    const Case kCases[] = {{"limits", 0, 1, false, "\n(2128 - 2271)"},
                           {"16-bit limits", 1, 2, false, "\n(2128 - 2271)"},
                           {"activation", 2, 3, true, "\n(2276 - 2320)"}};
    for (const Case &c : kCases) {
        int panel = open(kAlarmsButton);
        sim_.clear_log();
        // Queuing no-fault entries first makes the exception land on the chosen request.
        for (int i = 0; i < c.failing_request; i++)
            sim_.push_fault(sim::Fault::none());
        sim_.push_fault(sim::Fault::exception(2));
        ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1);
        EXPECT_EQ(sim_.request_count(), c.sent) << c.name;
        EXPECT_EQ(value_of(panel, kLimitControls[0]), c.limits_shown ? limit_value(0) : 0) << c.name;
        EXPECT_EQ(value_of(panel, kLimitControls[59]), c.limits_shown ? limit_value(59) : 0) << c.name;
        // The first activation control stays 0 in all three cases, since the activation words load
        // last.
        EXPECT_EQ(value_of(panel, kActivationControls[0]), 0) << c.name;
        EXPECT_EQ(timer_enabled_of(panel, ALARMAS_TIMER), 0) << c.name;
        // The link error text, and the registers that could not be loaded.
        ASSERT_EQ(ui_test_popup_count(), 1) << c.name;
        EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_MESSAGE_POPUP);
        EXPECT_STREQ(ui_test_popup_title(0), etiqueta[LABEL_ERROR]);
        EXPECT_EQ(std::string(ui_test_popup_message(0)), std::string(etiqueta[LABEL_NO_ANSWER]) + c.registers);
        ui_test_clear_popups();
        ASSERT_EQ(ui_test_commit(panel, ALARMAS_CERRAR), 1);
    }
}

TEST_F(AlarmasTest, ValidateWritesEveryControlInFourBlocks)
{
    int panel = open(kAlarmsButton);
    ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1);
    // What the controls take of these: 1234.9, 0.4, and their range's ends.
    const double kLimits16[] = {1234.9, 0.4, -1.5, 70000};
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(ui_test_commit_value(panel, kLimitControls[kFloatLimitCount + i], kLimits16[i]), 1);
    ASSERT_EQ(ui_test_commit_value(panel, kLimitControls[3], -2.25), 1);
    // The range clamps 70000 to 65535 and -1 to 0. Control 30 is word 6 of the second block, which
    // is why its last word below is 0.
    ASSERT_EQ(ui_test_commit_value(panel, kActivationControls[0], 70000), 1);
    ASSERT_EQ(ui_test_commit_value(panel, kActivationControls[30], -1), 1);
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, ALARMAS_VALIDAR), 1);

    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    const uint16_t firsts[] = {kLimitsFirst, kLimits2First, kActivationFirst, kActivation2First};
    const uint16_t counts[] = {112, 4, 24, 7};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(log[i].function, 16);
        EXPECT_EQ(log[i].first, firsts[i]);
        EXPECT_EQ(log[i].count, counts[i]);
    }
    // Each single's bytes most significant first.
    ASSERT_EQ(log[0].data.size(), 224u);
    Bytes limit0(log[0].data.begin(), log[0].data.begin() + 4);
    EXPECT_EQ(limit0, (Bytes{0x44, 0x7A, 0x20, 0x00}));  // 1000.5
    // Limit 3 starts at byte 12, four bytes per single.
    Bytes limit3(log[0].data.begin() + 12, log[0].data.begin() + 16);
    EXPECT_EQ(limit3, (Bytes{0xC0, 0x10, 0x00, 0x00}));  // -2.25
    // Each to the nearest whole word; nothing wraps round.
    EXPECT_EQ(log[1].words(), (Words{1235, 0, 0, 65535}));

    Words activation = log[2].words();
    Words activation2 = log[3].words();
    EXPECT_EQ(activation[0], 65535);
    for (int k = 1; k < 24; k++)
        EXPECT_EQ(activation[k], activation_value(k)) << "word " << k;
    // Register 2316 goes as 0, whatever the instrument held there.
    EXPECT_EQ(activation2, (Words{224, 225, 0, 227, 228, 229, 0}));
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
}

// Which read of the load fails, and what a validate then puts on the wire: the groups that
// loaded, each as it was read (register 2316 as 0), and never one whose load failed.
TEST_F(AlarmasTest, ValidateWritesTheGroupsThatLoadedAndOnlyThose)
{
    // The two activation blocks form one group. When the second one fails, the first is not
    // written either, although it loaded. Validate is dimmed only when a limit read failed.
    const struct {
        const char *name;
        int failing_request;  // -1: none
        bool validate;        // the button takes input
        std::vector<uint16_t> written;
    } kCases[] = {
        {"nothing", -1, true, {kLimitsFirst, kLimits2First, kActivationFirst, kActivation2First}},
        {"limits", 0, false, {}},
        {"16-bit limits", 1, false, {}},
        {"activation", 2, true, {kLimitsFirst, kLimits2First}},
        {"second activation block", 3, true, {kLimitsFirst, kLimits2First}},
    };
    // The words expected on the wire are the registers as read, except word 2 of the second
    // activation block (register 2316), which goes as 0.
    Words activation2 = sim_.get_registers(sim::Table::Holding, kActivation2First, 7);
    activation2[2] = 0;
    const std::map<uint16_t, Words> kAsRead = {
        {kLimitsFirst, sim_.get_registers(sim::Table::Holding, kLimitsFirst, 112)},
        {kLimits2First, sim_.get_registers(sim::Table::Holding, kLimits2First, 4)},
        {kActivationFirst, sim_.get_registers(sim::Table::Holding, kActivationFirst, 24)},
        {kActivation2First, activation2},
    };
    for (const auto &c : kCases) {
        int panel = open(kAlarmsButton);
        if (c.failing_request >= 0)
            fail_after(sim_, c.failing_request, 4);
        ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1) << c.name;
        EXPECT_EQ(ui_test_is_dimmed(panel, ALARMAS_VALIDAR), c.validate ? 0 : 1) << c.name;
        // A message appears only when a read failed.
        EXPECT_EQ(ui_test_popup_count(), c.failing_request >= 0 ? 1 : 0) << c.name;
        sim_.clear_log();
        // A commit on the dimmed button returns 0 and sends nothing.
        EXPECT_EQ(ui_test_commit(panel, ALARMAS_VALIDAR), c.validate ? 1 : 0) << c.name;
        auto log = sim_.take_log();
        ASSERT_EQ(log.size(), c.written.size()) << c.name;
        for (size_t i = 0; i < log.size(); i++) {
            EXPECT_EQ(log[i].function, 16) << c.name;
            EXPECT_EQ(log[i].first, c.written[i]) << c.name;
            EXPECT_EQ(log[i].words(), kAsRead.at(c.written[i])) << c.name << ", block " << c.written[i];
        }
        ui_test_clear_popups();
        ASSERT_EQ(ui_test_commit(panel, ALARMAS_CERRAR), 1);
    }
}

// The 16-bit limits and the activation words take nothing their registers cannot hold.
TEST_F(AlarmasTest, SixteenBitControlsHoldOnlyWhatTheirRegistersCan)
{
    int panel = open(kAlarmsButton);
    ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1);
    // The 16-bit limits are the entries from kFloatLimitCount up to kAlarmLimitCount; the
    // activation controls that exist are added to them.
    std::vector<int> controls(kLimitControls + kFloatLimitCount, kLimitControls + kAlarmLimitCount);
    for (int control : kActivationControls)
        if (control > 0)
            controls.push_back(control);
    for (int control : controls) {
        // Whatever is typed, each control clamps to 65535 above and to 0 below.
        ASSERT_EQ(ui_test_commit_value(panel, control, 1e7), 1);
        EXPECT_EQ(value_of(panel, control), 65535) << "control " << control;
        ASSERT_EQ(ui_test_commit_value(panel, control, -1e7), 1);
        EXPECT_EQ(value_of(panel, control), 0) << "control " << control;
    }
}

// A value beyond its register that reaches the validate all the same (through a range widened
// behind the panel's back) refuses the whole validate with a message: nothing is sent.
TEST_F(AlarmasTest, AValueTheRegisterCannotHoldRefusesTheWholeValidate)
{
    int panel = open(kAlarmsButton);
    ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1);
    const struct {
        int control;
        double value;
    } kCases[] = {{kLimitControls[kFloatLimitCount], 70000}, {kLimitControls[59], -1},
                  {kActivationControls[0], 65536}, {kActivationControls[30], -1}};
    for (const auto &c : kCases) {
        double was = value_of(panel, c.control);
        // Widening the range to ±1e6 lets the commit keep a value the register cannot hold.
        // Afterwards the value and the 0 to 65535 range are restored, so the next case starts
        // clean.
        SetCtrlAttribute(panel, c.control, ATTR_MIN_VALUE, -1e6);
        SetCtrlAttribute(panel, c.control, ATTR_MAX_VALUE, 1e6);
        ASSERT_EQ(ui_test_commit_value(panel, c.control, c.value), 1);
        ui_test_clear_popups();
        sim_.clear_log();
        ASSERT_EQ(ui_test_commit(panel, ALARMAS_VALIDAR), 1);
        EXPECT_EQ(sim_.request_count(), 0u) << "control " << c.control;
        expect_refused(panel, c.control);
        SetCtrlVal(panel, c.control, was);
        SetCtrlAttribute(panel, c.control, ATTR_MIN_VALUE, 0);
        SetCtrlAttribute(panel, c.control, ATTR_MAX_VALUE, 65535);
    }
}

// Limits read as infinities or NaNs show by their name and go back byte for byte when left
// alone; a number beyond the single range (put in behind the panel's back: the box takes no
// number that large) refuses the whole validate.
TEST_F(AlarmasTest, FloatLimitsGoBackAsTheirVeryBytesAndOnlySinglesGo)
{
    // Three float limits in word pairs, which the screen must show as Inf, -Inf and NaN.
    const Words kAsReadWords = {0x7F80, 0x0000, 0xFF80, 0x0000, 0x7F80, 0x0001};
    sim_.set_holding_registers(kLimitsFirst, kAsReadWords);
    int panel = open(kAlarmsButton);
    ASSERT_EQ(ui_test_timer_tick(panel, ALARMAS_TIMER), 1);
    EXPECT_EQ(text_of(panel, kLimitControls[0]), "Inf");
    EXPECT_EQ(text_of(panel, kLimitControls[1]), "-Inf");
    EXPECT_EQ(text_of(panel, kLimitControls[2]), "NaN");
    sim_.clear_log();
    ASSERT_EQ(ui_test_commit(panel, ALARMAS_VALIDAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    Words sent = log[0].words();
    EXPECT_EQ(Words(sent.begin(), sent.begin() + 6), kAsReadWords);
    // The rest of the 112 words also go back exactly as the registers held them.
    EXPECT_EQ(sent, sim_.get_registers(sim::Table::Holding, kLimitsFirst, 112));

    // Both values lie beyond the largest finite single, about 3.4e38. SetCtrlVal puts them in
    // directly, bypassing what the box accepts from input.
    for (double beyond : {1e39, -1e39}) {
        SetCtrlVal(panel, kLimitControls[5], beyond);
        ui_test_clear_popups();
        sim_.clear_log();
        ASSERT_EQ(ui_test_commit(panel, ALARMAS_VALIDAR), 1);
        EXPECT_EQ(sim_.request_count(), 0u) << beyond;
        expect_refused(panel, kLimitControls[5]);
    }
}

}  // namespace
