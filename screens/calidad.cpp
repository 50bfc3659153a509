/*
 * Runs the power-quality screen and the waveform screen opened from it. Each screen is described
 * by a ScreenSpec that open_screen and close_screen both take, so an opener and its closer must
 * pass the same spec; the specs point at Panel_Calidad and Panel_Onda. Quality ticks go through
 * poll_tick with kPoll: one step reads the two KLV6400 blocks, and the other spreads the values
 * over numerics and table cells by the ValueSlot lists. Waveform ticks read and plot each ticked
 * KLV6401 channel in the order of kChannels.
 */
#include "screens/calidad.h"

#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "instruments/klv6401/klv6401_comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"

int Panel_Calidad = 0;
int Panel_Onda = 0;

namespace {

constexpr ScreenSpec kQualityScreen = {
    .resource = PANEL_CALIDAD,
    .panel = &Panel_Calidad,
    .timer = CALIDAD_TIMER,
    .on_open = TimerStep::RestartEnable,
    .on_close = TimerStep::RestartDisable,
};

// The waveform panel's description starts its timer, so it polls from the start. Its closer
// leaves the quality timer off: the quality panel keeps its last values from then on.
constexpr ScreenSpec kWaveform = {
    .resource = PANEL_FORMA_ONDA,
    .panel = &Panel_Onda,
    .timer = ONDA_TIMER,
    .parent = &kQualityScreen,
    .parent_on_open = TimerStep::Disable,
};

// Keeps polling through failed reads; a shown poll lets the interval run on without a restart.
constexpr TickPolicy kPoll = {CALIDAD_TIMER, TimerStep::RestartDisable, TimerStep::Enable, TimerStep::Enable};

// Each slot names its index in the float block and the control that shows it. The slots with two
// more numbers place the value in a cell of the THD or power-factor table.
constexpr ValueSlot kFloatList[] = {
    {0, CALIDAD_PST_L1},
    {1, CALIDAD_PST_L2},
    {2, CALIDAD_PST_L3},
    {3, CALIDAD_PLT_L1},
    {4, CALIDAD_PLT_L2},
    {5, CALIDAD_PLT_L3},
    {6, CALIDAD_DESEQUILIBRIO_TENSION},
    {7, CALIDAD_DESEQUILIBRIO_CORRIENTE},
    {8, CALIDAD_TABLA_THD, 1, 1},  {9, CALIDAD_TABLA_THD, 2, 1},  {10, CALIDAD_TABLA_THD, 3, 1},
    {11, CALIDAD_TABLA_THD, 4, 1}, {12, CALIDAD_TABLA_THD, 5, 1}, {13, CALIDAD_TABLA_THD, 6, 1},
    {14, CALIDAD_TABLA_FP, 1, 1},  {15, CALIDAD_TABLA_FP, 2, 1},  {16, CALIDAD_TABLA_FP, 3, 1},
    {17, CALIDAD_TABLA_FP, 4, 1},  {18, CALIDAD_TABLA_FP, 5, 1},  {19, CALIDAD_TABLA_FP, 6, 1},
    {20, CALIDAD_TABLA_FP, 7, 1},
};

// The words are unsigned tenths or thousandths.
constexpr int R = CALIDAD_TABLA_REGISTROS;
// The slots are keyed by index, not kept in index order: index 12 sits after index 15 and goes to
// cell 4, 4. The last number gives the scale of the word, 10 for tenths and 1000 for thousandths,
// so a word of 2305 under 10 stands for 230.5.
constexpr ValueSlot kRegisterList[] = {
    {0, CALIDAD_TENSION_LN_L1, 0, 0, 10},
    {1, CALIDAD_TENSION_LN_L2, 0, 0, 10},
    {2, CALIDAD_TENSION_LN_L3, 0, 0, 10},
    {3, CALIDAD_TENSION_LL_L1, 0, 0, 10},
    {4, CALIDAD_TENSION_LL_L2, 0, 0, 10},
    {5, CALIDAD_TENSION_LL_L3, 0, 0, 10},
    {6, R, 1, 1, 1000}, {7, R, 1, 2, 1000}, {8, R, 1, 3, 1000}, {9, R, 2, 1, 1000},
    {10, R, 2, 2, 1000}, {11, R, 2, 3, 1000}, {13, R, 3, 1, 10}, {14, R, 3, 2, 10}, {15, R, 3, 3, 10},
    {12, R, 4, 4, 10},  {16, R, 5, 4, 10},  {17, R, 6, 4, 10},  {18, R, 7, 4, 10},
};

using WaveReader = int (*)(int, unsigned char, short *, char *, int, char *);
// Every reader has the same signature, so the tick loop calls each channel's command alike through
// read and draws the result in that channel's color.
struct WaveChannel {
    int check_box;
    WaveReader read;
    int color;
};
// In the order a tick draws them.
constexpr WaveChannel kChannels[] = {
    {ONDA_U1, Vexo2_KLV6401_LeerFormaOnda_U1, MakeColor(255, 0, 0)},
    {ONDA_U2, Vexo2_KLV6401_LeerFormaOnda_U2, MakeColor(255, 255, 0)},
    {ONDA_U3, Vexo2_KLV6401_LeerFormaOnda_U3, MakeColor(0, 0, 255)},
    {ONDA_I1, Vexo2_KLV6401_LeerFormaOnda_I1, MakeColor(255, 0, 255)},
    {ONDA_I2, Vexo2_KLV6401_LeerFormaOnda_I2, MakeColor(0, 255, 0)},
    {ONDA_I3, Vexo2_KLV6401_LeerFormaOnda_I3, MakeColor(255, 255, 255)},
};

}  // namespace

int KLV6400_Calidad(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kQualityScreen, panel);
    return 0;
}

int KLV6400_Calidad_Visualizar_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    float flotantes[kKlv6400QualityFloatCount];
    unsigned short registros[kKlv6400QualityWordCount];
    poll_tick(
        kPoll, panel,
        [&] {
            // The register block is read only after the float block answered with 1. Returning -1
            // hands that failure to poll_tick as a result other than 1, the same as a failed
            // register read.
            if (Vexo_KLV6400_LeerCalidad_Flotantes(Puerto, Identidad, flotantes, Telefono, TCP_Puerto, IP) != 1)
                return -1;
            return Vexo_KLV6400_LeerCalidad_Registros(Puerto, Identidad, registros, Telefono, TCP_Puerto, IP);
        },
        [&] {
            show_values(panel, kFloatList, flotantes);
            show_values(panel, kRegisterList, registros);
        });
    return 0;
}

int KLV6400_Terminar_Visualizar_Calidad(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kQualityScreen, panel);
    return 0;
}

int Abrir_Forma_Onda(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kWaveform, panel);
    return 0;
}

// Each tick draws only the channels ticked now. A failed channel ends the tick and the polling,
// keeping the traces drawn before it.
int Graficar_Forma_Onda(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // Stopped first so that no new tick starts while the channels are read. Only the Enable at the
    // end turns it back on, and a failed channel returns before it, which ends the polling.
    apply_timer_step(panel, ONDA_TIMER, TimerStep::Disable);
    // Plot handle -1 clears every trace, so each tick shows only the channels ticked now.
    DeleteGraphPlot(panel, ONDA_GRAFICO, -1, VAL_IMMEDIATE_DRAW);
    short muestras[kKlv6401WaveformSamples];
    for (const WaveChannel &wave : kChannels) {
        int marcada = 0;
        GetCtrlVal(panel, wave.check_box, &marcada);
        // With no box ticked, the graph stays empty and the timer is still enabled, so a box
        // ticked later is drawn on the next tick.
        if (marcada == 0)
            continue;
        if (wave.read(Puerto, Identidad, muestras, Telefono, TCP_Puerto, IP) != 1)
            return 0;
        PlotY(panel, ONDA_GRAFICO, muestras, kKlv6401WaveformSamples, VAL_SHORT_INTEGER, VAL_CONNECTED_POINTS,
              VAL_SIMPLE_DOT, VAL_SOLID, 1, wave.color);
    }
    apply_timer_step(panel, ONDA_TIMER, TimerStep::Enable);
    return 0;
}

int KLV6400_Terminar_Onda(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kWaveform, panel);
    return 0;
}
