#pragma once
// What the screen tests share: the user interface with the program's callback table, a label
// table in a chosen language, and a main panel connected to the simulated instrument over a
// real link.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "link/modbus_transporte.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "screens/callbacks.h"
#include "screens/etiquetas.h"
#include "screens/principal.h"
#include "services/idioma.h"
#include "tests/sim/sim.h"

namespace screens_test {

inline void start_ui()
{
    static char arg0[] = "screens_test";
    static char *argv[] = {arg0, nullptr};
    ASSERT_EQ(InitCVIRTEEx(1, argv, nullptr), 1);
    register_callback_table();
    ui_test_record(1);
}

inline void store_language(const char *number)
{
    char path[64];
    language_key_path(path, sizeof path);
    if (number)
        WT_RegWriteString(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME, number);
    else
        WT_RegRemoveValue(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME);
}

// The shipped language file's table for section `language` (2 is English), built once per
// language: tables are never freed.
inline const char **label_table(const char *language = "2")
{
    static std::map<std::string, const char **> built;
    const char **&table = built[language];
    if (!table) {
        store_language(language);
        table = Vexo_AsignarIdioma();
    }
    etiqueta = table;
    // The program's own texts and Qt's follow the language, as a start in it would have them.
    use_text_language(std::atoi(language));
    return table;
}

// The program in `language` while it lives; English, as the screen tests start, after.
class ChosenLanguage {
public:
    explicit ChosenLanguage(const char *language) : table(label_table(language)) {}
    ~ChosenLanguage() { label_table("2"); }
    ChosenLanguage(const ChosenLanguage &) = delete;
    ChosenLanguage &operator=(const ChosenLanguage &) = delete;
    const char **const table;
};

inline std::string text_of(int panel, int control)
{
    char text[512] = "";
    ui_test_text(panel, control, text, sizeof text);
    return text;
}
inline std::string label_of(int panel, int control)
{
    char text[512] = "";
    ui_test_label(panel, control, text, sizeof text);
    return text;
}
inline std::string title_of(int panel)
{
    char text[512] = "";
    ui_test_title(panel, text, sizeof text);
    return text;
}
inline double value_of(int panel, int control)
{
    double v = -12345;
    ui_test_value(panel, control, &v);
    return v;
}

inline double cell_of(int panel, int table, int column, int row)
{
    double v = -12345;
    ui_test_cell_value(panel, table, column, row, &v);
    return v;
}

inline int timer_enabled_of(int panel, int timer)
{
    int enabled = -1;
    double interval = 0;
    ui_test_timer_state(panel, timer, &enabled, &interval);
    return enabled;
}

enum class Link { Tcp, Pty };
inline const char *link_name(Link link) { return link == Link::Tcp ? "Tcp" : "Pty"; }

// Serial port number the tests give the pseudo-terminal.
constexpr int kPtyPort = 1;

// Sets the main panel's controls for the link and turns the switch on, as a user would.
inline void connect(int panel, sim::Sim &sim, Link link)
{
    if (link == Link::Tcp) {
        uint16_t port = sim.start_tcp(0, sim::Framing::Rtu);
        ASSERT_NE(port, 0);
        ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_PUERTO, kTcpLinkSelector), 1);
        ASSERT_EQ(ui_test_commit_text(panel, PRINCIPAL_IP, "127.0.0.1"), 1);
        ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_TCP_PUERTO, port), 1);
    } else {
        std::string path = sim.start_pty();
        ASSERT_FALSE(path.empty());
        rs232_set_device(kPtyPort, path.c_str());
        ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_PUERTO, kPtyPort), 1);
        ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_VELOCIDAD, 19200), 1);
        ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_MODO, 0), 1);
    }
    ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_IDENTIDAD, sim.address()), 1);
    ui_test_clear_popups();
    ASSERT_EQ(ui_test_commit_value(panel, PRINCIPAL_INTERRUPTOR, 1), 1);
    ASSERT_EQ(ui_test_popup_count(), 0) << ui_test_popup_message(0);
}

inline void disconnect(int panel)
{
    if (ui_test_panel_exists(panel) != 1)
        return;
    // A hidden panel takes no input: bring the main panel back first, or the link stays open and
    // its late close reaches the next test's first transaction.
    DisplayPanel(panel);
    ui_test_commit_value(panel, PRINCIPAL_INTERRUPTOR, 0);
}

// Lets `answered` requests through and answers the next one with an exception.
inline void fail_after(sim::Sim &sim, int answered, uint8_t code = 2)
{
    for (int i = 0; i < answered; i++)
        sim.push_fault(sim::Fault::none());
    sim.push_fault(sim::Fault::exception(code));
}

// Presses `button` of `caller` with read number `failing_request` (from 0) of the opening failing:
// the screen must not open. No panel is left (`screen`, its panel variable, keeps its old handle),
// the caller stays displayed, nothing is said, and the validate button of the panel the screen
// would have had sends nothing.
inline void expect_failed_opening(sim::Sim &sim, int caller, int button, int failing_request, const int &screen,
                                  int validate)
{
    int before = screen;
    int panels = ui_test_panel_count();
    sim.clear_log();
    fail_after(sim, failing_request);
    ASSERT_EQ(ui_test_commit(caller, button), 1);
    EXPECT_EQ(sim.request_count(), static_cast<size_t>(failing_request + 1));
    EXPECT_EQ(screen, before);
    EXPECT_EQ(ui_test_panel_count(), panels);
    EXPECT_EQ(ui_test_is_visible(caller), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);
    sim.clear_log();
    EXPECT_LT(ui_test_commit(screen, validate), 1);
    EXPECT_EQ(sim.request_count(), 0u);
}

// The validate refused a value that its register cannot hold: one message, naming the control.
inline void expect_refused(int panel, int control)
{
    ASSERT_EQ(ui_test_popup_count(), 1) << "control " << control;
    EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_MESSAGE_POPUP);
    EXPECT_STREQ(ui_test_popup_title(0), etiqueta[LABEL_ERROR]);
    EXPECT_EQ(std::string(ui_test_popup_message(0)).rfind(label_of(panel, control), 0), 0u)
        << ui_test_popup_message(0);
}

// A clear that a screen asks about first: its button, the question, what the screen reads before
// asking (a register, 0 for nothing) and the clear's data it sends on yes.
struct ClearQuestion {
    const char *name;
    int button;
    const char *title, *message;
    int read_first;
    std::vector<uint8_t> clear;
};

// Return answers no, as the default button is no; only yes sends the clear, which the instrument
// takes; the screen polls on whatever the answer.
inline void expect_clear_asks_first(sim::Sim &sim, int panel, int timer, const ClearQuestion &q)
{
    SCOPED_TRACE(q.name);
    for (int answer : {UI_TEST_PRESS_RETURN, 0, 1}) {
        SCOPED_TRACE(answer);
        sim.clear_log();
        ui_test_clear_popups();
        ui_test_queue_popup_answer(answer);
        ASSERT_EQ(ui_test_commit(panel, q.button), 1);
        ASSERT_EQ(ui_test_popup_count(), 1);
        EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_CONFIRM_POPUP);
        EXPECT_STREQ(ui_test_popup_title(0), q.title);
        EXPECT_STREQ(ui_test_popup_message(0), q.message);
        auto log = sim.take_log();
        const size_t reads = q.read_first ? 1 : 0;
        ASSERT_EQ(log.size(), reads + (answer == 1 ? 1 : 0));
        if (q.read_first) {
            EXPECT_EQ(log[0].function, 4);
            EXPECT_EQ(log[0].first, q.read_first);
            EXPECT_EQ(log[0].count, 1);
        }
        if (answer == 1) {
            EXPECT_EQ(log[reads].function, 0x0E);
            EXPECT_EQ(log[reads].data, q.clear);
            ASSERT_FALSE(log[reads].reply.empty());
            EXPECT_EQ(log[reads].reply[1], 0x0E);
        }
        EXPECT_EQ(timer_enabled_of(panel, timer), 1);
    }
}

// Both ways out of a screen, its close button and the window's close box, discard its panel and
// show `back` again; `open` opens the screen anew for each.
inline void expect_each_closer_brings_back(const std::function<int()> &open, int close_button, int back)
{
    const struct {
        const char *how;
        std::function<int(int)> close;
    } closers[] = {
        {"close button", [close_button](int panel) { return ui_test_commit(panel, close_button); }},
        {"close box", [](int panel) { return ui_test_close_panel(panel); }},
    };
    for (const auto &c : closers) {
        SCOPED_TRACE(c.how);
        int panel = open();
        ASSERT_EQ(c.close(panel), 1);
        EXPECT_EQ(ui_test_panel_exists(panel), 0);
        EXPECT_EQ(ui_test_is_visible(back), 1);
    }
}

// The fixture of every screen test: the user interface started once for the program; before a
// test that asks, the main panel in English, and the link to sim_ open once the test has filled
// it; the layer's pauses shortened meanwhile (a test of a pause sets real speed again); after the
// test, the screens' panels discarded. Timers tick only when the test ticks them.
class ScreenTest : public testing::Test {
protected:
    // A tenth leaves the TCP reply wait a whole second.
    static constexpr double kShortPauses = 0.1;

    static void SetUpTestSuite() { start_ui(); }

    // The main panel displayed with no link (a test of the link opens it itself).
    void load_main(double pauses = kShortPauses)
    {
        utility_set_delay_scale(pauses);
        ASSERT_NE(label_table("2"), nullptr);
        main_ = LoadPanel(0, KLV6400_UIR, PANEL_PRINCIPAL);
        ASSERT_GT(main_, 0) << ui_last_error();
        DisplayPanel(main_);
        ui_test_clear_popups();
    }
    // The main panel with its link to sim_ open; the test sets sim_'s registers first.
    void start(Link link = Link::Tcp, double pauses = kShortPauses)
    {
        load_main(pauses);
        if (HasFatalFailure())
            return;
        connect(main_, sim_, link);
        sim_.clear_log();
    }
    // `panels` are the screens' panel variables, read now: each discarded where still loaded.
    void finish(std::initializer_list<int> panels = {})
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

    int main_ = 0;
    sim::Sim sim_;
};

}  // namespace screens_test
