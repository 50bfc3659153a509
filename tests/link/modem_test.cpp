// The AT modem dialogue against a scripted modem on a pseudo-terminal pair, the dial-up panel and
// its button through the user-interface layer's hooks, the inactivity timer, the phone icon, and
// the JBus exchange through a modem call to the simulated instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "link/jbus.h"
#include "link/mensajes.h"
#include "link/modem.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "tests/link/link_test_support.h"
#include "tests/link/serial_peer.h"
#include "tests/sim/sim.h"

namespace {

constexpr int kPort = 3;
constexpr int kBaud = 9600;
const std::string kOk = "\r\nOK\r\n";

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A user watching the screen: a timer on a hidden panel of the test's own runs the action while
// the code under test processes events in its own loops, and gives up a dial past its deadline.
std::function<void()> watch_action;
int watch_panel = 0, watch_timer = 0;
double dial_deadline = 0;  // 0: none

int watch_tick(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    if (dial_deadline > 0 && now() > dial_deadline && modem_dial_panel) {
        dial_deadline = 0;
        ADD_FAILURE() << "the dial was still under way at its deadline";
        ui_test_commit(modem_dial_panel, modem_dial_button);
    }
    if (watch_action)
        watch_action();
    return 0;
}

void start_watching()
{
    if (!watch_panel) {
        watch_panel = NewPanel(0, "watch", 0, 0, 10, 10);
        watch_timer = NewCtrl(watch_panel, CTRL_TIMER, "", 0, 0);
        InstallCtrlCallback(watch_panel, watch_timer, watch_tick, nullptr);
        SetCtrlAttribute(watch_panel, watch_timer, ATTR_INTERVAL, 0.01);
    }
    SetCtrlAttribute(watch_panel, watch_timer, ATTR_ENABLED, 1);
}

void watch(std::function<void()> action)
{
    watch_action = std::move(action);
    start_watching();
}

// A dial still under way this long after it began fails its test and is cancelled through the
// panel's button, as a user would give up: a dial line the scripted modem does not answer (a
// command none of its rules begins, a line without its carriage return) then fails at once rather
// than after the dial's five minutes of waiting for a result. The dials here at a hundredth of
// their pauses take well under a second.
constexpr double kDialDeadline = 5.0;

class DialDeadline {
public:
    explicit DialDeadline(double seconds)
    {
        dial_deadline = now() + seconds;
        start_watching();
    }
    ~DialDeadline() { dial_deadline = 0; }
    DialDeadline(const DialDeadline &) = delete;
    DialDeadline &operator=(const DialDeadline &) = delete;
};

std::string dial_status()
{
    char text[256] = "";
    if (modem_dial_panel)
        ui_test_text(modem_dial_panel, modem_dial_status, text, sizeof text);
    return text;
}

std::string dial_button()
{
    char text[64] = "";
    if (modem_dial_panel)
        ui_test_label(modem_dial_panel, modem_dial_button, text, sizeof text);
    return text;
}

std::string last_phone_picture()
{
    for (int i = ui_test_tray_picture_count() - 1; i >= 0; --i) {
        int icon = 0;
        const char *picture = ui_test_tray_picture(i, &icon);
        if (icon == icono_modem_barra_tareas)
            return picture;
    }
    return "";
}

class ModemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        start_link_test_environment();
        static bool icons = false;
        if (!icons)
            icons = Vexo_GEN_Presenta_iconos_comunicaciones() == 0;
        rs232_set_device(kPort, peer.path().c_str());
        utility_set_delay_scale(0.01);
        take_link_log();
    }
    void TearDown() override
    {
        watch_action = nullptr;
        SetCtrlAttribute(watch_panel, watch_timer, ATTR_ENABLED, 0);
        utility_set_delay_scale(1.0);
        Vexo_Colgar_Modem();
        rs232_set_device(kPort, nullptr);
        Telefono_Anterior[0] = '\0';
        Puerto_Anterior = Velocidad_Anterior = 0;
    }

    // Dials on the opened port, as the exchanges do, within the deadline.
    int dial(const char *number, double deadline = kDialDeadline)
    {
        Puerto_Anterior = kPort;
        EXPECT_GE(OpenComConfig(kPort, "", kBaud, 0, 8, 1, 512, 512), 0);
        const DialDeadline giving_up(deadline);
        return Vexo_Conectar_con_modem(kPort, number);
    }

    // Presses the panel's button once it has become the exit button, noting the status shown.
    void press_exit_when_failed()
    {
        watch([this] {
            if (modem_dial_panel && dial_button() == "[5]") {
                failure_status = dial_status();
                ui_test_commit(modem_dial_panel, modem_dial_button);
            }
        });
    }

    SerialPeer peer;
    std::string failure_status;
};

TEST_F(ModemTest, DialsAndConnectsAtRealSpeed)
{
    utility_set_delay_scale(1.0);
    peer.on_line("ATD", "\r\nCONNECT 9600\r\n");
    peer.on_line("AT", kOk);
    std::vector<std::string> statuses;
    watch([&] {
        const std::string status = dial_status();
        if (!status.empty() && (statuses.empty() || statuses.back() != status))
            statuses.push_back(status);
    });
    const double start = now();
    EXPECT_EQ(dial("123", 10), 9600);
    // Half a second of initialisation; the modem's "OK" and its "CONNECT" are each taken at the
    // first poll a second later; a second's pause once connected.
    const double elapsed = now() - start;
    EXPECT_GE(elapsed, 3.5);
    EXPECT_LT(elapsed, 4.2);
    // The statuses shown while the dial waits in its polls are seen, in the dial's order. The
    // watcher's timer may also come due just as the modem is found or the call connects, and
    // catch the status shown then.
    const std::vector<std::string> dial = {"[141]", "[142]", "[143] 123", "[144] 9600 bps"};
    auto place = dial.begin();
    for (const std::string &status : statuses) {
        place = std::find(place, dial.end(), status);
        ASSERT_NE(place, dial.end()) << "\"" << status << "\" out of the dial's order";
        ++place;
    }
    for (const char *polled : {"[141]", "[143] 123"})
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), polled), statuses.end()) << polled;
    EXPECT_EQ(peer.lines(), std::vector<std::string>({"ATZ0", "ATQ0", "ATV1", "ATX4", "AT", "ATDT123"}));
    EXPECT_EQ(modem_dial_panel, 0);
    EXPECT_EQ(Modem_Conectado, 1);
    EXPECT_EQ(last_phone_picture(), "phone_b.ico");
    EXPECT_GE(GetInQLen(kPort), 0) << "the call keeps its port open";
}

TEST_F(ModemTest, GsmNumbersAreDialledWithoutTone)
{
    // The longest number the dial command holds: it goes out whole, its carriage return behind it.
    const std::string longest(58, '9'), longest_line = "ATDT" + longest;
    const struct {
        const char *number;
        const char *line;
    } cases[] = {{"612345678", "ATD612345678"}, {"912345678", "ATDT912345678"}, {"P1,2 3*#+W", "ATDTP1,2 3*#+W"},
                 {longest.c_str(), longest_line.c_str()}};
    peer.on_line("ATD", "\r\nCONNECT 19200\r\n");
    peer.on_line("AT", kOk);
    for (const auto &c : cases) {
        peer.clear();
        EXPECT_EQ(dial(c.number), 19200);
        ASSERT_FALSE(peer.lines().empty());
        EXPECT_EQ(peer.lines().back(), c.line);
        Vexo_Colgar_Modem();
    }
}

TEST_F(ModemTest, ResultWordsEndTheDial)
{
    const struct {
        const char *answer;
        int result;
        const char *status;
    } cases[] = {
        {"BUSY", MODEM_BUSY, "[145]"},
        {"NO ANSWER", MODEM_NO_ANSWER, "[146]"},
        {"NO DIALTONE", MODEM_NO_DIALTONE, "[147]"},
        {"NO DIAL TONE", MODEM_NO_DIALTONE, "[147]"},
        {"NO CARRIER", MODEM_NO_CARRIER, "[148]"},
        {"ERROR", MODEM_ERROR, "[149]"},
        // The failure words are decided before the connection.
        {"CONNECT 9600\r\nNO CARRIER", MODEM_NO_CARRIER, "[148]"},
    };
    press_exit_when_failed();
    for (const auto &c : cases) {
        SerialPeer modem;
        rs232_set_device(kPort, modem.path().c_str());
        modem.on_line("ATD", std::string("\r\n") + c.answer + "\r\n");
        modem.on_line("AT", kOk);
        failure_status.clear();
        EXPECT_EQ(dial("55"), c.result) << c.answer;
        EXPECT_EQ(failure_status, c.status) << c.answer;
        EXPECT_EQ(Modem_Conectado, 0) << c.answer;
        EXPECT_EQ(modem_dial_panel, 0) << c.answer;
        EXPECT_LT(GetInQLen(kPort), 0) << "the hang-up closed the port";
        EXPECT_EQ(last_phone_picture(), "phone_c.ico");
    }
}

TEST_F(ModemTest, ConnectWithoutSpeedGivesZero)
{
    peer.on_line("ATD", "\r\nCONNECT\r\n");
    peer.on_line("AT", kOk);
    EXPECT_EQ(dial("55"), 0);
}

TEST_F(ModemTest, SilentModemShowsItsFailureForFiveSecondsAtRealSpeed)
{
    utility_set_delay_scale(1.0);
    double failed_at = 0;
    std::string button;
    watch([&] {
        if (!failed_at && dial_status() == "[140]") {
            failed_at = now();
            button = dial_button();
        }
    });
    const double start = now();
    EXPECT_EQ(dial("55", 20), MODEM_NOT_FOUND);
    const double end = now();
    // Half a second of initialisation, then five polls a second apart.
    EXPECT_GE(failed_at - start, 5.5);
    EXPECT_LT(failed_at - start, 6.2);
    EXPECT_EQ(button, "[5]");
    EXPECT_GE(end - failed_at, 4.9);
    EXPECT_LT(end - failed_at, 5.5);
    EXPECT_EQ(Modem_Conectado, 0);
    EXPECT_EQ(modem_dial_panel, 0);
    EXPECT_LT(GetInQLen(kPort), 0);
}

TEST_F(ModemTest, CancelWhileInitialisingHangsUp)
{
    watch([] {
        if (modem_dial_panel && dial_status() == "[141]")
            ui_test_commit(modem_dial_panel, modem_dial_button);
    });
    EXPECT_EQ(dial("55"), MODEM_CANCELLED);
    EXPECT_EQ(Modem_Conectado, 0);
    EXPECT_EQ(modem_dial_panel, 0);
    EXPECT_LT(GetInQLen(kPort), 0);
    EXPECT_EQ(last_phone_picture(), "phone_c.ico");
}

TEST_F(ModemTest, NumberWithOtherThanDialCharactersIsNotSent)
{
    peer.on_line("AT", kOk);
    press_exit_when_failed();
    for (const char *number : {"123;H0", "12\r+++ATH", "1&2", "55555ATH"}) {
        peer.clear();
        failure_status.clear();
        EXPECT_EQ(dial(number), MODEM_ERROR) << number;
        EXPECT_EQ(failure_status, "[149]") << number;
        EXPECT_EQ(peer.received(), "") << number;
        EXPECT_EQ(Modem_Conectado, 0);
    }
}

TEST_F(ModemTest, LongChatterStillEndsInAResult)
{
    peer.on_line("ATD", std::string(500, '.') + "\r\nCONNECT 2400\r\n");
    peer.on_line("AT", std::string(300, 'x') + kOk);
    EXPECT_EQ(dial("55"), 2400);
}

TEST_F(ModemTest, InactivityTimerHangsUpAfterThreeMinutes)
{
    peer.on_line("ATD", "\r\nCONNECT 9600\r\n");
    peer.on_line("AT", kOk);
    ASSERT_EQ(dial("55"), 9600);
    snprintf(Telefono_Anterior, sizeof Telefono_Anterior, "55");
    int enabled = 0;
    double interval = 0;
    ASSERT_GE(ui_test_timer_state(modem_inactivity_panel, modem_inactivity_timer, &enabled, &interval), 0);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(interval, 180.0);

    EXPECT_EQ(ui_test_timer_tick(modem_inactivity_panel, modem_inactivity_timer), 1);
    EXPECT_EQ(Modem_Conectado, 0);
    EXPECT_STREQ(Telefono_Anterior, "");
    EXPECT_LT(GetInQLen(kPort), 0);
    ui_test_timer_state(modem_inactivity_panel, modem_inactivity_timer, &enabled, &interval);
    EXPECT_EQ(enabled, 0);
}

TEST_F(ModemTest, PhoneIconMenuHangsUp)
{
    const int icons = ui_test_tray_icon_count();
    VEXO_CLIENTE = 1;
    EXPECT_EQ(Vexo_GEN_Presenta_iconos_comunicaciones(), 1);
    VEXO_CLIENTE = 0;
    EXPECT_EQ(ui_test_tray_icon_count(), icons + 1) << "relay-client mode installs no phone icon";

    ASSERT_GE(OpenComConfig(kPort, "", kBaud, 0, 8, 1, 512, 512), 0);
    Puerto_Anterior = kPort;
    ui_test_clear_tray_pictures();
    EXPECT_EQ(ui_test_pick_tray_menu(icono_modem_barra_tareas, 1), 1);
    EXPECT_EQ(ui_test_tray_picture_count(), 0) << "the exit item does nothing";
    EXPECT_GE(GetInQLen(kPort), 0);

    // Hangs up even when no call is marked as up.
    ASSERT_EQ(Modem_Conectado, 0);
    EXPECT_EQ(ui_test_pick_tray_menu(icono_modem_barra_tareas, 3), 1);
    EXPECT_EQ(last_phone_picture(), "phone_c.ico");
    EXPECT_EQ(Modem_Conectado, 0);
    EXPECT_LT(GetInQLen(kPort), 0);
}

class ModemExchangeTest : public ModemTest {
protected:
    int read_registers(int baud, const char *number)
    {
        unsigned char request[16] = {kAddress, 4, 0, 10, 0, 1};
        snprintf(phone, sizeof phone, "%s", number);
        const DialDeadline giving_up(kDialDeadline);
        return Vexo_TransmitirDatos(kPort, request, 6, reply, baud, phone, 1, 0, nullptr, 0);
    }
    static constexpr uint8_t kAddress = 3;
    sim::Sim sim;
    char phone[20] = "";
    unsigned char reply[JBUS_REPLY_SIZE] = {};
};

TEST_F(ModemExchangeTest, CallStaysUpAcrossExchanges)
{
    sim.set_address(kAddress);
    sim.set_input_registers(10, {0x0102});
    peer.on_line("ATD", "\r\nCONNECT 9600\r\n");
    peer.on_line("AT", kOk);
    peer.bridge_to(sim.start_pty());

    ASSERT_EQ(read_registers(kBaud, "555 0"), 0);
    EXPECT_STREQ(phone, "555");
    EXPECT_EQ(reply[3], 0x01);
    EXPECT_EQ(reply[4], 0x02);
    EXPECT_STREQ(Telefono_Anterior, "555");
    EXPECT_EQ(Puerto_Anterior, kPort);
    EXPECT_EQ(Velocidad_Anterior, kBaud);
    const size_t lines = peer.lines().size();

    // A counted reply on the call restarts the inactivity timer.
    SetCtrlAttribute(modem_inactivity_panel, modem_inactivity_timer, ATTR_ENABLED, 0);
    ASSERT_EQ(read_registers(kBaud, "555"), 0);
    EXPECT_EQ(peer.lines().size(), lines) << "no second dial while the call is up";
    int enabled = 0;
    double interval = 0;
    ui_test_timer_state(modem_inactivity_panel, modem_inactivity_timer, &enabled, &interval);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(sim.request_count(), 2u);
    EXPECT_EQ(Modem_Conectado, 1);
    EXPECT_GE(GetInQLen(kPort), 0);

    // Another number hangs up first, then dials it (here a modem on a line of its own).
    SerialPeer second;
    sim::Sim other;
    other.set_address(kAddress);
    other.set_input_registers(10, {0x0304});
    second.on_line("ATD", "\r\nCONNECT 9600\r\n");
    second.on_line("AT", kOk);
    second.bridge_to(other.start_pty());
    rs232_set_device(kPort, second.path().c_str());
    ASSERT_EQ(read_registers(kBaud, "556"), 0);
    EXPECT_EQ(reply[3], 0x03);
    EXPECT_STREQ(Telefono_Anterior, "556");
    ASSERT_FALSE(second.lines().empty());
    EXPECT_EQ(second.lines().back(), "ATDT556");
    Vexo_Colgar_Modem();
}

TEST_F(ModemExchangeTest, CallWhosePortIsGoneFailsToWriteTwice)
{
    // The exchanges believe a call is up on a port that nothing holds open.
    Modem_Conectado = 1;
    snprintf(Telefono_Anterior, sizeof Telefono_Anterior, "555");
    Puerto_Anterior = kPort;
    Velocidad_Anterior = kBaud;
    EXPECT_EQ(read_registers(kBaud, "555"), 1);
    EXPECT_TRUE(peer.received().empty());
    EXPECT_EQ(take_link_log(), "[23] (3)\n");
    EXPECT_EQ(Modem_Conectado, 1) << "a failed exchange leaves the call to its hang-up";
}

TEST_F(ModemExchangeTest, SpeedOtherThanAskedHangsUp)
{
    peer.on_line("ATD", "\r\nCONNECT 2400\r\n");
    peer.on_line("AT", kOk);
    std::string shown;
    watch([&] {
        if (message_popup_panel) {
            // The popup's text is the control made just before its button.
            char text[256] = "";
            ui_test_text(message_popup_panel, message_popup_button - 1, text, sizeof text);
            shown = text;
            ui_test_commit(message_popup_panel, message_popup_button);
        }
    });
    EXPECT_EQ(read_registers(kBaud, "555"), 1);
    EXPECT_EQ(shown, "[226]\n(9600)") << "the refused speed is shown whatever the display switch";
    EXPECT_EQ(Modem_Conectado, 0);
    EXPECT_LT(GetInQLen(kPort), 0);
    EXPECT_EQ(take_link_log(), "") << "the refused speed is no link error";
}

} // namespace
