#pragma once
// Start-up, the main panel, the connection switch and the About boxes.
#include "screens/controles.h"

// Connection settings: written only by the connection switch from the main panel's controls, and
// passed by every screen to every instrument command. Puerto, the link selector, lives with the
// transport (link/modbus_transporte.h).
extern int Velocidad;             // baud rate
extern int Modo;                  // serial framing choice 0 to 3
extern int Bits, Paridad, Stops;  // derived from Modo; parity 0 none, 1 odd, 2 even
extern unsigned char Identidad;   // the instrument's slave address
extern char IP[16];               // at most 15 characters; empty on a serial link
extern int TCP_Puerto;            // 0 on a serial link
extern char Telefono[20];         // nothing sets it: always empty

// The main panel, loaded at start and discarded at exit.
extern int Panel_Principal;

// The start-up sequence and the main loop; the program's exit code (1 when the user interface
// cannot start or the main panel cannot be loaded, -1 when no label table could be built, 0
// otherwise).
int run_program(int argc, char *argv[]);

int panelCB(int panel, int event, void *callbackData, int eventData1, int eventData2);
int Terminar_Programa(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Cambia_Idioma_ESP(int menuBar, int menuItem, void *callbackData, int panel);
int KLV6400_Cambia_Idioma_ENG(int menuBar, int menuItem, void *callbackData, int panel);
int KLV6400_Cambia_Idioma_ALE(int menuBar, int menuItem, void *callbackData, int panel);
int KLV6400_Cambia_Idioma_POR(int menuBar, int menuItem, void *callbackData, int panel);
int KLV6400_Cambia_Idioma_ITA(int menuBar, int menuItem, void *callbackData, int panel);
int KLV6400_Pantalla_HELP(int menuBar, int menuItem, void *callbackData, int panel);
int KLV6400_Terminar_Help(int panel, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Aceptar_Help(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Seleccionar_Puerto(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);

// Reads the settings from the panel and opens or closes the link, as the switch stands.
void KLV6400_Comunicaciones_On_Off(int panel);
// The same on the BXN9 main panel's controls.
void BXN9_Comunicaciones_On_Off(int panel);

// The About box as a modal popup over the calling panel; the menu bar is not used.
void KLV6400_Visualiza_Pantalla_AcercaDe(int menuBar, int panel);
void KLV6400_Terminar_Visualizar_AcercaDe(void);
void BXN9_Visualiza_Pantalla_AcercaDe(int menuBar, int panel);
void BXN9_Terminar_Visualizar_AcercaDe(void);

// Main-panel controls. Both main panels hold the connection settings and the menus under the
// same numbers; the BXN9 panel differs in the rest.
#define PRINCIPAL_CONEXION_CONTROLS(X)        \
    X(PRINCIPAL_PUERTO, 2, Ring)              \
    X(PRINCIPAL_IDENTIDAD, 3, Numeric)        \
    X(PRINCIPAL_IP, 4, String)                \
    X(PRINCIPAL_TCP_PUERTO, 5, Numeric)       \
    X(PRINCIPAL_MENU_IDIOMA, 2, Menu)         \
    X(PRINCIPAL_MENU_INFORMACION, 8, Menu)
#define PRINCIPAL_CONTROLS(X)                 \
    X(PRINCIPAL_CONFIGURACION, 10, Button)    \
    X(PRINCIPAL_TOMA_DATOS, 11, Button)       \
    X(PRINCIPAL_MAX_DEMANDA, 12, Button)      \
    X(PRINCIPAL_MAXMIN, 13, Button)           \
    X(PRINCIPAL_HARMONICOS, 14, Button)       \
    X(PRINCIPAL_CALIDAD, 15, Button)          \
    X(PRINCIPAL_ENERGIAS, 16, Button)         \
    X(PRINCIPAL_MODULOS, 17, Button)          \
    X(PRINCIPAL_VELOCIDAD, 19, Ring)          \
    X(PRINCIPAL_MODO, 20, Ring)               \
    X(PRINCIPAL_INTERRUPTOR, 21, Switch)      \
    X(PRINCIPAL_SALIR, 22, Button)            \
    X(PRINCIPAL_EVENT_RECORD, 40, Button)     \
    X(PRINCIPAL_ALARMAS, 41, Button)          \
    X(PRINCIPAL_EVENTOS, 42, Button)          \
    X(PRINCIPAL_VERSIONES, 43, Button)
#define BXN9_PRINCIPAL_CONTROLS(X)                \
    X(BXN9_PRINCIPAL_CONFIGURACION, 7, Button)    \
    X(BXN9_PRINCIPAL_TOMA_DATOS, 8, Button)       \
    X(BXN9_PRINCIPAL_MAX_DEMANDA, 9, Button)      \
    X(BXN9_PRINCIPAL_MAXMIN, 10, Button)          \
    X(BXN9_PRINCIPAL_CALIDAD, 11, Button)         \
    X(BXN9_PRINCIPAL_HARMONICOS, 12, Button)      \
    X(BXN9_PRINCIPAL_ENERGIAS, 13, Button)        \
    X(BXN9_PRINCIPAL_MODULOS, 14, Button)         \
    X(BXN9_PRINCIPAL_VERSIONES, 15, Button)       \
    X(BXN9_PRINCIPAL_VELOCIDAD, 16, Ring)         \
    X(BXN9_PRINCIPAL_MODO, 17, Ring)              \
    X(BXN9_PRINCIPAL_INTERRUPTOR, 18, Switch)
// The About boxes of both files: the program's name, two lines about it, and the OK button.
#define ACERCA_DE_CONTROLS(X)            \
    X(ACERCA_DE_PROGRAMA, 4, Text)       \
    X(ACERCA_DE_LINEA_1, 3, Text)        \
    X(ACERCA_DE_LINEA_2, 5, Text)        \
    X(ACERCA_DE_ACEPTAR, 6, Button)
enum { PRINCIPAL_CONEXION_CONTROLS(CONTROL_NAME) PRINCIPAL_CONTROLS(CONTROL_NAME) };
enum { BXN9_PRINCIPAL_CONTROLS(CONTROL_NAME) };
enum { ACERCA_DE_CONTROLS(CONTROL_NAME) };
// Link selector value of the TCP client link.
constexpr int kTcpPortControl = 99;
