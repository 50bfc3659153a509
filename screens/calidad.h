#pragma once
// The power-quality screen (panel 1), opened from the main panel, and the waveform screen
// (panel 23) opened from it. The quality screen polls two KLV6400 blocks and keeps polling after
// a failed read; the waveform screen plots the ticked channels of the KLV6401 waveform block and
// stops at the first failed channel. Closing the waveform screen leaves the quality screen's
// timer off: it shows its last values until it is opened again.
#include "screens/controles.h"

// The screens' panels; stale once their screen has closed, until it opens again.
extern int Panel_Calidad;
extern int Panel_Onda;

int KLV6400_Calidad(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Calidad_Visualizar_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
int KLV6400_Terminar_Visualizar_Calidad(int panel, int control, int event, void *callbackData, int eventData1,
                                        int eventData2);
int Abrir_Forma_Onda(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int Graficar_Forma_Onda(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Onda(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// The waveform panel has no caption filler, so its number lives here.
enum { PANEL_FORMA_ONDA = 23 };

// Panel 1: flicker and unbalance, the dips and swells per phase, and the three tables.
#define CALIDAD_CONTROLS(X)                        \
    X(CALIDAD_TIMER, 26, Timer)                    \
    X(CALIDAD_CERRAR, 27, Button)                  \
    X(CALIDAD_FORMA_ONDA, 28, Button)              \
    X(CALIDAD_TABLA_THD, 22, Table)                \
    X(CALIDAD_TABLA_FP, 21, Table)                 \
    X(CALIDAD_TABLA_REGISTROS, 24, Table)          \
    X(CALIDAD_PST_L1, 15, Numeric)                 \
    X(CALIDAD_PST_L2, 14, Numeric)                 \
    X(CALIDAD_PST_L3, 13, Numeric)                 \
    X(CALIDAD_PLT_L1, 12, Numeric)                 \
    X(CALIDAD_PLT_L2, 11, Numeric)                 \
    X(CALIDAD_PLT_L3, 10, Numeric)                 \
    X(CALIDAD_DESEQUILIBRIO_TENSION, 9, Numeric)   \
    X(CALIDAD_DESEQUILIBRIO_CORRIENTE, 8, Numeric) \
    X(CALIDAD_TENSION_LN_L1, 7, Numeric)           \
    X(CALIDAD_TENSION_LN_L2, 3, Numeric)           \
    X(CALIDAD_TENSION_LN_L3, 2, Numeric)           \
    X(CALIDAD_TENSION_LL_L1, 6, Numeric)           \
    X(CALIDAD_TENSION_LL_L2, 5, Numeric)           \
    X(CALIDAD_TENSION_LL_L3, 4, Numeric)
// The headings of the three groups, under the same numbers on the BXN9 family's quality panel.
#define CALIDAD_TEXTOS_CONTROLS(X)           \
    X(CALIDAD_TEXTO_FLICKER, 17, Text)       \
    X(CALIDAD_TEXTO_DESEQUILIBRIO, 16, Text) \
    X(CALIDAD_TEXTO_HUECOS, 19, Text)
// Panel 23: the channels' check boxes, from I3 up to U1, and the graph.
#define ONDA_CONTROLS(X)       \
    X(ONDA_I3, 2, CheckBox)    \
    X(ONDA_I2, 3, CheckBox)    \
    X(ONDA_I1, 4, CheckBox)    \
    X(ONDA_U3, 5, CheckBox)    \
    X(ONDA_U2, 6, CheckBox)    \
    X(ONDA_U1, 7, CheckBox)    \
    X(ONDA_TIMER, 8, Timer)    \
    X(ONDA_GRAFICO, 11, Graph) \
    X(ONDA_CERRAR, 12, Button)
enum { CALIDAD_CONTROLS(CONTROL_NAME) CALIDAD_TEXTOS_CONTROLS(CONTROL_NAME) };
enum { ONDA_CONTROLS(CONTROL_NAME) };
