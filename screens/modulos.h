#pragma once
// The status screen (panel 22) and the versions screen (panel 29), both opened from the main
// panel. The status screen polls the KLV6401 instrument's clock, relay output DO1, maker
// information, DO1 configuration and alarm states, and keeps polling through failed reads; the
// versions screen shows its panel description and reads nothing.
#include "screens/controles.h"

// The screens' panels; stale once their screen has closed, until it opens again.
extern int Panel_Modulos;
extern int Panel_Versiones;

int KLV6400_Modulos(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Modulos(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
int KLV6400_Modulos_Timer(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Versiones(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Versiones(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);

// Panel 22: the clock, the relay, the maker's information, the DO1 configuration (registers
// 2102 to 2109 and 2053) and the alarm states, each indicator named by its register and bit.
#define MODULOS_CONTROLS(X)              \
    X(MODULOS_DO1_MODO, 5, Numeric)      \
    X(MODULOS_RELE, 20, Picture)         \
    X(MODULOS_FECHA, 23, String)         \
    X(MODULOS_HORA, 24, String)          \
    X(MODULOS_ALIMENTACION, 56, String)  \
    X(MODULOS_FABRICANTE, 57, String)    \
    X(MODULOS_TIMER, 61, Timer)          \
    X(MODULOS_CERRAR, 62, Button)        \
    X(MODULOS_RELOJ, 70, Frame)          \
    X(MODULOS_INSTRUMENTO, 73, Frame)    \
    X(MODULOS_2103, 6, Numeric)          \
    X(MODULOS_2104, 14, Numeric)         \
    X(MODULOS_2104_COPIA_1, 63, Numeric) \
    X(MODULOS_2104_COPIA_2, 60, Numeric) \
    X(MODULOS_2105, 16, Numeric)         \
    X(MODULOS_2106, 18, Numeric)         \
    X(MODULOS_2108, 17, Numeric)         \
    X(MODULOS_2053, 22, Numeric)         \
    X(MODULOS_ALARMA_244_0, 28, Led)     \
    X(MODULOS_ALARMA_244_1, 25, Led)     \
    X(MODULOS_ALARMA_244_2, 48, Led)     \
    X(MODULOS_ALARMA_244_3, 45, Led)     \
    X(MODULOS_ALARMA_244_4, 47, Led)     \
    X(MODULOS_ALARMA_244_5, 44, Led)     \
    X(MODULOS_ALARMA_244_6, 46, Led)     \
    X(MODULOS_ALARMA_244_7, 43, Led)     \
    X(MODULOS_ALARMA_244_8, 42, Led)     \
    X(MODULOS_ALARMA_244_9, 39, Led)     \
    X(MODULOS_ALARMA_244_10, 41, Led)    \
    X(MODULOS_ALARMA_244_11, 38, Led)    \
    X(MODULOS_ALARMA_244_12, 40, Led)    \
    X(MODULOS_ALARMA_244_13, 37, Led)    \
    X(MODULOS_ALARMA_245_0, 36, Led)     \
    X(MODULOS_ALARMA_245_1, 33, Led)     \
    X(MODULOS_ALARMA_245_2, 35, Led)     \
    X(MODULOS_ALARMA_245_3, 32, Led)     \
    X(MODULOS_ALARMA_245_4, 34, Led)     \
    X(MODULOS_ALARMA_245_5, 31, Led)     \
    X(MODULOS_ALARMA_245_14, 30, Led)    \
    X(MODULOS_ALARMA_245_15, 27, Led)    \
    X(MODULOS_ALARMA_246_6, 54, Led)     \
    X(MODULOS_ALARMA_246_7, 51, Led)     \
    X(MODULOS_ALARMA_246_8, 53, Led)     \
    X(MODULOS_ALARMA_246_9, 50, Led)     \
    X(MODULOS_ALARMA_246_10, 52, Led)    \
    X(MODULOS_ALARMA_246_11, 49, Led)    \
    X(MODULOS_ALARMA_246_12, 29, Led)    \
    X(MODULOS_ALARMA_246_13, 26, Led)
// Panel 29.
#define VERSIONES_CONTROLS(X)       \
    X(VERSIONES_CERRAR, 51, Button)
enum { MODULOS_CONTROLS(CONTROL_NAME) };
enum { VERSIONES_CONTROLS(CONTROL_NAME) };
// The relay's pictures: contact closed (a non-zero state byte) and open.
#define MODULOS_RELE_CERRADO "close3.ico"
#define MODULOS_RELE_ABIERTO "open3.ico"
