/*
 * Runs the events panel and the six event-class history panels opened from it. Opening the events
 * panel first reads the instrument's ten record counts, and it stays closed if that read fails.
 * Each class button opens its class screen; all six specs share Panel_Historico and have the
 * events screen as parent. A download fetches one history record per request and appends it to the
 * table. It stops on a failure, on the stop button or when the panel closes. Both clear buttons
 * read the user password, ask for confirmation, then send the erase.
 */
#include "screens/eventos.h"

#include "instruments/bxn9/bxn9_modulos.h"
#include "instruments/bxn9/bxn9_password.h"
#include "instruments/klv6400/klv6400_configuracion.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "screens/etiquetas.h"
#include "screens/exportar.h"
#include "screens/pantalla.h"
#include "screens/principal.h"
#include "services/idioma.h"

#include <cstdio>

int Panel_Eventos = 0;
int Panel_Historico = 0;

namespace {

// Control of each record count of panel 7, by count.
constexpr int kCountControl[kKlv6400RecordCountRegisterCount] = {
    EVENTOS_CUENTA_OVV, EVENTOS_CUENTA_UNDV, EVENTOS_CUENTA_OVC,  EVENTOS_CUENTA_UNDC, EVENTOS_CUENTA_OVW,
    EVENTOS_CUENTA_UNDW, EVENTOS_CUENTA_SOE, EVENTOS_CUENTA_VSAG, EVENTOS_CUENTA_VOFF, EVENTOS_CUENTA_VSWELL,
};

// Serves as the events screen's read-before-display step. It returns -1 without touching the panel
// when the read fails, and 1 after all ten counts are set. For example, count 3 (UNDC) comes from
// byte 6 and goes to EVENTOS_CUENTA_UNDC.
int read_record_counts(int panel)
{
    unsigned char Numero_Records[kKlv6400RecordCountBytes];
    if (Vexo_KLV6400_Leer_Numero_Records(Puerto, Identidad, Numero_Records, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    // Each count is the high byte of its register; the low bytes carry nothing.
    for (int k = 0; k < kKlv6400RecordCountRegisterCount; k++)
        SetCtrlVal(panel, kCountControl[k], Numero_Records[2 * k]);
    return 1;
}

constexpr ScreenSpec kEventRecordScreen = {
    .resource = PANEL_EVENTOS,
    .panel = &Panel_Eventos,
    .read_before_display = read_record_counts,
};

// Builds the spec shared by all six class screens; only the resource differs. Every one stores its
// panel in Panel_Historico and leaves all timers as they are, both its own and its parent's.
constexpr ScreenSpec history_screen(int resource)
{
    return {
        .resource = resource,
        .panel = &Panel_Historico,
        .filler = nullptr,
        .timer = 0,
        .on_open = TimerStep::Leave,
        .interval = 0,
        .on_close = TimerStep::Leave,
        .parent = &kEventRecordScreen,
        .parent_on_open = TimerStep::Leave,
        .parent_on_close = TimerStep::Leave,
        .read_before_display = nullptr,
    };
}

// One event class: its panel, its history file and the divisor of its three values.
struct EventClass {
    ScreenSpec screen;
    // History file number sent with each record request, 8 to 13 across the six classes.
    int file;
    // For example, a word of 2305 in a voltage class (scale 10) is meant to read 230.5.
    double scale;
};
constexpr EventClass kOVV = {history_screen(PANEL_HISTORICO_OVV), 8, 10};
constexpr EventClass kUNDV = {history_screen(PANEL_HISTORICO_UNDV), 9, 10};
constexpr EventClass kOVC = {history_screen(PANEL_HISTORICO_OVC), 10, 1000};
constexpr EventClass kUNDC = {history_screen(PANEL_HISTORICO_UNDC), 11, 1000};
constexpr EventClass kOVW = {history_screen(PANEL_HISTORICO_OVW), 12, 1};
constexpr EventClass kUNDW = {history_screen(PANEL_HISTORICO_UNDW), 13, 1};

// Bytes of one history record: twelve byte fields, then three words, high byte first.
constexpr int kRecordRegisters = 9;
// 12 byte fields plus 3 two-byte words make 18 bytes, which is exactly the 9 registers read per
// record.
constexpr int kByteFields = 12;
constexpr int kValueFields = 3;

// The stop button is left out of this list, so it stays usable while records arrive.
constexpr int kDimmedControls[] = {HISTORICO_DESCARGAR, HISTORICO_EXPORTAR, HISTORICO_BORRAR,
                                       HISTORICO_CERRAR};

void dim_while_downloading(int panel, int dimmed)
{
    for (int control : kDimmedControls)
        SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed);
}

// Appends one row at the end and takes its index from the row count, because table rows and
// columns start at 1. Bytes 0 to 11 fill columns 1 to 12. Value v is built from bytes 12+2v and
// 13+2v and goes to column 13+v; for example, v=2 uses bytes 16 and 17 and fills column 15.
void add_record_row(int panel, const unsigned char *record, double scale)
{
    InsertTableRows(panel, HISTORICO_TABLA, -1, 1);
    int row = 0;
    GetNumTableRows(panel, HISTORICO_TABLA, &row);
    for (int k = 0; k < kByteFields; k++)
        SetTableCellVal(panel, HISTORICO_TABLA, MakePoint(k + 1, row), record[k]);
    for (int v = 0; v < kValueFields; v++) {
        const unsigned char *bytes = record + kByteFields + 2 * v;
        show_value(panel, ValueSlot{v, HISTORICO_TABLA, kByteFields + 1 + v, row, scale},
                   conversion_word(bytes[0], bytes[1]));
    }
}

// Commits queued before the download began (its own button's among them, and whatever the main
// panel took earlier) are no press of the stop control.
void forget_pending_events()
{
    int panel = 0, control = 0;
    // Drains the queue until it is empty, so the first poll inside the loop sees only new events.
    while (GetUserEvent(VAL_NO_WAIT, &panel, &control) != EVENT_NONE) {
    }
}

bool panel_is_open(int panel)
{
    int visible = 0;
    // Only the return status matters: a negative status is taken to mean the panel no longer
    // exists.
    return GetPanelAttribute(panel, ATTR_VISIBLE, &visible) >= 0;
}

// Record numbers start at 0 and advance after each request. A time-out steps back and retries the
// same record, and each success resets the retry budget. For example, three time-outs in a row
// take tries_left from 3 to 0 and end the download. Any other non-1 result ends it at once.
void download_records(int panel, const EventClass &kind)
{
    forget_pending_events();
    int record = 0;
    int tries_left = kHistoryAttempts;
    bool go_on = true;
    // A panel closed through its close box while records arrive ends the download too.
    while (go_on && panel_is_open(panel)) {
        Delay(kHistoryPause);
        unsigned char Registro_Historico[2 * kRecordRegisters];
        int result = Vexo_BXN9_LecturaHistoricosXK1(Puerto, Identidad, Registro_Historico, kind.file,
                                                       record, kRecordRegisters, Telefono, TCP_Puerto, IP);
        record++;
        if (result == 1) {
            tries_left = kHistoryAttempts;
            dim_while_downloading(panel, 1);
            add_record_row(panel, Registro_Historico, kind.scale);
        } else if (result == -4) {
            // Only a TCP reply time-out is worth asking for the same record again.
            record--;
            if (--tries_left <= 0)
                go_on = false;
        } else {
            go_on = false;
        }
        ProcessSystemEvents();
        int event_panel = 0, control = 0;
        // Each poll takes one event off the queue, and only a commit of the stop control acts on
        // it; other events taken here are not passed on.
        if (GetUserEvent(VAL_NO_WAIT, &event_panel, &control) == EVENT_COMMIT && control == HISTORICO_PARAR)
            go_on = false;
    }
    dim_while_downloading(panel, 0);
}

int open_event_class(int panel, int event, const EventClass &kind)
{
    if (event == EVENT_COMMIT)
        open_screen(kind.screen, panel);
    return 0;
}

int download_event_class(int panel, int event, const EventClass &kind)
{
    if (event == EVENT_COMMIT)
        download_records(panel, kind);
    return 0;
}

// Reads the user password and asks whether to go on: 1 with the password, 0 when the read
// failed (nothing is asked then) or the answer was no.
int read_password_and_confirm(unsigned short *password)
{
    unsigned char stored[2];
    if (Vexo_BXN9_LeerPasswordUsuario(Puerto, Identidad, stored, Telefono, TCP_Puerto, IP) != 1)
        return 0;
    char title[kCaptionRoom];
    std::snprintf(title, sizeof title, "XK1. RESET %s", etiqueta[218]);
    if (ConfirmPopup(title, etiqueta[151]) != 1)
        return 0;
    *password = conversion_word(stored[0], stored[1]);
    return 1;
}

// The result of the erase request is not checked.
void clear_histories()
{
    unsigned short password = 0;
    if (read_password_and_confirm(&password) == 1)
        Vexo_BXN9_XK1BorrarRegistros(Puerto, Identidad, password, Telefono, TCP_Puerto, IP);
}

}  // namespace

int KLV6400_Eventos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kEventRecordScreen, panel);
    return 0;
}

int KLV6400_Terminar_Eventos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kEventRecordScreen, panel);
    return 0;
}

int KLV6400_Eventos_OVV(int panel, int, int event, void *, int, int) { return open_event_class(panel, event, kOVV); }
int KLV6400_Eventos_UNDV(int panel, int, int event, void *, int, int) { return open_event_class(panel, event, kUNDV); }
int KLV6400_Eventos_OVC(int panel, int, int event, void *, int, int) { return open_event_class(panel, event, kOVC); }
int KLV6400_Eventos_UNDC(int panel, int, int event, void *, int, int) { return open_event_class(panel, event, kUNDC); }
int KLV6400_Eventos_OVW(int panel, int, int event, void *, int, int) { return open_event_class(panel, event, kOVW); }
int KLV6400_Eventos_UNDW(int panel, int, int event, void *, int, int) { return open_event_class(panel, event, kUNDW); }

int KLV6400_Eventos_Descargar_OVV(int panel, int, int event, void *, int, int)
{
    return download_event_class(panel, event, kOVV);
}
int KLV6400_Eventos_Descargar_UNDV(int panel, int, int event, void *, int, int)
{
    return download_event_class(panel, event, kUNDV);
}
int KLV6400_Eventos_Descargar_OVC(int panel, int, int event, void *, int, int)
{
    return download_event_class(panel, event, kOVC);
}
int KLV6400_Eventos_Descargar_UNDC(int panel, int, int event, void *, int, int)
{
    return download_event_class(panel, event, kUNDC);
}
int KLV6400_Eventos_Descargar_OVW(int panel, int, int event, void *, int, int)
{
    return download_event_class(panel, event, kOVW);
}
int KLV6400_Eventos_Descargar_UNDW(int panel, int, int event, void *, int, int)
{
    return download_event_class(panel, event, kUNDW);
}

// Any class spec would do here, because all six share the same panel variable and the same parent.
int KLV6400_Eventos_Terminar_HISTORICO(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    release_export_objects();
    // Every class screen closes the same way: back to the events panel.
    close_screen(kOVV.screen, panel);
    return 0;
}

int KLV6400_Borrar_Eventos(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        clear_histories();
    return 0;
}

int KLV6400_Borrar_Historicos(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        clear_histories();
    return 0;
}

// These five callbacks return 0 for every event.
int KLV6400_Eventos_SOE(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_SOE_Terminar(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_VSAG(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_VOFF(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_VSWELL(int, int, int, void *, int, int) { return 0; }
