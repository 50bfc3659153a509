// The screen pattern on real panels: a screen and its sub-screen with their timers, both failure
// policies of a tick, a read before display that fails, the clear button's question, and the
// conversion scratch.
#include "tests/screens/screens_fixture.h"

#include "screens/pantalla.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

using namespace screens_test;

namespace {

// The specs point at these, and opening a screen stores its panel here, as the check against
// g_tariffs shows.
int g_energy = 0, g_tariffs = 0;

// The energy screen and its tariff sub-screen, as their own screens will describe them.
const ScreenSpec kEnergy = {
    .resource = PANEL_ENERGIAS, .panel = &g_energy, .filler = KLV6400_Poner_Etiquetas_ENERGIAS, .timer = 7,
    .on_open = TimerStep::Enable, .interval = 0, .on_close = TimerStep::Disable, .parent = nullptr,
    .parent_on_open = TimerStep::Leave, .parent_on_close = TimerStep::Leave, .read_before_display = nullptr,
};
// The sub-screen restarts its own timer on opening and stops its parent's timer, then restarts the
// parent's timer on closing; its own timer is left alone because its panel goes away.
const ScreenSpec kTariffs = {
    .resource = PANEL_TARIFAS, .panel = &g_tariffs, .filler = KLV6400_Poner_Etiquetas_Energias_TARIFAS,
    .timer = 4, .on_open = TimerStep::RestartEnable, .interval = 0, .on_close = TimerStep::Leave,
    .parent = &kEnergy, .parent_on_open = TimerStep::RestartDisable, .parent_on_close = TimerStep::RestartEnable,
    .read_before_display = nullptr,
};

// No link: the screens' reads are the test's own.
class Pantalla : public ScreenTest {
protected:
    void SetUp() override { load_main(); }
    // The sub-screen is discarded before its parent.
    void TearDown() override { finish({g_tariffs, g_energy}); }
};

TEST_F(Pantalla, ASubScreenStopsItsParentAndStartsItAgainOnClosing)
{
    int energy = open_screen(kEnergy, main_);
    ASSERT_GT(energy, 0);
    EXPECT_EQ(title_of(energy), "Energy");
    EXPECT_EQ(timer_enabled_of(energy, 7), 1);

    int tariffs = open_screen(kTariffs, energy);
    ASSERT_GT(tariffs, 0);
    EXPECT_EQ(g_tariffs, tariffs);
    // Opening a sub-screen leaves the previous panel as main_, not the parent.
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(ui_test_is_visible(energy), 0);
    EXPECT_EQ(timer_enabled_of(energy, 7), 0);
    EXPECT_EQ(ui_test_is_visible(tariffs), 1);
    EXPECT_EQ(timer_enabled_of(tariffs, 4), 1);
    EXPECT_EQ(title_of(tariffs), "Tariffs");

    close_screen(kTariffs, tariffs);
    EXPECT_EQ(ui_test_panel_exists(tariffs), 0);
    EXPECT_EQ(ui_test_is_visible(energy), 1);
    EXPECT_EQ(timer_enabled_of(energy, 7), 1);

    close_screen(kEnergy, energy);
    EXPECT_EQ(ui_test_panel_exists(energy), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

TEST_F(Pantalla, TheTwoPoliciesOfAFailedTick)
{
    int energy = open_screen(kEnergy, main_);
    double shown = -1;
    const ValueSlot slots[] = {{1, 2, 3, 2, 10}};  // value 1, table 2 cell (3, 2), divided by 10
    // Only values[1] is shown, so cell (3, 2) should read 125 / 10 = 12.5.
    const double values[] = {0, 125};

    // A read returning 1 counts as success, so the show step runs.
    poll_tick(keep_polling(7), energy, [] { return 1; }, [&] { show_values(energy, slots, values); });
    ui_test_cell_value(energy, 2, 3, 2, &shown);
    EXPECT_DOUBLE_EQ(shown, 12.5);
    EXPECT_EQ(timer_enabled_of(energy, 7), 1);

    bool showed = false;
    // A read returning -1 skips the show step, and keep_polling leaves the timer enabled.
    poll_tick(keep_polling(7), energy, [] { return -1; }, [&] { showed = true; });
    EXPECT_FALSE(showed);
    EXPECT_EQ(timer_enabled_of(energy, 7), 1);

    // With the same failure, stop_polling disables the timer, and the cell keeps its earlier 12.5.
    poll_tick(stop_polling(7), energy, [] { return -1; }, [&] { showed = true; });
    EXPECT_FALSE(showed);
    EXPECT_EQ(timer_enabled_of(energy, 7), 0);
    ui_test_cell_value(energy, 2, 3, 2, &shown);
    EXPECT_DOUBLE_EQ(shown, 12.5);
}

TEST_F(Pantalla, AFailedReadBeforeDisplayBringsTheCallingPanelBack)
{
    ScreenSpec reading = kEnergy;
    reading.read_before_display = [](int) { return -1; };
    int panels = ui_test_panel_count();
    EXPECT_LT(open_screen(reading, main_), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
    // An unchanged panel count shows that the panel loaded for the screen was discarded again.
    EXPECT_EQ(ui_test_panel_count(), panels);
}

// A sub-screen that cannot read leaves its parent displayed and polling, its timer untouched.
TEST_F(Pantalla, AFailedReadOfASubScreenLeavesTheParentAndItsTimerAsTheyWere)
{
    int energy = open_screen(kEnergy, main_);
    ASSERT_GT(energy, 0);
    ScreenSpec reading = kTariffs;
    reading.read_before_display = [](int) { return -1; };
    // The count is taken after the parent opens, so only the sub-screen's own panel is checked for
    // discarding.
    int panels = ui_test_panel_count();
    EXPECT_LT(open_screen(reading, energy), 0);
    EXPECT_EQ(ui_test_panel_count(), panels);
    EXPECT_EQ(ui_test_is_visible(energy), 1);
    EXPECT_EQ(timer_enabled_of(energy, 7), 1);
    EXPECT_EQ(Panel_Anterior, main_);
}

TEST_F(Pantalla, TheClearButtonAsksFirstAndLetsTheTimerRunWhateverTheAnswer)
{
    int energy = open_screen(kEnergy, main_);
    const ClearSpec clear = {7, LABEL_ENERGY, LABEL_RESET_COUNTERS_QUESTION};
    int sent = 0;
    // An answer of 0 declines and 1 accepts, so the send count should track the answer: 0, then 1.
    for (int answer : {0, 1}) {
        ui_test_clear_popups();
        ui_test_queue_popup_answer(answer);
        clear_after_confirmation(clear, energy, [&] {
            // The send runs while the timer is stopped.
            EXPECT_EQ(timer_enabled_of(energy, 7), 0);
            sent++;
        });
        ASSERT_EQ(ui_test_popup_count(), 1);
        EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_CONFIRM_POPUP);
        EXPECT_STREQ(ui_test_popup_title(0), etiqueta[LABEL_ENERGY]);
        // The question is cut to kQuestionRoom - 1 characters, leaving room for the terminating
        // zero.
        EXPECT_EQ(std::string(ui_test_popup_message(0)),
                  std::string(etiqueta[LABEL_RESET_COUNTERS_QUESTION]).substr(0, kQuestionRoom - 1));
        EXPECT_EQ(sent, answer);
        // The timer runs again after both a No and a Yes.
        EXPECT_EQ(timer_enabled_of(energy, 7), 1);
    }
}

TEST(DatoConversion, AssemblesAndSplitsInWireOrder)
{
    EXPECT_EQ(conversion_word(0x12, 0x34), 0x1234);
    // The scratch holds the bytes in the reverse of the order they are passed in.
    EXPECT_EQ(Dato_Conversion[0], 0x34);
    EXPECT_EQ(Dato_Conversion[1], 0x12);
    // The same two bytes give -2 as a signed word and 0xFFFE as an unsigned one.
    EXPECT_EQ(conversion_signed_word(0xFF, 0xFE), -2);
    EXPECT_EQ(conversion_word(0xFF, 0xFE), 0xFFFE);
    // 0x41200000 is 10.0 in IEEE 754 single precision.
    EXPECT_FLOAT_EQ(conversion_float(0x41, 0x20, 0x00, 0x00), 10.0f);
    EXPECT_EQ(conversion_int32(0x00, 0x01, 0x86, 0xA0), 100000);
    EXPECT_EQ(conversion_int32(0xFF, 0xFF, 0xFF, 0xFF), -1);

    unsigned char word[2], four[4];
    // Splitting writes the high byte first, the order the assemblers take.
    conversion_split_word(0x0A0B, word);
    EXPECT_EQ(word[0], 0x0A);
    EXPECT_EQ(word[1], 0x0B);
    conversion_split_float(10.0f, four);
    const unsigned char ten[] = {0x41, 0x20, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(four, ten, 4), 0);
    conversion_split_int32(100000, four);
    const unsigned char hundred_thousand[] = {0x00, 0x01, 0x86, 0xA0};
    EXPECT_EQ(std::memcmp(four, hundred_thousand, 4), 0);
}

// Every word shown at every scale the screens use, held as a double or as a float control holds
// it, goes back as the same word.
TEST(RegisterWordOf, EveryWordShownAndValidatedUnchangedGoesBackAsItCame)
{
    for (double scale : {1.0, 10.0, 100.0, 1000.0}) {
        int wrong = 0;
        // Each scale stops after five failures, to keep the output short.
        for (int w = 0; w <= 0xFFFF && wrong < 5; w++) {
            double shown = w / scale;
            // The second form goes through a float, as a float control holds it, so for example
            // 0.53 comes back slightly off and has to be rounded rather than truncated.
            for (double held : {shown, static_cast<double>(static_cast<float>(shown))}) {
                uint16_t word = 0;
                bool fits = register_word_of(held, scale, word);
                if (!fits || word != w) {
                    ADD_FAILURE() << "word " << w << " at scale " << scale << " went back as "
                                  << (fits ? std::to_string(word) : "a refusal");
                    wrong++;
                }
            }
        }
    }
}

TEST(RegisterWordOf, RoundsToTheNearestWordAndRefusesWhatTheRegisterCannotHold)
{
    const struct {
        double value;
        double scale;
        int word;  // -1: refused
    } kCases[] = {
        {0.53f, 100, 53},    {2.35f, 100, 235},  {2.34f, 100, 234},  {23.4f, 10, 234},  {1234.9, 1, 1235},
        {0.4, 1, 0},         {-0.4, 1, 0},       {655.35f, 100, 65535}, {65535.4, 1, 65535},
        {65535.5, 1, -1},    {655.36, 100, -1},  {-0.5, 1, -1},      {-1.5, 1, -1},     {70000, 1, -1},
        {1e300, 1000, -1},   {-1e300, 1, -1},    {NAN, 1, -1},       {INFINITY, 10, -1},
    };
    for (const auto &c : kCases) {
        // Starting from 12345 shows that a refusal leaves the word untouched.
        uint16_t word = 12345;
        bool fits = register_word_of(c.value, c.scale, word);
        // Halves round away from zero: 65535.5 would become 65536 and -0.5 would become -1, so
        // both are refused, while 2.35f, which lies just below 2.35, still gives 235.
        EXPECT_EQ(fits, c.word >= 0) << c.value << " at scale " << c.scale;
        EXPECT_EQ(word, c.word >= 0 ? c.word : 12345) << c.value << " at scale " << c.scale;
    }
}

}  // namespace
