#pragma once
// The events screen (panel 7), opened from the main panel: how many records the instrument holds
// in each of its ten event counters, and the six event-class screens opened from it, each of
// which downloads its class's history file record by record into a table on request.
#include "screens/controles.h"

// The events panel, and the class panel opened last; stale once their screens have closed.
extern int Panel_Eventos;
extern int Panel_Historico;

int KLV6400_Eventos(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Eventos(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);

// Class screens: openers (on the events panel) and downloads (on the class panels).
int KLV6400_Eventos_OVV(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_UNDV(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_OVC(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_UNDC(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_OVW(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_UNDW(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_Descargar_OVV(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Eventos_Descargar_UNDV(int panel, int control, int event, void *callbackData, int eventData1,
                                   int eventData2);
int KLV6400_Eventos_Descargar_OVC(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Eventos_Descargar_UNDC(int panel, int control, int event, void *callbackData, int eventData1,
                                   int eventData2);
int KLV6400_Eventos_Descargar_OVW(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Eventos_Descargar_UNDW(int panel, int control, int event, void *callbackData, int eventData1,
                                   int eventData2);
// Closes whichever class screen holds the button, after closing the last export's objects.
int KLV6400_Eventos_Terminar_HISTORICO(int panel, int control, int event, void *callbackData, int eventData1,
                                       int eventData2);

// The two clears: both read the user password and ask first; then the logger's history records
// are erased.
int KLV6400_Borrar_Eventos(int panel, int control, int event, void *callbackData, int eventData1,
                           int eventData2);
int KLV6400_Borrar_Historicos(int panel, int control, int event, void *callbackData, int eventData1,
                              int eventData2);

// Event kinds this instrument keeps no history of: their buttons do nothing.
int KLV6400_Eventos_SOE(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_SOE_Terminar(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int KLV6400_Eventos_VSAG(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_VOFF(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Eventos_VSWELL(int panel, int control, int event, void *callbackData, int eventData1,
                           int eventData2);

enum {
    PANEL_EVENTOS = 7,
    PANEL_HISTORICO_OVC = 11,
    PANEL_HISTORICO_OVV = 12,
    PANEL_HISTORICO_OVW = 13,
    PANEL_HISTORICO_UNDC = 15,
    PANEL_HISTORICO_UNDV = 16,
    PANEL_HISTORICO_UNDW = 17,
};

// Events panel: the ten record counts and the close button.
#define EVENTOS_CONTROLS(X)                  \
    X(EVENTOS_CUENTA_OVV, 12, Numeric)       \
    X(EVENTOS_CUENTA_UNDV, 11, Numeric)      \
    X(EVENTOS_CUENTA_OVC, 10, Numeric)       \
    X(EVENTOS_CUENTA_UNDC, 9, Numeric)       \
    X(EVENTOS_CUENTA_OVW, 8, Numeric)        \
    X(EVENTOS_CUENTA_UNDW, 7, Numeric)       \
    X(EVENTOS_CUENTA_SOE, 13, Numeric)       \
    X(EVENTOS_CUENTA_VSAG, 5, Numeric)       \
    X(EVENTOS_CUENTA_VOFF, 3, Numeric)       \
    X(EVENTOS_CUENTA_VSWELL, 2, Numeric)     \
    X(EVENTOS_CERRAR, 14, Button)
enum { EVENTOS_CONTROLS(CONTROL_NAME) };
// Class panels, all six of one layout. The stop button stops a download; the next four are
// dimmed while records arrive.
#define HISTORICO_CONTROLS(X)             \
    X(HISTORICO_PARAR, 2, Button)         \
    X(HISTORICO_DESCARGAR, 3, Button)     \
    X(HISTORICO_EXPORTAR, 4, Button)      \
    X(HISTORICO_BORRAR, 5, Button)        \
    X(HISTORICO_CERRAR, 6, Button)        \
    X(HISTORICO_TABLA, 7, Table)
enum { HISTORICO_CONTROLS(CONTROL_NAME) };
constexpr int kHistoryColumns = 15;
// Pause before each record's request, on top of the link's own pause.
constexpr double kHistoryPause = 0.2;
// Attempts at one record while the only failure is a TCP reply time-out.
constexpr int kHistoryAttempts = 3;
