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
constexpr int kControlDeCuenta[KLV6400_REGS_NUMERO_RECORDS] = {
    EVENTOS_CUENTA_OVV, EVENTOS_CUENTA_UNDV, EVENTOS_CUENTA_OVC,  EVENTOS_CUENTA_UNDC, EVENTOS_CUENTA_OVW,
    EVENTOS_CUENTA_UNDW, EVENTOS_CUENTA_SOE, EVENTOS_CUENTA_VSAG, EVENTOS_CUENTA_VOFF, EVENTOS_CUENTA_VSWELL,
};

int leer_numero_records(int panel)
{
    unsigned char Numero_Records[KLV6400_BYTES_NUMERO_RECORDS];
    if (Vexo_KLV6400_Leer_Numero_Records(Puerto, Identidad, Numero_Records, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    // Each count is the high byte of its register; the low bytes carry nothing.
    for (int k = 0; k < KLV6400_REGS_NUMERO_RECORDS; k++)
        SetCtrlVal(panel, kControlDeCuenta[k], Numero_Records[2 * k]);
    return 1;
}

constexpr ScreenSpec kEventos = {
    .resource = PANEL_EVENTOS,
    .panel = &Panel_Eventos,
    .read_before_display = leer_numero_records,
};

constexpr ScreenSpec clase(int resource)
{
    return {
        .resource = resource,
        .panel = &Panel_Historico,
        .filler = nullptr,
        .timer = 0,
        .on_open = TimerStep::Leave,
        .interval = 0,
        .on_close = TimerStep::Leave,
        .parent = &kEventos,
        .parent_on_open = TimerStep::Leave,
        .parent_on_close = TimerStep::Leave,
        .read_before_display = nullptr,
    };
}

// One event class: its panel, its history file and the divisor of its three values.
struct ClaseEventos {
    ScreenSpec screen;
    int fichero;
    double escala;
};
constexpr ClaseEventos kOVV = {clase(PANEL_HISTORICO_OVV), 8, 10};
constexpr ClaseEventos kUNDV = {clase(PANEL_HISTORICO_UNDV), 9, 10};
constexpr ClaseEventos kOVC = {clase(PANEL_HISTORICO_OVC), 10, 1000};
constexpr ClaseEventos kUNDC = {clase(PANEL_HISTORICO_UNDC), 11, 1000};
constexpr ClaseEventos kOVW = {clase(PANEL_HISTORICO_OVW), 12, 1};
constexpr ClaseEventos kUNDW = {clase(PANEL_HISTORICO_UNDW), 13, 1};

// Bytes of one history record: twelve byte fields, then three words, high byte first.
constexpr int kRegistrosHistorico = 9;
constexpr int kCamposByte = 12;
constexpr int kValores = 3;

constexpr int kControlesAtenuados[] = {HISTORICO_DESCARGAR, HISTORICO_EXPORTAR, HISTORICO_BORRAR,
                                       HISTORICO_CERRAR};

void atenuar(int panel, int dimmed)
{
    for (int control : kControlesAtenuados)
        SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed);
}

void anadir_fila(int panel, const unsigned char *registro, double escala)
{
    InsertTableRows(panel, HISTORICO_TABLA, -1, 1);
    int fila = 0;
    GetNumTableRows(panel, HISTORICO_TABLA, &fila);
    for (int k = 0; k < kCamposByte; k++)
        SetTableCellVal(panel, HISTORICO_TABLA, MakePoint(k + 1, fila), registro[k]);
    for (int v = 0; v < kValores; v++) {
        const unsigned char *bytes = registro + kCamposByte + 2 * v;
        show_value(panel, ValueSlot{v, HISTORICO_TABLA, kCamposByte + 1 + v, fila, escala},
                   conversion_word(bytes[0], bytes[1]));
    }
}

// Commits queued before the download began (its own button's among them, and whatever the main
// panel took earlier) are no press of the stop control.
void olvidar_eventos_pendientes()
{
    int panel = 0, control = 0;
    while (GetUserEvent(VAL_NO_WAIT, &panel, &control) != EVENT_NONE) {
    }
}

bool panel_abierto(int panel)
{
    int visible = 0;
    return GetPanelAttribute(panel, ATTR_VISIBLE, &visible) >= 0;
}

void descargar(int panel, const ClaseEventos &clase)
{
    olvidar_eventos_pendientes();
    int registro = 0;
    int intentos = kIntentosHistorico;
    bool seguir = true;
    // A panel closed through its close box while records arrive ends the download too.
    while (seguir && panel_abierto(panel)) {
        Delay(kPausaHistorico);
        unsigned char Registro_Historico[2 * kRegistrosHistorico];
        int resultado = Vexo_BXN9_LecturaHistoricosXK1(Puerto, Identidad, Registro_Historico, clase.fichero,
                                                       registro, kRegistrosHistorico, Telefono, TCP_Puerto, IP);
        registro++;
        if (resultado == 1) {
            intentos = kIntentosHistorico;
            atenuar(panel, 1);
            anadir_fila(panel, Registro_Historico, clase.escala);
        } else if (resultado == -4) {
            // Only a TCP reply time-out is worth asking for the same record again.
            registro--;
            if (--intentos <= 0)
                seguir = false;
        } else {
            seguir = false;
        }
        ProcessSystemEvents();
        int evento_panel = 0, control = 0;
        if (GetUserEvent(VAL_NO_WAIT, &evento_panel, &control) == EVENT_COMMIT && control == HISTORICO_PARAR)
            seguir = false;
    }
    atenuar(panel, 0);
}

int abrir_clase(int panel, int event, const ClaseEventos &clase)
{
    if (event == EVENT_COMMIT)
        open_screen(clase.screen, panel);
    return 0;
}

int descargar_clase(int panel, int event, const ClaseEventos &clase)
{
    if (event == EVENT_COMMIT)
        descargar(panel, clase);
    return 0;
}

// Reads the user password and asks whether to go on: 1 with the password, 0 when the read
// failed (nothing is asked then) or the answer was no.
int password_y_confirmacion(unsigned short *password)
{
    unsigned char leido[2];
    if (Vexo_BXN9_LeerPasswordUsuario(Puerto, Identidad, leido, Telefono, TCP_Puerto, IP) != 1)
        return 0;
    char titulo[kCaptionRoom];
    std::snprintf(titulo, sizeof titulo, "XK1. RESET %s", etiqueta[218]);
    if (ConfirmPopup(titulo, etiqueta[151]) != 1)
        return 0;
    *password = conversion_word(leido[0], leido[1]);
    return 1;
}

void borrar_historicos()
{
    unsigned short password = 0;
    if (password_y_confirmacion(&password) == 1)
        Vexo_BXN9_XK1BorrarRegistros(Puerto, Identidad, password, Telefono, TCP_Puerto, IP);
}

}  // namespace

int KLV6400_Eventos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kEventos, panel);
    return 0;
}

int KLV6400_Terminar_Eventos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kEventos, panel);
    return 0;
}

int KLV6400_Eventos_OVV(int panel, int, int event, void *, int, int) { return abrir_clase(panel, event, kOVV); }
int KLV6400_Eventos_UNDV(int panel, int, int event, void *, int, int) { return abrir_clase(panel, event, kUNDV); }
int KLV6400_Eventos_OVC(int panel, int, int event, void *, int, int) { return abrir_clase(panel, event, kOVC); }
int KLV6400_Eventos_UNDC(int panel, int, int event, void *, int, int) { return abrir_clase(panel, event, kUNDC); }
int KLV6400_Eventos_OVW(int panel, int, int event, void *, int, int) { return abrir_clase(panel, event, kOVW); }
int KLV6400_Eventos_UNDW(int panel, int, int event, void *, int, int) { return abrir_clase(panel, event, kUNDW); }

int KLV6400_Eventos_Descargar_OVV(int panel, int, int event, void *, int, int)
{
    return descargar_clase(panel, event, kOVV);
}
int KLV6400_Eventos_Descargar_UNDV(int panel, int, int event, void *, int, int)
{
    return descargar_clase(panel, event, kUNDV);
}
int KLV6400_Eventos_Descargar_OVC(int panel, int, int event, void *, int, int)
{
    return descargar_clase(panel, event, kOVC);
}
int KLV6400_Eventos_Descargar_UNDC(int panel, int, int event, void *, int, int)
{
    return descargar_clase(panel, event, kUNDC);
}
int KLV6400_Eventos_Descargar_OVW(int panel, int, int event, void *, int, int)
{
    return descargar_clase(panel, event, kOVW);
}
int KLV6400_Eventos_Descargar_UNDW(int panel, int, int event, void *, int, int)
{
    return descargar_clase(panel, event, kUNDW);
}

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
        borrar_historicos();
    return 0;
}

int KLV6400_Borrar_Historicos(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        borrar_historicos();
    return 0;
}

int KLV6400_Eventos_SOE(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_SOE_Terminar(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_VSAG(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_VOFF(int, int, int, void *, int, int) { return 0; }
int KLV6400_Eventos_VSWELL(int, int, int, void *, int, int) { return 0; }
