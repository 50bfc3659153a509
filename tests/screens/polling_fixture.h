#pragma once
// What the tests of the polling screens share: a main panel connected over TCP to a simulated
// instrument that the test fills first, the screens' panels discarded afterwards, timers that
// only the test ticks, and the layer's pauses shortened (a test of a pause sets real speed again).
#include "tests/screens/screens_fixture.h"

#include "platform/utility/utility.h"

#include <initializer_list>

namespace screens_test {

class PollingScreen : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        start_ui();
        table_ = label_table("2");
        ASSERT_NE(table_, nullptr);
    }
    // fill() sets the instrument's registers before the link opens.
    template <typename Fill>
    void start(Fill fill)
    {
        etiqueta = table_;
        main_ = LoadPanel(0, KLV6400_UIR, PANEL_PRINCIPAL);
        ASSERT_GT(main_, 0) << ui_last_error();
        DisplayPanel(main_);
        fill(sim_);
        connect(main_, sim_, Link::Tcp);
        // A tenth leaves the reply wait a whole second.
        utility_set_delay_scale(0.1);
        sim_.clear_log();
    }
    // The screens' panel variables, discarded at the end where still loaded.
    void finish(std::initializer_list<int> panels)
    {
        for (int panel : panels)
            if (ui_test_panel_exists(panel) == 1)
                DiscardPanel(panel);
        disconnect(main_);
        DiscardPanel(main_);
        sim_.stop();
        utility_set_delay_scale(1.0);
    }
    // A real tick would take the faults a test queues for its own ticks.
    static void hold_timer(int panel, int timer) { SetCtrlAttribute(panel, timer, ATTR_INTERVAL, 3600.0); }
    // Presses a button of the main panel; the new screen's panel is in `screen` afterwards.
    int open_from_main(int button, const int &screen, int timer = 0)
    {
        EXPECT_EQ(ui_test_commit(main_, button), 1);
        if (timer > 0)
            hold_timer(screen, timer);
        return screen;
    }

    static inline const char **table_ = nullptr;
    int main_ = 0;
    sim::Sim sim_;
};

}  // namespace screens_test
