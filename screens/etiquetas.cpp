#include "screens/etiquetas.h"

#include "platform/ui/userint.h"
#include "screens/calidad.h"
#include "screens/eventos.h"
#include "services/idioma.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int kNoLabel = -1;

constexpr Caption title(int label) { return {CAPTION_TITLE, 0, 0, label, "%s", 0}; }
constexpr Caption label(int control, int label, const char *format = "%s", int number = 0)
{
    return {CAPTION_LABEL, control, 0, label, format, number};
}
constexpr Caption value(int control, int label, const char *format = "%s", int number = 0)
{
    return {CAPTION_VALUE, control, 0, label, format, number};
}
constexpr Caption column(int table, int col, int label, const char *format = "%s")
{
    return {CAPTION_COLUMN, table, col, label, format, 0};
}
constexpr Caption row(int table, int r, int label, const char *format = "%s", int number = 0)
{
    return {CAPTION_ROW, table, r, label, format, number};
}
constexpr Caption item(int ring, int index, int itemValue, int label, const char *format = "%s")
{
    return {CAPTION_RING_ITEM, ring, index, label, format, itemValue};
}
constexpr Caption menu(int menuItem, int label) { return {CAPTION_MENU_ITEM, menuItem, 0, label, "%s", 0}; }
constexpr Caption on_text(int control, int label) { return {CAPTION_ON_TEXT, control, 0, label, "%s", 0}; }
constexpr Caption off_text(int control, int label) { return {CAPTION_OFF_TEXT, control, 0, label, "%s", 0}; }

// Some captions join two labels; the second one is named beside the format.
struct Pair {
    Caption caption;
    int second;
};
constexpr Pair pair(Caption c, int second) { return {c, second}; }

void put_one(int panel, int menuBar, const char **etiqueta, const Caption &c, int second, int room)
{
    char text[kWideCaptionRoom];
    const char *first = c.label == kNoLabel ? "" : etiqueta[c.label];
    if (second != kNoLabel)
        std::snprintf(text, static_cast<size_t>(room), c.format, first, etiqueta[second]);
    else
        std::snprintf(text, static_cast<size_t>(room), c.format, first, c.number);
    switch (c.target) {
    case CAPTION_TITLE: SetPanelAttribute(panel, ATTR_TITLE, text); break;
    case CAPTION_LABEL: SetCtrlAttribute(panel, c.control, ATTR_LABEL_TEXT, text); break;
    case CAPTION_VALUE: SetCtrlAttribute(panel, c.control, ATTR_CTRL_VAL, text); break;
    case CAPTION_ON_TEXT: SetCtrlAttribute(panel, c.control, ATTR_ON_TEXT, text); break;
    case CAPTION_OFF_TEXT: SetCtrlAttribute(panel, c.control, ATTR_OFF_TEXT, text); break;
    case CAPTION_COLUMN: SetTableColumnAttribute(panel, c.control, c.index, ATTR_LABEL_TEXT, text); break;
    case CAPTION_ROW: SetTableRowAttribute(panel, c.control, c.index, ATTR_LABEL_TEXT, text); break;
    case CAPTION_RING_ITEM: ReplaceListItem(panel, c.control, c.index, text, c.number); break;
    case CAPTION_MENU_ITEM: SetMenuBarAttribute(menuBar, c.control, ATTR_MENU_NAME, text); break;
    }
}

int menu_bar_if_needed(int panel, const Caption *captions, int count)
{
    for (int i = 0; i < count; i++)
        if (captions[i].target == CAPTION_MENU_ITEM)
            return GetPanelMenuBar(panel);
    return 0;
}

template <int N>
void put(int panel, const char **etiqueta, const Caption (&captions)[N], int room = kCaptionRoom)
{
    put_captions(panel, etiqueta, captions, N, room);
}

template <int N>
void put(int panel, const char **etiqueta, const Pair (&pairs)[N], int room = kCaptionRoom)
{
    for (const Pair &p : pairs)
        put_one(panel, 0, etiqueta, p.caption, p.second, room);
}

// The twelve time bands and the two tariff programmes of the tariff-configuration panel.
constexpr int kBandFirstControls[] = {103, 73, 67, 61, 55, 49, 43, 37, 31, 25, 19, 12};
constexpr int kBandSecondControls[] = {101, 71, 65, 59, 53, 47, 41, 35, 29, 23, 16, 10};
constexpr int kMonthRings[] = {115, 114, 113, 112, 111, 110, 109, 108, 107, 106, 105, 104};

// The input choices of the XK6 and XK7 rings.
void put_input_choices(int panel, const char **etiqueta, int ring)
{
    static const int kChoices[] = {LABEL_STATE, LABEL_PULSES, LABEL_BXN9_ENERGY_PANEL_TEXT, LABEL_TARIFFS,
                                   LABEL_MAXIMUM_DEMAND};
    for (int i = 0; i < 5; i++)
        put_one(panel, 0, etiqueta, item(ring, i, i, kChoices[i]), kNoLabel, kCaptionRoom);
}

// Switches between server and client of the communication modules.
void put_server_client(int panel, const char **etiqueta, int control)
{
    const Caption captions[] = {label(control, LABEL_SERVER_CLIENT_SWITCH), off_text(control, LABEL_SERVER),
                                on_text(control, LABEL_CLIENT), label(5, LABEL_TCP_PORT)};
    put(panel, etiqueta, captions);
}

}  // namespace

void put_captions(int panel, const char **etiqueta, const Caption *captions, int count, int room)
{
    int menuBar = menu_bar_if_needed(panel, captions, count);
    for (int i = 0; i < count; i++)
        put_one(panel, menuBar, etiqueta, captions[i], kNoLabel, room);
}

// ---- Fillers the screens call ---------------------------------------------------------------

void KLV6400_Poner_Etiquetas_PRINCIPAL(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        label(2, LABEL_PORT), label(3, LABEL_IDENTITY), label(4, LABEL_ENTER_SERVER_IP), label(5, LABEL_TCP_PORT),
        label(10, LABEL_CONFIGURATION), label(11, LABEL_DATA_CAPTURE), label(12, LABEL_MAXIMUM_DEMAND),
        label(13, LABEL_MAXIMA_MINIMA), label(15, LABEL_QUALITY), label(14, LABEL_HARMONICS),
        label(16, LABEL_ENERGY), label(17, LABEL_STATE), label(19, LABEL_BAUDS), label(20, LABEL_MODE),
        label(21, LABEL_STATE), menu(2, LABEL_LANGUAGE), menu(8, LABEL_INFORMATION),
    };
    put(panel, etiqueta, kCaptions);
}

// The values of the data-capture panel's controls 20 and 19 are measured values; the captions
// stand in the panel's own text controls 17 and 16, where the KLV6400 twin puts them.
void BXN9_Poner_Etiquetas_TOMADATOS(int panel, const char **etiqueta)
{
    KLV6400_Poner_Etiquetas_TOMADATOS(panel, etiqueta);
}

void KLV6400_Poner_Etiquetas_ENERGIAS(int panel, const char **etiqueta)
{
    static const Caption kSingle[] = {
        title(LABEL_ENERGY),
        value(25, LABEL_ENERGY_PANEL_TEXT),
        value(27, LABEL_ENERGY_PANEL_TEXT2),
        label(22, LABEL_TARIFFS),
    };
    static const Pair kJoined[] = {
        pair(label(3, LABEL_RESET, "%s %s"), LABEL_HOUR_COUNTER),
        pair(label(4, LABEL_RESET, "%s %s"), LABEL_ENERGY),
        pair(label(2, LABEL_ENERGY, "%s. %s"), LABEL_PHASE),
    };
    put(panel, etiqueta, kSingle);
    put(panel, etiqueta, kJoined);
}

void KLV6400_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_TARIFFS)});
    put(panel, etiqueta, {pair(label(5, LABEL_ENERGY, "%s (%s)"), LABEL_TARIFFS)});
    static const Caption kTable[] = {
        column(5, 1, LABEL_TOTAL),
        column(5, 2, kNoLabel, "T 1"),
        column(5, 3, kNoLabel, "T 2"),
        column(5, 4, kNoLabel, "T 3"),
        column(5, 5, kNoLabel, "T 4"),
        row(5, 1, LABEL_PRESENT),
        row(5, 3, LABEL_MONTH),
    };
    put(panel, etiqueta, kTable);
    // Row 2 keeps the panel's own text.
    for (int r = 4; r <= 14; r++)
        put_one(panel, 0, etiqueta, row(5, r, LABEL_MONTH, "%s-%d", r - 3), kNoLabel, kCaptionRoom);
}

void KLV6400_Poner_Etiquetas_Energia_COSTES(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        title(LABEL_TARIFFS),
        value(102, LABEL_TARIFF_COST_CHOICE, "%s 1"),
        value(100, LABEL_TARIFF_COST_CHOICE, "%s 2"),
        label(99, LABEL_TARIFFS),
        label(98, LABEL_TARIFFS),
    };
    put(panel, etiqueta, kCaptions);
    for (int band = 0; band < 12; band++)
        put_one(panel, 0, etiqueta, value(kBandFirstControls[band], LABEL_TIME_ZONE, "%s %d", band + 1), kNoLabel,
                kCaptionRoom);
    for (int band = 0; band < 12; band++)
        put_one(panel, 0, etiqueta, value(kBandSecondControls[band], LABEL_TIME_ZONE, "%s %d", band + 1), kNoLabel,
                kCaptionRoom);
    for (int month = 0; month < 12; month++)
        put_one(panel, 0, etiqueta, label(kMonthRings[month], LABEL_TARIFF_COST_RING115 + month), kNoLabel,
                kCaptionRoom);
    for (int ring : kMonthRings) {
        put_one(panel, 0, etiqueta, item(ring, 0, 0, LABEL_TARIFF_COST_CHOICE, "%s 1"), kNoLabel, kCaptionRoom);
        put_one(panel, 0, etiqueta, item(ring, 1, 1, LABEL_TARIFF_COST_CHOICE, "%s 2"), kNoLabel, kCaptionRoom);
    }
    put(panel, etiqueta, {value(116, LABEL_TARIFF_COST_PANEL_TEXT)});
}

// Control 5 of the maxima/minima panel is its timer; the column titles go on the value table 6,
// whose columns they name.
void KLV6400_Poner_Etiquetas_MAXMIN(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        title(LABEL_MAXIMA_MINIMA),
        column(6, 3, LABEL_MONTH, "MAX. %s"),
        column(6, 4, LABEL_MONTH, "MIN. %s"),
        column(6, 5, LABEL_MONTH, "MAX. %s-1"),
        column(6, 6, LABEL_MONTH, "MIN. %s-1"),
        column(6, 7, LABEL_MONTH, "MAX. %s-2"),
        column(6, 8, LABEL_MONTH, "MIN. %s-2"),
    };
    put(panel, etiqueta, kCaptions, kWideCaptionRoom);
}

// ---- KLV6400 fillers that no screen calls ---------------------------------------------------

// The quality panels of both families share these; the KLV6400 one also names its two tables.
constexpr Caption kQualityCaptions[] = {
    title(LABEL_QUALITY),
    value(17, LABEL_QUALITY_CONTROL17_TEXT),
    value(16, LABEL_QUALITY_CONTROL16_TEXT),
    value(19, LABEL_QUALITY_CONTROL19_TEXT),
};

void KLV6400_Poner_Etiquetas_CALIDAD(int panel, const char **etiqueta)
{
    put(panel, etiqueta, kQualityCaptions);
    put(panel, etiqueta, {label(22, LABEL_QUALITY_CONTROL22), label(21, LABEL_QUALITY_CONTROL21)});
}

void KLV6400_Poner_Etiquetas_CONFIGURACION(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_CONFIGURATION)});
}

void KLV6400_Poner_Etiquetas_Config_RELES(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_CONFIGURATION)});
}

void KLV6400_Poner_Etiquetas_DEMANDA(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        title(LABEL_MAXIMUM_DEMAND),
        column(5, 1, LABEL_PRESENT),
        column(5, 2, LABEL_PREVIOUS),
        column(5, 3, LABEL_MAXIMETER),
        column(5, 4, LABEL_MONTH, "MD. %s"),
        column(5, 5, LABEL_MONTH, "MD. %s-1"),
        column(5, 8, LABEL_MONTH, "MD. %s-2"),
    };
    put(panel, etiqueta, kCaptions, kWideCaptionRoom);
}

void KLV6400_Poner_Etiquetas_Energias_CO2(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_ENERGY)});
}

void KLV6400_Poner_Etiquetas_HARMONICOS(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_HARMONICS), label(3, LABEL_HARMONICS, "%s (%%)")});
}

void KLV6400_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_HARMONICS)});
}

void KLV6400_Poner_Etiquetas_MODULOS(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        title(LABEL_STATE),
        label(23, LABEL_DATE),
        label(24, LABEL_TIME),
        label(34, LABEL_MODULES_VOLTS_AMPS, "%s (V)"),
        label(33, LABEL_FREQUENCY),
        label(32, LABEL_VOLTAGE),
        label(31, LABEL_MODULES_VOLTS_AMPS, "%s (A)"),
        label(35, LABEL_TYPE),
        label(36, LABEL_MODEL),
    };
    put(panel, etiqueta, kCaptions, kWideCaptionRoom);
}

void KLV6400_Poner_Etiquetas_TOMADATOS(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        title(LABEL_DATA_CAPTURE),
        value(5, LABEL_VOLTAGE, "%s (V)"),
        value(17, LABEL_CURRENT, "%s (A)"),
        value(16, LABEL_TOTAL),
    };
    put(panel, etiqueta, kCaptions);
}

void KLV6400_Poner_Etiquetas_VERSION(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_VERSIONS)});
}

// ---- BXN9 fillers (panels of BXN9.uir), which no screen calls ------------------------------

void BXN9_Poner_Etiquetas_PRINCIPAL(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        label(2, LABEL_PORT), label(3, LABEL_IDENTITY), label(4, LABEL_ENTER_SERVER_IP), label(5, LABEL_TCP_PORT),
        label(7, LABEL_CONFIGURATION), label(8, LABEL_DATA_CAPTURE), label(9, LABEL_MAXIMUM_DEMAND),
        label(10, LABEL_MAXIMA_MINIMA), label(11, LABEL_QUALITY), label(12, LABEL_HARMONICS),
        label(13, LABEL_ENERGY), label(14, LABEL_MODULES), label(15, LABEL_VERSIONS), label(16, LABEL_BAUDS),
        label(17, LABEL_MODE), label(18, LABEL_STATE), menu(2, LABEL_LANGUAGE), menu(8, LABEL_INFORMATION),
    };
    put(panel, etiqueta, kCaptions);
}

void BXN9_Poner_Etiquetas_CALIDAD(int panel, const char **etiqueta)
{
    put(panel, etiqueta, kQualityCaptions);
}

void BXN9_Poner_Etiquetas_CONFIGURACION(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_CONFIGURATION)});
}

void BXN9_Poner_Etiquetas_Config_RELES(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_CONFIGURATION)});
}

void BXN9_Poner_Etiquetas_DEMANDA(int panel, const char **etiqueta)
{
    static const Caption kCaptions[] = {
        title(LABEL_MAXIMUM_DEMAND), value(21, LABEL_PRESENT), value(22, LABEL_PREVIOUS),
        value(27, LABEL_MAXIMETER),  label(28, LABEL_MODE),
    };
    put(panel, etiqueta, kCaptions);
}

void BXN9_Poner_Etiquetas_ENERGIAS(int panel, const char **etiqueta)
{
    put(panel, etiqueta,
        {title(LABEL_ENERGY), value(32, LABEL_ENERGY_PANEL_TEXT), value(34, LABEL_BXN9_ENERGY_PANEL_TEXT)});
    static const Pair kJoined[] = {
        pair(label(2, LABEL_RESET, "%s %s"), LABEL_HOUR_COUNTER),
        pair(label(3, LABEL_RESET, "%s %s"), LABEL_ENERGY),
    };
    put(panel, etiqueta, kJoined);
    put(panel, etiqueta, {label(30, LABEL_TARIFFS)});
}

void BXN9_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_TARIFFS)});
    put(panel, etiqueta, {pair(label(5, LABEL_ENERGY, "%s (%s)"), LABEL_TARIFFS)});
}

void BXN9_Poner_Etiquetas_Energia_COSTES(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_ENERGY)});
}

void BXN9_Poner_Etiquetas_Energias_CO2(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_ENERGY)});
}

void BXN9_Poner_Etiquetas_HARMONICOS(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_HARMONICS), label(5, LABEL_HARMONICS, "%s (%%)")});
}

void BXN9_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_HARMONICS)});
}

void BXN9_Poner_Etiquetas_MAXMIN(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_MAXIMA_MINIMA)});
}

void BXN9_Poner_Etiquetas_MODULOS(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_MODULES)});
}

void BXN9_Poner_Etiquetas_VERSION(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {title(LABEL_VERSIONS)});
}

void BXN9_Poner_Etiquetas_XK1(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {value(11, LABEL_DATE), value(15, LABEL_TIME), label(16, LABEL_INTERVAL, "%s (min)")});
}

void BXN9_Poner_Etiquetas_XK5(int panel, const char **etiqueta)
{
    put(panel, etiqueta, {label(11, LABEL_MODE), label(5, LABEL_MODE)});
}

void BXN9_Poner_Etiquetas_XK6(int panel, const char **etiqueta)
{
    put_input_choices(panel, etiqueta, 4);
    put_input_choices(panel, etiqueta, 3);
    put(panel, etiqueta, {label(12, LABEL_PULSES), label(11, LABEL_PULSES), label(25, LABEL_PULSES)});
}

void BXN9_Poner_Etiquetas_XK7(int panel, const char **etiqueta)
{
    for (int ring : {14, 11, 8, 5})
        put_input_choices(panel, etiqueta, ring);
    static const Caption kCaptions[] = {
        label(13, LABEL_PULSES), label(10, LABEL_PULSES), label(7, LABEL_PULSES), label(4, LABEL_PULSES),
        label(12, LABEL_STATE),  label(9, LABEL_STATE),   label(6, LABEL_STATE),  label(3, LABEL_STATE),
        label(15, LABEL_PULSES),
    };
    put(panel, etiqueta, kCaptions);
}

void BXN9_Poner_Etiquetas_XK9(int panel, const char **etiqueta)
{
    put(panel, etiqueta,
        {item(4, 0, 0, LABEL_STATE), item(4, 1, 2, LABEL_BXN9_ENERGY_PANEL_TEXT), label(6, LABEL_STATE)});
}

void BXN9_Poner_Etiquetas_XK11(int panel, const char **etiqueta)
{
    put_server_client(panel, etiqueta, 29);
    put(panel, etiqueta,
        {label(27, LABEL_XK11_CONTROL27_IP, "IP %s"), label(23, LABEL_XK11_CONTROL23_IP, "IP %s"),
         label(19, LABEL_XK11_CONTROL19)});
}

void BXN9_Poner_Etiquetas_XK12(int panel, const char **etiqueta)
{
    put_server_client(panel, etiqueta, 13);
    static const Caption kCaptions[] = {
        label(17, LABEL_MODE),
        item(17, 0, 0, LABEL_XK12_RING17_ITEM0),
        item(17, 1, 1, LABEL_XK12_RING17_ITEM0 + 1),
        item(17, 2, 2, LABEL_XK12_RING17_ITEM0 + 2),
        label(16, LABEL_MODE, "%s IO1"),
        label(15, LABEL_XK12_CONTROL15),
    };
    put(panel, etiqueta, kCaptions);
}

void BXN9_Poner_Etiquetas_XK13(int panel, const char **etiqueta)
{
    put_server_client(panel, etiqueta, 10);
    static const Caption kCaptions[] = {
        label(7, LABEL_MODE, "GPRS. %s"),
        label(8, LABEL_SERVER_CLIENT_SWITCH, "GPRS. %s"),
        label(22, LABEL_XK13_CONTROL22),
        label(21, LABEL_XK13_CONTROL21),
        label(13, LABEL_XK13_CONTROLS_13_12_11, "%s #1"),
        label(12, LABEL_XK13_CONTROLS_13_12_11, "%s #2"),
        label(11, LABEL_XK13_CONTROLS_13_12_11, "%s #3"),
    };
    put(panel, etiqueta, kCaptions);
    static const int kSimCard[] = {23, 20, 19, 18, 17, 16, 15};
    for (int i = 0; i < 7; i++)
        put_one(panel, 0, etiqueta, label(kSimCard[i], LABEL_XK13_CONTROL23 + i), kNoLabel, kCaptionRoom);
    put(panel, etiqueta, {label(14, LABEL_PASSWORD)});
}

// ---- Texts that the label table also holds -----------------------------------------------

namespace {

#define CAPTIONS(name, ...) constexpr Caption name[] = {__VA_ARGS__}

// KLV6400.uir
CAPTIONS(kPrincipal, label(40, LABEL_EVENT_RECORD), label(41, LABEL_ALARMS), label(42, LABEL_EVENTS),
         label(43, LABEL_VERSIONS), label(22, LABEL_EXIT), on_text(21, LABEL_ON), off_text(21, LABEL_OFF));
CAPTIONS(kCalidad, title(LABEL_QUALITY), value(16, LABEL_QUALITY_CONTROL16_TEXT),
         value(19, LABEL_QUALITY_CONTROL19_TEXT), label(21, LABEL_QUALITY_CONTROL21), row(24, 4, LABEL_TOTAL),
         label(28, LABEL_WAVEFORM), label(27, LABEL_CLOSE));
CAPTIONS(kConfigTarifas, label(118, LABEL_VALIDATE), label(119, LABEL_CLOSE));
CAPTIONS(kConfiguracion, title(LABEL_CONFIGURATION), label(30, LABEL_VALIDATE), label(31, LABEL_CLOSE));
CAPTIONS(kMaxDemanda, title(LABEL_MAXIMUM_DEMAND), column(6, 1, LABEL_PRESENT), column(6, 2, LABEL_PREVIOUS),
         column(6, 3, LABEL_MAXIMETER), label(9, LABEL_VALIDATE), label(10, LABEL_RESET),
         label(11, LABEL_EXPORT_TO_EXCEL), label(8, LABEL_CLOSE));
CAPTIONS(kEnergias, label(24, LABEL_EXPORT_TO_EXCEL), label(23, LABEL_CLOSE));
CAPTIONS(kEventRecord, title(LABEL_EVENT_RECORD), label(35, LABEL_VALUE), label(51, LABEL_CLOSE));
CAPTIONS(kEventos, title(LABEL_EVENTS), label(14, LABEL_CLOSE));
CAPTIONS(kHarmonicosGrafico, title(LABEL_HARMONICS), label(5, LABEL_CLOSE));
CAPTIONS(kHarmonicos, title(LABEL_HARMONICS), row(7, 4, LABEL_TOTAL), label(11, LABEL_GRAPH),
         label(12, LABEL_EXPORT), label(10, LABEL_CLOSE));
// The three values of a history record, divided by the class's scale.
#define HISTORY_CAPTIONS(name, scale)                                                                   \
    CAPTIONS(name, column(7, 13, LABEL_VALUE, "%s 1" scale), column(7, 14, LABEL_VALUE, "%s 2" scale),  \
             column(7, 15, LABEL_VALUE, "%s 3" scale), label(3, LABEL_DOWNLOAD), label(2, LABEL_STOP),   \
             label(4, LABEL_EXPORT_TO_EXCEL), label(6, LABEL_CLOSE))
HISTORY_CAPTIONS(kHistoricoTensiones, " (/10)");
HISTORY_CAPTIONS(kHistoricoCorrientes, " (/1000)");
HISTORY_CAPTIONS(kHistoricoCargas, "");
CAPTIONS(kMaxMin, label(8, LABEL_RESET), label(9, LABEL_EXPORT_TO_EXCEL), label(7, LABEL_CLOSE));
CAPTIONS(kModulos, title(LABEL_STATE), label(70, LABEL_CLOCK), label(23, LABEL_DATE), label(24, LABEL_TIME),
         label(73, LABEL_INSTRUMENT), label(62, LABEL_CLOSE));
CAPTIONS(kOnda, title(LABEL_WAVEFORM), label(12, LABEL_CLOSE));
CAPTIONS(kInOut, off_text(14, LABEL_OPEN), on_text(14, LABEL_CLOSED), label(20, LABEL_VALIDATE),
         label(21, LABEL_CLOSE));
CAPTIONS(kAlarmas, title(LABEL_ALARMS), label(190, LABEL_VALIDATE), label(191, LABEL_CLOSE));
CAPTIONS(kTarifas, row(5, 2, LABEL_PREVIOUS), label(6, LABEL_CLOSE));
CAPTIONS(kTomaDatos, label(42, LABEL_CLOSE));
CAPTIONS(kVersiones, title(LABEL_VERSIONS), label(51, LABEL_CLOSE));
CAPTIONS(kEnergiasCo2, title(LABEL_ENERGY), value(50, LABEL_CO2_EMISSIONS));

// BXN9.uir
CAPTIONS(kBxn9Principal, on_text(18, LABEL_ON), off_text(18, LABEL_OFF));
CAPTIONS(kBxn9Demanda, item(28, 0, 0, LABEL_FIXED_WINDOW), item(28, 1, 1, LABEL_SLIDING_WINDOW));
CAPTIONS(kBxn9Tarifas, column(5, 1, LABEL_TOTAL));
CAPTIONS(kBxn9Co2, value(2, LABEL_CO2_EMISSIONS));
CAPTIONS(kBxn9Xk9, label(4, LABEL_INPUT));
CAPTIONS(kBxn9Xk12, item(16, 0, 0, LABEL_INPUT), item(16, 1, 1, LABEL_OUTPUT));
CAPTIONS(kBxn9Xk13, item(7, 0, 0, LABEL_OFF), item(7, 1, 1, LABEL_ON), item(8, 0, 0, LABEL_SERVER),
         item(8, 1, 1, LABEL_CLIENT));

#undef HISTORY_CAPTIONS
#undef CAPTIONS

struct SharedCaptions {
    const char *file;
    int resource;
    const Caption *captions;
    int count;
};
template <int N>
constexpr SharedCaptions shared(const char *file, int resource, const Caption (&captions)[N])
{
    return {file, resource, captions, N};
}

constexpr SharedCaptions kShared[] = {
    shared(KLV6400_UIR, PANEL_PRINCIPAL, kPrincipal),
    shared(KLV6400_UIR, PANEL_CALIDAD, kCalidad),
    shared(KLV6400_UIR, PANEL_CONFIG_TARIFAS, kConfigTarifas),
    shared(KLV6400_UIR, PANEL_CONFIGURACION, kConfiguracion),
    shared(KLV6400_UIR, PANEL_MAX_DEMANDA, kMaxDemanda),
    shared(KLV6400_UIR, PANEL_ENERGIAS, kEnergias),
    shared(KLV6400_UIR, PANEL_EVENT_RECORD, kEventRecord),
    shared(KLV6400_UIR, PANEL_EVENTOS, kEventos),
    shared(KLV6400_UIR, PANEL_HARMONICOS_GRAFICO, kHarmonicosGrafico),
    shared(KLV6400_UIR, PANEL_HARMONICOS, kHarmonicos),
    shared(KLV6400_UIR, PANEL_HISTORICO_OVV, kHistoricoTensiones),
    shared(KLV6400_UIR, PANEL_HISTORICO_UNDV, kHistoricoTensiones),
    shared(KLV6400_UIR, PANEL_HISTORICO_OVC, kHistoricoCorrientes),
    shared(KLV6400_UIR, PANEL_HISTORICO_UNDC, kHistoricoCorrientes),
    shared(KLV6400_UIR, PANEL_HISTORICO_OVW, kHistoricoCargas),
    shared(KLV6400_UIR, PANEL_HISTORICO_UNDW, kHistoricoCargas),
    shared(KLV6400_UIR, PANEL_MAXMIN, kMaxMin),
    shared(KLV6400_UIR, PANEL_MODULOS, kModulos),
    shared(KLV6400_UIR, PANEL_FORMA_ONDA, kOnda),
    shared(KLV6400_UIR, PANEL_INOUT, kInOut),
    shared(KLV6400_UIR, PANEL_ALARMAS, kAlarmas),
    shared(KLV6400_UIR, PANEL_TARIFAS, kTarifas),
    shared(KLV6400_UIR, PANEL_TOMA_DATOS, kTomaDatos),
    shared(KLV6400_UIR, PANEL_VERSIONES, kVersiones),
    shared(KLV6400_UIR, PANEL_ENERGIAS_CO2, kEnergiasCo2),
    shared(BXN9_UIR, BXN9_PANEL_PRINCIPAL, kBxn9Principal),
    shared(BXN9_UIR, BXN9_PANEL_DEMANDA, kBxn9Demanda),
    shared(BXN9_UIR, BXN9_PANEL_TARIFAS, kBxn9Tarifas),
    shared(BXN9_UIR, BXN9_PANEL_CO2, kBxn9Co2),
    shared(BXN9_UIR, BXN9_PANEL_XK9, kBxn9Xk9),
    shared(BXN9_UIR, BXN9_PANEL_XK12, kBxn9Xk12),
    shared(BXN9_UIR, BXN9_PANEL_XK13, kBxn9Xk13),
};

}  // namespace

void put_shared_captions(const char *file, int resource, int panel)
{
    for (const SharedCaptions &p : kShared)
        if (p.resource == resource && std::strcmp(p.file, file) == 0)
            put_captions(panel, etiqueta, p.captions, p.count, kCaptionRoom);
}
