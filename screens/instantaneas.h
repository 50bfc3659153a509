#pragma once
// The instantaneous-values screen: panel 28, opened from the main panel, polls the BXN9
// instantaneous block every second while it is shown.
#include "screens/controles.h"

// The screen's panel; stale once the screen has closed, until it opens again.
extern int Panel_Toma_Datos;

int KLV6400_Toma_Datos(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Toma_Datos_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
int KLV6400_Terminar_Toma_Datos(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2);

// The captions stand in text controls of their own; the numeric controls show the values.
#define TOMA_DATOS_CONTROLS(X)              \
    X(TOMA_DATOS_TIMER, 6, Timer)           \
    X(TOMA_DATOS_CERRAR, 42, Button)        \
    X(TOMA_DATOS_TEXTO_TENSION, 5, Text)    \
    X(TOMA_DATOS_TEXTO_CORRIENTE, 17, Text) \
    X(TOMA_DATOS_TEXTO_TOTAL, 16, Text)     \
    X(TOMA_DATOS_V1, 7, Numeric)            \
    X(TOMA_DATOS_V2, 8, Numeric)            \
    X(TOMA_DATOS_V3, 10, Numeric)           \
    X(TOMA_DATOS_V12, 2, Numeric)           \
    X(TOMA_DATOS_V23, 3, Numeric)           \
    X(TOMA_DATOS_V31, 4, Numeric)           \
    X(TOMA_DATOS_IL1, 15, Numeric)          \
    X(TOMA_DATOS_IL2, 14, Numeric)          \
    X(TOMA_DATOS_IL3, 13, Numeric)          \
    X(TOMA_DATOS_IFN, 12, Numeric)          \
    X(TOMA_DATOS_P1, 41, Numeric)           \
    X(TOMA_DATOS_P2, 34, Numeric)           \
    X(TOMA_DATOS_P3, 27, Numeric)           \
    X(TOMA_DATOS_P123, 22, Numeric)         \
    X(TOMA_DATOS_Q1, 40, Numeric)           \
    X(TOMA_DATOS_Q2, 33, Numeric)           \
    X(TOMA_DATOS_Q3, 26, Numeric)           \
    X(TOMA_DATOS_Q123, 21, Numeric)         \
    X(TOMA_DATOS_S1, 39, Numeric)           \
    X(TOMA_DATOS_S2, 32, Numeric)           \
    X(TOMA_DATOS_S3, 25, Numeric)           \
    X(TOMA_DATOS_S123, 20, Numeric)         \
    X(TOMA_DATOS_PF1, 38, Numeric)          \
    X(TOMA_DATOS_PF2, 31, Numeric)          \
    X(TOMA_DATOS_PF3, 24, Numeric)          \
    X(TOMA_DATOS_PF, 19, Numeric)           \
    X(TOMA_DATOS_FR, 9, Numeric)
enum { TOMA_DATOS_CONTROLS(CONTROL_NAME) };
// The poll interval, set in code whatever the panel description says.
constexpr double kDataCaptureInterval = 1.0;
