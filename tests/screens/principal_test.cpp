// Start-up and its exit codes, the main panel's callbacks, the connection switch against the
// simulated instrument (TCP, a pty, and the failures a user meets), and the About boxes.
#include "tests/screens/screens_fixture.h"

#include "instruments/bxn9/bxn9_instantaneas.h"
#include "platform/ui/uir_format.h"
#include "platform/utility/utility.h"
#include "services/programa.h"
#include "tests/services/inside_loop.h"
#include "tests/sim/maps.h"
#include "tests/support/loop_steps.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace screens_test;

namespace {

std::string program_folder()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string s = path;
    return s.substr(0, s.rfind('/'));
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string stored_language()
{
    char path[64], value[16] = "";
    language_key_path(path, sizeof path);
    unsigned size = 0;
    if (WT_RegReadString(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME, reinterpret_cast<unsigned char *>(value),
                         sizeof value, &size) != WT_REG_OK)
        return "<missing>";
    return value;
}

// The newest panel installed as a popup, 0 when none.
int newest_popup_panel(int from)
{
    int found = 0;
    for (int h = from; h < from + 1000; h++)
        if (ui_test_is_modal(h) == 1)
            found = h;
    return found;
}

// The program makes its own main panel.
class Programa : public ScreenTest {
protected:
    void SetUp() override
    {
        ui_test_clear_popups();
        Panel_Principal = 0;
    }
    // The program as main starts it, with actions run from inside its loops.
    int run(std::vector<std::function<void()>> steps)
    {
        LoopSteps inside(std::move(steps));
        static char arg0[] = "klv6401";
        static char *argv[] = {arg0, nullptr};
        return run_program(1, argv);
    }
};

TEST_F(Programa, StartsInTheStoredLanguageAndEndsWithZeroOnClose)
{
    store_language("2");
    int icons = ui_test_tray_icon_count();
    int main = 0;
    bool shown = false;
    std::string port, language, switchValue;
    int rc = run({
        [&] {
            main = Panel_Principal;
            shown = ui_test_is_visible(main) == 1;
            port = label_of(main, PRINCIPAL_PUERTO);
            char name[64] = "";
            ui_test_menu_name(main, 2, name, sizeof name);
            language = name;
            EXPECT_EQ(ui_test_tray_icon_count(), icons + 1);
            EXPECT_EQ(value_of(main, PRINCIPAL_INTERRUPTOR), 0);
        },
        [&] { ui_test_close_panel(Panel_Principal); },
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(port, "Port");
    EXPECT_EQ(language, "Language");
    EXPECT_EQ(ui_test_tray_icon_count(), icons);
    EXPECT_EQ(ui_test_panel_exists(main), 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

// The main panel is loaded before the language is known; what the user sees of it, its own
// texts as well as the label table's, is in the stored language all the same.
TEST_F(Programa, TheMainPanelsOwnTextsComeInTheStoredLanguage)
{
    store_language("4");
    std::vector<UiTestShownText> modes;
    std::string port;
    int rc = run({
        [&] {
            port = label_of(Panel_Principal, PRINCIPAL_PUERTO);
            ui_test_shown_texts(Panel_Principal, PRINCIPAL_MODO, modes);
        },
        [&] { ui_test_close_panel(Panel_Principal); },
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(port, "Porta");
    std::vector<std::string> items;
    for (const UiTestShownText &t : modes)
        if (t.what.rfind("item", 0) == 0)
            items.push_back(t.text);
    EXPECT_EQ(items, (std::vector<std::string>{"8 bits, sem paridade, 1 stop", "8 bits, paridade ímpar, 1 stop",
                                               "8 bits, paridade par, 1 stop", "8 bits, sem paridade, 2 stop"}));
}

TEST_F(Programa, TheExitButtonEndsWithZero)
{
    store_language("2");
    EXPECT_EQ(run({[] { ui_test_commit(Panel_Principal, 22); }}), 0);
    EXPECT_EQ(ui_test_panel_exists(Panel_Principal), 0);
}

// The window manager's close of the dialog's window (its close button, Alt+F4) and Escape leave
// it as its Quit button does.
TEST_F(Programa, WithoutAStoredLanguageTheDialogAsksAndEachWayOfQuittingItEndsWithMinusOne)
{
    const struct {
        const char *how;
        std::function<int(int)> quit;
    } ways[] = {
        {"Quit button", [](int dialog) { return ui_test_commit(dialog, language_dialog_quit); }},
        {"window's close", ui_test_close_window},
        {"Escape", ui_test_press_escape},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.how);
        store_language(nullptr);
        int icons = ui_test_tray_icon_count();
        bool mainShown = true;
        int quitting = 0;
        bool stillAsking = false;
        int rc = run({
            [&] {
                mainShown = ui_test_is_visible(Panel_Principal) == 1;
                quitting = w.quit(language_dialog_panel);
            },
            // Only while the dialog still asks.
            [&] {
                stillAsking = true;
                ui_test_commit(language_dialog_panel, language_dialog_quit);
            },
        });
        EXPECT_EQ(quitting, 1);
        EXPECT_FALSE(stillAsking);
        EXPECT_EQ(rc, -1);
        EXPECT_FALSE(mainShown);
        EXPECT_EQ(ui_test_tray_icon_count(), icons);
        EXPECT_EQ(ui_test_popup_count(), 0);
        EXPECT_EQ(stored_language(), "<missing>");
    }
}

TEST_F(Programa, ALanguagePickedInTheDialogCaptionsTheMainPanel)
{
    store_language(nullptr);
    std::string state;
    int rc = run({
        [&] { ui_test_commit_value(language_dialog_panel, language_dialog_ring, 3); },
        [&] { ui_test_commit(language_dialog_panel, language_dialog_ok); },
        [&] { state = label_of(Panel_Principal, PRINCIPAL_INTERRUPTOR); },
        [&] { ui_test_commit(Panel_Principal, 22); },
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(stored_language(), "3");
    EXPECT_EQ(state, label_table("3")[LABEL_STATE]);
}

// At the first start with a settings folder that anyone may write to, the choice cannot be
// stored; the picker's language is already the program's when it says so.
TEST_F(Programa, AChoiceThePickerCannotStoreIsToldInTheLanguageChosen)
{
    store_language(nullptr);
    const std::string folder = std::getenv("KLV_CONFIG_HOME");
    struct PrivateAgain {
        const std::string &folder;
        ~PrivateAgain() { chmod(folder.c_str(), 0700); }
    } private_again{folder};
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    ui_test_queue_popup_answer(1);
    // The Exit button, pressed again until it acts: while the picker or the popup shows, the
    // main panel takes no input.
    InsideLoop press_exit(InsideLoop::Repeating{}, [] { return ui_test_commit(Panel_Principal, 22) != 1; }, 0.05);
    int rc = run({
        [&] { ui_test_commit_value(language_dialog_panel, language_dialog_ring, 1); },
        [&] { ui_test_commit(language_dialog_panel, language_dialog_ok); },
    });
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Error");
    EXPECT_STREQ(ui_test_popup_message(0),
                 "No se pudieron guardar los ajustes: no se puede usar ninguna carpeta de ajustes");
    EXPECT_STREQ(ui_test_popup_button(0, 1), "Aceptar");
}

// A resource file that is damaged or lacks the main panel ends the program with a non-zero
// status and the loader's "file:line: what" on standard error, before anything is shown.
TEST_F(Programa, AResourceFileThatCannotGiveTheMainPanelEndsWithItsErrorOnStandardError)
{
    store_language("2");
    const struct {
        const char *what, *file, *said;
    } cases[] = {
        {"damaged line", "panel 25 title=\"KLV6401\" width=624 height=408\n  control 2 nonsense\nend\n",
         KLV6400_UIR ":2: "},
        {"no main panel", "panel 28\nend\n", KLV6400_UIR},
    };
    std::string folder = std::string(wt_config_dir()) + "/bad-uir";
    MakeDir(folder.c_str());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder + "/" KLV6400_UIR) << c.file;
        std::string errors = folder + "/stderr.txt";
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
        int panels = ui_test_panel_count();
        std::fflush(stderr);
        int saved = dup(2);
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
        int rc = run({});
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        ASSERT_EQ(chdir(previous), 0);
        EXPECT_NE(rc, 0);
        EXPECT_LT(Panel_Principal, 0);
        EXPECT_EQ(ui_test_panel_count(), panels);
        EXPECT_EQ(ui_test_popup_count(), 0);
        std::string said = read_file(errors);
        EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

// Without any display the program ends as a failed start of the user interface: a failure's
// status (as a main panel that cannot be loaded gives), one line on standard error, no window.
TEST(ProgramaSinPantalla, EndsWithAFailureStatusAndOneLine)
{
    std::string program = program_folder() + "/klv6401";
    ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
    std::string err = std::string(wt_config_dir()) + "/stderr.txt";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string text = read_file(err);
    EXPECT_NE(text.find("no display"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

// Every panel of both resource files loads with the program's callback table.
TEST(Recursos, EveryPanelOfBothFilesLoads)
{
    start_ui();
    for (const char *file : {KLV6400_UIR, BXN9_UIR}) {
        std::vector<int> ids;
        std::string error;
        uir::Callbacks table;
        table.entries = callback_table(&table.count);
        ASSERT_EQ(uir::check_file(read_file(program_folder() + "/" + file), file, table, ids, error), 0) << error;
        EXPECT_GT(ids.size(), 1u);
        for (int id : ids) {
            int panel = LoadPanel(0, file, id);
            EXPECT_GT(panel, 0) << file << " panel " << id << ": " << ui_last_error();
            DiscardPanel(panel);
        }
    }
}

// ---- The connection switch -----------------------------------------------------------------

class Interruptor : public ScreenTest {
protected:
    void SetUp() override
    {
        sim::load_bxn9(sim_);
        load_main();
    }
    void TearDown() override { finish(); }
    void expect_dimmed(int panel, std::vector<int> dimmed, std::vector<int> undimmed)
    {
        for (int c : dimmed)
            EXPECT_EQ(ui_test_is_dimmed(panel, c), 1) << "control " << c;
        for (int c : undimmed)
            EXPECT_EQ(ui_test_is_dimmed(panel, c), 0) << "control " << c;
    }
    int read_once()
    {
        float values[30];
        return Vexo_BXN9_LeerDatosInstantaneos(Puerto, Identidad, values, Telefono, TCP_Puerto, IP);
    }
    // A loopback port that nothing listens on.
    uint16_t closed_port()
    {
        sim::Sim other;
        uint16_t port = other.start_tcp(0);
        other.stop();
        return port;
    }
    void popups_are(std::vector<std::pair<std::string, std::string>> expected)
    {
        std::vector<std::pair<std::string, std::string>> shown;
        for (int i = 0; i < ui_test_popup_count(); i++)
            shown.push_back({ui_test_popup_title(i), ui_test_popup_message(i)});
        EXPECT_EQ(shown, expected);
    }
};

TEST_F(Interruptor, TcpLinkDimsTheSerialControlsAndCarriesTransactions)
{
    sim_.set_address(9);
    connect(main_, sim_, Link::Tcp);
    EXPECT_EQ(Puerto, kTcpLinkSelector);
    EXPECT_EQ(Identidad, 9);
    EXPECT_STREQ(IP, "127.0.0.1");
    EXPECT_GT(TCP_Puerto, 0);
    expect_dimmed(main_, {20, 19, 2}, {4, 5});
    EXPECT_EQ(read_once(), 1);

    // Off: every setting control comes back, the link closes, and the address is read again.
    ui_test_commit_value(main_, PRINCIPAL_IDENTIDAD, 12);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0), 1);
    EXPECT_EQ(Identidad, 12);
    expect_dimmed(main_, {}, {20, 19, 2, 4, 5});
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_NE(read_once(), 1);
}

// The instrument closes the connection: the next read connects again. When it cannot, the switch
// turns itself off, as the user would, and says why; later reads fail quietly.
TEST_F(Interruptor, ALostTcpLinkTurnsTheSwitchOffAndSaysSo)
{
    connect(main_, sim_, Link::Tcp);
    EXPECT_EQ(read_once(), 1);
    sim_.push_fault(sim::Fault::drop());
    EXPECT_NE(read_once(), 1);
    EXPECT_EQ(read_once(), 1);
    EXPECT_EQ(sim_.connections(), 2);
    EXPECT_EQ(value_of(main_, PRINCIPAL_INTERRUPTOR), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);

    sim_.stop();
    ui_test_queue_popup_answer(1);
    EXPECT_NE(read_once(), 1);
    EXPECT_EQ(value_of(main_, PRINCIPAL_INTERRUPTOR), 0);
    expect_dimmed(main_, {}, {20, 19, 2, 4, 5});
    popups_are({{"TCP Client", "TCP/IP server disconnected"}});
    EXPECT_NE(read_once(), 1);
    EXPECT_EQ(ui_test_popup_count(), 1);
}

// Puerto 100 is the TCP link with Modbus TCP framing (the ring offers 99 only, but the selector
// is the link's): its loss is told as the TCP link's, not as serial port COM100's.
TEST_F(Interruptor, ALostLinkOnTheModbusTcpSelectorIsToldAsTheTcpLinks)
{
    uint16_t port = sim_.start_tcp(0, sim::Framing::Mbap);
    ASSERT_NE(port, 0);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_PUERTO, kTcpLinkSelector), 1);
    ASSERT_EQ(ui_test_commit_text(main_, PRINCIPAL_IP, "127.0.0.1"), 1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_TCP_PUERTO, port), 1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_IDENTIDAD, sim_.address()), 1);
    ui_test_clear_popups();
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    popups_are({});
    Puerto = kModbusTcpSelector;
    EXPECT_EQ(read_once(), 1);

    sim_.stop();
    ui_test_queue_popup_answer(1);
    EXPECT_NE(read_once(), 1);
    EXPECT_EQ(value_of(main_, PRINCIPAL_INTERRUPTOR), 0);
    popups_are({{"TCP Client", "TCP/IP server disconnected"}});
}

// The serial device goes away (the far end of the terminal closes, as an unplugged adapter would):
// the switch turns itself off and names the port; turned on again, the link works.
TEST_F(Interruptor, ASerialDeviceThatGoesAwayTurnsTheSwitchOffAndSaysSo)
{
    connect(main_, sim_, Link::Pty);
    EXPECT_EQ(read_once(), 1);
    char device[256];
    rs232_device_name(kPtyPort, device, sizeof device);

    sim_.stop();
    ui_test_queue_popup_answer(1);
    EXPECT_NE(read_once(), 1);
    EXPECT_EQ(value_of(main_, PRINCIPAL_INTERRUPTOR), 0);
    expect_dimmed(main_, {}, {20, 19, 2, 4, 5});
    popups_are({{"Port", "COM port error.\n(COM1, " + std::string(device) + ")"}});
    EXPECT_NE(read_once(), 1);
    EXPECT_EQ(ui_test_popup_count(), 1);

    connect(main_, sim_, Link::Pty);
    EXPECT_EQ(read_once(), 1);
}

TEST_F(Interruptor, SerialLinkOverAPtyEmptiesTheTcpSettings)
{
    connect(main_, sim_, Link::Pty);
    EXPECT_EQ(Puerto, kPtyPort);
    EXPECT_EQ(Velocidad, 19200);
    EXPECT_EQ(Bits, 8);
    EXPECT_EQ(Paridad, 0);
    EXPECT_EQ(Stops, 1);
    EXPECT_STREQ(IP, "");
    EXPECT_EQ(TCP_Puerto, 0);
    expect_dimmed(main_, {4, 5}, {20, 19, 2});
    EXPECT_EQ(read_once(), 1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0), 1);
    expect_dimmed(main_, {}, {20, 19, 2, 4, 5});
}

TEST_F(Interruptor, AClosedTcpPortShowsItsPopupAndLeavesTheSwitchOn)
{
    ui_test_commit_value(main_, PRINCIPAL_PUERTO, kTcpLinkSelector);
    ui_test_commit_text(main_, PRINCIPAL_IP, "127.0.0.1");
    ui_test_commit_value(main_, PRINCIPAL_TCP_PUERTO, closed_port());
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    popups_are({{"TCP Client", "Connection to server failed !"}});
    EXPECT_EQ(value_of(main_, PRINCIPAL_INTERRUPTOR), 1);
    expect_dimmed(main_, {20, 19, 2}, {4, 5});
    EXPECT_NE(read_once(), 1);

    ui_test_clear_popups();
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0), 1);
    EXPECT_EQ(ui_test_popup_count(), 0);
    expect_dimmed(main_, {}, {20, 19, 2, 4, 5});
}

TEST_F(Interruptor, ASerialDeviceThatDoesNotExistShowsTheSerialLibrarysText)
{
    rs232_set_device(7, "/nonexistent/klv-tty");
    ui_test_commit_value(main_, PRINCIPAL_PUERTO, 7);
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Opening the port");  // in English
    EXPECT_STREQ(ui_test_popup_message(0), GetRS232ErrorString(ReturnRS232Err()));
    EXPECT_NE(std::string(ui_test_popup_message(0)).find("/nonexistent/klv-tty"), std::string::npos);
    EXPECT_EQ(value_of(main_, PRINCIPAL_INTERRUPTOR), 1);
    expect_dimmed(main_, {4, 5}, {20, 19, 2});
    rs232_set_device(7, nullptr);
}

// The serial layer's words come in the chosen language; the system's reason stays as it gives it.
TEST_F(Interruptor, ASerialPortThatDoesNotOpenIsToldInTheChosenLanguage)
{
    ChosenLanguage german("3");
    rs232_set_device(7, "/nonexistent/klv-tty");
    ui_test_commit_value(main_, PRINCIPAL_PUERTO, 7);
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    rs232_set_device(7, nullptr);
    popups_are({{"Öffnen der Schnittstelle", "Keine serielle Schnittstelle gefunden: COM7, /nonexistent/klv-tty: " +
                                                  std::string(std::strerror(ENOENT))}});
    ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0);

    // A framing the serial layer refuses names what it refused in the same language.
    SetCtrlVal(main_, PRINCIPAL_MODO, 4);
    Bits = Paridad = Stops = 0;
    std::string path = sim_.start_pty();
    rs232_set_device(kPtyPort, path.c_str());
    ui_test_commit_value(main_, PRINCIPAL_PUERTO, kPtyPort);
    ui_test_clear_popups();
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    rs232_set_device(kPtyPort, nullptr);
    popups_are({{"Öffnen der Schnittstelle", "Ungültiger Schnittstellenparameter: 0 Datenbits (5 bis 8 zulässig)"}});
    ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0);
}

TEST_F(Interruptor, AModeOutsideTheTableKeepsTheFramingItHad)
{
    std::string path = sim_.start_pty();
    rs232_set_device(kPtyPort, path.c_str());
    ui_test_commit_value(main_, PRINCIPAL_PUERTO, kPtyPort);

    // As on the first opening: no framing chosen yet, so the serial library gets zeros.
    Bits = Paridad = Stops = 0;
    SetCtrlVal(main_, PRINCIPAL_MODO, 4);
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    EXPECT_EQ(Modo, 4);
    EXPECT_EQ(Bits, 0);
    EXPECT_EQ(Paridad, 0);
    EXPECT_EQ(Stops, 0);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Opening the port");  // in English
    EXPECT_STREQ(ui_test_popup_message(0), GetRS232ErrorString(kRs232InvalidParameter));
    expect_dimmed(main_, {4, 5}, {20, 19, 2});
    ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0);

    // After a valid choice, mode 4 opens with that framing.
    ui_test_commit_value(main_, PRINCIPAL_MODO, 3);
    ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1);
    ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 0);
    ui_test_clear_popups();
    SetCtrlVal(main_, PRINCIPAL_MODO, 4);
    ASSERT_EQ(ui_test_commit_value(main_, PRINCIPAL_INTERRUPTOR, 1), 1);
    EXPECT_EQ(ui_test_popup_count(), 0) << ui_test_popup_message(0);
    EXPECT_EQ(Bits, 8);
    EXPECT_EQ(Paridad, 0);
    EXPECT_EQ(Stops, 2);
}

TEST_F(Interruptor, TheBxn9TwinUsesItsOwnSwitchBaudAndModeControls)
{
    int bxn9 = LoadPanel(0, BXN9_UIR, BXN9_PANEL_PRINCIPAL);
    ASSERT_GT(bxn9, 0) << ui_last_error();
    SetCtrlVal(bxn9, PRINCIPAL_PUERTO, kTcpLinkSelector);
    SetCtrlVal(bxn9, PRINCIPAL_IP, "127.0.0.1");
    SetCtrlVal(bxn9, PRINCIPAL_TCP_PUERTO, closed_port());
    SetCtrlVal(bxn9, PRINCIPAL_IDENTIDAD, 33);
    SetCtrlVal(bxn9, BXN9_PRINCIPAL_INTERRUPTOR, 1);
    ui_test_queue_popup_answer(1);
    BXN9_Comunicaciones_On_Off(bxn9);
    popups_are({{"TCP Client", "Connection to server failed !"}});
    EXPECT_EQ(Identidad, 33);
    expect_dimmed(bxn9, {17, 16, 2}, {4, 5});

    std::string path = sim_.start_pty();
    rs232_set_device(kPtyPort, path.c_str());
    SetCtrlVal(bxn9, BXN9_PRINCIPAL_INTERRUPTOR, 0);
    BXN9_Comunicaciones_On_Off(bxn9);
    SetCtrlVal(bxn9, PRINCIPAL_PUERTO, kPtyPort);
    SetCtrlVal(bxn9, BXN9_PRINCIPAL_VELOCIDAD, 9600);
    SetCtrlVal(bxn9, BXN9_PRINCIPAL_MODO, 3);
    SetCtrlVal(bxn9, PRINCIPAL_IDENTIDAD, sim_.address());
    SetCtrlVal(bxn9, BXN9_PRINCIPAL_INTERRUPTOR, 1);
    ui_test_clear_popups();
    BXN9_Comunicaciones_On_Off(bxn9);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(Velocidad, 9600);
    EXPECT_EQ(Stops, 2);
    expect_dimmed(bxn9, {4, 5}, {17, 16, 2});
    EXPECT_EQ(read_once(), 1);
    SetCtrlVal(bxn9, BXN9_PRINCIPAL_INTERRUPTOR, 0);
    BXN9_Comunicaciones_On_Off(bxn9);
    DiscardPanel(bxn9);
}

// ---- Menu items and the About boxes ---------------------------------------------------------

TEST_F(Interruptor, TheAboutItemShowsAFreshAboutBoxEachTime)
{
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(ui_test_pick_menu(main_, 9), 1);
        int about = newest_popup_panel(main_);
        ASSERT_GT(about, 0);
        EXPECT_EQ(title_of(about), "Information");
        EXPECT_EQ(text_of(about, 4), NOMBRE_PROGRAMA);
        EXPECT_EQ(ui_test_commit(main_, 22), 0);  // the box is modal
        if (const char *dir = std::getenv("KLV_UI_SHOTS"))
            ui_test_grab_panel(about, (std::string(dir) + "/panel-10.png").c_str());
        EXPECT_EQ(ui_test_is_ctrl_visible(about, ACERCA_DE_ACEPTAR), 1);
        EXPECT_EQ(label_of(about, ACERCA_DE_ACEPTAR), "OK");
        ASSERT_EQ(ui_test_close_panel(about), 1);
        EXPECT_EQ(ui_test_panel_exists(about), 0);
        EXPECT_EQ(newest_popup_panel(main_), 0);
    }
    // Escape, Return (OK is the default button) and the OK button leave it as the close box does.
    struct Way {
        const char *name;
        int (*leave)(int panel);
    };
    for (Way way : {Way{"Escape", ui_test_press_escape}, Way{"Return", ui_test_press_return},
                    Way{"OK", [](int panel) { return ui_test_commit(panel, ACERCA_DE_ACEPTAR); }}}) {
        ASSERT_EQ(ui_test_pick_menu(main_, 9), 1);
        int about = newest_popup_panel(main_);
        ASSERT_GT(about, 0);
        ASSERT_EQ(way.leave(about), 1) << way.name;
        EXPECT_EQ(ui_test_panel_exists(about), 0) << way.name;
        EXPECT_EQ(newest_popup_panel(main_), 0);
        EXPECT_EQ(ui_test_is_modal(main_), 0);
    }

    BXN9_Visualiza_Pantalla_AcercaDe(0, main_);
    int about = newest_popup_panel(main_);
    ASSERT_GT(about, 0);
    EXPECT_EQ(title_of(about), "Information");
    EXPECT_EQ(text_of(about, 4), NOMBRE_PROGRAMA);
    EXPECT_EQ(ui_test_is_ctrl_visible(about, ACERCA_DE_ACEPTAR), 1);
    BXN9_Terminar_Visualizar_AcercaDe();
    EXPECT_EQ(ui_test_panel_exists(about), 0);
    EXPECT_EQ(ui_test_is_modal(main_), 0);
    EXPECT_EQ(ui_test_commit_value(main_, PRINCIPAL_IDENTIDAD, 3), 1);
}

TEST_F(Interruptor, TheLanguageItemsChangeTheStoredLanguage)
{
    struct Item {
        int menuItem;
        const char *stored;
    };
    for (Item item : {Item{3, "1"}, Item{7, "5"}, Item{4, "2"}}) {
        ui_test_clear_popups();
        ui_test_queue_popup_answer(1);
        ASSERT_EQ(ui_test_pick_menu(main_, item.menuItem), 1);
        EXPECT_EQ(stored_language(), item.stored);
        EXPECT_EQ(ui_test_popup_count(), 1);
    }
}

}  // namespace
