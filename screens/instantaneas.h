#pragma once
// The instantaneous-values screen: panel 28, opened from the main panel, polls the BXN9
// instantaneous block every second while it is shown.

// The screen's panel; stale once the screen has closed, until it opens again.
extern int Panel_Toma_Datos;

int KLV6400_Toma_Datos(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Toma_Datos_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
int KLV6400_Terminar_Toma_Datos(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2);

enum {
    TOMA_DATOS_TIMER = 6,
    TOMA_DATOS_CERRAR = 42,
};
// The poll interval, set in code whatever the panel description says.
constexpr double kTomaDatosIntervalo = 1.0;
