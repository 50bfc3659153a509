#pragma once
// The status screen (panel 22) and the versions screen (panel 29), both opened from the main
// panel. The status screen polls the KLV6401 instrument's clock, relay output DO1, maker
// information, DO1 configuration and alarm states, and keeps polling through failed reads; the
// versions screen shows its panel description and reads nothing.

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

enum {
    // Panel 22.
    MODULOS_DO1_MODO = 5,
    MODULOS_RELE = 20,
    MODULOS_FECHA = 23,
    MODULOS_HORA = 24,
    MODULOS_ALIMENTACION = 56,
    MODULOS_FABRICANTE = 57,
    MODULOS_TIMER = 61,
    MODULOS_CERRAR = 62,
    // Panel 29.
    VERSIONES_CERRAR = 51,
};
// The relay's pictures: contact closed (a non-zero state byte) and open.
#define MODULOS_RELE_CERRADO "close3.ico"
#define MODULOS_RELE_ABIERTO "open3.ico"
