#include "screens/energias.h"

#include "instruments/bxn9/bxn9_password.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "instruments/klv6401/klv6401_comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"
#include "services/idioma.h"

#include <cstdio>
#include <iterator>

int Panel_Energias = 0;
int Panel_Tarifas = 0;
int Panel_Config_Tarifas = 0;

namespace {

// ---- Energy screen ----------------------------------------------------------------------------

constexpr ScreenSpec kEnergias = {
    .resource = PANEL_ENERGIAS,
    .panel = &Panel_Energias,
    .filler = KLV6400_Poner_Etiquetas_ENERGIAS,
    .timer = ENERGIAS_TIMER,
    // Enabled without a restart: the first tick may come before a full interval.
    .on_open = TimerStep::Enable,
    .on_close = TimerStep::Disable,
};

// A failed read leaves the timer off until the screen is reopened or the tariff screen returns.
constexpr TickPolicy kEnergiasPoll = stop_polling(ENERGIAS_TIMER);

// Values 0 to 12 to their numeric controls; 13 to 24 fill the table, three to a column.
constexpr ValueSlot kEnergiasValores[] = {
    {0, 20}, {1, 18}, {2, 17}, {3, 12}, {4, 19}, {5, 16}, {6, 15},
    {7, 14}, {8, 13}, {9, 11}, {10, 10}, {11, 9}, {12, 8},
};
constexpr int kEnergiasPrimeraTabla = 13;
constexpr int kEnergiasColumnas = 4;
constexpr int kEnergiasFilas = 3;
static_assert(kEnergiasPrimeraTabla + kEnergiasColumnas * kEnergiasFilas == KLV6400_NUM_ENERGIAS);

constexpr ClearSpec kBorrarEnergia = {
    .timer = ENERGIAS_TIMER,
    .title_label = LABEL_ENERGY,
    .question_label = LABEL_RESET_COUNTERS_QUESTION,
};

// ---- Tariff screen ----------------------------------------------------------------------------

constexpr ScreenSpec kTarifas = {
    .resource = PANEL_TARIFAS,
    .panel = &Panel_Tarifas,
    .filler = KLV6400_Poner_Etiquetas_Energias_TARIFAS,
    .timer = TARIFAS_TIMER,
    .on_open = TimerStep::RestartEnable,
    // The timer goes with its panel.
    .on_close = TimerStep::Leave,
    .parent = &kEnergias,
    .parent_on_open = TimerStep::RestartDisable,
    .parent_on_close = TimerStep::RestartEnable,
};

// The timer runs on through the read; as the read blocks the thread no tick can fall due during
// it. A failed read stops it until the screen is reopened or the configuration screen returns.
constexpr TickPolicy kTarifasPoll = {
    TARIFAS_TIMER,
    TimerStep::Leave,
    TimerStep::RestartDisable,
    TimerStep::Leave,
};

// Row 1 holds the present totals (values 0 to 4); row 2 is a heading of the panel and is never
// written; rows 3 to 14 hold the months, five values each.
constexpr int kTarifasColumnas = 5;
constexpr int kTarifasPrimeraFilaMeses = 3;
static_assert(kTarifasColumnas * 13 == KLV6401_NUM_TARIFAS);

void show_tarifas(int panel, const float *valores)
{
    for (int k = 0; k < KLV6401_NUM_TARIFAS; k++) {
        int column = k % kTarifasColumnas + 1;
        int row = k < kTarifasColumnas ? 1 : (k - kTarifasColumnas) / kTarifasColumnas + kTarifasPrimeraFilaMeses;
        show_value(panel, ValueSlot{k, TARIFAS_TABLA, column, row}, static_cast<double>(valores[k]));
    }
}

// ---- Tariff-configuration screen --------------------------------------------------------------

// Each shown register word of the configuration split over two one-byte controls: its high byte
// and its low byte. Words 0 and 12 are not shown and are always written as 0, as this write has
// always sent them: an instrument gets from a validate the same two words as it always has,
// whatever a read returned there.
struct WordControls {
    int word;
    int high;
    int low;
};
constexpr WordControls kConfigTarifas[] = {
    {1, 69, 68},   {2, 63, 62},   {3, 57, 56},   {4, 51, 50},   {5, 45, 44},   {6, 39, 38},
    {7, 33, 32},   {8, 27, 26},   {9, 21, 20},   {10, 14, 13},  {11, 8, 7},
    {13, 66, 64},  {14, 60, 58},  {15, 54, 52},  {16, 48, 46},  {17, 42, 40},  {18, 36, 34},
    {19, 30, 28},  {20, 24, 22},  {21, 18, 15},  {22, 11, 9},   {23, 4, 3},
    {24, 99, 86},  {25, 85, 84},  {26, 83, 82},  {27, 81, 80},  {28, 79, 78},  {29, 77, 76},
    {30, 98, 97},  {31, 96, 95},  {32, 94, 93},  {33, 92, 91},  {34, 90, 89},  {35, 88, 87},
    {36, 115, 114}, {37, 113, 112}, {38, 111, 110}, {39, 109, 108}, {40, 107, 106}, {41, 105, 104},
    {42, 6, 5},
};
static_assert(std::size(kConfigTarifas) == KLV6401_REGS_TARIFAS_CONFIG - 2);

// A failed read (of either block) is a failed opening: the tariff screen stays displayed with
// its timer as it was, and no panel is left whose validate could send bytes nobody read.
int read_config_tarifas(int panel)
{
    unsigned short palabras[KLV6401_REGS_TARIFAS_CONFIG];
    if (Vexo2_KLV6401_LeerTarifas_Config_Total(Puerto, Identidad, palabras, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    for (const WordControls &w : kConfigTarifas) {
        unsigned char bytes[2];
        conversion_split_word(palabras[w.word], bytes);
        SetCtrlVal(panel, w.high, static_cast<double>(bytes[0]));
        SetCtrlVal(panel, w.low, static_cast<double>(bytes[1]));
    }
    return 1;
}

constexpr ScreenSpec kConfigTarifasScreen = {
    .resource = PANEL_CONFIG_TARIFAS,
    .panel = &Panel_Config_Tarifas,
    .filler = KLV6400_Poner_Etiquetas_Energia_COSTES,
    .parent = &kTarifas,
    .parent_on_open = TimerStep::RestartDisable,
    .parent_on_close = TimerStep::RestartEnable,
    .read_before_display = read_config_tarifas,
};

}  // namespace

// ---- Energy screen ----------------------------------------------------------------------------

int KLV6400_Energias(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kEnergias, panel);
    return 0;
}

int KLV6400_Actualizar_Energia_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    double valores[KLV6400_NUM_ENERGIAS];
    poll_tick(
        kEnergiasPoll, panel,
        [&] { return Vexo_KLV6400_LeerEnergias(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] {
            show_values(panel, kEnergiasValores, valores);
            show_table_by_columns(panel, ENERGIAS_TABLA, valores + kEnergiasPrimeraTabla, kEnergiasColumnas,
                                  kEnergiasFilas);
        });
    return 0;
}

int KLV6400_Borrar_Contadores_Energia(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    clear_after_confirmation(kBorrarEnergia, panel, [] {
        Vexo_KLV6400_BorrarContadoresEnergia(Puerto, Identidad, Telefono, TCP_Puerto, IP);
    });
    return 0;
}

// The hour counter is cleared through the BXN9 command, which carries the instrument's user
// password: it is read from the instrument first and goes from that read into the clear only.
int KLV6400_Borrar_Contadores_Horas(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    apply_timer_step(panel, ENERGIAS_TIMER, TimerStep::Disable);
    unsigned char bytes[2];
    // Without the password nothing is asked or sent, and the screen stops polling as after a
    // failed read.
    if (Vexo_BXN9_LeerPasswordUsuario(Puerto, Identidad, bytes, Telefono, TCP_Puerto, IP) != 1)
        return 0;
    unsigned short password = conversion_word(bytes[0], bytes[1]);
    char titulo[kHourClearTitleRoom];
    std::snprintf(titulo, sizeof titulo, "%s. RESET %s", etiqueta[LABEL_ENERGY], etiqueta[LABEL_HOUR_COUNTER]);
    if (ConfirmPopup(titulo, etiqueta[LABEL_CONTINUE_QUESTION]) == 1)
        Vexo_BXN9_BorrarCuentaHoras(Puerto, Identidad, password, Telefono, TCP_Puerto, IP);
    apply_timer_step(panel, ENERGIAS_TIMER, TimerStep::Enable);
    return 0;
}

int KLV6400_Terminar_Energias(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kEnergias, panel);
    return 0;
}

// ---- Tariff screen ----------------------------------------------------------------------------

int KLV6400_Visualizar_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kTarifas, panel);
    return 0;
}

int KLV6400_Tarifas_Visualizar_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    float valores[KLV6401_NUM_TARIFAS];
    poll_tick(
        kTarifasPoll, panel,
        [&] { return Vexo2_KLV6401_LeerTarifas_Total(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] { show_tarifas(panel, valores); });
    return 0;
}

int KLV6400_Terminar_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kTarifas, panel);
    return 0;
}

// ---- Tariff-configuration screen --------------------------------------------------------------

int KLV6400_Visualizar_Configuracion_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kConfigTarifasScreen, panel);
    return 0;
}

// The result of the write is not looked at and the panel stays open, so that the user can
// correct and validate again.
int KLV6400_Validar_Configuracion_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    unsigned char datos[2 * KLV6401_REGS_TARIFAS_CONFIG] = {};
    for (const WordControls &w : kConfigTarifas) {
        GetCtrlVal(panel, w.high, &datos[2 * w.word]);
        GetCtrlVal(panel, w.low, &datos[2 * w.word + 1]);
    }
    Vexo2_KLV6401_EscribirTarifas_Config_Total(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP);
    return 0;
}

int KLV6400_Terminar_Configuracion_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kConfigTarifasScreen, panel);
    return 0;
}
