#pragma once
// The harmonics screen (panel 9), opened from the main panel, and the harmonics graph (panel 8)
// opened from it. The table screen polls the fundamentals and the harmonics block into three
// tables; the graph polls the same block through the paced reader and draws it as six curves.
// Both stop polling after a failed read; closing the graph restarts the table's polling.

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

enum {
    // Panel 9.
    HARMONICOS_TABLA = 3,
    HARMONICOS_TIMER = 6,
    HARMONICOS_FUNDAMENTAL = 7,
    HARMONICOS_THD = 8,
    HARMONICOS_CERRAR = 10,
    HARMONICOS_GRAFICO = 11,
    HARMONICOS_EXPORTAR = 12,
    // Panel 8.
    HARMONICOS_GRAFICO_TIMER = 3,
    HARMONICOS_GRAFICO_CORRIENTES = 4,
    HARMONICOS_GRAFICO_CERRAR = 5,
    HARMONICOS_GRAFICO_TENSIONES = 9,
};
