#pragma once
// The power-quality screen (panel 1), opened from the main panel, and the waveform screen
// (panel 23) opened from it. The quality screen polls two KLV6400 blocks and keeps polling after
// a failed read; the waveform screen plots the ticked channels of the KLV6401 waveform block and
// stops at the first failed channel. Closing the waveform screen leaves the quality screen's
// timer off: it shows its last values until it is opened again.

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

enum {
    // Panel 1.
    CALIDAD_TIMER = 26,
    CALIDAD_CERRAR = 27,
    CALIDAD_FORMA_ONDA = 28,
    CALIDAD_TABLA_THD = 22,
    CALIDAD_TABLA_FP = 21,
    CALIDAD_TABLA_REGISTROS = 24,
    // Panel 23: the channels' check boxes, from I3 (2) up to U1 (7).
    ONDA_I3 = 2,
    ONDA_I2 = 3,
    ONDA_I1 = 4,
    ONDA_U3 = 5,
    ONDA_U2 = 6,
    ONDA_U1 = 7,
    ONDA_TIMER = 8,
    ONDA_GRAFICO = 11,
    ONDA_CERRAR = 12,
};
