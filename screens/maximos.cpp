/*
 * Runs two screens that each poll a block of the instrument on a timer and spread it over a table
 * column by column: the maxima and minima, and the maximum demand. Each screen has a button that,
 * after the shared confirmation, clears its block on the instrument. The demand screen also has a
 * button that only restarts its poll timer. The static checks tie each table's size to its block,
 * so every value read lands in exactly one cell.
 */
#include "screens/maximos.h"

#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"
#include "services/idioma.h"

int Panel_MaxMin = 0;
int Panel_Max_Demanda = 0;

namespace {

// A change to the table's columns or rows that no longer matches kKlv6400MaxMinCount fails the
// build instead of leaving cells unfilled or reading past valores.
static_assert(kMaxMinColumns * kMaxMinRows == kKlv6400MaxMinCount);
static_assert(kMaxDemandColumns * kMaxDemandRows == kKlv6400MaxDemandCount);

// Unlike the demand screen, this one runs KLV6400_Poner_Etiquetas_MAXMIN as its filler on opening.
constexpr ScreenSpec kMaxMin = {
    .resource = PANEL_MAXMIN,
    .panel = &Panel_MaxMin,
    .filler = KLV6400_Poner_Etiquetas_MAXMIN,
    .timer = MAXMIN_TIMER,
    .on_open = TimerStep::RestartEnable,
    .on_close = TimerStep::RestartDisable,
};

// The maximum-demand screen has no caption filler: its panel keeps the texts of the resource file.
constexpr ScreenSpec kMaxDemandScreen = {
    .resource = PANEL_MAX_DEMANDA,
    .panel = &Panel_Max_Demanda,
    .timer = MAX_DEMANDA_TIMER,
    .on_open = TimerStep::RestartEnable,
    .on_close = TimerStep::RestartDisable,
};

// After a failed read the maxima and minima stay as they were until the screen is opened again;
// the maximum demand tries again a full interval later.
constexpr TickPolicy kMaxMinPoll = {
    MAXMIN_TIMER,
    TimerStep::RestartDisable,
    TimerStep::RestartDisable,
    TimerStep::RestartEnable,
};
// Differs from kMaxMinPoll only in its second step, RestartEnable instead of RestartDisable, which
// is what keeps the demand polling after a failed read.
constexpr TickPolicy kMaxDemandPoll = {
    MAX_DEMANDA_TIMER,
    TimerStep::RestartDisable,
    TimerStep::RestartEnable,
    TimerStep::RestartEnable,
};

// Both clears ask the same question; the timer is off only while the question and the clear run.
constexpr ClearSpec kResetMaxMinBlock = {
    .timer = MAXMIN_TIMER,
    .title_label = LABEL_ENERGY,
    .question_label = LABEL_RESET_COUNTERS_QUESTION,
    .after = TimerStep::RestartEnable,
};
constexpr ClearSpec kResetMaxDemand = {
    .timer = MAX_DEMANDA_TIMER,
    .title_label = LABEL_ENERGY,
    .question_label = LABEL_RESET_COUNTERS_QUESTION,
    .after = TimerStep::RestartEnable,
};

}  // namespace

// ---- Maxima and minima ------------------------------------------------------------------------

int KLV6400_MaxMin(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kMaxMin, panel);
    return 0;
}

int KLV6400_Terminar_Max_Min(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kMaxMin, panel);
    return 0;
}

int KLV6400_MaxMin_Visualizar_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // Holds exactly kMaxMinColumns * kMaxMinRows floats by the static check, so the show step
    // fills every cell of MAXMIN_TABLA.
    float valores[kKlv6400MaxMinCount];
    poll_tick(
        kMaxMinPoll, panel,
        [&] { return Vexo_KLV6400_LeerMaximosMinimos_Total(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] { show_table_by_columns(panel, MAXMIN_TABLA, valores, kMaxMinColumns, kMaxMinRows); });
    return 0;
}

int KLV6400_Reset_Max_Min(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // The clear's return value is dropped inside the lambda, so clear_after_confirmation has no
    // result to act on.
    clear_after_confirmation(kResetMaxMinBlock, panel, [] {
        Vexo_KLV6400_BorrarMaximosMinimos(Puerto, Identidad, Telefono, TCP_Puerto, IP);
    });
    return 0;
}

// ---- Maximum demand ---------------------------------------------------------------------------

int KLV6400_MaxDemanda(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kMaxDemandScreen, panel);
    return 0;
}

int KLV6400_Terminar_Max_Demanda(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kMaxDemandScreen, panel);
    return 0;
}

int KLV6400_Actualizar_Max_Demanda_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // Same layout rule as the max-min tick: kMaxDemandColumns by kMaxDemandRows cells take the
    // whole block.
    float valores[kKlv6400MaxDemandCount];
    poll_tick(
        kMaxDemandPoll, panel,
        [&] { return Vexo_KLV6400_LeerMaximaDemanda_Total(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] { show_table_by_columns(panel, MAX_DEMANDA_TABLA, valores, kMaxDemandColumns, kMaxDemandRows); });
    return 0;
}

// Sends nothing: the poll starts afresh, so the next tick is a full interval away.
int KLV6400_Validar_Max_Demanda(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    apply_timer_step(panel, MAX_DEMANDA_TIMER, TimerStep::RestartDisable);
    apply_timer_step(panel, MAX_DEMANDA_TIMER, TimerStep::RestartEnable);
    return 0;
}

int KLV6400_Reset_Max_Demanda(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // As with the max-min clear, the instrument call runs only inside the confirmation helper, and
    // its result is ignored.
    clear_after_confirmation(kResetMaxDemand, panel, [] {
        Vexo_KLV6400_BorrarMaximaDemanda(Puerto, Identidad, Telefono, TCP_Puerto, IP);
    });
    return 0;
}
