#include "screens/alarmas.h"

#include "instruments/klv6400/klv6400_configuracion.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6401/klv6401_comandos.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"

int Panel_Event_Record = 0;
int Panel_Alarmas = 0;

const int kControlesEventRecord[kEntradasEventRecord][7] = {
    {40, 41, 42, 39, 37, 36, 35}, {32, 33, 34, 31, 29, 28, 27}, {24, 25, 26, 23, 22, 21, 20},
    {16, 17, 18, 15, 13, 12, 11}, {8, 9, 10, 7, 6, 5, 4},
};

const int kControlesLimites[kNumLimitesAlarma] = {
    61,  56,  41,  40,  34,  32,  29,  27,                             // 0 to 7
    179, 176, 171, 169, 165, 163, 159, 157, 153, 151,                  // 8 to 17
    144, 138, 143, 141, 137, 135, 131, 129, 125, 123, 119, 117, 113, 111,  // 18 to 31
    107, 103, 97,  95,  90,  88,  83,  81,                             // 32 to 39
    77,  75,  68,  35,  67,  62,  31,  28,                             // 40 to 47
    23,  21,  17,  15,  11,  9,   5,   4,                              // 48 to 55
    47,  44,  39,  38,                                                 // 56 to 59, the 16-bit limits
};

const int kControlesActivacion[kNumActivacionAlarma] = {
    184, 170, 158, 177, 164, 152,  // 0 to 5
    148, 136, 124, 142, 130, 118,  // 6 to 11
    112, 96,  82,  104, 89,  76,   // 12 to 17
    72,  30,  16,  65,  22,  10,   // 18 to 23
    54,  45,                       // 24, 25
    0,                             // 26
    66,  57,  37,  33,             // 27 to 30
};

namespace {

constexpr int kBytesEntrada = 8;
constexpr int kCamposByte = 6;

constexpr ScreenSpec kEventRecord = {
    .resource = PANEL_EVENT_RECORD,
    .panel = &Panel_Event_Record,
    .timer = EVENT_RECORD_TIMER,
    // The interval is the panel description's, and nothing is read before the first tick.
    .on_open = TimerStep::Enable,
    .on_close = TimerStep::Disable,
};

// A failed read stops the polling until the erase button or a new opening.
constexpr TickPolicy kPollEventRecord = {EVENT_RECORD_TIMER, TimerStep::Disable, TimerStep::RestartDisable,
                                         TimerStep::RestartEnable};

constexpr ScreenSpec kAlarmas = {
    .resource = PANEL_ALARMAS,
    .panel = &Panel_Alarmas,
    .timer = ALARMAS_TIMER,
    .on_open = TimerStep::Enable,
    // The timer's one tick has already stopped it.
    .on_close = TimerStep::Leave,
};

void show_event_record(int panel, const unsigned char *record)
{
    for (int k = 0; k < kEntradasEventRecord; k++) {
        const unsigned char *entrada = record + kBytesEntrada * k;
        const int *controles = kControlesEventRecord[k];
        for (int i = 0; i < kCamposByte; i++)
            SetCtrlVal(panel, controles[i], entrada[i]);
        SetCtrlVal(panel, controles[kCamposByte], conversion_word(entrada[6], entrada[7]));
    }
}

}  // namespace

int KLV6400_Event_Record(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kEventRecord, panel);
    return 0;
}

int KLV6400_Event_Record_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    unsigned char record[kBytesEventRecord] = {};
    poll_tick(
        kPollEventRecord, panel,
        [&] { return Vexo_KLV6400_Leer_Event_Record(Puerto, Identidad, record, Telefono, TCP_Puerto, IP); },
        [&] { show_event_record(panel, record); });
    return 0;
}

// Asks nothing, and restarts a poll that a failed read had stopped.
int KLV6400_Event_Record_Borrar(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    apply_timer_step(panel, EVENT_RECORD_TIMER, TimerStep::RestartDisable);
    Vexo_KLV6400_Event_Record_Borrar(Puerto, Identidad, Telefono, TCP_Puerto, IP);
    apply_timer_step(panel, EVENT_RECORD_TIMER, TimerStep::RestartEnable);
    return 0;
}

int KLV6400_Event_Record_Terminar(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kEventRecord, panel);
    return 0;
}

int KLV6400_ConfigAlarmas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kAlarmas, panel);
    return 0;
}

// One shot: the timer stays off for the life of the panel, also after a failed read, so that a
// new attempt needs a new opening.
int KLV6400_Alarmas_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    apply_timer_step(panel, ALARMAS_TIMER, TimerStep::Disable);
    float limites[kNumLimitesAlarma] = {};
    if (Vexo2_KLV6401_Leer_Alarmas_Limites(Puerto, Identidad, limites, Telefono, TCP_Puerto, IP) != 1)
        return 0;
    for (int i = 0; i < kNumLimitesAlarma; i++)
        SetCtrlVal(panel, kControlesLimites[i], static_cast<double>(limites[i]));
    int activacion[kNumActivacionAlarma] = {};
    if (Vexo2_KLV6401_Leer_Alarmas_Activacion(Puerto, Identidad, activacion, Telefono, TCP_Puerto, IP) != 1)
        return 0;
    for (int i = 0; i < kNumActivacionAlarma; i++)
        if (kControlesActivacion[i] > 0)
            SetCtrlVal(panel, kControlesActivacion[i], activacion[i]);
    apply_timer_step(panel, ALARMAS_TIMER, TimerStep::RestartDisable);
    return 0;
}

// Every control goes back, unchecked and without pauses; none of the four results is looked at.
int KLV6400_Validar_Config_Alarmas(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    unsigned char limites[4 * kNumLimitesFlotantes] = {};
    unsigned char limites_2[2 * (kNumLimitesAlarma - kNumLimitesFlotantes)] = {};
    for (int i = 0; i < kNumLimitesAlarma; i++) {
        float valor = 0;
        GetCtrlVal(panel, kControlesLimites[i], &valor);
        if (i < kNumLimitesFlotantes)
            conversion_split_float(valor, limites + 4 * i);
        else
            conversion_split_word(low_word_of(valor), limites_2 + 2 * (i - kNumLimitesFlotantes));
    }
    Vexo2_KLV6401_Escribir_Alarmas_Limites(Puerto, Identidad, limites, Telefono, TCP_Puerto, IP);
    Vexo2_KLV6401_Escribir_Alarmas_Limites_2(Puerto, Identidad, limites_2, Telefono, TCP_Puerto, IP);

    unsigned char activacion[2 * kNumActivacionAlarma] = {};
    for (int i = 0; i < kNumActivacionAlarma; i++) {
        int palabra = 0;
        if (kControlesActivacion[i] > 0)
            GetCtrlVal(panel, kControlesActivacion[i], &palabra);
        conversion_split_word(low_word_of(palabra), activacion + 2 * i);
    }
    Vexo2_KLV6401_Escribir_Alarmas_Activacion(Puerto, Identidad, activacion, Telefono, TCP_Puerto, IP);
    Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(Puerto, Identidad, activacion + 2 * kNumActivacionPrimerBloque,
                                                Telefono, TCP_Puerto, IP);
    return 0;
}

int KLV6400_Terminar_Config_Alarmas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kAlarmas, panel);
    return 0;
}
