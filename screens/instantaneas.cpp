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

constexpr ScreenSpec kTomaDatos = {
    .resource = PANEL_TOMA_DATOS,
    .panel = &Panel_Toma_Datos,
    .filler = BXN9_Poner_Etiquetas_TOMADATOS,
    .timer = TOMA_DATOS_TIMER,
    // The interval is set after enabling, without a restart.
    .on_open = TimerStep::Enable,
    .interval = kTomaDatosIntervalo,
    .on_close = TimerStep::Disable,
};

// A failed read leaves the values and tries again at the next tick.
constexpr TickPolicy kPoll = keep_polling(TOMA_DATOS_TIMER);

// The means (VFMEDIA, VLMEDIA, IMEDIA) are read with the block and shown nowhere.
constexpr ValueSlot kValores[] = {
    {BXN9_VALOR_V1, 7},    {BXN9_VALOR_V2, 8},    {BXN9_VALOR_V3, 10},   {BXN9_VALOR_V12, 2},
    {BXN9_VALOR_V23, 3},   {BXN9_VALOR_V31, 4},   {BXN9_VALOR_IL1, 15},  {BXN9_VALOR_IL2, 14},
    {BXN9_VALOR_IL3, 13},  {BXN9_VALOR_IFN, 12},  {BXN9_VALOR_P1, 41},   {BXN9_VALOR_P2, 34},
    {BXN9_VALOR_P3, 27},   {BXN9_VALOR_P123, 22}, {BXN9_VALOR_Q1, 40},   {BXN9_VALOR_Q2, 33},
    {BXN9_VALOR_Q3, 26},   {BXN9_VALOR_Q123, 21}, {BXN9_VALOR_S1, 39},   {BXN9_VALOR_S2, 32},
    {BXN9_VALOR_S3, 25},   {BXN9_VALOR_S123, 20}, {BXN9_VALOR_PF1, 38},  {BXN9_VALOR_PF2, 31},
    {BXN9_VALOR_PF3, 24},  {BXN9_VALOR_PF, 19},   {BXN9_VALOR_FR, 9},
};

}  // namespace

int KLV6400_Toma_Datos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kTomaDatos, panel);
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
        [&] { show_values(panel, kValores, valores); });
    return 0;
}

int KLV6400_Terminar_Toma_Datos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kTomaDatos, panel);
    return 0;
}
