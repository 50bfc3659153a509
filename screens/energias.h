/*
 * Declares what the energy, tariff and tariff-configuration screens share with the rest of the
 * program: one panel handle for each screen, the callbacks of their controls and timers, and the
 * control numbers of their panels. Every callback has the user-interface library's six-argument
 * callback shape, so any of them can be named as the callback of a control or a timer. The control
 * numbers come from three X-macro lists, which the label code in etiquetas.cpp also uses when it
 * writes the panels' captions. A panel handle goes with the constants of its own list only.
 */
#pragma once
// The energy screen (panel 5, opened from the main panel) with its two clears, the tariff screen
// opened from it (panel 27) and the tariff-configuration screen opened from that (panel 2).
#include "screens/controles.h"

// The three screens' panels; each stale once its screen has closed, until it opens again.
extern int Panel_Energias;
extern int Panel_Tarifas;
extern int Panel_Config_Tarifas;

// The arguments are the panel and control that raised the event, the event code, the callback data
// pointer and two integers whose meaning depends on the event. The int returned goes back to the
// library that made the call.
int KLV6400_Energias(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Has the same shape as the button callbacks. The energy list gives its panel one timer control,
// ENERGIAS_TIMER (7).
int KLV6400_Actualizar_Energia_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
// ENERGIAS_BORRAR_ENERGIA (4) and ENERGIAS_BORRAR_HORAS (3) are the energy panel's two clear
// buttons. The label code captions each one as the reset label joined to the energy label or to
// the hour-counter label.
int KLV6400_Borrar_Contadores_Energia(int panel, int control, int event, void *callbackData, int eventData1,
                                      int eventData2);
int KLV6400_Borrar_Contadores_Horas(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2);
// Declared like the others. The close button of the energy list is ENERGIAS_CERRAR (23), and its
// export button is ENERGIAS_EXPORTAR (24).
int KLV6400_Terminar_Energias(int panel, int control, int event, void *callbackData, int eventData1,
                              int eventData2);

// Its panel's controls are the TARIFAS list below. ENERGIAS_TARIFAS (22) is the tariff button on
// the energy panel.
int KLV6400_Visualizar_Tarifas(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);
// The tariff panel has its own timer, TARIFAS_TIMER (4), besides the energy panel's timer.
int KLV6400_Tarifas_Visualizar_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
int KLV6400_Terminar_Tarifas(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);

// Its panel's controls are the CONFIG_TARIFAS list. TARIFAS_CONFIGURACION (7) is the tariff
// panel's button of that name.
int KLV6400_Visualizar_Configuracion_Tarifas(int panel, int control, int event, void *callbackData,
                                             int eventData1, int eventData2);
// CONFIG_TARIFAS_VALIDAR (118) and CONFIG_TARIFAS_CERRAR (119) are the only buttons in the
// configuration list.
int KLV6400_Validar_Configuracion_Tarifas(int panel, int control, int event, void *callbackData, int eventData1,
                                          int eventData2);
int KLV6400_Terminar_Configuracion_Tarifas(int panel, int control, int event, void *callbackData,
                                           int eventData1, int eventData2);

// Energy panel: the table holds energies 13 to 24, four columns of three, and the numeric
// controls the thirteen before them; ENERGIAS_76 to ENERGIAS_84 are named by their registers
// (76-77 to 84-85), since what they count is not known here.
#define ENERGIAS_CONTROLS(X)                   \
    X(ENERGIAS_TABLA, 2, Table)                \
    X(ENERGIAS_BORRAR_HORAS, 3, Button)        \
    X(ENERGIAS_BORRAR_ENERGIA, 4, Button)      \
    X(ENERGIAS_TIMER, 7, Timer)                \
    X(ENERGIAS_TARIFAS, 22, Button)            \
    X(ENERGIAS_CERRAR, 23, Button)             \
    X(ENERGIAS_EXPORTAR, 24, Button)           \
    X(ENERGIAS_TEXTO_CONSUMIDA, 25, Text)      \
    X(ENERGIAS_TEXTO_GENERADA, 27, Text)       \
    X(ENERGIAS_CONSUMIDA_KWH, 20, Numeric)     \
    X(ENERGIAS_CONSUMIDA_KVARH_L, 18, Numeric) \
    X(ENERGIAS_CONSUMIDA_KVARH_C, 17, Numeric) \
    X(ENERGIAS_CONSUMIDA_KVAH, 12, Numeric)    \
    X(ENERGIAS_GENERADA_KWH, 19, Numeric)      \
    X(ENERGIAS_GENERADA_KVARH_L, 16, Numeric)  \
    X(ENERGIAS_GENERADA_KVARH_C, 15, Numeric)  \
    X(ENERGIAS_GENERADA_KVAH, 14, Numeric)     \
    X(ENERGIAS_76, 13, Numeric)                \
    X(ENERGIAS_78, 11, Numeric)                \
    X(ENERGIAS_80, 10, Numeric)                \
    X(ENERGIAS_82, 9, Numeric)                 \
    X(ENERGIAS_84, 8, Numeric)
// Tariff panel: a timer, two buttons and one table. The label code names columns 1 to 5 as the
// total and the tariffs T 1 to T 4. It names row 1 as the present, row 3 as the month and rows 4
// to 14 as the month minus 1 to the month minus 11, and row 2 gets the previous label from the
// shared lists.
#define TARIFAS_CONTROLS(X)             \
    X(TARIFAS_TIMER, 4, Timer)          \
    X(TARIFAS_TABLA, 5, Table)          \
    X(TARIFAS_CERRAR, 6, Button)        \
    X(TARIFAS_CONFIGURACION, 7, Button)
// Tariff-configuration panel: one byte of a configuration register in each numeric control,
// band by band of the two programmes (band 1 starts each programme and has no hour or minute),
// and the programme of each month.
#define CONFIG_TARIFAS_CONTROLS(X)                    \
    X(CONFIG_TARIFAS_PROGRAMA_1, 102, Text)           \
    X(CONFIG_TARIFAS_P1_BANDA_1, 103, Text)           \
    X(CONFIG_TARIFAS_P1_BANDA_1_TARIFA, 99, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_2, 73, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_2_HORA, 69, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_2_MINUTO, 68, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_2_TARIFA, 86, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_3, 67, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_3_HORA, 63, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_3_MINUTO, 62, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_3_TARIFA, 85, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_4, 61, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_4_HORA, 57, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_4_MINUTO, 56, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_4_TARIFA, 84, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_5, 55, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_5_HORA, 51, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_5_MINUTO, 50, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_5_TARIFA, 83, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_6, 49, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_6_HORA, 45, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_6_MINUTO, 44, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_6_TARIFA, 82, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_7, 43, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_7_HORA, 39, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_7_MINUTO, 38, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_7_TARIFA, 81, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_8, 37, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_8_HORA, 33, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_8_MINUTO, 32, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_8_TARIFA, 80, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_9, 31, Text)            \
    X(CONFIG_TARIFAS_P1_BANDA_9_HORA, 27, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_9_MINUTO, 26, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_9_TARIFA, 79, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_10, 25, Text)           \
    X(CONFIG_TARIFAS_P1_BANDA_10_HORA, 21, Numeric)   \
    X(CONFIG_TARIFAS_P1_BANDA_10_MINUTO, 20, Numeric) \
    X(CONFIG_TARIFAS_P1_BANDA_10_TARIFA, 78, Numeric) \
    X(CONFIG_TARIFAS_P1_BANDA_11, 19, Text)           \
    X(CONFIG_TARIFAS_P1_BANDA_11_HORA, 14, Numeric)   \
    X(CONFIG_TARIFAS_P1_BANDA_11_MINUTO, 13, Numeric) \
    X(CONFIG_TARIFAS_P1_BANDA_11_TARIFA, 77, Numeric) \
    X(CONFIG_TARIFAS_P1_BANDA_12, 12, Text)           \
    X(CONFIG_TARIFAS_P1_BANDA_12_HORA, 8, Numeric)    \
    X(CONFIG_TARIFAS_P1_BANDA_12_MINUTO, 7, Numeric)  \
    X(CONFIG_TARIFAS_P1_BANDA_12_TARIFA, 76, Numeric) \
    X(CONFIG_TARIFAS_PROGRAMA_2, 100, Text)           \
    X(CONFIG_TARIFAS_P2_BANDA_1, 101, Text)           \
    X(CONFIG_TARIFAS_P2_BANDA_1_TARIFA, 98, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_2, 71, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_2_HORA, 66, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_2_MINUTO, 64, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_2_TARIFA, 97, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_3, 65, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_3_HORA, 60, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_3_MINUTO, 58, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_3_TARIFA, 96, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_4, 59, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_4_HORA, 54, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_4_MINUTO, 52, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_4_TARIFA, 95, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_5, 53, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_5_HORA, 48, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_5_MINUTO, 46, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_5_TARIFA, 94, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_6, 47, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_6_HORA, 42, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_6_MINUTO, 40, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_6_TARIFA, 93, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_7, 41, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_7_HORA, 36, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_7_MINUTO, 34, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_7_TARIFA, 92, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_8, 35, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_8_HORA, 30, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_8_MINUTO, 28, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_8_TARIFA, 91, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_9, 29, Text)            \
    X(CONFIG_TARIFAS_P2_BANDA_9_HORA, 24, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_9_MINUTO, 22, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_9_TARIFA, 90, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_10, 23, Text)           \
    X(CONFIG_TARIFAS_P2_BANDA_10_HORA, 18, Numeric)   \
    X(CONFIG_TARIFAS_P2_BANDA_10_MINUTO, 15, Numeric) \
    X(CONFIG_TARIFAS_P2_BANDA_10_TARIFA, 89, Numeric) \
    X(CONFIG_TARIFAS_P2_BANDA_11, 16, Text)           \
    X(CONFIG_TARIFAS_P2_BANDA_11_HORA, 11, Numeric)   \
    X(CONFIG_TARIFAS_P2_BANDA_11_MINUTO, 9, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_11_TARIFA, 88, Numeric) \
    X(CONFIG_TARIFAS_P2_BANDA_12, 10, Text)           \
    X(CONFIG_TARIFAS_P2_BANDA_12_HORA, 4, Numeric)    \
    X(CONFIG_TARIFAS_P2_BANDA_12_MINUTO, 3, Numeric)  \
    X(CONFIG_TARIFAS_P2_BANDA_12_TARIFA, 87, Numeric) \
    X(CONFIG_TARIFAS_TEXTO_MESES, 116, Text)          \
    X(CONFIG_TARIFAS_ENERO, 115, Ring)                \
    X(CONFIG_TARIFAS_FEBRERO, 114, Ring)              \
    X(CONFIG_TARIFAS_MARZO, 113, Ring)                \
    X(CONFIG_TARIFAS_ABRIL, 112, Ring)                \
    X(CONFIG_TARIFAS_MAYO, 111, Ring)                 \
    X(CONFIG_TARIFAS_JUNIO, 110, Ring)                \
    X(CONFIG_TARIFAS_JULIO, 109, Ring)                \
    X(CONFIG_TARIFAS_AGOSTO, 108, Ring)               \
    X(CONFIG_TARIFAS_SEPTIEMBRE, 107, Ring)           \
    X(CONFIG_TARIFAS_OCTUBRE, 106, Ring)              \
    X(CONFIG_TARIFAS_NOVIEMBRE, 105, Ring)            \
    X(CONFIG_TARIFAS_DICIEMBRE, 104, Ring)            \
    X(CONFIG_TARIFAS_RESERVADO_ALTO, 6, Numeric)      \
    X(CONFIG_TARIFAS_RESERVADO_BAJO, 5, Numeric)      \
    X(CONFIG_TARIFAS_VALIDAR, 118, Button)            \
    X(CONFIG_TARIFAS_CERRAR, 119, Button)
// Each X entry is a name, a number and a control kind, and CONTROL_NAME from controles.h turns the
// entries into enumerators of an anonymous enum. The names are then plain int constants for the
// library calls. All three lists share one scope, so a name may appear in only one of them.
// Numbers do repeat across lists: 4 is ENERGIAS_BORRAR_ENERGIA and also TARIFAS_TIMER.
enum { ENERGIAS_CONTROLS(CONTROL_NAME) };
enum { TARIFAS_CONTROLS(CONTROL_NAME) };
// 111 entries. Each programme has 47: a title text, band 1's text and tariff, and for each of
// bands 2 to 12 a text, an hour, a minute and a tariff. After the two programmes come the month
// text and twelve month rings, the two reserved bytes and the two buttons.
enum { CONFIG_TARIFAS_CONTROLS(CONTROL_NAME) };

// Room of the hour-counter clear's title: a longer text is cut to one byte less.
constexpr int kHourClearTitleRoom = 112;
