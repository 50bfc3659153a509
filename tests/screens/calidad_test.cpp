// The power-quality and waveform screens against the simulated instrument over TCP: what a tick
// reads and where each value lands with its scale, the keep-polling policy of the quality screen,
// the waveform traces with their colours, the waveform's stop at a failed channel, and the way
// back from each screen.
#include "tests/screens/screens_fixture.h"

#include "instruments/klv6400/klv6400_registros.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "screens/calidad.h"
#include "screens/pantalla.h"

#include <cstdlib>
#include <vector>

using namespace screens_test;

namespace {

// The main panel's button of the screen.
constexpr int kQualityButton = 15;

// Controls that show F0 to F7, in that order: F0 goes to control 15 and F7 to control 8.
constexpr int kFloatControls[] = {15, 14, 13, 12, 11, 10, 9, 8};
// Words W0 to W18 as the instrument holds them: 1388 to 1399, then 1403 to 1409.
const std::vector<uint16_t> kWords1 = {2305, 2298, 2311, 3989, 3996, 3982, 1234, 11820, 12910, 310, 295, 330};
// W12 is 65535 so that the test can tell an unsigned scale (6553.5) from a signed one.
const std::vector<uint16_t> kWords2 = {65535, 7, 8, 9, 21, 19, 23};

// Gives each float index its own value, for example k = 3 gives 103.25. A quarter is exact in a
// float, so both EXPECT_FLOAT_EQ and the plain == in the scan find each value. The values are
// distinct, so a float shown in the wrong place cannot match another index.
float float_value(int k) { return 100.0f + static_cast<float>(k) + 0.25f; }
std::vector<float> float_values()
{
    std::vector<float> v;
    for (int k = 0; k < kKlv6400QualityFloatCount; k++)
        v.push_back(float_value(k));
    return v;
}

// A signed ramp that differs by channel: sample k is (k - 16) * 100 - channel, stored through
// int16_t so that negative samples become two's-complement words. For channel 2, k = 0 gives -1602
// and k = 31 gives 1498.
std::vector<uint16_t> samples(int channel)
{
    std::vector<uint16_t> v;
    for (int k = 0; k < kKlv6401WaveformSamples; k++)
        v.push_back(static_cast<uint16_t>(static_cast<int16_t>((k - 16) * 100 - channel)));
    return v;
}

class Calidad : public ScreenTest {
protected:
    // Every block that either screen reads is loaded before start(), including the six waveform
    // channels 0 to 5, so any tick finds data.
    void SetUp() override
    {
        sim_.set_floats(sim::Table::Holding, kKlv6400QualityFloatRegister, float_values());
        sim_.set_holding_registers(kKlv6400QualityWordRegister, kWords1);
        sim_.set_holding_registers(kKlv6400QualityWordRegister2, kWords2);
        for (int ch = 0; ch < 6; ch++)
            sim_.set_holding_registers(static_cast<uint16_t>(klv6401_waveform_register(ch)), samples(ch));
        start();
    }
    void TearDown() override { finish({Panel_Onda, Panel_Calidad}); }
    int open() { return open_from_main(kQualityButton, Panel_Calidad, CALIDAD_TIMER); }
    // Clears every channel box from ONDA_I3 to ONDA_U1 before ticking the listed ones, so that
    // only those channels are read, whatever the boxes held. The loop relies on those identifiers
    // being contiguous.
    int open_waveform(int quality, std::initializer_list<int> ticked)
    {
        EXPECT_EQ(ui_test_commit(quality, CALIDAD_FORMA_ONDA), 1);
        int panel = Panel_Onda;
        hold_timer(panel, ONDA_TIMER);
        for (int box = ONDA_I3; box <= ONDA_U1; box++)
            ui_test_commit_value(panel, box, 0);
        for (int box : ticked)
            ui_test_commit_value(panel, box, 1);
        return panel;
    }
    // F0 to F7 go to the numeric controls, F8 to F13 to row 1 of the THD table (columns 1 to 6),
    // and F14 to F20 to row 1 of the FP table (columns 1 to 7). base_offset checks values that the
    // simulator has shifted.
    void expect_floats(int panel, float base_offset)
    {
        for (int k = 0; k < 8; k++)
            EXPECT_FLOAT_EQ(value_of(panel, kFloatControls[k]), float_value(k) + base_offset) << "F" << k;
        for (int c = 1; c <= 6; c++)
            EXPECT_FLOAT_EQ(cell_of(panel, CALIDAD_TABLA_THD, c, 1), float_value(7 + c) + base_offset) << "F" << 7 + c;
        for (int c = 1; c <= 7; c++)
            EXPECT_FLOAT_EQ(cell_of(panel, CALIDAD_TABLA_FP, c, 1), float_value(13 + c) + base_offset) << "F" << 13 + c;
    }
};

TEST_F(Calidad, OpensInPlaceOfTheMainPanelAndReadsNothingBeforeItsFirstTick)
{
    int panel = open();
    ASSERT_GT(panel, 0);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(title_of(panel), "Power quality");
    EXPECT_EQ(timer_enabled_of(panel, CALIDAD_TIMER), 1);
    // Opening sends nothing; the first read waits for the first tick.
    EXPECT_EQ(sim_.request_count(), 0u);
}

TEST_F(Calidad, ATickReadsBothBlocksAndShowsEveryValueWithItsScale)
{
    int panel = open();
    ASSERT_EQ(ui_test_timer_tick(panel, CALIDAD_TIMER), 1);
    auto log = sim_.take_log();
    // The tick sends three function-3 reads in order: 42 words at 1280 (two words for each of the
    // 21 floats F0 to F20), 12 words for W0 to W11, and 7 words for W12 to W18.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, 1280);
    EXPECT_EQ(log[0].count, 42);
    EXPECT_EQ(log[1].first, 1388);
    EXPECT_EQ(log[1].count, 12);
    EXPECT_EQ(log[2].first, 1403);
    EXPECT_EQ(log[2].count, 7);

    expect_floats(panel, 0);
    // Tenths in the six numeric controls.
    const int word_controls[] = {7, 3, 2, 6, 5, 4};
    for (int k = 0; k < 6; k++)
        EXPECT_DOUBLE_EQ(value_of(panel, word_controls[k]), kWords1[k] / 10.0) << "W" << k;
    EXPECT_DOUBLE_EQ(value_of(panel, 7), 230.5);
    // Thousandths in the first two columns of table 24, tenths in the third and in row 4.
    const int R = CALIDAD_TABLA_REGISTROS;
    for (int r = 1; r <= 3; r++) {
        // Column 1 holds W6 to W8 and column 2 holds W9 to W11, both in thousandths (W6 = 1234
        // gives 1.234). Column 3 holds W13 to W15 in tenths (7 gives 0.7).
        EXPECT_DOUBLE_EQ(cell_of(panel, R, 1, r), kWords1[5 + r] / 1000.0);
        EXPECT_DOUBLE_EQ(cell_of(panel, R, 2, r), kWords1[8 + r] / 1000.0);
        EXPECT_DOUBLE_EQ(cell_of(panel, R, 3, r), kWords2[r] / 10.0);
    }
    EXPECT_DOUBLE_EQ(cell_of(panel, R, 1, 1), 1.234);
    EXPECT_DOUBLE_EQ(cell_of(panel, R, 4, 4), 6553.5);  // W12 = 65535, unsigned
    // Row 4, columns 5 to 7 hold 21, 19, 23, which show as 2.1, 1.9, 2.3.
    for (int c = 5; c <= 7; c++)
        EXPECT_DOUBLE_EQ(cell_of(panel, R, c, 4), kWords2[c - 1] / 10.0);  // W16 to W18
    // The cells no value goes to keep the description's zeros.
    for (int c = 4; c <= 7; c++)
        for (int r = 1; r <= 3; r++)
            EXPECT_EQ(cell_of(panel, R, c, r), 0) << c << "," << r;
    for (int c = 1; c <= 3; c++)
        EXPECT_EQ(cell_of(panel, R, c, 4), 0) << c << ",4";

    // Each float appears exactly once on the whole panel.
    for (int k = 0; k < kKlv6400QualityFloatCount; k++) {
        int seen = 0;
        // Scans numeric controls 1 to 40 and every cell up to 7 by 4 in all three tables. A 0
        // return means a value was fetched, and the cast to float lets it be compared exactly, so
        // a float that is duplicated or missing fails here.
        for (int control = 1; control <= 40; control++) {
            double v = 0;
            if (ui_test_value(panel, control, &v) == 0 && static_cast<float>(v) == float_value(k))
                seen++;
        }
        for (int table : {int{CALIDAD_TABLA_THD}, int{CALIDAD_TABLA_FP}, R})
            for (int c = 1; c <= 7; c++)
                for (int r = 1; r <= 4; r++) {
                    double v = 0;
                    if (ui_test_cell_value(panel, table, c, r, &v) == 0 && static_cast<float>(v) == float_value(k))
                        seen++;
                }
        EXPECT_EQ(seen, 1) << "F" << k;
    }
    EXPECT_EQ(timer_enabled_of(panel, CALIDAD_TIMER), 1);
    // Takes a screenshot only when KLV_UI_SHOTS names a directory.
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(panel, (std::string(dir) + "/panel-1.png").c_str());
}

// A failure of either command shows nothing, not even the floats already read, and the next tick
// reads both blocks again.
TEST_F(Calidad, AFailedReadShowsNothingAndTheNextTickReadsAgain)
{
    // The tick stops at the failing request: a failure at request 0 sends 1 request, and a failure
    // at request 2 sends all 3.
    struct Case {
        int failing_request;  // 0 the floats, 1 and 2 the two word blocks
        size_t requests;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 3}}) {
        SCOPED_TRACE(c.failing_request);
        int panel = open();
        ASSERT_EQ(ui_test_timer_tick(panel, CALIDAD_TIMER), 1);
        // Moves every source value (floats by +1000, W0 to 9990), so that any display of this
        // tick's data would differ from the first tick's.
        std::vector<float> changed = float_values();
        for (float &v : changed)
            v += 1000;
        sim_.set_floats(sim::Table::Holding, kKlv6400QualityFloatRegister, changed);
        sim_.set_holding_registers(kKlv6400QualityWordRegister, {9990});
        // One neutral fault for each request before the failing one; the faults are used up one
        // per request, in order.
        for (int k = 0; k < c.failing_request; k++)
            sim_.push_fault(sim::Fault::none());
        sim_.push_fault(sim::Fault::exception(4));
        sim_.clear_log();

        ASSERT_EQ(ui_test_timer_tick(panel, CALIDAD_TIMER), 1);
        EXPECT_EQ(sim_.request_count(), c.requests);
        // The first tick's values remain, even when the floats were read successfully before a
        // word block failed.
        expect_floats(panel, 0);
        EXPECT_DOUBLE_EQ(value_of(panel, 7), 230.5);
        EXPECT_EQ(ui_test_popup_count(), 0);
        EXPECT_EQ(timer_enabled_of(panel, CALIDAD_TIMER), 1);

        sim_.clear_log();
        ASSERT_EQ(ui_test_timer_tick(panel, CALIDAD_TIMER), 1);
        // The next tick reads all three blocks again and shows the new data: 9990 / 10 = 999.0.
        EXPECT_EQ(sim_.request_count(), 3u);
        expect_floats(panel, 1000);
        EXPECT_DOUBLE_EQ(value_of(panel, 7), 999.0);

        // Closes the screen and restores the source values, so that the next case's first tick
        // shows the base values.
        ASSERT_EQ(ui_test_commit(panel, CALIDAD_CERRAR), 1);
        sim_.set_floats(sim::Table::Holding, kKlv6400QualityFloatRegister, float_values());
        sim_.set_holding_registers(kKlv6400QualityWordRegister, kWords1);
    }
}

TEST_F(Calidad, ClosingDisplaysTheMainPanelAgain)
{
    int panel = open();
    ASSERT_EQ(ui_test_commit(panel, CALIDAD_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
    // The close box does the same.
    panel = open();
    // The close box takes the same path as CALIDAD_CERRAR: the panel is destroyed and the main
    // panel shown.
    ASSERT_EQ(ui_test_close_panel(panel), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

TEST_F(Calidad, TheWaveformScreenStopsTheQualityPollingAndPollsFromTheStart)
{
    int quality = open();
    int waveform = open_waveform(quality, {});
    ASSERT_GT(waveform, 0);
    EXPECT_NE(waveform, quality);
    EXPECT_EQ(ui_test_is_visible(waveform), 1);
    EXPECT_EQ(ui_test_is_visible(quality), 0);
    // The quality timer is turned off while the waveform screen has its own timer running.
    // Panel_Anterior still points at the main panel, and nothing has been read yet.
    EXPECT_EQ(timer_enabled_of(quality, CALIDAD_TIMER), 0);
    EXPECT_EQ(timer_enabled_of(waveform, ONDA_TIMER), 1);
    EXPECT_EQ(Panel_Anterior, main_);
    EXPECT_EQ(sim_.request_count(), 0u);
}

TEST_F(Calidad, AWaveformTickDrawsTheTickedChannelsInTheirColours)
{
    int quality = open();
    int waveform = open_waveform(quality, {ONDA_U1, ONDA_I3});
    ASSERT_EQ(ui_test_timer_tick(waveform, ONDA_TIMER), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 2u);
    // U1 is read and drawn first, in red; I3 is read second and drawn in white, with 32 samples.
    EXPECT_EQ(log[0].first, klv6401_waveform_register(kKlv6401WaveformU1));
    EXPECT_EQ(log[1].first, klv6401_waveform_register(kKlv6401WaveformI3));
    EXPECT_EQ(log[1].count, 32);
    ASSERT_EQ(ui_test_plot_count(waveform, ONDA_GRAFICO), 2);
    EXPECT_EQ(ui_test_plot_color(waveform, ONDA_GRAFICO, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(ui_test_plot_color(waveform, ONDA_GRAFICO, 1), MakeColor(255, 255, 255));
    // The buffer is larger than a trace, so the returned 32 is the trace's length and not the
    // buffer's size.
    double y[64];
    ASSERT_EQ(ui_test_plot_points(waveform, ONDA_GRAFICO, 1, y, 64), 32);
    // k = 0 gives (0 - 16) * 100 - channel; k = 31 gives 1500 - channel.
    EXPECT_EQ(y[0], -1600 - kKlv6401WaveformI3);  // raw signed samples, no scaling
    EXPECT_EQ(y[31], 1500 - kKlv6401WaveformI3);
    EXPECT_EQ(timer_enabled_of(waveform, ONDA_TIMER), 1);

    // The next tick replaces the traces; with nothing ticked it clears the graph and reads nothing.
    ui_test_commit_value(waveform, ONDA_U1, 0);
    ASSERT_EQ(ui_test_timer_tick(waveform, ONDA_TIMER), 1);
    // Only one trace remains, so a tick replaces the earlier traces rather than adding to them.
    EXPECT_EQ(ui_test_plot_count(waveform, ONDA_GRAFICO), 1);
    ui_test_commit_value(waveform, ONDA_I3, 0);
    sim_.clear_log();
    ASSERT_EQ(ui_test_timer_tick(waveform, ONDA_TIMER), 1);
    EXPECT_EQ(ui_test_plot_count(waveform, ONDA_GRAFICO), 0);
    // With no channel ticked, the tick sends no request and the timer stays on.
    EXPECT_EQ(sim_.request_count(), 0u);
    EXPECT_EQ(timer_enabled_of(waveform, ONDA_TIMER), 1);
}

TEST_F(Calidad, AFailedChannelKeepsTheEarlierTracesAndStopsTheWaveformPolling)
{
    int quality = open();
    int waveform = open_waveform(quality, {ONDA_U1, ONDA_U2, ONDA_U3});
    if (const char *dir = std::getenv("KLV_UI_SHOTS")) {
        // The optional screenshot takes its own tick, and the log is cleared so that the counts
        // below start from zero.
        ui_test_timer_tick(waveform, ONDA_TIMER);
        ui_test_grab_panel(waveform, (std::string(dir) + "/panel-23.png").c_str());
        sim_.clear_log();
    }
    sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::exception(4));
    ASSERT_EQ(ui_test_timer_tick(waveform, ONDA_TIMER), 1);
    // U1 succeeds and U2 fails, so U3 is never read. The U1 trace stays, the timer is turned off,
    // a further tick is refused, and no message appears.
    EXPECT_EQ(sim_.request_count(), 2u);
    ASSERT_EQ(ui_test_plot_count(waveform, ONDA_GRAFICO), 1);
    EXPECT_EQ(ui_test_plot_color(waveform, ONDA_GRAFICO, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(timer_enabled_of(waveform, ONDA_TIMER), 0);
    EXPECT_EQ(ui_test_timer_tick(waveform, ONDA_TIMER), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

TEST_F(Calidad, ClosingTheWaveformShowsTheLastQualityValuesWithoutPolling)
{
    int quality = open();
    ASSERT_EQ(ui_test_timer_tick(quality, CALIDAD_TIMER), 1);
    int waveform = open_waveform(quality, {ONDA_U1});
    ASSERT_EQ(ui_test_commit(waveform, ONDA_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(waveform), 0);
    EXPECT_EQ(ui_test_is_visible(quality), 1);
    // Returning from the waveform screen shows the earlier tick's values, but quality polling
    // stays off.
    EXPECT_EQ(timer_enabled_of(quality, CALIDAD_TIMER), 0);
    expect_floats(quality, 0);
    EXPECT_EQ(Panel_Anterior, main_);

    // The quality screen still closes back to the main panel.
    ASSERT_EQ(ui_test_commit(quality, CALIDAD_CERRAR), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

}  // namespace
