#pragma once
// The configuration screen (panel 3), opened from the main panel: the basic, maximum-demand and
// qualify settings of the KLV6400 map, read before the panel shows and written back by its
// validate button, and the instrument's clock set from the computer's. From it the I/O screen
// (panel 24): the relay output DO1's configuration of the KLV6401 map, its state, the switch by
// hand and the pulse-counter clear. Neither screen has a timer or a caption filler.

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
enum {
    CONFIG_2049_ALTO = 13,  // Config_Basica byte 0
    CONFIG_2049_BAJO = 12,  // byte 1
    CONFIG_2050 = 6,
    CONFIG_2051 = 5,
    CONFIG_2052 = 9,
    CONFIG_2054_ALTO = 15,  // byte 10
    CONFIG_2054_BAJO = 14,  // byte 11
    CONFIG_2056 = 18,
    CONFIG_2057 = 16,
    CONFIG_2058 = 23,       // 32-bit, registers 2058-2059
    CONFIG_2060 = 17,       // 32-bit, registers 2060-2061
    CONFIG_2063_BAJO = 7,   // Config_MaxDemanda byte 3
    CONFIG_2064 = 4,
    CONFIG_2065 = 3,
    CONFIG_2066 = 22,       // Config_Qualify, tenths
    CONFIG_2067 = 21,
    CONFIG_2068 = 20,       // hundredths
    CONFIG_2069 = 19,
    CONFIG_VALIDAR = 30,
    CONFIG_CERRAR = 31,
    CONFIG_INOUT = 32,
    CONFIG_FECHA_HORA = 33,
};

// I/O panel.
enum {
    INOUT_MODO = 3,         // Config_DO1 bytes 0-1, the relay mode
    INOUT_2103 = 4,         // hundredths
    INOUT_2104 = 6,         // also shown in 12 and 11
    INOUT_2104_COPIA_1 = 12,
    INOUT_2104_COPIA_2 = 11,
    INOUT_2105 = 7,         // hundredths
    INOUT_2106 = 9,         // float, registers 2106-2107
    INOUT_2108 = 8,         // float, registers 2108-2109
    INOUT_2053 = 10,
    INOUT_ESTADO = 14,      // the DO1 state; the switch sends what it shows
    INOUT_VALIDAR = 20,
    INOUT_CERRAR = 21,
    INOUT_BORRAR_PULSOS = 23,
};

// The one relay mode in which the relay is switched by hand.
constexpr unsigned short kModoDO1Manual = 2;
// Pause after the basic and after the maximum-demand write, before the next block.
constexpr double kPausaEscrituraConfig = 1.0;
