#include "screens/principal.h"

#include "link/modbus_transporte.h"
#include "link/semaforo.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/userint.h"
#include "platform/wintools/wintools.h"
#include "screens/callbacks.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "services/idioma.h"
#include "services/programa.h"

#include <cstdio>
#include <iterator>

int Velocidad = 0;
int Modo = 0;
int Bits = 0, Paridad = 0, Stops = 0;
unsigned char Identidad = 0;
char IP[16] = "";
int TCP_Puerto = 0;
char Telefono[20] = "";
int Panel_Principal = 0;

namespace {

// The controls the connection switch reads and dims; the two main panels differ in three.
struct SwitchControls {
    int on_off, speed, mode;
};
constexpr SwitchControls kKlv6400Switch = {PRINCIPAL_INTERRUPTOR, PRINCIPAL_VELOCIDAD, PRINCIPAL_MODO};
constexpr SwitchControls kBxn9Switch = {BXN9_PRINCIPAL_INTERRUPTOR, BXN9_PRINCIPAL_VELOCIDAD, BXN9_PRINCIPAL_MODO};

struct Framing {
    int bits, parity, stops;
};
constexpr Framing kFramings[] = {{8, 0, 1}, {8, 1, 1}, {8, 2, 1}, {8, 0, 2}};

void dim(int panel, int control, int dimmed) { SetCtrlAttribute(panel, control, ATTR_DIMMED, dimmed); }

void dim_serial_controls(int panel, const SwitchControls &c, int dimmed)
{
    dim(panel, c.mode, dimmed);
    dim(panel, c.speed, dimmed);
    dim(panel, PRINCIPAL_PUERTO, dimmed);
}

void dim_tcp_controls(int panel, int dimmed)
{
    dim(panel, PRINCIPAL_IP, dimmed);
    dim(panel, PRINCIPAL_TCP_PUERTO, dimmed);
}

void switch_link(int panel, const SwitchControls &c);

// The switch that opened the link, turned off when the link is lost for good.
int lost_link_panel = 0;
const SwitchControls *lost_link_switch = nullptr;

void link_lost(void)
{
    if (!lost_link_switch)
        return;
    // Named before the switch closes the port, while the port still stands for its device.
    char text[320];
    if (Puerto != kTcpPortControl) {
        char device[256];
        rs232_device_name(Puerto, device, sizeof device);
        std::snprintf(text, sizeof text, "%s\n(COM%d, %s)", etiqueta[LABEL_COM_PORT_ERROR], Puerto, device);
    }
    // As if the user had turned the switch off: the settings come back and the link closes.
    SetCtrlVal(lost_link_panel, lost_link_switch->on_off, 0);
    switch_link(lost_link_panel, *lost_link_switch);
    if (Puerto == kTcpPortControl)
        MessagePopup(translated("TCP Client"), etiqueta[LABEL_TCP_SERVER_DISCONNECTED]);
    else
        MessagePopup(etiqueta[LABEL_PORT], text);
}

void watch_for_loss(int panel, const SwitchControls &c)
{
    lost_link_panel = panel;
    lost_link_switch = &c;
    modbus_on_link_lost(link_lost);
}

void switch_link(int panel, const SwitchControls &c)
{
    GetCtrlVal(panel, PRINCIPAL_IDENTIDAD, &Identidad);
    int on = 0;
    GetCtrlVal(panel, c.on_off, &on);
    if (on != 1) {
        dim_serial_controls(panel, c, 0);
        dim_tcp_controls(panel, 0);
        Vexo_Cerrar_Puerto(Puerto);
        return;
    }
    GetCtrlVal(panel, PRINCIPAL_PUERTO, &Puerto);
    GetCtrlVal(panel, c.speed, &Velocidad);
    GetCtrlVal(panel, c.mode, &Modo);
    if (Puerto == kTcpPortControl) {
        dim_serial_controls(panel, c, 1);
        dim_tcp_controls(panel, 0);
        GetCtrlVal(panel, PRINCIPAL_IP, IP);
        GetCtrlVal(panel, PRINCIPAL_TCP_PUERTO, &TCP_Puerto);
        watch_for_loss(panel, c);
        if (Vexo_Abrir_Puerto(Puerto, Velocidad, Bits, Paridad, Stops, static_cast<unsigned short>(TCP_Puerto), IP) <
            0)
            MessagePopup(translated("TCP Client"), translated("Connection to server failed !"));
        return;
    }
    // A choice outside the table leaves the framing as it was.
    if (Modo >= 0 && Modo < static_cast<int>(std::size(kFramings))) {
        Bits = kFramings[Modo].bits;
        Paridad = kFramings[Modo].parity;
        Stops = kFramings[Modo].stops;
    }
    TCP_Puerto = 0;
    IP[0] = '\0';
    watch_for_loss(panel, c);
    int status = Vexo_Abrir_Puerto(Puerto, Velocidad, Bits, Paridad, Stops, static_cast<unsigned short>(TCP_Puerto), IP);
    if (status < 0)
        MessagePopup(translated("Apertura del Puerto"), GetRS232ErrorString(status));
    dim_serial_controls(panel, c, 0);
    dim_tcp_controls(panel, 1);
}

// The About box last shown; its close discards it, so that each request loads a fresh one.
int about_panel = 0;

void show_about(int panel, const char *file, int resource, const char *line1, const char *line2)
{
    about_panel = LoadPanel(panel, file, resource);
    if (about_panel < 0) {
        report_load_failure();
        return;
    }
    SetPanelAttribute(about_panel, ATTR_TITLE, etiqueta[LABEL_INFORMATION]);
    SetCtrlVal(about_panel, ACERCA_DE_PROGRAMA, NOMBRE_PROGRAMA);
    SetCtrlVal(about_panel, ACERCA_DE_LINEA_1, translated(line1));
    SetCtrlVal(about_panel, ACERCA_DE_LINEA_2, translated(line2));
    put_shared_captions(file, resource, about_panel);
    // Return closes it, as it closes a message popup.
    SetPanelAttribute(about_panel, ATTR_DEFAULT_CTRL, ACERCA_DE_ACEPTAR);
    InstallPopup(about_panel);
}

void close_about(void)
{
    RemovePopup(0);
    if (about_panel > 0)
        DiscardPanel(about_panel);
    about_panel = 0;
}

}  // namespace

void KLV6400_Comunicaciones_On_Off(int panel) { switch_link(panel, kKlv6400Switch); }

void BXN9_Comunicaciones_On_Off(int panel) { switch_link(panel, kBxn9Switch); }

int run_program(int argc, char *argv[])
{
    // The user interface has said on standard error why it cannot start; the status says it failed.
    if (InitCVIRTEEx(argc, argv, nullptr) == 0)
        return 1;
    register_callback_table();
    auto load_main_panel = [] {
        Panel_Principal = LoadPanel(0, KLV6400_UIR, PANEL_PRINCIPAL);
        if (Panel_Principal < 0) {
            // Without its main panel the program has nothing to show: the loader's "file:line: what"
            // tells whoever started it what to mend.
            std::fprintf(stderr, "%s\n", ui_last_error());
            return false;
        }
        SetCtrlVal(Panel_Principal, PRINCIPAL_INTERRUPTOR, 0);
        return true;
    };
    if (!load_main_panel())
        return 1;
    etiqueta = Vexo_AsignarIdioma();
    if (!etiqueta) {
        // The main panel is never shown; it goes with the process.
        DiscardPanel(Panel_Principal);
        return -1;
    }
    // Its own texts were put in as it loaded, before a language was chosen: loaded again, it
    // shows them in the chosen one.
    DiscardPanel(Panel_Principal);
    if (!load_main_panel())
        return 1;
    KLV6400_Poner_Etiquetas_PRINCIPAL(Panel_Principal, etiqueta);
    put_shared_captions(KLV6400_UIR, PANEL_PRINCIPAL, Panel_Principal);
    Vexo_GEN_Presenta_iconos_comunicaciones_solo_semaforo();
    int status = DisplayPanel(Panel_Principal);
    if (status >= 0)
        status = RunUserInterface();
    if (status >= 0)
        WT_RemoveSysTrayIcon(icono_comunicaciones_barra_tareas);
    if (Panel_Principal > 0)
        DiscardPanel(Panel_Principal);
    return 0;
}

int panelCB(int, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        QuitUserInterface(0);
    return 0;
}

int Terminar_Programa(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        QuitUserInterface(0);
    return 0;
}

int KLV6400_Cambia_Idioma_ESP(int, int, void *, int)
{
    KLV6400_Selecciona_Idioma_ESP();
    return 0;
}
int KLV6400_Cambia_Idioma_ENG(int, int, void *, int)
{
    KLV6400_Selecciona_Idioma_ENG();
    return 0;
}
int KLV6400_Cambia_Idioma_ALE(int, int, void *, int)
{
    KLV6400_Selecciona_Idioma_ALE();
    return 0;
}
int KLV6400_Cambia_Idioma_POR(int, int, void *, int)
{
    KLV6400_Selecciona_Idioma_POR();
    return 0;
}
int KLV6400_Cambia_Idioma_ITA(int, int, void *, int)
{
    KLV6400_Selecciona_Idioma_ITA();
    return 0;
}

int KLV6400_Pantalla_HELP(int menuBar, int, void *, int panel)
{
    KLV6400_Visualiza_Pantalla_AcercaDe(menuBar, panel);
    return 0;
}

int KLV6400_Terminar_Help(int, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        KLV6400_Terminar_Visualizar_AcercaDe();
    return 0;
}

// The About boxes' OK button leaves them as their close box does.
int KLV6400_Aceptar_Help(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        KLV6400_Terminar_Visualizar_AcercaDe();
    return 0;
}

int KLV6400_Seleccionar_Puerto(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        KLV6400_Comunicaciones_On_Off(panel);
    return 0;
}

void KLV6400_Visualiza_Pantalla_AcercaDe(int, int panel)
{
    show_about(panel, KLV6400_UIR, PANEL_ACERCA_DE, "Three-phase network analysers",
               "Configuration and monitoring over Modbus");
}

void KLV6400_Terminar_Visualizar_AcercaDe(void) { close_about(); }

void BXN9_Visualiza_Pantalla_AcercaDe(int, int panel)
{
    show_about(panel, BXN9_UIR, BXN9_PANEL_ACERCA_DE, "BXN9 network analysers and expansion modules",
               "Configuration and monitoring over Modbus");
}

void BXN9_Terminar_Visualizar_AcercaDe(void) { close_about(); }
