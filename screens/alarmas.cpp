#include "screens/alarmas.h"

#include "instruments/klv6400/klv6400_configuracion.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6401/klv6401_comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"
#include "services/idioma.h"

#include <cstdint>
#include <cstdio>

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

// The panel whose limits, and the panel whose activation words, were loaded: the validate writes
// a group only when it was read on the panel that validates (panel handles are never reused).
int limits_loaded_on = 0;
int activation_loaded_on = 0;

void dim_controls(int panel, const int *controls, int count)
{
    for (int i = 0; i < count; i++)
        if (controls[i] > 0)
            SetCtrlAttribute(panel, controls[i], ATTR_DIMMED, 1);
}

// A group that could not be loaded keeps the panel's own values, which are not the instrument's:
// its controls take no input, it is never written, and the user is told which registers.
void refuse_group(int panel, const int *controls, int count, int first, int last)
{
    dim_controls(panel, controls, count);
    char texto[256];
    std::snprintf(texto, sizeof texto, "%s\n(%d - %d)", etiqueta[LABEL_NO_ANSWER], first, last);
    MessagePopup(etiqueta[LABEL_ERROR], texto);
}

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

// Nothing is loaded before the first tick, so nothing may be validated yet.
int KLV6400_ConfigAlarmas(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int alarmas = open_screen(kAlarmas, panel);
    if (alarmas > 0)
        SetCtrlAttribute(alarmas, ALARMAS_VALIDAR, ATTR_DIMMED, 1);
    return 0;
}

// One shot: the timer stays off for the life of the panel, also after a failed read, so that a
// new attempt needs a new opening. The validate button, dimmed by the opener, takes input once the
// limits have loaded; without them nothing on the panel was read.
int KLV6400_Alarmas_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    apply_timer_step(panel, ALARMAS_TIMER, TimerStep::Disable);
    float limites[kNumLimitesAlarma] = {};
    if (Vexo2_KLV6401_Leer_Alarmas_Limites(Puerto, Identidad, limites, Telefono, TCP_Puerto, IP) != 1) {
        // The activation words are not read either.
        dim_controls(panel, kControlesActivacion, kNumActivacionAlarma);
        refuse_group(panel, kControlesLimites, kNumLimitesAlarma, KLV6401_REG_ALARMAS_LIMITES,
                     KLV6401_REG_ALARMAS_LIMITES_2 + KLV6401_REGS_ALARMAS_LIMITES_2 - 1);
        return 0;
    }
    for (int i = 0; i < kNumLimitesAlarma; i++)
        SetCtrlVal(panel, kControlesLimites[i], static_cast<double>(limites[i]));
    limits_loaded_on = panel;
    SetCtrlAttribute(panel, ALARMAS_VALIDAR, ATTR_DIMMED, 0);
    int activacion[kNumActivacionAlarma] = {};
    if (Vexo2_KLV6401_Leer_Alarmas_Activacion(Puerto, Identidad, activacion, Telefono, TCP_Puerto, IP) != 1) {
        refuse_group(panel, kControlesActivacion, kNumActivacionAlarma, KLV6401_REG_ALARMAS_ACTIVACION,
                     KLV6401_REG_ALARMAS_ACTIVACION_2 + KLV6401_REGS_ALARMAS_ACTIVACION_2 - 1);
        return 0;
    }
    for (int i = 0; i < kNumActivacionAlarma; i++)
        if (kControlesActivacion[i] > 0)
            SetCtrlVal(panel, kControlesActivacion[i], activacion[i]);
    activation_loaded_on = panel;
    apply_timer_step(panel, ALARMAS_TIMER, TimerStep::RestartDisable);
    return 0;
}

// Every loaded group goes back, without pauses; none of the four results is looked at. Every
// value is converted before anything is sent, so that one that does not fit its register refuses
// the whole validate.
int KLV6400_Validar_Config_Alarmas(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT || limits_loaded_on != panel)
        return 0;
    unsigned char limites[4 * kNumLimitesFlotantes] = {};
    unsigned char limites_2[2 * (kNumLimitesAlarma - kNumLimitesFlotantes)] = {};
    for (int i = 0; i < kNumLimitesAlarma; i++) {
        float valor = 0;
        GetCtrlVal(panel, kControlesLimites[i], &valor);
        if (i < kNumLimitesFlotantes) {
            conversion_split_float(valor, limites + 4 * i);
            continue;
        }
        uint16_t palabra = 0;
        if (!register_word_of(valor, 1, palabra)) {
            refuse_out_of_range(panel, kControlesLimites[i]);
            return 0;
        }
        conversion_split_word(palabra, limites_2 + 2 * (i - kNumLimitesFlotantes));
    }
    bool con_activacion = activation_loaded_on == panel;
    unsigned char activacion[2 * kNumActivacionAlarma] = {};
    for (int i = 0; con_activacion && i < kNumActivacionAlarma; i++) {
        // Word 26 (register 2316) has no control and goes as 0, as this write has always sent
        // it: an instrument gets from a validate the same word there as it always has, whatever
        // a read returned.
        if (kControlesActivacion[i] == 0)
            continue;
        int valor = 0;
        GetCtrlVal(panel, kControlesActivacion[i], &valor);
        uint16_t palabra = 0;
        if (!register_word_of(valor, 1, palabra)) {
            refuse_out_of_range(panel, kControlesActivacion[i]);
            return 0;
        }
        conversion_split_word(palabra, activacion + 2 * i);
    }
    Vexo2_KLV6401_Escribir_Alarmas_Limites(Puerto, Identidad, limites, Telefono, TCP_Puerto, IP);
    Vexo2_KLV6401_Escribir_Alarmas_Limites_2(Puerto, Identidad, limites_2, Telefono, TCP_Puerto, IP);
    if (!con_activacion)
        return 0;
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
