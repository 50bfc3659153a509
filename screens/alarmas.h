#pragma once
// Two screens opened from the main panel. The event-record screen (panel 6) shows the five entries
// of the instrument's event record and keeps them current on its timer; a button erases the
// record. The alarm screen (panel 26) loads the KLV6401's alarm limits and activation words once,
// on the first tick of its timer after it opens, and its validate button writes back each group
// that loaded.

// The screens' panels; stale once a screen has closed, until it opens again.
extern int Panel_Event_Record;
extern int Panel_Alarmas;

int KLV6400_Event_Record(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Event_Record_Timer(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);
int KLV6400_Event_Record_Borrar(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2);
int KLV6400_Event_Record_Terminar(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_ConfigAlarmas(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Alarmas_Timer(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int KLV6400_Validar_Config_Alarmas(int panel, int control, int event, void *callbackData, int eventData1,
                                   int eventData2);
int KLV6400_Terminar_Config_Alarmas(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2);

enum {
    EVENT_RECORD_TIMER = 47,
    EVENT_RECORD_BORRAR = 50,
    EVENT_RECORD_CERRAR = 51,
};
enum {
    ALARMAS_TIMER = 183,
    ALARMAS_VALIDAR = 190,
    ALARMAS_CERRAR = 191,
};

constexpr int kEntradasEventRecord = 5;
constexpr int kBytesEventRecord = 40;
constexpr int kNumLimitesAlarma = 60;
constexpr int kNumLimitesFlotantes = 56;  // the rest are 16-bit registers
constexpr int kNumActivacionAlarma = 31;
constexpr int kNumActivacionPrimerBloque = 24;
// The activation word that no control shows; the validate always writes it as 0.
constexpr int kActivacionSinControl = 26;

// Control of each limit and of each activation word (0: none), by index as the commands deliver
// them; the tests check the panel against the same tables.
extern const int kControlesLimites[kNumLimitesAlarma];
extern const int kControlesActivacion[kNumActivacionAlarma];
// Controls of the event record's entries: bytes 0 to 5, then the 16-bit value.
extern const int kControlesEventRecord[kEntradasEventRecord][7];
