#pragma once
// The harmonics screen (panel 9), opened from the main panel, and the harmonics graph (panel 8)
// opened from it. The table screen polls the fundamentals and the harmonics block into three
// tables; the graph polls the same block through the paced reader and draws it as six curves.
// Both stop polling after a failed read; closing the graph restarts the table's polling.
#include "screens/controles.h"

// The screens' panels; stale once their screen has closed, until it opens again.
extern int Panel_Harmonicos;
extern int Panel_Harmonicos_Grafico;

int KLV6400_Harmonicos(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Harmonicos_Visualizar_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                        int eventData2);
int KLV6400_Terminar_Harmonicos(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2);
int KLV6400_Harmonicos_Modo_Grafico(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2);
int KLV6400_Harmonicos_Modo_Grafico_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                          int eventData2);
int KLV6400_Terminar_Harmonicos_Grafico(int panel, int control, int event, void *callbackData, int eventData1,
                                        int eventData2);

// Panel 9.
#define HARMONICOS_CONTROLS(X)          \
    X(HARMONICOS_TABLA, 3, Table)       \
    X(HARMONICOS_TIMER, 6, Timer)       \
    X(HARMONICOS_FUNDAMENTAL, 7, Table) \
    X(HARMONICOS_THD, 8, Table)         \
    X(HARMONICOS_CERRAR, 10, Button)    \
    X(HARMONICOS_GRAFICO, 11, Button)   \
    X(HARMONICOS_EXPORTAR, 12, Button)
// Panel 8.
#define HARMONICOS_GRAFICO_CONTROLS(X)         \
    X(HARMONICOS_GRAFICO_TIMER, 3, Timer)      \
    X(HARMONICOS_GRAFICO_CORRIENTES, 4, Graph) \
    X(HARMONICOS_GRAFICO_CERRAR, 5, Button)    \
    X(HARMONICOS_GRAFICO_TENSIONES, 9, Graph)
enum { HARMONICOS_CONTROLS(CONTROL_NAME) };
enum { HARMONICOS_GRAFICO_CONTROLS(CONTROL_NAME) };
