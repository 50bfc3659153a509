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

constexpr ScreenSpec kEnergyScreen = {
    .resource = PANEL_ENERGIAS,
    .panel = &Panel_Energias,
    .filler = KLV6400_Poner_Etiquetas_ENERGIAS,
    .timer = ENERGIAS_TIMER,
    // Enabled without a restart: the first tick may come before a full interval.
    .on_open = TimerStep::Enable,
    .on_close = TimerStep::Disable,
};

// A failed read leaves the timer off until the screen is reopened or the tariff screen returns.
constexpr TickPolicy kEnergyPoll = stop_polling(ENERGIAS_TIMER);

// Values 0 to 12 to their numeric controls; 13 to 24 fill the table, three to a column.
constexpr ValueSlot kEnergyValues[] = {
    {0, ENERGIAS_CONSUMIDA_KWH},  {1, ENERGIAS_CONSUMIDA_KVARH_L}, {2, ENERGIAS_CONSUMIDA_KVARH_C},
    {3, ENERGIAS_CONSUMIDA_KVAH}, {4, ENERGIAS_GENERADA_KWH},      {5, ENERGIAS_GENERADA_KVARH_L},
    {6, ENERGIAS_GENERADA_KVARH_C}, {7, ENERGIAS_GENERADA_KVAH},   {8, ENERGIAS_76},
    {9, ENERGIAS_78},             {10, ENERGIAS_80},               {11, ENERGIAS_82},
    {12, ENERGIAS_84},
};
constexpr int kEnergyFirstTable = 13;
constexpr int kEnergyColumns = 4;
constexpr int kEnergyRows = 3;
static_assert(kEnergyFirstTable + kEnergyColumns * kEnergyRows == kKlv6400EnergyCount);

constexpr ClearSpec kClearEnergy = {
    .timer = ENERGIAS_TIMER,
    .title_label = LABEL_ENERGY,
    .question_label = LABEL_RESET_COUNTERS_QUESTION,
};

// ---- Tariff screen ----------------------------------------------------------------------------

constexpr ScreenSpec kTariffScreen = {
    .resource = PANEL_TARIFAS,
    .panel = &Panel_Tarifas,
    .filler = KLV6400_Poner_Etiquetas_Energias_TARIFAS,
    .timer = TARIFAS_TIMER,
    .on_open = TimerStep::RestartEnable,
    // The timer goes with its panel.
    .on_close = TimerStep::Leave,
    .parent = &kEnergyScreen,
    .parent_on_open = TimerStep::RestartDisable,
    .parent_on_close = TimerStep::RestartEnable,
};

// The timer runs on through the read; as the read blocks the thread no tick can fall due during
// it. A failed read stops it until the screen is reopened or the configuration screen returns.
constexpr TickPolicy kTariffPoll = {
    TARIFAS_TIMER,
    TimerStep::Leave,
    TimerStep::RestartDisable,
    TimerStep::Leave,
};

// Row 1 holds the present totals (values 0 to 4); row 2 is a heading of the panel and is never
// written; rows 3 to 14 hold the months, five values each.
constexpr int kTariffColumns = 5;
constexpr int kTariffFirstMonthRow = 3;
static_assert(kTariffColumns * 13 == kKlv6401TariffCount);

void show_tariffs(int panel, const float *values)
{
    for (int k = 0; k < kKlv6401TariffCount; k++) {
        int column = k % kTariffColumns + 1;
        int row = k < kTariffColumns ? 1 : (k - kTariffColumns) / kTariffColumns + kTariffFirstMonthRow;
        show_value(panel, ValueSlot{k, TARIFAS_TABLA, column, row}, static_cast<double>(values[k]));
    }
}

// ---- Tariff-configuration screen --------------------------------------------------------------

// Each shown register word of the configuration split over two one-byte controls: its high byte
// and its low byte. Words 0 and 12 are not shown and are written as 0 whatever a read returned
// there: this write fixes them at 0.
struct WordControls {
    int word;
    int high;
    int low;
};
constexpr WordControls kTariffSettings[] = {
    {1, CONFIG_TARIFAS_P1_BANDA_2_HORA, CONFIG_TARIFAS_P1_BANDA_2_MINUTO},
    {2, CONFIG_TARIFAS_P1_BANDA_3_HORA, CONFIG_TARIFAS_P1_BANDA_3_MINUTO},
    {3, CONFIG_TARIFAS_P1_BANDA_4_HORA, CONFIG_TARIFAS_P1_BANDA_4_MINUTO},
    {4, CONFIG_TARIFAS_P1_BANDA_5_HORA, CONFIG_TARIFAS_P1_BANDA_5_MINUTO},
    {5, CONFIG_TARIFAS_P1_BANDA_6_HORA, CONFIG_TARIFAS_P1_BANDA_6_MINUTO},
    {6, CONFIG_TARIFAS_P1_BANDA_7_HORA, CONFIG_TARIFAS_P1_BANDA_7_MINUTO},
    {7, CONFIG_TARIFAS_P1_BANDA_8_HORA, CONFIG_TARIFAS_P1_BANDA_8_MINUTO},
    {8, CONFIG_TARIFAS_P1_BANDA_9_HORA, CONFIG_TARIFAS_P1_BANDA_9_MINUTO},
    {9, CONFIG_TARIFAS_P1_BANDA_10_HORA, CONFIG_TARIFAS_P1_BANDA_10_MINUTO},
    {10, CONFIG_TARIFAS_P1_BANDA_11_HORA, CONFIG_TARIFAS_P1_BANDA_11_MINUTO},
    {11, CONFIG_TARIFAS_P1_BANDA_12_HORA, CONFIG_TARIFAS_P1_BANDA_12_MINUTO},
    {13, CONFIG_TARIFAS_P2_BANDA_2_HORA, CONFIG_TARIFAS_P2_BANDA_2_MINUTO},
    {14, CONFIG_TARIFAS_P2_BANDA_3_HORA, CONFIG_TARIFAS_P2_BANDA_3_MINUTO},
    {15, CONFIG_TARIFAS_P2_BANDA_4_HORA, CONFIG_TARIFAS_P2_BANDA_4_MINUTO},
    {16, CONFIG_TARIFAS_P2_BANDA_5_HORA, CONFIG_TARIFAS_P2_BANDA_5_MINUTO},
    {17, CONFIG_TARIFAS_P2_BANDA_6_HORA, CONFIG_TARIFAS_P2_BANDA_6_MINUTO},
    {18, CONFIG_TARIFAS_P2_BANDA_7_HORA, CONFIG_TARIFAS_P2_BANDA_7_MINUTO},
    {19, CONFIG_TARIFAS_P2_BANDA_8_HORA, CONFIG_TARIFAS_P2_BANDA_8_MINUTO},
    {20, CONFIG_TARIFAS_P2_BANDA_9_HORA, CONFIG_TARIFAS_P2_BANDA_9_MINUTO},
    {21, CONFIG_TARIFAS_P2_BANDA_10_HORA, CONFIG_TARIFAS_P2_BANDA_10_MINUTO},
    {22, CONFIG_TARIFAS_P2_BANDA_11_HORA, CONFIG_TARIFAS_P2_BANDA_11_MINUTO},
    {23, CONFIG_TARIFAS_P2_BANDA_12_HORA, CONFIG_TARIFAS_P2_BANDA_12_MINUTO},
    {24, CONFIG_TARIFAS_P1_BANDA_1_TARIFA, CONFIG_TARIFAS_P1_BANDA_2_TARIFA},
    {25, CONFIG_TARIFAS_P1_BANDA_3_TARIFA, CONFIG_TARIFAS_P1_BANDA_4_TARIFA},
    {26, CONFIG_TARIFAS_P1_BANDA_5_TARIFA, CONFIG_TARIFAS_P1_BANDA_6_TARIFA},
    {27, CONFIG_TARIFAS_P1_BANDA_7_TARIFA, CONFIG_TARIFAS_P1_BANDA_8_TARIFA},
    {28, CONFIG_TARIFAS_P1_BANDA_9_TARIFA, CONFIG_TARIFAS_P1_BANDA_10_TARIFA},
    {29, CONFIG_TARIFAS_P1_BANDA_11_TARIFA, CONFIG_TARIFAS_P1_BANDA_12_TARIFA},
    {30, CONFIG_TARIFAS_P2_BANDA_1_TARIFA, CONFIG_TARIFAS_P2_BANDA_2_TARIFA},
    {31, CONFIG_TARIFAS_P2_BANDA_3_TARIFA, CONFIG_TARIFAS_P2_BANDA_4_TARIFA},
    {32, CONFIG_TARIFAS_P2_BANDA_5_TARIFA, CONFIG_TARIFAS_P2_BANDA_6_TARIFA},
    {33, CONFIG_TARIFAS_P2_BANDA_7_TARIFA, CONFIG_TARIFAS_P2_BANDA_8_TARIFA},
    {34, CONFIG_TARIFAS_P2_BANDA_9_TARIFA, CONFIG_TARIFAS_P2_BANDA_10_TARIFA},
    {35, CONFIG_TARIFAS_P2_BANDA_11_TARIFA, CONFIG_TARIFAS_P2_BANDA_12_TARIFA},
    {36, CONFIG_TARIFAS_ENERO, CONFIG_TARIFAS_FEBRERO},
    {37, CONFIG_TARIFAS_MARZO, CONFIG_TARIFAS_ABRIL},
    {38, CONFIG_TARIFAS_MAYO, CONFIG_TARIFAS_JUNIO},
    {39, CONFIG_TARIFAS_JULIO, CONFIG_TARIFAS_AGOSTO},
    {40, CONFIG_TARIFAS_SEPTIEMBRE, CONFIG_TARIFAS_OCTUBRE},
    {41, CONFIG_TARIFAS_NOVIEMBRE, CONFIG_TARIFAS_DICIEMBRE},
    {42, CONFIG_TARIFAS_RESERVADO_ALTO, CONFIG_TARIFAS_RESERVADO_BAJO},
};
static_assert(std::size(kTariffSettings) == kKlv6401TariffConfigRegisterCount - 2);

// A failed read (of either block) is a failed opening: the tariff screen stays displayed with
// its timer as it was, and no panel is left whose validate could send bytes nobody read.
int read_tariff_config(int panel)
{
    unsigned short palabras[kKlv6401TariffConfigRegisterCount];
    if (Vexo2_KLV6401_LeerTarifas_Config_Total(Puerto, Identidad, palabras, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    for (const WordControls &w : kTariffSettings) {
        unsigned char bytes[2];
        conversion_split_word(palabras[w.word], bytes);
        SetCtrlVal(panel, w.high, static_cast<double>(bytes[0]));
        SetCtrlVal(panel, w.low, static_cast<double>(bytes[1]));
    }
    return 1;
}

constexpr ScreenSpec kTariffSettingsScreen = {
    .resource = PANEL_CONFIG_TARIFAS,
    .panel = &Panel_Config_Tarifas,
    .filler = KLV6400_Poner_Etiquetas_Energia_COSTES,
    .parent = &kTariffScreen,
    .parent_on_open = TimerStep::RestartDisable,
    .parent_on_close = TimerStep::RestartEnable,
    .read_before_display = read_tariff_config,
};

}  // namespace

// ---- Energy screen ----------------------------------------------------------------------------

int KLV6400_Energias(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kEnergyScreen, panel);
    return 0;
}

int KLV6400_Actualizar_Energia_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    double valores[kKlv6400EnergyCount];
    poll_tick(
        kEnergyPoll, panel,
        [&] { return Vexo_KLV6400_LeerEnergias(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] {
            show_values(panel, kEnergyValues, valores);
            show_table_by_columns(panel, ENERGIAS_TABLA, valores + kEnergyFirstTable, kEnergyColumns,
                                  kEnergyRows);
        });
    return 0;
}

int KLV6400_Borrar_Contadores_Energia(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    clear_after_confirmation(kClearEnergy, panel, [] {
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
        close_screen(kEnergyScreen, panel);
    return 0;
}

// ---- Tariff screen ----------------------------------------------------------------------------

int KLV6400_Visualizar_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kTariffScreen, panel);
    return 0;
}

int KLV6400_Tarifas_Visualizar_Timer(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    float valores[kKlv6401TariffCount];
    poll_tick(
        kTariffPoll, panel,
        [&] { return Vexo2_KLV6401_LeerTarifas_Total(Puerto, Identidad, valores, Telefono, TCP_Puerto, IP); },
        [&] { show_tariffs(panel, valores); });
    return 0;
}

int KLV6400_Terminar_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kTariffScreen, panel);
    return 0;
}

// ---- Tariff-configuration screen --------------------------------------------------------------

int KLV6400_Visualizar_Configuracion_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kTariffSettingsScreen, panel);
    return 0;
}

// The result of the write is not looked at and the panel stays open, so that the user can
// correct and validate again.
int KLV6400_Validar_Configuracion_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    unsigned char datos[2 * kKlv6401TariffConfigRegisterCount] = {};
    for (const WordControls &w : kTariffSettings) {
        GetCtrlVal(panel, w.high, &datos[2 * w.word]);
        GetCtrlVal(panel, w.low, &datos[2 * w.word + 1]);
    }
    Vexo2_KLV6401_EscribirTarifas_Config_Total(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP);
    return 0;
}

int KLV6400_Terminar_Configuracion_Tarifas(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kTariffSettingsScreen, panel);
    return 0;
}
