/*
 * Opens the instantaneous-values screen, polls it on its timer and closes it, each step driven by
 * kDataCapture and kPoll through the shared screen helpers. Each tick reads the whole
 * instantaneous block into a float array, and kValueList copies 27 of its entries into the numeric
 * controls.
 */
#include "screens/instantaneas.h"

#include "instruments/bxn9/bxn9_instantaneas.h"
#include "instruments/bxn9/bxn9_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"

// kDataCapture holds its address, so the screen helpers set it.
int Panel_Toma_Datos = 0;

namespace {

// Opening runs BXN9_Poner_Etiquetas_TOMADATOS as the filler and enables the timer; closing
// disables it without a restart.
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
    {kBxn9ValueV1, TOMA_DATOS_V1}, {kBxn9ValueV2, TOMA_DATOS_V2}, {kBxn9ValueV3, TOMA_DATOS_V3},
    {kBxn9ValueV12, TOMA_DATOS_V12}, {kBxn9ValueV23, TOMA_DATOS_V23}, {kBxn9ValueV31, TOMA_DATOS_V31},
    {kBxn9ValueIL1, TOMA_DATOS_IL1}, {kBxn9ValueIL2, TOMA_DATOS_IL2}, {kBxn9ValueIL3, TOMA_DATOS_IL3},
    {kBxn9ValueIFN, TOMA_DATOS_IFN}, {kBxn9ValueP1, TOMA_DATOS_P1}, {kBxn9ValueP2, TOMA_DATOS_P2},
    {kBxn9ValueP3, TOMA_DATOS_P3}, {kBxn9ValueP123, TOMA_DATOS_P123}, {kBxn9ValueQ1, TOMA_DATOS_Q1},
    {kBxn9ValueQ2, TOMA_DATOS_Q2}, {kBxn9ValueQ3, TOMA_DATOS_Q3}, {kBxn9ValueQ123, TOMA_DATOS_Q123},
    {kBxn9ValueS1, TOMA_DATOS_S1}, {kBxn9ValueS2, TOMA_DATOS_S2}, {kBxn9ValueS3, TOMA_DATOS_S3},
    {kBxn9ValueS123, TOMA_DATOS_S123}, {kBxn9ValuePF1, TOMA_DATOS_PF1}, {kBxn9ValuePF2, TOMA_DATOS_PF2},
    {kBxn9ValuePF3, TOMA_DATOS_PF3}, {kBxn9ValuePF, TOMA_DATOS_PF}, {kBxn9ValueFrequency, TOMA_DATOS_FR},
};

}  // namespace

int KLV6400_Toma_Datos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kDataCapture, panel);
    return 0;
}

// Acts only on ticks; the show step copies each index listed in kValueList from valores to its
// control.
int KLV6400_Toma_Datos_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // Sized to the whole block, so every kBxn9Value index in kValueList falls inside it; a new
    // slot needs an index below kBxn9InstantaneousCount.
    float valores[kBxn9InstantaneousCount];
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
