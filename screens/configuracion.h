#pragma once
// The configuration screen (panel 3), opened from the main panel: the basic, maximum-demand and
// qualify settings of the KLV6400 map, read before the panel shows and written back by its
// validate button, and the instrument's clock set from the computer's. From it the I/O screen
// (panel 24): the relay output DO1's configuration of the KLV6401 map, its state, the switch by
// hand and the pulse-counter clear. Neither screen has a timer or a caption filler.
#include "screens/controles.h"

// The screens' panels; stale once a screen has closed, until it opens again.
extern int Panel_Configuracion;
extern int Panel_InOut;

int KLV6400_Configuracion(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Terminar_Configuracion(int panel, int control, int event, void *callbackData, int eventData1,
                                   int eventData2);
int KLV6400_Validar_Configuracion(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Configurar_InOut(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
int KLV6400_Terminar_Config_Reles(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Validar_Config_Reles(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int KLV6400_Config_Cambia_Estado_DO1(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
int KLV6400_Reset_Cont_Pulsos(int panel, int control, int event, void *callbackData, int eventData1,
                              int eventData2);
int KLV6401_Configurar_FechaHora(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
// Mode controls whose changes take effect only through the validate buttons.
int KLV6400_Config_Out_Modo(int panel, int control, int event, void *callbackData, int eventData1,
                            int eventData2);
int KLV6400_ConfigRelesCambiaModo_DO1(int panel, int control, int event, void *callbackData, int eventData1,
                                      int eventData2);
int KLV6400_CambiaModoDI1(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_CambiaModoDI2(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// Configuration panel: the value controls, named by the registers they hold.
#define CONFIG_CONTROLS(X)                                         \
    X(CONFIG_2049_ALTO, 13, Numeric) /* Config_Basica byte 0 */    \
    X(CONFIG_2049_BAJO, 12, Numeric) /* byte 1 */                  \
    X(CONFIG_2050, 6, Numeric)                                     \
    X(CONFIG_2051, 5, Numeric)                                     \
    X(CONFIG_2052, 9, Numeric)                                     \
    X(CONFIG_2054_ALTO, 15, Numeric) /* byte 10 */                 \
    X(CONFIG_2054_BAJO, 14, Numeric) /* byte 11 */                 \
    X(CONFIG_2056, 18, Numeric)                                    \
    X(CONFIG_2057, 16, Numeric)                                    \
    X(CONFIG_2058, 23, Numeric) /* 32-bit, registers 2058-2059 */  \
    X(CONFIG_2060, 17, Numeric) /* 32-bit, registers 2060-2061 */  \
    X(CONFIG_2063_BAJO, 7, Numeric) /* Config_MaxDemanda byte 3 */ \
    X(CONFIG_2064, 4, Numeric)                                     \
    X(CONFIG_2065, 3, Numeric)                                     \
    X(CONFIG_2066, 22, Numeric) /* Config_Qualify, tenths */       \
    X(CONFIG_2067, 21, Numeric)                                    \
    X(CONFIG_2068, 20, Numeric) /* hundredths */                   \
    X(CONFIG_2069, 19, Numeric)                                    \
    X(CONFIG_VALIDAR, 30, Button)                                  \
    X(CONFIG_CERRAR, 31, Button)                                   \
    X(CONFIG_INOUT, 32, Button)                                    \
    X(CONFIG_FECHA_HORA, 33, Button)
enum { CONFIG_CONTROLS(CONTROL_NAME) };

// I/O panel.
#define INOUT_CONTROLS(X)                                                           \
    X(INOUT_MODO, 3, Numeric) /* Config_DO1 bytes 0-1, the relay mode */            \
    X(INOUT_2103, 4, Numeric) /* hundredths */                                      \
    X(INOUT_2104, 6, Numeric) /* also shown in 12 and 11 */                         \
    X(INOUT_2104_COPIA_1, 12, Numeric)                                              \
    X(INOUT_2104_COPIA_2, 11, Numeric)                                              \
    X(INOUT_2105, 7, Numeric) /* hundredths */                                      \
    X(INOUT_2106, 9, Numeric) /* float, registers 2106-2107 */                      \
    X(INOUT_2108, 8, Numeric) /* float, registers 2108-2109 */                      \
    X(INOUT_2053, 10, Numeric)                                                      \
    X(INOUT_ESTADO, 14, Switch) /* the DO1 state; the switch sends what it shows */ \
    X(INOUT_VALIDAR, 20, Button)                                                    \
    X(INOUT_CERRAR, 21, Button)                                                     \
    X(INOUT_BORRAR_PULSOS, 23, Button)
enum { INOUT_CONTROLS(CONTROL_NAME) };

// The one relay mode in which the relay is switched by hand.
constexpr unsigned short kDO1ManualMode = 2;
// Pause after the basic and after the maximum-demand write, before the next block.
constexpr double kSettingsWritePause = 1.0;
