/*
 * Drives the harmonics table screen and its graph screen from two timers; each tick hands
 * poll_tick a read step and a show step. The table tick reads the fundamentals and, only if that
 * worked, the harmonics block. The block's first six words fill the THD table, and each later
 * group of six fills one column of the harmonics table. The graph tick clears both graphs, reads
 * the block as six double series and plots them. Opening the graph disables the table's timer
 * through kGraph's parent steps.
 */
#include "screens/harmonicos.h"

#include "instruments/klv6400/klv6400_harmonicos.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"

int Panel_Harmonicos = 0;
int Panel_Harmonicos_Grafico = 0;

namespace {

constexpr ScreenSpec kHarmonicsScreen = {
    .resource = PANEL_HARMONICOS,
    .panel = &Panel_Harmonicos,
    .timer = HARMONICOS_TIMER,
    .on_open = TimerStep::RestartEnable,
    .on_close = TimerStep::RestartDisable,
};

// The table polls again once the graph closes.
constexpr ScreenSpec kGraph = {
    .resource = PANEL_HARMONICOS_GRAFICO,
    .panel = &Panel_Harmonicos_Grafico,
    .timer = HARMONICOS_GRAFICO_TIMER,
    .on_open = TimerStep::RestartEnable,
    .on_close = TimerStep::RestartDisable,
    .parent = &kHarmonicsScreen,
    .parent_on_open = TimerStep::RestartDisable,
    .parent_on_close = TimerStep::RestartEnable,
};

// Only the last step re-enables the timer; the middle one, like the first, leaves it disabled,
// which is how a failed read stops the table's polling.
constexpr TickPolicy kTablePoll = {HARMONICOS_TIMER, TimerStep::RestartDisable, TimerStep::RestartDisable,
                                   TimerStep::RestartEnable};
// Same steps on the graph's own timer: a failed graph read stops the graph, and the table stays
// off until the graph closes.
constexpr TickPolicy kGraphPoll = {HARMONICOS_GRAFICO_TIMER, TimerStep::RestartDisable, TimerStep::RestartDisable,
                                     TimerStep::RestartEnable};

// The words are unsigned hundredths.
constexpr double kHundredths = 100;

// The first six words of the block (one per series).
constexpr ValueSlot kThd[] = {
    {0, HARMONICOS_THD, 1, 1, kHundredths}, {1, HARMONICOS_THD, 2, 1, kHundredths},
    {2, HARMONICOS_THD, 3, 1, kHundredths}, {3, HARMONICOS_THD, 4, 1, kHundredths},
    {4, HARMONICOS_THD, 5, 1, kHundredths}, {5, HARMONICOS_THD, 6, 1, kHundredths},
};

// Columns 1 to 5 take three fundamentals each, rows 1 to 3; the last four go to row 4 of
// columns 6 to 9.
constexpr int kFundamentalColumns = 5;
// Five columns of three take fundamentals 0 to 14; kFundamentalTotal starts at 15, so no value
// appears twice.
constexpr int kFundamentalRows = 3;
// Words 15 to 18 go to columns 6 to 9 of row 4 with no hundredths divisor, unlike the harmonics
// words.
constexpr ValueSlot kFundamentalTotal[] = {
    {15, HARMONICOS_FUNDAMENTAL, 6, 4},
    {16, HARMONICOS_FUNDAMENTAL, 7, 4},
    {17, HARMONICOS_FUNDAMENTAL, 8, 4},
    {18, HARMONICOS_FUNDAMENTAL, 9, 4},
};

// Column x of the harmonics table shows the x-th group of six words after the first: the first
// three series in rows 1 to 3, the other three in rows 6 to 8.
constexpr int kSeriesRows[kKlv6400HarmonicsSeries] = {1, 2, 3, 6, 7, 8};

// Group 0 is skipped because its words are the THD values kThd shows. The word is
// kKlv6400HarmonicsSeries * x + s: with six series, column 2 and s = 4 give word 16, shown in row
// kSeriesRows[4] = 7. h must hold kKlv6400HarmonicsSeries * kKlv6400HarmonicsPoints words.
void show_harmonics_table(int panel, const unsigned short *h)
{
    for (int x = 1; x < kKlv6400HarmonicsPoints; x++)
        for (int s = 0; s < kKlv6400HarmonicsSeries; s++) {
            const int word = kKlv6400HarmonicsSeries * x + s;
            show_value(panel, {word, HARMONICOS_TABLA, x, kSeriesRows[s], kHundredths}, h[word]);
        }
}

struct HarmonicCurve {
    int graph_control;
    int color;
};
// Series 1 to 6, in the order they are drawn.
constexpr HarmonicCurve kCurves[kKlv6400HarmonicsSeries] = {
    {HARMONICOS_GRAFICO_TENSIONES, MakeColor(255, 255, 0)},   {HARMONICOS_GRAFICO_TENSIONES, MakeColor(0, 0, 255)},
    {HARMONICOS_GRAFICO_TENSIONES, MakeColor(255, 0, 0)},     {HARMONICOS_GRAFICO_CORRIENTES, MakeColor(255, 255, 0)},
    {HARMONICOS_GRAFICO_CORRIENTES, MakeColor(0, 0, 255)},    {HARMONICOS_GRAFICO_CORRIENTES, MakeColor(255, 0, 0)},
};

}  // namespace

int KLV6400_Harmonicos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kHarmonicsScreen, panel);
    return 0;
}

int KLV6400_Harmonicos_Visualizar_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    float fundamental[kKlv6400FundamentalCount];
    unsigned short harmonicos[kKlv6400HarmonicsCount];
    poll_tick(
        kTablePoll, panel,
        [&] {
            // Any result but 1 from the fundamentals read ends the step with -1 before the
            // harmonics block is asked for.
            if (Vexo_KLV6400_LeerHarmonicos_Fundamental(Puerto, Identidad, fundamental, Telefono, TCP_Puerto, IP) != 1)
                return -1;
            Delay(kHarmonicsPause);  // between the fundamentals and the harmonics block
            return Vexo_KLV6400_LeerHarmonicos_Total(Puerto, Identidad, harmonicos, Telefono, TCP_Puerto, IP);
        },
        [&] {
            show_values(panel, kThd, harmonicos);
            show_table_by_columns(panel, HARMONICOS_FUNDAMENTAL, fundamental, kFundamentalColumns,
                                  kFundamentalRows);
            show_values(panel, kFundamentalTotal, fundamental);
            show_harmonics_table(panel, harmonicos);
        });
    return 0;
}

int KLV6400_Terminar_Harmonicos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kHarmonicsScreen, panel);
    return 0;
}

// The parent step disables the table's timer, so only the graph's timer polls while the graph is
// open.
int KLV6400_Harmonicos_Modo_Grafico(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kGraph, panel);
    return 0;
}

// Each tick shows only the curves of its own poll: a failed read leaves both graphs empty.
int KLV6400_Harmonicos_Modo_Grafico_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    double series[kKlv6400HarmonicsSeries][kKlv6400HarmonicsPoints + 1] = {};
    poll_tick(
        kGraphPoll, panel,
        [&] {
            // Every plot (-1) goes before the read, so curves of an earlier tick never stay beside
            // new ones.
            DeleteGraphPlot(panel, HARMONICOS_GRAFICO_TENSIONES, -1, VAL_IMMEDIATE_DRAW);
            DeleteGraphPlot(panel, HARMONICOS_GRAFICO_CORRIENTES, -1, VAL_IMMEDIATE_DRAW);
            return TMP_Vexo_KLV6400_LeerHarmonicos_Total(Puerto, Identidad, Telefono, TCP_Puerto, IP, series[0],
                                                         series[1], series[2], series[3], series[4], series[5]);
        },
        [&] {
            // Series 0 to 2 go to the voltages graph and 3 to 5 to the currents graph, each with
            // kKlv6400HarmonicsPoints points and the same three colors in turn.
            for (int s = 0; s < kKlv6400HarmonicsSeries; s++)
                PlotY(panel, kCurves[s].graph_control, series[s], kKlv6400HarmonicsPoints, VAL_DOUBLE, VAL_THIN_LINE,
                      VAL_SIMPLE_DOT, VAL_SOLID, 1, kCurves[s].color);
        });
    return 0;
}

int KLV6400_Terminar_Harmonicos_Grafico(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kGraph, panel);
    return 0;
}
