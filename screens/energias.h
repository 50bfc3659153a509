#pragma once
// The energy screen (panel 5, opened from the main panel) with its two clears, the tariff screen
// opened from it (panel 27) and the tariff-configuration screen opened from that (panel 2).

// The three screens' panels; each stale once its screen has closed, until it opens again.
extern int Panel_Energias;
extern int Panel_Tarifas;
extern int Panel_Config_Tarifas;

int KLV6400_Energias(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Actualizar_Energia_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
int KLV6400_Borrar_Contadores_Energia(int panel, int control, int event, void *callbackData, int eventData1,
                                      int eventData2);
int KLV6400_Borrar_Contadores_Horas(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2);
int KLV6400_Terminar_Energias(int panel, int control, int event, void *callbackData, int eventData1,
                              int eventData2);

int KLV6400_Visualizar_Tarifas(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);
int KLV6400_Tarifas_Visualizar_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
int KLV6400_Terminar_Tarifas(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);

int KLV6400_Visualizar_Configuracion_Tarifas(int panel, int control, int event, void *callbackData,
                                             int eventData1, int eventData2);
int KLV6400_Validar_Configuracion_Tarifas(int panel, int control, int event, void *callbackData, int eventData1,
                                          int eventData2);
int KLV6400_Terminar_Configuracion_Tarifas(int panel, int control, int event, void *callbackData,
                                           int eventData1, int eventData2);

// Controls of the three panels.
enum {
    ENERGIAS_TABLA = 2,             // energies 13 to 24, four columns of three
    ENERGIAS_BORRAR_HORAS = 3,
    ENERGIAS_BORRAR_ENERGIA = 4,
    ENERGIAS_TIMER = 7,
    ENERGIAS_TARIFAS = 22,
    ENERGIAS_CERRAR = 23,
    ENERGIAS_EXPORTAR = 24,

    TARIFAS_TIMER = 4,
    TARIFAS_TABLA = 5,
    TARIFAS_CERRAR = 6,
    TARIFAS_CONFIGURACION = 7,

    CONFIG_TARIFAS_VALIDAR = 118,
    CONFIG_TARIFAS_CERRAR = 119,
};

// Room of the hour-counter clear's title: a longer text is cut to one byte less.
constexpr int kHourClearTitleRoom = 112;
