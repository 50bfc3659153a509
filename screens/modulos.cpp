/*
 * Runs the status screen and the versions screen through the shared runners: each opener and
 * closer hands its ScreenSpec to open_screen or close_screen, which hide and show the main panel.
 * The status screen's timer ticks call five instrument reads in turn, all writing into one local
 * buffer. Each successful read goes to a helper that turns the bytes into control values. The
 * versions screen has no timer and reads nothing.
 */
#include "screens/modulos.h"

#include "instruments/klv6401/klv6401_comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"

#include <cstdio>
#include <cstring>
#include <iterator>

// Written by open_screen through kModulesScreen.panel, and Panel_Versiones likewise through
// kVersionsScreen.
int Panel_Modulos = 0;
int Panel_Versiones = 0;

namespace {

// No parent, so the screen returns to Panel_Anterior. Opening restarts the interval before
// enabling, so the first tick comes one full interval after the panel appears.
constexpr ScreenSpec kModulesScreen = {
    .resource = PANEL_MODULOS,
    .panel = &Panel_Modulos,
    .timer = MODULOS_TIMER,
    .on_open = TimerStep::RestartEnable,
    .on_close = TimerStep::RestartDisable,
};

// Timer 0 makes every timer step a no-op, and with no filler the panel keeps its resource texts.
constexpr ScreenSpec kVersionsScreen = {
    .resource = PANEL_VERSIONES,
    .panel = &Panel_Versiones,
};

// The tick's one buffer, which each read writes from its start, and its one text.
constexpr int kStatusBuffer = 112;
// The text is reused by show_clock and show_maker_information, and must hold the longest maker
// text plus its terminator.
constexpr int kStatusText = 304;
// show_maker_information reads kMakerTextLength bytes starting at kKlv6401MakerTextByte, so they
// must lie inside the buffer.
static_assert(kStatusBuffer >= kKlv6401MakerTextByte + 2 * kKlv6401MakerTextRegisterCount);
// Two characters per register.
constexpr int kMakerTextLength = 2 * kKlv6401MakerTextRegisterCount;

// Config_DO1: the word at bytes 4-5 shows in three controls.
constexpr RawField kConfigDO1[] = {
    {0, RawForm::Word, MODULOS_DO1_MODO},
    {2, RawForm::ScaledWord, MODULOS_2103, 100},
    {4, RawForm::Word, MODULOS_2104},
    {4, RawForm::Word, MODULOS_2104_COPIA_1},
    {4, RawForm::Word, MODULOS_2104_COPIA_2},
    {6, RawForm::ScaledWord, MODULOS_2105, 100},
    {8, RawForm::Float, MODULOS_2106},
    {12, RawForm::Float, MODULOS_2108},
    {16, RawForm::Word, MODULOS_2053},
};

// One alarm indicator: a bit of a byte of Alarmas_Estado (bit 0 the least significant).
struct AlarmIndicator {
    // Index into the buffer of the Alarmas_Estado read.
    int byte;
    // 0 to 7, counted from the least significant bit.
    int bit;
    // LED set to 0 or 1.
    int control;
};
// Each register arrives high byte first, so register 244 sits in bytes 0-1: its bits 0-7 are in
// byte 1 and bits 8-13 in byte 0. Likewise, 245 bit 14 is byte 2 bit 6, and 246 bit 8 is byte 4
// bit 0.
constexpr AlarmIndicator kAlarmIndicators[] = {
    {1, 0, MODULOS_ALARMA_244_0}, {1, 1, MODULOS_ALARMA_244_1}, {1, 2, MODULOS_ALARMA_244_2},
    {1, 3, MODULOS_ALARMA_244_3}, {1, 4, MODULOS_ALARMA_244_4}, {1, 5, MODULOS_ALARMA_244_5},
    {1, 6, MODULOS_ALARMA_244_6}, {1, 7, MODULOS_ALARMA_244_7},
    {0, 0, MODULOS_ALARMA_244_8}, {0, 1, MODULOS_ALARMA_244_9}, {0, 2, MODULOS_ALARMA_244_10},
    {0, 3, MODULOS_ALARMA_244_11}, {0, 4, MODULOS_ALARMA_244_12}, {0, 5, MODULOS_ALARMA_244_13},
    {3, 0, MODULOS_ALARMA_245_0}, {3, 1, MODULOS_ALARMA_245_1}, {3, 2, MODULOS_ALARMA_245_2},
    {3, 3, MODULOS_ALARMA_245_3}, {3, 4, MODULOS_ALARMA_245_4}, {3, 5, MODULOS_ALARMA_245_5},
    {2, 6, MODULOS_ALARMA_245_14}, {2, 7, MODULOS_ALARMA_245_15},
    {5, 6, MODULOS_ALARMA_246_6}, {5, 7, MODULOS_ALARMA_246_7},
    {4, 0, MODULOS_ALARMA_246_8}, {4, 1, MODULOS_ALARMA_246_9}, {4, 2, MODULOS_ALARMA_246_10},
    {4, 3, MODULOS_ALARMA_246_11}, {4, 4, MODULOS_ALARMA_246_12}, {4, 5, MODULOS_ALARMA_246_13},
};

// The input type's suffix by its code in byte 3; other codes add nothing.
constexpr const char *kInputKinds[] = {"%s_80mA", "%s_0.333V", "%s_10/2.5"};

// Bytes 0-5 of the total-state read, without zero padding: bytes {24, 5, 3, 9, 7, 2} show as
// "3-5-24" and "9:7:2".
void show_clock(int panel, const unsigned char *state, char *text)
{
    std::snprintf(text, kStatusText, "%d-%d-%d", state[2], state[1], state[0]);
    SetCtrlVal(panel, MODULOS_FECHA, text);
    std::snprintf(text, kStatusText, "%d:%d:%d", state[3], state[4], state[5]);
    SetCtrlVal(panel, MODULOS_HORA, text);
}

void show_relay(int panel, unsigned char state)
{
    // The control takes the raw byte, while the picture only tells zero from non-zero.
    SetCtrlVal(panel, MODULOS_RELE, state);
    SetCtrlAttribute(panel, MODULOS_RELE, ATTR_IMAGE_FILE, state != 0 ? MODULOS_RELE_CERRADO : MODULOS_RELE_ABIERTO);
}

void show_maker_information(int panel, const unsigned char *info, char *text)
{
    // Byte 0 picks the power text, which the input-type format then takes as its %s.
    const char *alimentacion = info[0] != 0 ? "SelfPower" : "AuxPower";
    // Unsigned, so only codes 0 to 2 index the table; code 1 with byte 0 non-zero gives
    // "SelfPower_0.333V", and code 3 gives just "SelfPower".
    const unsigned tipo = info[3];
    if (tipo < std::size(kInputKinds))
        std::snprintf(text, kStatusText, kInputKinds[tipo], alimentacion);
    else
        std::snprintf(text, kStatusText, "%s", alimentacion);
    SetCtrlVal(panel, MODULOS_ALIMENTACION, text);
    // The instrument fills all 32 characters without a terminating zero when the text is that long.
    const char *fabricante = reinterpret_cast<const char *>(info + kKlv6401MakerTextByte);
    // Looks for the first zero only inside the field, never past it.
    const void *fin = std::memchr(fabricante, 0, kMakerTextLength);
    // A zero at offset 5 gives 5 characters; no zero gives the whole field.
    const std::size_t largo = fin ? static_cast<std::size_t>(static_cast<const char *>(fin) - fabricante)
                                  : kMakerTextLength;
    std::memcpy(text, fabricante, largo);
    // Terminated here because the copied bytes may carry no zero of their own.
    text[largo] = '\0';
    SetCtrlVal(panel, MODULOS_FABRICANTE, text);
}

void show_alarms(int panel, const unsigned char *alarmas)
{
    // Each LED reads its bit afresh, so every tick that reaches here rewrites all of them.
    for (const AlarmIndicator &indicador : kAlarmIndicators)
        SetCtrlVal(panel, indicador.control, (alarmas[indicador.byte] >> indicador.bit) & 1);
}

}  // namespace

// Acts on commit only; other events return 0 untouched.
int KLV6400_Modulos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kModulesScreen, panel);
    return 0;
}

// The closer stops the timer with a restart before discarding the panel.
int KLV6400_Terminar_Modulos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kModulesScreen, panel);
    return 0;
}

// Only the clock read decides whether the tick goes on; each later group is shown when its own
// read succeeded and otherwise keeps what it showed, since the buffer would still hold the bytes
// of an earlier read.
int KLV6400_Modulos_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // The timer stays off during all five reads, and both exits below re-enable it with a fresh
    // interval.
    apply_timer_step(panel, MODULOS_TIMER, TimerStep::RestartDisable);
    unsigned char datos[kStatusBuffer] = {};
    char texto[kStatusText];
    // A failed clock read skips the other four reads this tick and leaves every control as it was.
    if (Vexo2_KLV6401_LeerEstado_Total(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) != 1) {
        apply_timer_step(panel, MODULOS_TIMER, TimerStep::RestartEnable);
        return 0;
    }
    show_clock(panel, datos, texto);
    // Only byte 0 of the DO1 state is used.
    if (Vexo2_KLV6401_LeerEstado_DO1(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) == 1)
        show_relay(panel, datos[0]);
    if (Vexo2_KLV6401_LeerInfo_Fabricante(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) == 1)
        show_maker_information(panel, datos, texto);
    // ScaledWord fields divide by 100, so raw 1234 shows as 12.34.
    if (Vexo2_KLV6401_LeerConfig_DO1(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) == 1)
        show_raw_fields(panel, kConfigDO1, datos);
    if (Vexo2_KLV6401_LeerAlarmas_Estado(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) == 1)
        show_alarms(panel, datos);
    apply_timer_step(panel, MODULOS_TIMER, TimerStep::RestartEnable);
    return 0;
}

// No timer and no read before display, so only the panel swap happens.
int KLV6400_Versiones(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kVersionsScreen, panel);
    return 0;
}

int KLV6400_Terminar_Versiones(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kVersionsScreen, panel);
    return 0;
}
