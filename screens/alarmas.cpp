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

const int kEventRecordControls[kEventRecordEntries][7] = {
    {EVENT_RECORD_1_BYTE_1, EVENT_RECORD_1_BYTE_2, EVENT_RECORD_1_BYTE_3, EVENT_RECORD_1_BYTE_4,
     EVENT_RECORD_1_BYTE_5, EVENT_RECORD_1_BYTE_6, EVENT_RECORD_1_VALOR},
    {EVENT_RECORD_2_BYTE_1, EVENT_RECORD_2_BYTE_2, EVENT_RECORD_2_BYTE_3, EVENT_RECORD_2_BYTE_4,
     EVENT_RECORD_2_BYTE_5, EVENT_RECORD_2_BYTE_6, EVENT_RECORD_2_VALOR},
    {EVENT_RECORD_3_BYTE_1, EVENT_RECORD_3_BYTE_2, EVENT_RECORD_3_BYTE_3, EVENT_RECORD_3_BYTE_4,
     EVENT_RECORD_3_BYTE_5, EVENT_RECORD_3_BYTE_6, EVENT_RECORD_3_VALOR},
    {EVENT_RECORD_4_BYTE_1, EVENT_RECORD_4_BYTE_2, EVENT_RECORD_4_BYTE_3, EVENT_RECORD_4_BYTE_4,
     EVENT_RECORD_4_BYTE_5, EVENT_RECORD_4_BYTE_6, EVENT_RECORD_4_VALOR},
    {EVENT_RECORD_5_BYTE_1, EVENT_RECORD_5_BYTE_2, EVENT_RECORD_5_BYTE_3, EVENT_RECORD_5_BYTE_4,
     EVENT_RECORD_5_BYTE_5, EVENT_RECORD_5_BYTE_6, EVENT_RECORD_5_VALOR},
};

const int kLimitControls[kAlarmLimitCount] = {
    ALARMAS_2128, ALARMAS_2130, ALARMAS_2132, ALARMAS_2134, ALARMAS_2136, ALARMAS_2138,  // 0 to 7
    ALARMAS_2140, ALARMAS_2142,
    ALARMAS_2144, ALARMAS_2146, ALARMAS_2148, ALARMAS_2150, ALARMAS_2152, ALARMAS_2154,  // 8 to 17
    ALARMAS_2156, ALARMAS_2158, ALARMAS_2160, ALARMAS_2162,
    ALARMAS_2164, ALARMAS_2166, ALARMAS_2168, ALARMAS_2170, ALARMAS_2172, ALARMAS_2174,  // 18 to 31
    ALARMAS_2176, ALARMAS_2178, ALARMAS_2180, ALARMAS_2182, ALARMAS_2184, ALARMAS_2186,
    ALARMAS_2188, ALARMAS_2190,
    ALARMAS_2192, ALARMAS_2194, ALARMAS_2196, ALARMAS_2198, ALARMAS_2200, ALARMAS_2202,  // 32 to 39
    ALARMAS_2204, ALARMAS_2206,
    ALARMAS_2208, ALARMAS_2210, ALARMAS_2212, ALARMAS_2214, ALARMAS_2216, ALARMAS_2218,  // 40 to 47
    ALARMAS_2220, ALARMAS_2222,
    ALARMAS_2224, ALARMAS_2226, ALARMAS_2228, ALARMAS_2230, ALARMAS_2232, ALARMAS_2234,  // 48 to 55
    ALARMAS_2236, ALARMAS_2238,
    ALARMAS_2268, ALARMAS_2269, ALARMAS_2270, ALARMAS_2271,  // 56 to 59, the 16-bit limits
};

const int kActivationControls[kAlarmActivationCount] = {
    ALARMAS_2276, ALARMAS_2277, ALARMAS_2278, ALARMAS_2279, ALARMAS_2280, ALARMAS_2281,  // 0 to 5
    ALARMAS_2282, ALARMAS_2283, ALARMAS_2284, ALARMAS_2285, ALARMAS_2286, ALARMAS_2287,  // 6 to 11
    ALARMAS_2288, ALARMAS_2289, ALARMAS_2290, ALARMAS_2291, ALARMAS_2292, ALARMAS_2293,  // 12 to 17
    ALARMAS_2294, ALARMAS_2295, ALARMAS_2296, ALARMAS_2297, ALARMAS_2298, ALARMAS_2299,  // 18 to 23
    ALARMAS_2314, ALARMAS_2315,  // 24, 25
    0,  // 26, no control
    ALARMAS_2317, ALARMAS_2318, ALARMAS_2319, ALARMAS_2320,  // 27 to 30
};

namespace {

constexpr int kInputBytes = 8;
constexpr int kByteFieldList = 6;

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

constexpr ScreenSpec kAlarmScreen = {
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
    for (int k = 0; k < kEventRecordEntries; k++) {
        const unsigned char *entrada = record + kInputBytes * k;
        const int *controles = kEventRecordControls[k];
        for (int i = 0; i < kByteFieldList; i++)
            SetCtrlVal(panel, controles[i], entrada[i]);
        SetCtrlVal(panel, controles[kByteFieldList], conversion_word(entrada[6], entrada[7]));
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
    int alarmas = open_screen(kAlarmScreen, panel);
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
    float limites[kAlarmLimitCount] = {};
    if (Vexo2_KLV6401_Leer_Alarmas_Limites(Puerto, Identidad, limites, Telefono, TCP_Puerto, IP) != 1) {
        // The activation words are not read either.
        dim_controls(panel, kActivationControls, kAlarmActivationCount);
        refuse_group(panel, kLimitControls, kAlarmLimitCount, kKlv6401AlarmLimitRegister,
                     kKlv6401AlarmLimitRegister2 + kKlv6401AlarmLimitRegisterCount2 - 1);
        return 0;
    }
    // Each as the single it is, so that an unchanged validate sends back its very bytes.
    for (int i = 0; i < kAlarmLimitCount; i++)
        SetCtrlVal(panel, kLimitControls[i], limites[i]);
    limits_loaded_on = panel;
    SetCtrlAttribute(panel, ALARMAS_VALIDAR, ATTR_DIMMED, 0);
    int activacion[kAlarmActivationCount] = {};
    if (Vexo2_KLV6401_Leer_Alarmas_Activacion(Puerto, Identidad, activacion, Telefono, TCP_Puerto, IP) != 1) {
        refuse_group(panel, kActivationControls, kAlarmActivationCount, kKlv6401AlarmActivationRegister,
                     kKlv6401AlarmActivationRegister2 + kKlv6401AlarmActivationRegisterCount2 - 1);
        return 0;
    }
    for (int i = 0; i < kAlarmActivationCount; i++)
        if (kActivationControls[i] > 0)
            SetCtrlVal(panel, kActivationControls[i], activacion[i]);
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
    unsigned char limites[4 * kFloatLimitCount] = {};
    unsigned char limites_2[2 * (kAlarmLimitCount - kFloatLimitCount)] = {};
    for (int i = 0; i < kAlarmLimitCount; i++) {
        float valor = 0;
        bool cabe = false;
        if (i < kFloatLimitCount) {
            cabe = register_single_of(panel, kLimitControls[i], valor);
            if (cabe)
                conversion_split_float(valor, limites + 4 * i);
        } else {
            GetCtrlVal(panel, kLimitControls[i], &valor);
            uint16_t palabra = 0;
            cabe = register_word_of(valor, 1, palabra);
            if (cabe)
                conversion_split_word(palabra, limites_2 + 2 * (i - kFloatLimitCount));
        }
        if (!cabe) {
            refuse_out_of_range(panel, kLimitControls[i]);
            return 0;
        }
    }
    bool con_activacion = activation_loaded_on == panel;
    unsigned char activacion[2 * kAlarmActivationCount] = {};
    for (int i = 0; con_activacion && i < kAlarmActivationCount; i++) {
        // Word 26 (register 2316) has no control and goes as 0 whatever a read returned: this
        // write fixes it at 0.
        if (kActivationControls[i] == 0)
            continue;
        int valor = 0;
        GetCtrlVal(panel, kActivationControls[i], &valor);
        uint16_t palabra = 0;
        if (!register_word_of(valor, 1, palabra)) {
            refuse_out_of_range(panel, kActivationControls[i]);
            return 0;
        }
        conversion_split_word(palabra, activacion + 2 * i);
    }
    Vexo2_KLV6401_Escribir_Alarmas_Limites(Puerto, Identidad, limites, Telefono, TCP_Puerto, IP);
    Vexo2_KLV6401_Escribir_Alarmas_Limites_2(Puerto, Identidad, limites_2, Telefono, TCP_Puerto, IP);
    if (!con_activacion)
        return 0;
    Vexo2_KLV6401_Escribir_Alarmas_Activacion(Puerto, Identidad, activacion, Telefono, TCP_Puerto, IP);
    Vexo2_KLV6401_Escribir_Alarmas_Activacion_2(Puerto, Identidad, activacion + 2 * kFirstActivationBlockCount,
                                                Telefono, TCP_Puerto, IP);
    return 0;
}

int KLV6400_Terminar_Config_Alarmas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kAlarmScreen, panel);
    return 0;
}
