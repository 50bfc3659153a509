#include "screens/instantaneas.h"

#include "instruments/bxn9/bxn9_instantaneas.h"
#include "instruments/bxn9/bxn9_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"

int Panel_Toma_Datos = 0;

namespace {

constexpr ScreenSpec kDataCapture = {
    .resource = PANEL_TOMA_DATOS,
    .panel = &Panel_Toma_Datos,
    .filler = BXN9_Poner_Etiquetas_TOMADATOS,
    .timer = TOMA_DATOS_TIMER,
    // The interval is set after enabling, without a restart.
    .on_open = TimerStep::Enable,
    .interval = kDataCaptureInterval,
    .on_close = TimerStep::Disable,
};

// A failed read leaves the values and tries again at the next tick.
constexpr TickPolicy kPoll = keep_polling(TOMA_DATOS_TIMER);

// The means (VFMEDIA, VLMEDIA, IMEDIA) are read with the block and shown nowhere.
constexpr ValueSlot kValueList[] = {
    {BXN9_VALOR_V1, TOMA_DATOS_V1}, {BXN9_VALOR_V2, TOMA_DATOS_V2}, {BXN9_VALOR_V3, TOMA_DATOS_V3},
    {BXN9_VALOR_V12, TOMA_DATOS_V12}, {BXN9_VALOR_V23, TOMA_DATOS_V23}, {BXN9_VALOR_V31, TOMA_DATOS_V31},
    {BXN9_VALOR_IL1, TOMA_DATOS_IL1}, {BXN9_VALOR_IL2, TOMA_DATOS_IL2}, {BXN9_VALOR_IL3, TOMA_DATOS_IL3},
    {BXN9_VALOR_IFN, TOMA_DATOS_IFN}, {BXN9_VALOR_P1, TOMA_DATOS_P1}, {BXN9_VALOR_P2, TOMA_DATOS_P2},
    {BXN9_VALOR_P3, TOMA_DATOS_P3}, {BXN9_VALOR_P123, TOMA_DATOS_P123}, {BXN9_VALOR_Q1, TOMA_DATOS_Q1},
    {BXN9_VALOR_Q2, TOMA_DATOS_Q2}, {BXN9_VALOR_Q3, TOMA_DATOS_Q3}, {BXN9_VALOR_Q123, TOMA_DATOS_Q123},
    {BXN9_VALOR_S1, TOMA_DATOS_S1}, {BXN9_VALOR_S2, TOMA_DATOS_S2}, {BXN9_VALOR_S3, TOMA_DATOS_S3},
    {BXN9_VALOR_S123, TOMA_DATOS_S123}, {BXN9_VALOR_PF1, TOMA_DATOS_PF1}, {BXN9_VALOR_PF2, TOMA_DATOS_PF2},
    {BXN9_VALOR_PF3, TOMA_DATOS_PF3}, {BXN9_VALOR_PF, TOMA_DATOS_PF}, {BXN9_VALOR_FR, TOMA_DATOS_FR},
};

}  // namespace

int KLV6400_Toma_Datos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kDataCapture, panel);
    return 0;
}

int KLV6400_Toma_Datos_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    float valores[BXN9_NUM_INSTANTANEOS];
    poll_tick(
        kPoll, panel,
        [&] { return Vexo_BXN9_LeerDatosInstantaneos(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] { show_values(panel, kValueList, valores); });
    return 0;
}

int KLV6400_Terminar_Toma_Datos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kDataCapture, panel);
    return 0;
}
