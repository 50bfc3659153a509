#pragma once
// The maxima/minima screen (panel 21) and the maximum-demand screen (panel 4), both opened from
// the main panel: each polls its table on a timer and clears the instrument's values after a
// question.
#include "screens/controles.h"

// The two screens' panels; each stale once its screen has closed, until it opens again.
extern int Panel_MaxMin;
extern int Panel_Max_Demanda;

int KLV6400_MaxMin(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Max_Min(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
int KLV6400_MaxMin_Visualizar_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2);
int KLV6400_Reset_Max_Min(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

int KLV6400_MaxDemanda(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Max_Demanda(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int KLV6400_Actualizar_Max_Demanda_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                         int eventData2);
int KLV6400_Validar_Max_Demanda(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2);
int KLV6400_Reset_Max_Demanda(int panel, int control, int event, void *callbackData, int eventData1,
                              int eventData2);

// Controls of the two panels. The maximum-demand panel's hidden table only holds column titles.
#define MAXMIN_CONTROLS(X)        \
    X(MAXMIN_TIMER, 5, Timer)     \
    X(MAXMIN_TABLA, 6, Table)     \
    X(MAXMIN_CERRAR, 7, Button)   \
    X(MAXMIN_RESET, 8, Button)    \
    X(MAXMIN_EXPORTAR, 9, Button)
#define MAX_DEMANDA_CONTROLS(X)         \
    X(MAX_DEMANDA_TITULOS, 5, Table)    \
    X(MAX_DEMANDA_TABLA, 6, Table)      \
    X(MAX_DEMANDA_TIMER, 7, Timer)      \
    X(MAX_DEMANDA_CERRAR, 8, Button)    \
    X(MAX_DEMANDA_VALIDAR, 9, Button)   \
    X(MAX_DEMANDA_RESET, 10, Button)    \
    X(MAX_DEMANDA_EXPORTAR, 11, Button)
enum { MAXMIN_CONTROLS(CONTROL_NAME) };
enum { MAX_DEMANDA_CONTROLS(CONTROL_NAME) };
// Table shapes: each column holds consecutive values of the read, from row 1.
constexpr int kMaxMinColumns = 8;
constexpr int kMaxMinRows = 15;
constexpr int kMaxDemandColumns = 6;
constexpr int kMaxDemandRows = 6;
