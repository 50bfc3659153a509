#pragma once
// Two screens opened from the main panel. The event-record screen (panel 6) shows the five entries
// of the instrument's event record and keeps them current on its timer; a button erases the
// record. The alarm screen (panel 26) loads the KLV6401's alarm limits and activation words once,
// on the first tick of its timer after it opens, and its validate button writes back each group
// that loaded.
#include "screens/controles.h"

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

// Event-record panel: each entry's six bytes and its value, in the order of the record.
#define EVENT_RECORD_CONTROLS(X)          \
    X(EVENT_RECORD_TIMER, 47, Timer)      \
    X(EVENT_RECORD_BORRAR, 50, Button)    \
    X(EVENT_RECORD_CERRAR, 51, Button)    \
    X(EVENT_RECORD_1_BYTE_1, 40, Numeric) \
    X(EVENT_RECORD_1_BYTE_2, 41, Numeric) \
    X(EVENT_RECORD_1_BYTE_3, 42, Numeric) \
    X(EVENT_RECORD_1_BYTE_4, 39, Numeric) \
    X(EVENT_RECORD_1_BYTE_5, 37, Numeric) \
    X(EVENT_RECORD_1_BYTE_6, 36, Numeric) \
    X(EVENT_RECORD_1_VALOR, 35, Numeric)  \
    X(EVENT_RECORD_2_BYTE_1, 32, Numeric) \
    X(EVENT_RECORD_2_BYTE_2, 33, Numeric) \
    X(EVENT_RECORD_2_BYTE_3, 34, Numeric) \
    X(EVENT_RECORD_2_BYTE_4, 31, Numeric) \
    X(EVENT_RECORD_2_BYTE_5, 29, Numeric) \
    X(EVENT_RECORD_2_BYTE_6, 28, Numeric) \
    X(EVENT_RECORD_2_VALOR, 27, Numeric)  \
    X(EVENT_RECORD_3_BYTE_1, 24, Numeric) \
    X(EVENT_RECORD_3_BYTE_2, 25, Numeric) \
    X(EVENT_RECORD_3_BYTE_3, 26, Numeric) \
    X(EVENT_RECORD_3_BYTE_4, 23, Numeric) \
    X(EVENT_RECORD_3_BYTE_5, 22, Numeric) \
    X(EVENT_RECORD_3_BYTE_6, 21, Numeric) \
    X(EVENT_RECORD_3_VALOR, 20, Numeric)  \
    X(EVENT_RECORD_4_BYTE_1, 16, Numeric) \
    X(EVENT_RECORD_4_BYTE_2, 17, Numeric) \
    X(EVENT_RECORD_4_BYTE_3, 18, Numeric) \
    X(EVENT_RECORD_4_BYTE_4, 15, Numeric) \
    X(EVENT_RECORD_4_BYTE_5, 13, Numeric) \
    X(EVENT_RECORD_4_BYTE_6, 12, Numeric) \
    X(EVENT_RECORD_4_VALOR, 11, Numeric)  \
    X(EVENT_RECORD_5_BYTE_1, 8, Numeric)  \
    X(EVENT_RECORD_5_BYTE_2, 9, Numeric)  \
    X(EVENT_RECORD_5_BYTE_3, 10, Numeric) \
    X(EVENT_RECORD_5_BYTE_4, 7, Numeric)  \
    X(EVENT_RECORD_5_BYTE_5, 6, Numeric)  \
    X(EVENT_RECORD_5_BYTE_6, 5, Numeric)  \
    X(EVENT_RECORD_5_VALOR, 4, Numeric)
// Alarm panel: each limit and activation word named by its register.
#define ALARMAS_CONTROLS(X)         \
    X(ALARMAS_TIMER, 183, Timer)    \
    X(ALARMAS_VALIDAR, 190, Button) \
    X(ALARMAS_CERRAR, 191, Button)  \
    X(ALARMAS_2128, 61, Numeric)    \
    X(ALARMAS_2130, 56, Numeric)    \
    X(ALARMAS_2132, 41, Numeric)    \
    X(ALARMAS_2134, 40, Numeric)    \
    X(ALARMAS_2136, 34, Numeric)    \
    X(ALARMAS_2138, 32, Numeric)    \
    X(ALARMAS_2140, 29, Numeric)    \
    X(ALARMAS_2142, 27, Numeric)    \
    X(ALARMAS_2144, 179, Numeric)   \
    X(ALARMAS_2146, 176, Numeric)   \
    X(ALARMAS_2148, 171, Numeric)   \
    X(ALARMAS_2150, 169, Numeric)   \
    X(ALARMAS_2152, 165, Numeric)   \
    X(ALARMAS_2154, 163, Numeric)   \
    X(ALARMAS_2156, 159, Numeric)   \
    X(ALARMAS_2158, 157, Numeric)   \
    X(ALARMAS_2160, 153, Numeric)   \
    X(ALARMAS_2162, 151, Numeric)   \
    X(ALARMAS_2164, 144, Numeric)   \
    X(ALARMAS_2166, 138, Numeric)   \
    X(ALARMAS_2168, 143, Numeric)   \
    X(ALARMAS_2170, 141, Numeric)   \
    X(ALARMAS_2172, 137, Numeric)   \
    X(ALARMAS_2174, 135, Numeric)   \
    X(ALARMAS_2176, 131, Numeric)   \
    X(ALARMAS_2178, 129, Numeric)   \
    X(ALARMAS_2180, 125, Numeric)   \
    X(ALARMAS_2182, 123, Numeric)   \
    X(ALARMAS_2184, 119, Numeric)   \
    X(ALARMAS_2186, 117, Numeric)   \
    X(ALARMAS_2188, 113, Numeric)   \
    X(ALARMAS_2190, 111, Numeric)   \
    X(ALARMAS_2192, 107, Numeric)   \
    X(ALARMAS_2194, 103, Numeric)   \
    X(ALARMAS_2196, 97, Numeric)    \
    X(ALARMAS_2198, 95, Numeric)    \
    X(ALARMAS_2200, 90, Numeric)    \
    X(ALARMAS_2202, 88, Numeric)    \
    X(ALARMAS_2204, 83, Numeric)    \
    X(ALARMAS_2206, 81, Numeric)    \
    X(ALARMAS_2208, 77, Numeric)    \
    X(ALARMAS_2210, 75, Numeric)    \
    X(ALARMAS_2212, 68, Numeric)    \
    X(ALARMAS_2214, 35, Numeric)    \
    X(ALARMAS_2216, 67, Numeric)    \
    X(ALARMAS_2218, 62, Numeric)    \
    X(ALARMAS_2220, 31, Numeric)    \
    X(ALARMAS_2222, 28, Numeric)    \
    X(ALARMAS_2224, 23, Numeric)    \
    X(ALARMAS_2226, 21, Numeric)    \
    X(ALARMAS_2228, 17, Numeric)    \
    X(ALARMAS_2230, 15, Numeric)    \
    X(ALARMAS_2232, 11, Numeric)    \
    X(ALARMAS_2234, 9, Numeric)     \
    X(ALARMAS_2236, 5, Numeric)     \
    X(ALARMAS_2238, 4, Numeric)     \
    X(ALARMAS_2268, 47, Numeric)    \
    X(ALARMAS_2269, 44, Numeric)    \
    X(ALARMAS_2270, 39, Numeric)    \
    X(ALARMAS_2271, 38, Numeric)    \
    X(ALARMAS_2276, 184, Numeric)   \
    X(ALARMAS_2277, 170, Numeric)   \
    X(ALARMAS_2278, 158, Numeric)   \
    X(ALARMAS_2279, 177, Numeric)   \
    X(ALARMAS_2280, 164, Numeric)   \
    X(ALARMAS_2281, 152, Numeric)   \
    X(ALARMAS_2282, 148, Numeric)   \
    X(ALARMAS_2283, 136, Numeric)   \
    X(ALARMAS_2284, 124, Numeric)   \
    X(ALARMAS_2285, 142, Numeric)   \
    X(ALARMAS_2286, 130, Numeric)   \
    X(ALARMAS_2287, 118, Numeric)   \
    X(ALARMAS_2288, 112, Numeric)   \
    X(ALARMAS_2289, 96, Numeric)    \
    X(ALARMAS_2290, 82, Numeric)    \
    X(ALARMAS_2291, 104, Numeric)   \
    X(ALARMAS_2292, 89, Numeric)    \
    X(ALARMAS_2293, 76, Numeric)    \
    X(ALARMAS_2294, 72, Numeric)    \
    X(ALARMAS_2295, 30, Numeric)    \
    X(ALARMAS_2296, 16, Numeric)    \
    X(ALARMAS_2297, 65, Numeric)    \
    X(ALARMAS_2298, 22, Numeric)    \
    X(ALARMAS_2299, 10, Numeric)    \
    X(ALARMAS_2314, 54, Numeric)    \
    X(ALARMAS_2315, 45, Numeric)    \
    X(ALARMAS_2317, 66, Numeric)    \
    X(ALARMAS_2318, 57, Numeric)    \
    X(ALARMAS_2319, 37, Numeric)    \
    X(ALARMAS_2320, 33, Numeric)
enum { EVENT_RECORD_CONTROLS(CONTROL_NAME) };
enum { ALARMAS_CONTROLS(CONTROL_NAME) };

constexpr int kEventRecordEntries = 5;
constexpr int kBytesEventRecord = 40;
constexpr int kAlarmLimitCount = 60;
constexpr int kFloatLimitCount = 56;  // the rest are 16-bit registers
constexpr int kAlarmActivationCount = 31;
constexpr int kFirstActivationBlockCount = 24;
// The activation word that no control shows; the validate always writes it as 0.
constexpr int kActivationWithoutControl = 26;

// Control of each limit and of each activation word (0: none), by index as the commands deliver
// them; the tests check the panel against the same tables.
extern const int kLimitControls[kAlarmLimitCount];
extern const int kActivationControls[kAlarmActivationCount];
// Controls of the event record's entries: bytes 0 to 5, then the 16-bit value.
extern const int kEventRecordControls[kEventRecordEntries][7];
