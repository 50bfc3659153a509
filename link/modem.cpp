/*
 * Dials a modem on a serial port behind a modal panel with a Cancel button, and hangs it up on
 * request, on cancel or after inactivity. Vexo_Conectar_con_modem writes the initialisation
 * commands and "AT", then polls the input queue once a second into a ModemReply until "OK" comes;
 * it then dials and waits up to 300 s for "CONNECT" or a failure word. A failure shows its cause
 * on the panel for up to five seconds. State is shared through module globals: Modem_Cancelado,
 * set by the Cancel button and at the end of a failure's display, is polled between steps, and
 * Modem_Conectado decides whether a hang-up closes Puerto_Anterior. Each step restarts a 180 s
 * inactivity timer whose tick hangs up.
 */
#include "link/modem.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "link/byte_link.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/idioma.h"
#include "services/programa.h"

// Set to 1 as a dial starts, before anything answers, and cleared by every hang-up.
int Modem_Conectado = 0;
char Telefono_Anterior[20] = "";
// The port Vexo_Colgar_Modem flushes and closes, not the port a dial was given.
int Puerto_Anterior = 0;
int Velocidad_Anterior = 0;
// Cleared as each dial starts. Set by the Cancel button's callback and at the end of a failure's
// display.
int Modem_Cancelado = 0;
int icono_modem_barra_tareas = 0;
// When non-zero, the icon setup installs only the link-activity icon and returns this value.
int VEXO_CLIENTE = 0;
int Traza_Decimal = 0;
int Traza_Hexadecimal = 0;

int modem_dial_panel = 0;
int modem_dial_status = 0;
int modem_dial_button = 0;
int modem_inactivity_panel = 0;
int modem_inactivity_timer = 0;

namespace {

const char kPhonePanelPicture[] = "phone_a.ico";
const char kPhoneDialling[] = "phone_b.ico";
const char kPhoneIdle[] = "phone_c.ico";

// Compared with the data of a tray menu pick. The hang-up entry is the third item the icon setup
// inserts, after exit and a separator.
constexpr int kHangUpItem = 3;
// Each reset of the inactivity timer restarts this countdown from its full length.
constexpr double kInactivitySeconds = 180.0;

constexpr double kModemTimeout = 5.0;     // serial time-out of every command
constexpr double kOkWait = 5.0;           // for "OK" after the initialisation
constexpr double kResultWait = 300.0;     // for the result of the dial
constexpr double kPollPause = 1.0;        // the input queue is looked at once per second
constexpr double kFailureShown = 5.0;     // a failed dial's cause stays on the panel
constexpr double kHangUpPause = 0.1;
constexpr double kConnectedPause = 1.0;
// While the failure is shown, events are processed in small steps rather than in a busy loop.
constexpr double kDisplayStep = 0.01;
const char kCarriageReturn = 13;

// Each command is followed by its pause before the next one is written. No answer to these
// commands is read.
struct InitCommand {
    const char *command;
    double pause;
};
constexpr InitCommand kInitCommands[] = {{"ATZ0", 0.2}, {"ATQ0", 0.1}, {"ATV1", 0.1}, {"ATX4", 0.1}};

constexpr int kReplySize = 208;

// The modem's output during one dial, its latest characters kept when it says more than fits.
struct ModemReply {
    char text[kReplySize] = "";
    int length = 0;

    // Called before the dial so that earlier output no longer holds result words.
    void clear()
    {
        length = 0;
        text[0] = '\0';
    }
    // NUL bytes are skipped so strstr sees the whole text. At 207 characters the oldest one is
    // shifted out: text[1..206] moves down to 0..205, and the new byte lands at 206.
    void append(const char *bytes, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (bytes[i] == '\0')
                continue;
            if (length == kReplySize - 1) {
                memmove(text, text + 1, kReplySize - 2);
                --length;
            }
            text[length++] = bytes[i];
        }
        text[length] = '\0';
    }
    // Matches the word anywhere in the kept text, including inside a longer word.
    bool has(const char *word) const { return strstr(text, word) != nullptr; }
};

constexpr int kStatusSize = 304;
// A dial command of 63 characters or more is refused before any command is written.
constexpr int kCommandSize = 64;

// Dial-up panel layout (pixels).
constexpr int kPanelHeight = 88, kPanelWidth = 298;
constexpr int kPictureTop = 15, kPictureLeft = 20;
constexpr int kStatusTop = 20, kStatusLeft = 78, kStatusWidth = 200, kStatusHeight = 35;
constexpr int kButtonTop = 54, kButtonLeft = 213, kButtonWidth = 75;

void show_phone(const char *picture)
{
    WT_SetTrayIconAttr(icono_modem_barra_tareas, ATTR_TRAY_ICON_IMAGE, picture);
}

// The modem's serial line: every command and every read of its answers has the same time-out.
SerialLink modem_line(int port)
{
    return SerialLink(port, kModemTimeout);
}

bool tracing()
{
    return Traza_Decimal || Traza_Hexadecimal;
}

void show_status(const char *text)
{
    SetCtrlVal(modem_dial_panel, modem_dial_status, text);
}

// Takes what the input queue holds now, without waiting for more.
void read_waiting(int port, ModemReply &reply)
{
    // Reads only what was queued when called, in chunks of up to 208 bytes; later bytes wait for
    // the next poll. It stops at the first read that returns nothing.
    int waiting = GetInQLen(port);
    while (waiting > 0) {
        char chunk[kReplySize];
        const int wanted = waiting < static_cast<int>(sizeof chunk) ? waiting : static_cast<int>(sizeof chunk);
        const int got = modem_line(port).read_exactly(chunk, wanted);
        if (got <= 0)
            break;
        reply.append(chunk, got);
        waiting -= got;
    }
}

// Example: "ATZ0" formats to 5 bytes and goes out whole. A dial command let through (62 characters
// at most) formats to 63 bytes, which still fits the 64-byte line with its carriage return.
void write_command(int port, const char *command)
{
    char line[kCommandSize];
    // snprintf counts what the whole command would take: only what the line holds goes out.
    const int formatted = snprintf(line, sizeof line, "%s%c", command, kCarriageReturn);
    const int held = static_cast<int>(sizeof line) - 1;
    if (formatted > 0)
        modem_line(port).write_all(line, formatted < held ? formatted : held);
}

// A number the modem may dial: a dial command cannot be smuggled in with it.
bool dialable(const char *phone)
{
    for (const char *c = phone; *c; ++c) {
        if (isdigit(static_cast<unsigned char>(*c)) || strchr("*#+, ", *c) || strchr("PTWptw", *c))
            continue;
        return false;
    }
    return true;
}

void build_dial_panel()
{
    // A new panel is built on every dial; close_dial_panel or the Cancel callback discards it.
    modem_dial_panel = NewPanel(0, etiqueta[LABEL_MODEM], VAL_AUTO_CENTER, VAL_AUTO_CENTER, kPanelHeight, kPanelWidth);
    SetPanelAttribute(modem_dial_panel, ATTR_TOP, VAL_AUTO_CENTER);
    SetPanelAttribute(modem_dial_panel, ATTR_LEFT, VAL_AUTO_CENTER);
    const int picture = NewCtrl(modem_dial_panel, CTRL_PICTURE, "", kPictureTop, kPictureLeft);
    SetCtrlAttribute(modem_dial_panel, picture, ATTR_IMAGE_FILE, kPhonePanelPicture);
    SetCtrlAttribute(modem_dial_panel, picture, ATTR_PICTURE_1290, 0);
    SetCtrlAttribute(modem_dial_panel, picture, ATTR_PICTURE_1291, VAL_TRANSPARENT);
    SetCtrlAttribute(modem_dial_panel, picture, ATTR_PICTURE_1292, 0);
    modem_dial_status = NewCtrl(modem_dial_panel, CTRL_TEXT_MSG, "", kStatusTop, kStatusLeft);
    SetCtrlAttribute(modem_dial_panel, modem_dial_status, ATTR_SIZE_TO_TEXT, 0);
    SetCtrlAttribute(modem_dial_panel, modem_dial_status, ATTR_WIDTH, kStatusWidth);
    SetCtrlAttribute(modem_dial_panel, modem_dial_status, ATTR_HEIGHT, kStatusHeight);
    modem_dial_button = NewCtrl(modem_dial_panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_CANCEL], kButtonTop, kButtonLeft);
    SetCtrlAttribute(modem_dial_panel, modem_dial_button, ATTR_WIDTH, kButtonWidth);
    // The button's callback hangs up and sets Modem_Cancelado.
    InstallCtrlCallback(modem_dial_panel, modem_dial_button, cancelar_modem_conectado, nullptr);
}

void close_dial_panel()
{
    RemovePopup(0);
    DiscardPanel(modem_dial_panel);
    modem_dial_panel = 0;
}

// Processes pending events; true when the user pressed the panel's button meanwhile.
bool cancelled()
{
    // Only during this event processing can the Cancel callback or the inactivity timer run.
    ProcessSystemEvents();
    return Modem_Cancelado != 0;
}

// Shows the cause, relabels the button Exit, and holds until the display ends or is cancelled.
// Either way Modem_Cancelado ends up set, and the cause is returned.
int dial_failure(int label, int cause)
{
    show_status(etiqueta[label]);
    SetCtrlAttribute(modem_dial_panel, modem_dial_button, ATTR_LABEL_TEXT, etiqueta[LABEL_EXIT]);
    retardo_de_salida();
    return cause;
}

struct ResultWord {
    const char *word;
    int cause;
    int label;
};
// In the order they are decided: a failure word wins over "CONNECT".
constexpr ResultWord kFailureWords[] = {
    {"BUSY", MODEM_BUSY, LABEL_NUMBER_BUSY},
    {"NO ANSWER", MODEM_NO_ANSWER, LABEL_NO_ANSWER_FROM_MODEM},
    {"NO DIALTONE", MODEM_NO_DIALTONE, LABEL_NO_DIAL_TONE},
    {"NO DIAL TONE", MODEM_NO_DIALTONE, LABEL_NO_DIAL_TONE},
    {"NO CARRIER", MODEM_NO_CARRIER, LABEL_NO_CARRIER},
    {"ERROR", MODEM_ERROR, LABEL_CANNOT_CONNECT_MODEM},
};
const char kConnect[] = "CONNECT";
// Example: "CONNECT 33600/ARQ" copies " 33600/A", and atoi gives 33600. A bare "CONNECT" gives 0.
constexpr int kSpeedCharacters = 8;

// Polls the input queue once per second until the answer has arrived or the wait runs out.
// MODEM_CANCELLED, 1 when the answer arrived, 0 when the time ran out.
int wait_for(int port, double seconds, ModemReply &reply, bool (*arrived)(const ModemReply &))
{
    const double start = Timer();
    double elapsed = 0.0;
    do {
        Delay(kPollPause);
        if (cancelled())
            return MODEM_CANCELLED;
        if (GetInQLen(port) > 0)
            read_waiting(port, reply);
        if (arrived(reply))
            return 1;
        elapsed = Timer() - start;
    } while (elapsed < seconds);
    return 0;
}

bool ok_arrived(const ModemReply &reply)
{
    return reply.has("OK");
}

// Any result word ends the wait; which one counts is decided afterwards.
bool dial_result_arrived(const ModemReply &reply)
{
    if (reply.has(kConnect))
        return true;
    for (const ResultWord &failure : kFailureWords)
        if (reply.has(failure.word))
            return true;
    return false;
}

int connected_speed(const ModemReply &reply)
{
    char digits[kSpeedCharacters + 1] = "";
    const char *after = strstr(reply.text, kConnect);
    if (after)
        snprintf(digits, sizeof digits, "%s", after + strlen(kConnect));
    return atoi(digits);
}

} // namespace

// Returns the connected speed (0 when "CONNECT" carries none) or a MODEM_ cause.
int Vexo_Conectar_con_modem(int port, const char *phone)
{
    Resetea_inactividad_modem();
    Modem_Conectado = 1;
    show_phone(kPhoneDialling);
    SetMouseCursor(VAL_DEFAULT_CURSOR);

    build_dial_panel();
    InstallPopup(modem_dial_panel);
    Modem_Cancelado = 0;
    show_status(etiqueta[LABEL_SEARCHING_MODEM]);

    char command[kCommandSize];
    // Numbers beginning with '6' are dialled with ATD, all others with ATDT.
    const char *dial_format = phone[0] == '6' ? "ATD%s" : "ATDT%s";
    const int command_length = snprintf(command, sizeof command, dial_format, phone);
    // The panel is already up, so a refused number still goes through the failure display.
    if (!dialable(phone) || command_length >= static_cast<int>(sizeof command) - 1)
        return dial_failure(LABEL_CANNOT_CONNECT_MODEM, MODEM_ERROR);

    for (const InitCommand &init : kInitCommands) {
        write_command(port, init.command);
        Delay(init.pause);
    }

    modem_line(port).flush();
    write_command(port, "AT");
    if (cancelled())
        return MODEM_CANCELLED;

    ModemReply reply;
    const int ok = wait_for(port, kOkWait, reply, ok_arrived);
    if (ok == MODEM_CANCELLED)
        return MODEM_CANCELLED;
    if (tracing())
        printf("Respuesta inicialización del módem : %s\n", reply.text);
    if (!ok)
        return dial_failure(LABEL_MODEM_NOT_FOUND, MODEM_NOT_FOUND);

    Resetea_inactividad_modem();
    show_status(etiqueta[LABEL_MODEM_FOUND]);
    modem_line(port).flush();
    if (cancelled())
        return MODEM_CANCELLED;

    modem_line(port).flush();
    write_command(port, command);
    char status[kStatusSize];
    snprintf(status, sizeof status, "%s %s", etiqueta[LABEL_DIALLING], phone);
    show_status(status);
    reply.clear();
    // The inactivity timer is restarted even when the dial is cancelled here.
    const bool stop = cancelled();
    Resetea_inactividad_modem();
    if (stop)
        return MODEM_CANCELLED;

    const int result = wait_for(port, kResultWait, reply, dial_result_arrived);
    if (result == MODEM_CANCELLED)
        return MODEM_CANCELLED;
    if (tracing())
        printf("Respuesta módem : %s\n", reply.text);
    if (!result)
        return dial_failure(LABEL_TIMEOUT_ERROR, MODEM_TIMEOUT);
    // Failure words are checked in table order, so a reply holding both "NO CARRIER" and "CONNECT"
    // fails.
    for (const ResultWord &failure : kFailureWords)
        if (reply.has(failure.word))
            return dial_failure(failure.label, failure.cause);

    Resetea_inactividad_modem();
    const int speed = connected_speed(reply);
    snprintf(status, sizeof status, "%s %i bps", etiqueta[LABEL_CONNECTING], speed);
    show_status(status);
    if (cancelled())
        return MODEM_CANCELLED;
    // The inactivity timer's hang-up, which can run during any event processing, clears the flag
    // without cancelling the dial. This line marks the call as up again.
    Modem_Conectado = 1;
    modem_line(port).flush();
    Delay(kConnectedPause);
    close_dial_panel();
    Resetea_inactividad_modem();
    return speed;
}

// Only a call marked as up is flushed and closed. The icon, the last number and the flag are reset
// every time, so a second hang-up closes nothing.
void Vexo_Colgar_Modem(void)
{
    if (Modem_Conectado) {
        modem_line(Puerto_Anterior).flush();
        CloseCom(Puerto_Anterior);
    }
    Delay(kHangUpPause);
    show_phone(kPhoneIdle);
    Telefono_Anterior[0] = '\0';
    Modem_Conectado = 0;
}

int Vexo_Estado_del_Modem(void)
{
    return Modem_Conectado;
}

// Creates a hidden panel and timer on first use. If the panel cannot be created it gives up and
// tries again on the next call. Each call re-enables the timer and restarts its 180 s.
void Resetea_inactividad_modem(void)
{
    if (modem_inactivity_panel <= 0) {
        modem_inactivity_panel = NewPanel(0, "", 0, 0, 100, 100);
        if (modem_inactivity_panel <= 0) {
            modem_inactivity_panel = 0;
            return;
        }
        modem_inactivity_timer = NewCtrl(modem_inactivity_panel, CTRL_TIMER, "", 0, 0);
        InstallCtrlCallback(modem_inactivity_panel, modem_inactivity_timer, deshabilita_timer_inactividad_modem,
                            nullptr);
    }
    SetCtrlAttribute(modem_inactivity_panel, modem_inactivity_timer, ATTR_ENABLED, 1);
    SetCtrlAttribute(modem_inactivity_panel, modem_inactivity_timer, ATTR_INTERVAL, kInactivitySeconds);
    ResetTimer(modem_inactivity_panel, modem_inactivity_timer);
}

// The first tick hangs up and disables the timer, so it fires once per reset.
int deshabilita_timer_inactividad_modem(int panel, int control, int event, void *, int, int)
{
    if (event == EVENT_TIMER_TICK) {
        Vexo_Colgar_Modem();
        SetCtrlAttribute(panel, control, ATTR_ENABLED, 0);
    }
    return 0;
}

// The dial's next cancelled() check turns the flag set here into MODEM_CANCELLED.
int cancelar_modem_conectado(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT) {
        Vexo_Colgar_Modem();
        RemovePopup(0);
        DiscardPanel(panel);
        if (panel == modem_dial_panel)
            modem_dial_panel = 0;
        Modem_Cancelado = 1;
    }
    return 0;
}

void retardo_de_salida(void)
{
    const double start = Timer();
    while (Timer() - start < kFailureShown) {
        ProcessSystemEvents();
        // The Cancel callback has already hung up and discarded the panel, so nothing is left to
        // do.
        if (Modem_Cancelado)
            return;
        Delay(kDisplayStep);
    }
    Vexo_Colgar_Modem();
    close_dial_panel();
    Modem_Cancelado = 1;
}

// The phone icon's menu, through the tray callback it shares with the link-activity icon: the
// hang-up item (3) hangs up, whether or not a call is marked as up; every other pick is ignored.
namespace {
void modem_tray_menu_pick(int event, int data)
{
    if (event == EVENT_TRAY_MENU_ITEM && data == kHangUpItem) {
        // Marking the call as up makes Vexo_Colgar_Modem flush and close Puerto_Anterior.
        Modem_Conectado = 1;
        Vexo_Colgar_Modem();
    }
}
} // namespace

// Returns the status of the last tray call; the statuses of the earlier calls are overwritten.
int Vexo_GEN_Presenta_iconos_comunicaciones(void)
{
    int status = Vexo_GEN_Presenta_iconos_comunicaciones_solo_semaforo();
    if (VEXO_CLIENTE)
        return VEXO_CLIENTE;
    status = WT_InstallSysTrayIcon(kPhoneIdle, NOMBRE_PROGRAMA, Hace_nada_con_el_icono_de_tareas,
                                   &icono_modem_barra_tareas);
    status = WT_AttachTrayIconMenu(icono_modem_barra_tareas);
    int item = 0;
    status = WT_InsertTrayIconMenuItem(icono_modem_barra_tareas, etiqueta[LABEL_EXIT], &item);
    status = WT_InsertTrayIconMenuItem(icono_modem_barra_tareas, nullptr, &item);
    status = WT_InsertTrayIconMenuItem(icono_modem_barra_tareas, etiqueta[LABEL_HANG_UP], &item);
    status = WT_SetTrayIconMenuAttr(icono_modem_barra_tareas, ATTR_TRAY_MENU_ON_LEFT_CLICK, 1);
    link_icon_on_menu_pick(modem_tray_menu_pick);
    return status;
}
