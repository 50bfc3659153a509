/*
 * Writes the captions of the program's panels, taking the label strings from a table indexed by
 * label number. Each caption is a constant record giving its target (panel title, control label or
 * value, switch text, table column or row, ring item or menu item), the control, an index, a label
 * number, a printf format and a number. put_one formats a caption into a local buffer and passes
 * the text to the matching user-interface call. Screens call the per-panel filler functions with a
 * panel handle and a label table. put_shared_captions instead looks up the fixed lists of kShared
 * by interface file and panel resource and writes them with the etiqueta table. Where a shared
 * list and a filler name the same caption, both give it the same label and format.
 */
#include "screens/etiquetas.h"

#include "platform/ui/userint.h"
#include "screens/alarmas.h"
#include "screens/calidad.h"
#include "screens/configuracion.h"
#include "screens/energias.h"
#include "screens/eventos.h"
#include "screens/harmonicos.h"
#include "screens/instantaneas.h"
#include "screens/maximos.h"
#include "screens/modulos.h"
#include "screens/principal.h"
#include "services/idioma.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// Label number that means no label. As a caption's own label, put_one writes an empty string for
// it. As a second label, it makes the format take the caption's number instead.
constexpr int kNoLabel = -1;

// A panel title. Control and index stay 0, so the caption goes on whichever panel it is put on.
constexpr Caption title(int label) { return {CAPTION_TITLE, 0, 0, label, "%s", 0}; }
// label, value, column, row and item differ only in the target they set. The number reaches the
// format whenever there is no second label: for example, "%s-%d" with number 3 writes the label
// followed by "-3".
constexpr Caption label(int control, int label, const char *format = "%s", int number = 0)
{
    return {CAPTION_LABEL, control, 0, label, format, number};
}
constexpr Caption value(int control, int label, const char *format = "%s", int number = 0)
{
    return {CAPTION_VALUE, control, 0, label, format, number};
}
// Columns take no number. Their formats hold one %s or none, as with "T 1", where the empty first
// label is ignored.
constexpr Caption column(int table, int col, int label, const char *format = "%s")
{
    return {CAPTION_COLUMN, table, col, label, format, 0};
}
constexpr Caption row(int table, int r, int label, const char *format = "%s", int number = 0)
{
    return {CAPTION_ROW, table, r, label, format, number};
}
// index is the ring position to replace and itemValue is the value stored with it. The two differ
// in BXN9_Poner_Etiquetas_XK9, where position 1 holds value 2.
constexpr Caption item(int ring, int index, int itemValue, int label, const char *format = "%s")
{
    return {CAPTION_RING_ITEM, ring, index, label, format, itemValue};
}
// Menu and switch-text captions always use "%s" and number 0, so they are written as the bare
// label.
constexpr Caption menu(int menuItem, int label) { return {CAPTION_MENU_ITEM, menuItem, 0, label, "%s", 0}; }
constexpr Caption on_text(int control, int label) { return {CAPTION_ON_TEXT, control, 0, label, "%s", 0}; }
constexpr Caption off_text(int control, int label) { return {CAPTION_OFF_TEXT, control, 0, label, "%s", 0}; }

// Some captions join two labels; the second one is named beside the format.
struct Pair {
    // Its format must hold two %s, the first for caption.label.
    Caption caption;
    // Label number printed by the format's second %s; the caption's own number is then not passed.
    int second;
};
constexpr Pair pair(Caption c, int second) { return {c, second}; }

// The text is built in a buffer of kWideCaptionRoom bytes, so room must not exceed that size;
// snprintf cuts a longer text to room - 1 characters. printf ignores an argument its format does
// not use, which lets a "%s" format receive the number as well. menuBar is read only for menu
// captions.
void put_one(int panel, int menuBar, const char **labels, const Caption &c, int second, int room)
{
    char text[kWideCaptionRoom];
    // Every label number other than kNoLabel must be an index of labels. kNoLabel alone becomes an
    // empty string.
    const char *first = c.label == kNoLabel ? "" : labels[c.label];
    // For example, "%s %s" with LABEL_RESET and LABEL_HOUR_COUNTER writes the reset text, a space
    // and the hour-counter text.
    if (second != kNoLabel)
        std::snprintf(text, static_cast<size_t>(room), c.format, first, labels[second]);
    else
        std::snprintf(text, static_cast<size_t>(room), c.format, first, c.number);
    // Each target maps to one user-interface call. A target outside these cases formats the text
    // but writes nothing.
    switch (c.target) {
    case CAPTION_TITLE: SetPanelAttribute(panel, ATTR_TITLE, text); break;
    case CAPTION_LABEL: SetCtrlAttribute(panel, c.control, ATTR_LABEL_TEXT, text); break;
    case CAPTION_VALUE: SetCtrlAttribute(panel, c.control, ATTR_CTRL_VAL, text); break;
    case CAPTION_ON_TEXT: SetCtrlAttribute(panel, c.control, ATTR_ON_TEXT, text); break;
    case CAPTION_OFF_TEXT: SetCtrlAttribute(panel, c.control, ATTR_OFF_TEXT, text); break;
    case CAPTION_COLUMN: SetTableColumnAttribute(panel, c.control, c.index, ATTR_LABEL_TEXT, text); break;
    case CAPTION_ROW: SetTableRowAttribute(panel, c.control, c.index, ATTR_LABEL_TEXT, text); break;
    // Replaces the ring's entry at position c.index, giving it the text as its label and c.number
    // as its value.
    case CAPTION_RING_ITEM: ReplaceListItem(panel, c.control, c.index, text, c.number); break;
    // Here c.control holds the menu item's constant, not a panel control.
    case CAPTION_MENU_ITEM: SetMenuBarAttribute(menuBar, c.control, ATTR_MENU_NAME, text); break;
    }
}

// Scans the whole list and returns the panel's menu bar as soon as a menu caption appears,
// otherwise 0. A panel whose list has no menu caption is therefore never asked for its bar.
int menu_bar_if_needed(int panel, const Caption *captions, int count)
{
    for (int i = 0; i < count; i++)
        if (captions[i].target == CAPTION_MENU_ITEM)
            return GetPanelMenuBar(panel);
    return 0;
}

// N is deduced from a named array or from a braced list, so callers can pass either. A braced list
// of Pair values picks the overload below.
template <int N>
void put(int panel, const char **labels, const Caption (&captions)[N], int room = kCaptionRoom)
{
    put_captions(panel, labels, captions, N, room);
}

// Each pair goes to put_one with menu bar 0, so a pair cannot be a menu caption; none of the shown
// pairs is.
template <int N>
void put(int panel, const char **labels, const Pair (&pairs)[N], int room = kCaptionRoom)
{
    // Each pair's caption label fills the first %s and its second label the second %s.
    for (const Pair &p : pairs)
        put_one(panel, 0, labels, p.caption, p.second, room);
}

// The twelve time bands and the two tariff programmes of the tariff-configuration panel.
constexpr int kBandFirstControls[] = {
    CONFIG_TARIFAS_P1_BANDA_1,  CONFIG_TARIFAS_P1_BANDA_2,  CONFIG_TARIFAS_P1_BANDA_3, CONFIG_TARIFAS_P1_BANDA_4,
    CONFIG_TARIFAS_P1_BANDA_5,  CONFIG_TARIFAS_P1_BANDA_6,  CONFIG_TARIFAS_P1_BANDA_7, CONFIG_TARIFAS_P1_BANDA_8,
    CONFIG_TARIFAS_P1_BANDA_9,  CONFIG_TARIFAS_P1_BANDA_10, CONFIG_TARIFAS_P1_BANDA_11, CONFIG_TARIFAS_P1_BANDA_12,
};
// Index n of this array and of the one above is band n + 1 of programme 2 and programme 1. Index 0
// is band 1, the one without hour or minute controls.
constexpr int kBandSecondControls[] = {
    CONFIG_TARIFAS_P2_BANDA_1,  CONFIG_TARIFAS_P2_BANDA_2,  CONFIG_TARIFAS_P2_BANDA_3, CONFIG_TARIFAS_P2_BANDA_4,
    CONFIG_TARIFAS_P2_BANDA_5,  CONFIG_TARIFAS_P2_BANDA_6,  CONFIG_TARIFAS_P2_BANDA_7, CONFIG_TARIFAS_P2_BANDA_8,
    CONFIG_TARIFAS_P2_BANDA_9,  CONFIG_TARIFAS_P2_BANDA_10, CONFIG_TARIFAS_P2_BANDA_11, CONFIG_TARIFAS_P2_BANDA_12,
};
// January comes first. KLV6400_Poner_Etiquetas_Energia_COSTES labels ring m with
// LABEL_TARIFF_COST_RING115 + m.
constexpr int kMonthRings[] = {
    CONFIG_TARIFAS_ENERO,      CONFIG_TARIFAS_FEBRERO, CONFIG_TARIFAS_MARZO,     CONFIG_TARIFAS_ABRIL,
    CONFIG_TARIFAS_MAYO,       CONFIG_TARIFAS_JUNIO,   CONFIG_TARIFAS_JULIO,     CONFIG_TARIFAS_AGOSTO,
    CONFIG_TARIFAS_SEPTIEMBRE, CONFIG_TARIFAS_OCTUBRE, CONFIG_TARIFAS_NOVIEMBRE, CONFIG_TARIFAS_DICIEMBRE,
};

// The input choices of the XK6 and XK7 rings.
void put_input_choices(int panel, const char **labels, int ring)
{
    // Position i of each ring gets kChoices[i] with value i, so the energy text is always position
    // 2 with value 2.
    static const int kChoices[] = {LABEL_STATE, LABEL_PULSES, LABEL_BXN9_ENERGY_PANEL_TEXT, LABEL_TARIFFS,
                                   LABEL_MAXIMUM_DEMAND};
    // The bound 5 is the length of kChoices, so a longer list needs the bound changed too.
    for (int i = 0; i < 5; i++)
        put_one(panel, 0, labels, item(ring, i, i, kChoices[i]), kNoLabel, kCaptionRoom);
}

// Switches between server and client of the communication modules.
void put_server_client(int panel, const char **labels, int control)
{
    // BXN9_XK_TCP_PUERTO is one constant used on every panel that calls this function: XK11, XK12
    // and XK13. The switch's off text is the server label and its on text is the client label.
    const Caption captions[] = {label(control, LABEL_SERVER_CLIENT_SWITCH), off_text(control, LABEL_SERVER),
                                on_text(control, LABEL_CLIENT), label(BXN9_XK_TCP_PUERTO, LABEL_TCP_PORT)};
    put(panel, labels, captions);
}

}  // namespace

// The public entry. It fetches the menu bar once for the whole list, then writes each caption with
// no second label. count must not exceed the array's length.
void put_captions(int panel, const char **labels, const Caption *captions, int count, int room)
{
    // Done before the loop, so a list with several menu items asks the panel for its bar only
    // once.
    int menuBar = menu_bar_if_needed(panel, captions, count);
    for (int i = 0; i < count; i++)
        put_one(panel, menuBar, labels, captions[i], kNoLabel, room);
}

// ---- Fillers the screens call ---------------------------------------------------------------

void KLV6400_Poner_Etiquetas_PRINCIPAL(int panel, const char **labels)
{
    // PRINCIPAL_MODULOS and PRINCIPAL_INTERRUPTOR both get the state label. The two menu items
    // make put_captions fetch the panel's menu bar.
    static const Caption kCaptions[] = {
        label(PRINCIPAL_PUERTO, LABEL_PORT),
        label(PRINCIPAL_IDENTIDAD, LABEL_IDENTITY),
        label(PRINCIPAL_IP, LABEL_ENTER_SERVER_IP),
        label(PRINCIPAL_TCP_PUERTO, LABEL_TCP_PORT),
        label(PRINCIPAL_CONFIGURACION, LABEL_CONFIGURATION),
        label(PRINCIPAL_TOMA_DATOS, LABEL_DATA_CAPTURE),
        label(PRINCIPAL_MAX_DEMANDA, LABEL_MAXIMUM_DEMAND),
        label(PRINCIPAL_MAXMIN, LABEL_MAXIMA_MINIMA),
        label(PRINCIPAL_CALIDAD, LABEL_QUALITY),
        label(PRINCIPAL_HARMONICOS, LABEL_HARMONICS),
        label(PRINCIPAL_ENERGIAS, LABEL_ENERGY),
        label(PRINCIPAL_MODULOS, LABEL_STATE),
        label(PRINCIPAL_VELOCIDAD, LABEL_BAUDS),
        label(PRINCIPAL_MODO, LABEL_MODE),
        label(PRINCIPAL_INTERRUPTOR, LABEL_STATE),
        menu(PRINCIPAL_MENU_IDIOMA, LABEL_LANGUAGE),
        menu(PRINCIPAL_MENU_INFORMACION, LABEL_INFORMATION),
    };
    put(panel, labels, kCaptions);
}

// The data-capture panel's numeric controls show measured values only; the captions stand in
// the panel's own text controls, where the KLV6400 twin puts them.
void BXN9_Poner_Etiquetas_TOMADATOS(int panel, const char **labels)
{
    KLV6400_Poner_Etiquetas_TOMADATOS(panel, labels);
}

void KLV6400_Poner_Etiquetas_ENERGIAS(int panel, const char **labels)
{
    // Each of these captions takes one label. The clear buttons and the table need two labels and
    // are listed in kJoined.
    static const Caption kSingle[] = {
        title(LABEL_ENERGY),
        value(ENERGIAS_TEXTO_CONSUMIDA, LABEL_ENERGY_PANEL_TEXT),
        value(ENERGIAS_TEXTO_GENERADA, LABEL_ENERGY_PANEL_TEXT2),
        label(ENERGIAS_TARIFAS, LABEL_TARIFFS),
    };
    // For example, the table's label is the energy text, a full stop, a space and the phase text.
    static const Pair kJoined[] = {
        pair(label(ENERGIAS_BORRAR_HORAS, LABEL_RESET, "%s %s"), LABEL_HOUR_COUNTER),
        pair(label(ENERGIAS_BORRAR_ENERGIA, LABEL_RESET, "%s %s"), LABEL_ENERGY),
        pair(label(ENERGIAS_TABLA, LABEL_ENERGY, "%s. %s"), LABEL_PHASE),
    };
    put(panel, labels, kSingle);
    put(panel, labels, kJoined);
}

void KLV6400_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **labels)
{
    // The title and the joined table label go in separate calls, because one braced list holds
    // only Caption values or only Pair values.
    put(panel, labels, {title(LABEL_TARIFFS)});
    put(panel, labels, {pair(label(TARIFAS_TABLA, LABEL_ENERGY, "%s (%s)"), LABEL_TARIFFS)});
    // Column 1 is the total and columns 2 to 5 the four tariffs. Their fixed texts have no %s, so
    // the empty first label does not appear.
    static const Caption kTable[] = {
        column(TARIFAS_TABLA, 1, LABEL_TOTAL),
        column(TARIFAS_TABLA, 2, kNoLabel, "T 1"),
        column(TARIFAS_TABLA, 3, kNoLabel, "T 2"),
        column(TARIFAS_TABLA, 4, kNoLabel, "T 3"),
        column(TARIFAS_TABLA, 5, kNoLabel, "T 4"),
        row(TARIFAS_TABLA, 1, LABEL_PRESENT),
        row(TARIFAS_TABLA, 3, LABEL_MONTH),
    };
    // The loop after this writes rows 4 to 14 as the month label with r - 3, from "-1" at row 4 to
    // "-11" at row 14. Row 2 gets the previous label from kTariffScreen through
    // put_shared_captions.
    put(panel, labels, kTable);
    // Row 2 keeps the panel's own text.
    for (int r = 4; r <= 14; r++)
        put_one(panel, 0, labels, row(TARIFAS_TABLA, r, LABEL_MONTH, "%s-%d", r - 3), kNoLabel, kCaptionRoom);
}

void KLV6400_Poner_Etiquetas_Energia_COSTES(int panel, const char **labels)
{
    // The two programme texts become the choice label followed by 1 or 2. Band 1's tariff control
    // in each programme is labelled with the tariffs text.
    static const Caption kCaptions[] = {
        title(LABEL_TARIFFS),
        value(CONFIG_TARIFAS_PROGRAMA_1, LABEL_TARIFF_COST_CHOICE, "%s 1"),
        value(CONFIG_TARIFAS_PROGRAMA_2, LABEL_TARIFF_COST_CHOICE, "%s 2"),
        label(CONFIG_TARIFAS_P1_BANDA_1_TARIFA, LABEL_TARIFFS),
        label(CONFIG_TARIFAS_P2_BANDA_1_TARIFA, LABEL_TARIFFS),
    };
    put(panel, labels, kCaptions);
    // The band texts of both programmes are numbered from band + 1. For example, index 0 writes
    // the time-zone label and " 1", and index 11 writes it with " 12".
    for (int band = 0; band < 12; band++)
        put_one(panel, 0, labels, value(kBandFirstControls[band], LABEL_TIME_ZONE, "%s %d", band + 1), kNoLabel,
                kCaptionRoom);
    for (int band = 0; band < 12; band++)
        put_one(panel, 0, labels, value(kBandSecondControls[band], LABEL_TIME_ZONE, "%s %d", band + 1), kNoLabel,
                kCaptionRoom);
    // Needs twelve consecutive labels from LABEL_TARIFF_COST_RING115, in month order. December
    // reads LABEL_TARIFF_COST_RING115 + 11.
    for (int month = 0; month < 12; month++)
        put_one(panel, 0, labels, label(kMonthRings[month], LABEL_TARIFF_COST_RING115 + month), kNoLabel,
                kCaptionRoom);
    // Each month ring gets two entries: position 0 with value 0 for programme 1 and position 1
    // with value 1 for programme 2. They read like the two programme texts.
    for (int ring : kMonthRings) {
        put_one(panel, 0, labels, item(ring, 0, 0, LABEL_TARIFF_COST_CHOICE, "%s 1"), kNoLabel, kCaptionRoom);
        put_one(panel, 0, labels, item(ring, 1, 1, LABEL_TARIFF_COST_CHOICE, "%s 2"), kNoLabel, kCaptionRoom);
    }
    put(panel, labels, {value(CONFIG_TARIFAS_TEXTO_MESES, LABEL_TARIFF_COST_PANEL_TEXT)});
}

// The column titles go on the value table, whose columns they name.
void KLV6400_Poner_Etiquetas_MAXMIN(int panel, const char **labels)
{
    // Columns 3 to 8 alternate maximum and minimum for the month, for "-1" and for "-2". The room
    // used is kWideCaptionRoom, the largest put_one allows.
    static const Caption kCaptions[] = {
        title(LABEL_MAXIMA_MINIMA),
        column(MAXMIN_TABLA, 3, LABEL_MONTH, "MAX. %s"),
        column(MAXMIN_TABLA, 4, LABEL_MONTH, "MIN. %s"),
        column(MAXMIN_TABLA, 5, LABEL_MONTH, "MAX. %s-1"),
        column(MAXMIN_TABLA, 6, LABEL_MONTH, "MIN. %s-1"),
        column(MAXMIN_TABLA, 7, LABEL_MONTH, "MAX. %s-2"),
        column(MAXMIN_TABLA, 8, LABEL_MONTH, "MIN. %s-2"),
    };
    put(panel, labels, kCaptions, kWideCaptionRoom);
}

// ---- KLV6400 fillers that no screen calls ---------------------------------------------------

// The quality panels of both families share these; the KLV6400 one also names its two tables.
constexpr Caption kQualityCaptions[] = {
    title(LABEL_QUALITY),
    value(CALIDAD_TEXTO_FLICKER, LABEL_QUALITY_CONTROL17_TEXT),
    value(CALIDAD_TEXTO_DESEQUILIBRIO, LABEL_QUALITY_CONTROL16_TEXT),
    value(CALIDAD_TEXTO_HUECOS, LABEL_QUALITY_CONTROL19_TEXT),
};

// First the title and three texts shared with the BXN9 quality panel, then the labels of the two
// tables CALIDAD_TABLA_THD and CALIDAD_TABLA_FP.
void KLV6400_Poner_Etiquetas_CALIDAD(int panel, const char **labels)
{
    put(panel, labels, kQualityCaptions);
    put(panel, labels,
        {label(CALIDAD_TABLA_THD, LABEL_QUALITY_CONTROL22), label(CALIDAD_TABLA_FP, LABEL_QUALITY_CONTROL21)});
}

void KLV6400_Poner_Etiquetas_CONFIGURACION(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_CONFIGURATION)});
}

void KLV6400_Poner_Etiquetas_Config_RELES(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_CONFIGURATION)});
}

void KLV6400_Poner_Etiquetas_DEMANDA(int panel, const char **labels)
{
    // Only columns 1 to 5 and 8 of the title table get captions here; columns 6 and 7 keep the
    // panel's own text.
    static const Caption kCaptions[] = {
        title(LABEL_MAXIMUM_DEMAND),
        column(MAX_DEMANDA_TITULOS, 1, LABEL_PRESENT),
        column(MAX_DEMANDA_TITULOS, 2, LABEL_PREVIOUS),
        column(MAX_DEMANDA_TITULOS, 3, LABEL_MAXIMETER),
        column(MAX_DEMANDA_TITULOS, 4, LABEL_MONTH, "MD. %s"),
        column(MAX_DEMANDA_TITULOS, 5, LABEL_MONTH, "MD. %s-1"),
        column(MAX_DEMANDA_TITULOS, 8, LABEL_MONTH, "MD. %s-2"),
    };
    put(panel, labels, kCaptions, kWideCaptionRoom);
}

void KLV6400_Poner_Etiquetas_Energias_CO2(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_ENERGY)});
}

void KLV6400_Poner_Etiquetas_HARMONICOS(int panel, const char **labels)
{
    // "%%" prints one percent sign, so the table label is the harmonics text followed by " (%)".
    put(panel, labels, {title(LABEL_HARMONICS), label(HARMONICOS_TABLA, LABEL_HARMONICS, "%s (%%)")});
}

void KLV6400_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_HARMONICS)});
}

void KLV6400_Poner_Etiquetas_MODULOS(int panel, const char **labels)
{
    // Two controls share LABEL_MODULES_VOLTS_AMPS and are told apart by the unit in their formats,
    // " (V)" or " (A)".
    static const Caption kCaptions[] = {
        title(LABEL_STATE),
        label(MODULOS_FECHA, LABEL_DATE),
        label(MODULOS_HORA, LABEL_TIME),
        label(MODULOS_ALARMA_245_4, LABEL_MODULES_VOLTS_AMPS, "%s (V)"),
        label(MODULOS_ALARMA_245_1, LABEL_FREQUENCY),
        label(MODULOS_ALARMA_245_3, LABEL_VOLTAGE),
        label(MODULOS_ALARMA_245_5, LABEL_MODULES_VOLTS_AMPS, "%s (A)"),
        label(MODULOS_ALARMA_245_2, LABEL_TYPE),
        label(MODULOS_ALARMA_245_0, LABEL_MODEL),
    };
    put(panel, labels, kCaptions, kWideCaptionRoom);
}

void KLV6400_Poner_Etiquetas_TOMADATOS(int panel, const char **labels)
{
    static const Caption kCaptions[] = {
        title(LABEL_DATA_CAPTURE),
        value(TOMA_DATOS_TEXTO_TENSION, LABEL_VOLTAGE, "%s (V)"),
        value(TOMA_DATOS_TEXTO_CORRIENTE, LABEL_CURRENT, "%s (A)"),
        value(TOMA_DATOS_TEXTO_TOTAL, LABEL_TOTAL),
    };
    put(panel, labels, kCaptions);
}

void KLV6400_Poner_Etiquetas_VERSION(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_VERSIONS)});
}

// ---- BXN9 fillers (panels of BXN9.uir), which no screen calls ------------------------------

void BXN9_Poner_Etiquetas_PRINCIPAL(int panel, const char **labels)
{
    // The first four controls use the same constants as the KLV6400 main panel, and the rest use
    // the BXN9 panel's own constants. The two menu items are shared by both panels.
    static const Caption kCaptions[] = {
        label(PRINCIPAL_PUERTO, LABEL_PORT),
        label(PRINCIPAL_IDENTIDAD, LABEL_IDENTITY),
        label(PRINCIPAL_IP, LABEL_ENTER_SERVER_IP),
        label(PRINCIPAL_TCP_PUERTO, LABEL_TCP_PORT),
        label(BXN9_PRINCIPAL_CONFIGURACION, LABEL_CONFIGURATION),
        label(BXN9_PRINCIPAL_TOMA_DATOS, LABEL_DATA_CAPTURE),
        label(BXN9_PRINCIPAL_MAX_DEMANDA, LABEL_MAXIMUM_DEMAND),
        label(BXN9_PRINCIPAL_MAXMIN, LABEL_MAXIMA_MINIMA),
        label(BXN9_PRINCIPAL_CALIDAD, LABEL_QUALITY),
        label(BXN9_PRINCIPAL_HARMONICOS, LABEL_HARMONICS),
        label(BXN9_PRINCIPAL_ENERGIAS, LABEL_ENERGY),
        label(BXN9_PRINCIPAL_MODULOS, LABEL_MODULES),
        label(BXN9_PRINCIPAL_VERSIONES, LABEL_VERSIONS),
        label(BXN9_PRINCIPAL_VELOCIDAD, LABEL_BAUDS),
        label(BXN9_PRINCIPAL_MODO, LABEL_MODE),
        label(BXN9_PRINCIPAL_INTERRUPTOR, LABEL_STATE),
        menu(PRINCIPAL_MENU_IDIOMA, LABEL_LANGUAGE),
        menu(PRINCIPAL_MENU_INFORMACION, LABEL_INFORMATION),
    };
    put(panel, labels, kCaptions);
}

void BXN9_Poner_Etiquetas_CALIDAD(int panel, const char **labels)
{
    // Only the shared title and three texts. The BXN9 panel gets no table labels here.
    put(panel, labels, kQualityCaptions);
}

void BXN9_Poner_Etiquetas_CONFIGURACION(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_CONFIGURATION)});
}

void BXN9_Poner_Etiquetas_Config_RELES(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_CONFIGURATION)});
}

void BXN9_Poner_Etiquetas_DEMANDA(int panel, const char **labels)
{
    static const Caption kCaptions[] = {
        title(LABEL_MAXIMUM_DEMAND),
        value(BXN9_DEMANDA_ACTUAL, LABEL_PRESENT),
        value(BXN9_DEMANDA_ANTERIOR, LABEL_PREVIOUS),
        value(BXN9_DEMANDA_MAXIMETRO, LABEL_MAXIMETER),
        label(BXN9_DEMANDA_MODO, LABEL_MODE),
    };
    put(panel, labels, kCaptions);
}

void BXN9_Poner_Etiquetas_ENERGIAS(int panel, const char **labels)
{
    // The second text uses the BXN9 energy label, where the KLV6400 filler uses
    // LABEL_ENERGY_PANEL_TEXT2.
    put(panel, labels,
        {title(LABEL_ENERGY), value(BXN9_ENERGIAS_TEXTO_CONSUMIDA, LABEL_ENERGY_PANEL_TEXT),
         value(BXN9_ENERGIAS_TEXTO_GENERADA, LABEL_BXN9_ENERGY_PANEL_TEXT)});
    // Joined the same way as the KLV6400 clear buttons: the reset text, a space and the
    // hour-counter or energy text.
    static const Pair kJoined[] = {
        pair(label(BXN9_ENERGIAS_BORRAR_HORAS, LABEL_RESET, "%s %s"), LABEL_HOUR_COUNTER),
        pair(label(BXN9_ENERGIAS_BORRAR_ENERGIA, LABEL_RESET, "%s %s"), LABEL_ENERGY),
    };
    put(panel, labels, kJoined);
    put(panel, labels, {label(BXN9_ENERGIAS_TARIFAS, LABEL_TARIFFS)});
}

void BXN9_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_TARIFFS)});
    // Same joined label as the KLV6400 tariff table: the energy text with the tariffs text in
    // brackets.
    put(panel, labels, {pair(label(BXN9_TARIFAS_TABLA, LABEL_ENERGY, "%s (%s)"), LABEL_TARIFFS)});
}

void BXN9_Poner_Etiquetas_Energia_COSTES(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_ENERGY)});
}

void BXN9_Poner_Etiquetas_Energias_CO2(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_ENERGY)});
}

void BXN9_Poner_Etiquetas_HARMONICOS(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_HARMONICS), label(BXN9_HARMONICOS_TABLA, LABEL_HARMONICS, "%s (%%)")});
}

void BXN9_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_HARMONICS)});
}

void BXN9_Poner_Etiquetas_MAXMIN(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_MAXIMA_MINIMA)});
}

void BXN9_Poner_Etiquetas_MODULOS(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_MODULES)});
}

void BXN9_Poner_Etiquetas_VERSION(int panel, const char **labels)
{
    put(panel, labels, {title(LABEL_VERSIONS)});
}

void BXN9_Poner_Etiquetas_XK1(int panel, const char **labels)
{
    // Date and time are written as control values, not labels. The interval label gains " (min)".
    put(panel, labels,
        {value(BXN9_XK1_FECHA, LABEL_DATE), value(BXN9_XK1_HORA, LABEL_TIME),
         label(BXN9_XK1_INTERVALO, LABEL_INTERVAL, "%s (min)")});
}

void BXN9_Poner_Etiquetas_XK5(int panel, const char **labels)
{
    // Both mode controls get the same mode label.
    put(panel, labels, {label(BXN9_XK5_MODO_2, LABEL_MODE), label(BXN9_XK5_MODO_1, LABEL_MODE)});
}

void BXN9_Poner_Etiquetas_XK6(int panel, const char **labels)
{
    // Each of the two input rings gets the five choices of put_input_choices at positions 0 to 4.
    put_input_choices(panel, labels, BXN9_XK6_ENTRADA_1);
    put_input_choices(panel, labels, BXN9_XK6_ENTRADA_2);
    put(panel, labels,
        {label(BXN9_XK6_PULSOS_1, LABEL_PULSES), label(BXN9_XK6_PULSOS_2, LABEL_PULSES),
         label(BXN9_XK6_PULSOS_AJUSTE, LABEL_PULSES)});
}

void BXN9_Poner_Etiquetas_XK7(int panel, const char **labels)
{
    // The four input rings of XK7 get the same five choices, one ring at a time.
    for (int ring : {BXN9_XK7_ENTRADA_1, BXN9_XK7_ENTRADA_2, BXN9_XK7_ENTRADA_3, BXN9_XK7_ENTRADA_4})
        put_input_choices(panel, labels, ring);
    static const Caption kCaptions[] = {
        label(BXN9_XK7_PULSOS_1, LABEL_PULSES), label(BXN9_XK7_PULSOS_2, LABEL_PULSES),
        label(BXN9_XK7_PULSOS_3, LABEL_PULSES), label(BXN9_XK7_PULSOS_4, LABEL_PULSES),
        label(BXN9_XK7_ESTADO_1, LABEL_STATE),  label(BXN9_XK7_ESTADO_2, LABEL_STATE),
        label(BXN9_XK7_ESTADO_3, LABEL_STATE),  label(BXN9_XK7_ESTADO_4, LABEL_STATE),
        label(BXN9_XK7_PULSOS_AJUSTE, LABEL_PULSES),
    };
    put(panel, labels, kCaptions);
}

void BXN9_Poner_Etiquetas_XK9(int panel, const char **labels)
{
    // Only two positions are replaced. Position 1 carries value 2, the value the same energy text
    // has in put_input_choices.
    put(panel, labels,
        {item(BXN9_XK9_ENTRADA, 0, 0, LABEL_STATE), item(BXN9_XK9_ENTRADA, 1, 2, LABEL_BXN9_ENERGY_PANEL_TEXT),
         label(BXN9_XK9_ESTADO, LABEL_STATE)});
}

void BXN9_Poner_Etiquetas_XK11(int panel, const char **labels)
{
    // Writes the switch captions and the shared TCP-port label before the panel's own labels.
    put_server_client(panel, labels, BXN9_XK11_TIPO_CONEXION);
    put(panel, labels,
        {label(BXN9_XK11_PASARELA, LABEL_XK11_CONTROL27_IP, "IP %s"),
         label(BXN9_XK11_IP, LABEL_XK11_CONTROL23_IP, "IP %s"),
         label(BXN9_XK11_MASCARA, LABEL_XK11_CONTROL19)});
}

void BXN9_Poner_Etiquetas_XK12(int panel, const char **labels)
{
    put_server_client(panel, labels, BXN9_XK12_TIPO_CONEXION);
    // The three mode items read LABEL_XK12_RING17_ITEM0 plus 0, 1 and 2, so those labels must be
    // consecutive.
    static const Caption kCaptions[] = {
        label(BXN9_XK12_MODO, LABEL_MODE),
        item(BXN9_XK12_MODO, 0, 0, LABEL_XK12_RING17_ITEM0),
        item(BXN9_XK12_MODO, 1, 1, LABEL_XK12_RING17_ITEM0 + 1),
        item(BXN9_XK12_MODO, 2, 2, LABEL_XK12_RING17_ITEM0 + 2),
        label(BXN9_XK12_MODO_IO1, LABEL_MODE, "%s IO1"),
        label(BXN9_XK12_TIEMPO_ESPERA, LABEL_XK12_CONTROL15),
    };
    put(panel, labels, kCaptions);
}

void BXN9_Poner_Etiquetas_XK13(int panel, const char **labels)
{
    put_server_client(panel, labels, BXN9_XK13_TIPO_CONEXION);
    static const Caption kCaptions[] = {
        label(BXN9_XK13_GPRS_MODO, LABEL_MODE, "GPRS. %s"),
        label(BXN9_XK13_GPRS_TIPO_CONEXION, LABEL_SERVER_CLIENT_SWITCH, "GPRS. %s"),
        label(BXN9_XK13_APN, LABEL_XK13_CONTROL22),
        label(BXN9_XK13_APN_USUARIO, LABEL_XK13_CONTROL21),
        label(BXN9_XK13_TELEFONO_1, LABEL_XK13_CONTROLS_13_12_11, "%s #1"),
        label(BXN9_XK13_TELEFONO_2, LABEL_XK13_CONTROLS_13_12_11, "%s #2"),
        label(BXN9_XK13_TELEFONO_3, LABEL_XK13_CONTROLS_13_12_11, "%s #3"),
    };
    put(panel, labels, kCaptions);
    // Index i is labelled LABEL_XK13_CONTROL23 + i, so the seven labels must be consecutive in
    // this order. The loop bound 7 is the array's length.
    static const int kSimCard[] = {BXN9_XK13_PIN,           BXN9_XK13_INTERVALO_ENVIO, BXN9_XK13_DNS_PRIMARIO,
                                   BXN9_XK13_DNS_SECUNDARIO, BXN9_XK13_COBERTURA,      BXN9_XK13_OPERADOR,
                                   BXN9_XK13_RECONEXION};
    for (int i = 0; i < 7; i++)
        put_one(panel, 0, labels, label(kSimCard[i], LABEL_XK13_CONTROL23 + i), kNoLabel, kCaptionRoom);
    put(panel, labels, {label(BXN9_XK13_PASSWORD, LABEL_PASSWORD)});
}

// ---- Texts that the label table also holds -----------------------------------------------

namespace {

// Each list becomes a constexpr array, and shared() deduces its length. Both macros are undefined
// after the last list.
#define CAPTIONS(name, ...) constexpr Caption name[] = {__VA_ARGS__}

// KLV6400.uir
CAPTIONS(kMainPanel, label(PRINCIPAL_EVENT_RECORD, LABEL_EVENT_RECORD), label(PRINCIPAL_ALARMAS, LABEL_ALARMS),
         label(PRINCIPAL_EVENTOS, LABEL_EVENTS), label(PRINCIPAL_VERSIONES, LABEL_VERSIONS),
         label(PRINCIPAL_SALIR, LABEL_EXIT), on_text(PRINCIPAL_INTERRUPTOR, LABEL_ON),
         off_text(PRINCIPAL_INTERRUPTOR, LABEL_OFF));
// Overlaps KLV6400_Poner_Etiquetas_CALIDAD on the title, two texts and the second table, with the
// same labels and formats.
CAPTIONS(kQualityScreen, title(LABEL_QUALITY), value(CALIDAD_TEXTO_DESEQUILIBRIO, LABEL_QUALITY_CONTROL16_TEXT),
         value(CALIDAD_TEXTO_HUECOS, LABEL_QUALITY_CONTROL19_TEXT), label(CALIDAD_TABLA_FP, LABEL_QUALITY_CONTROL21),
         row(CALIDAD_TABLA_REGISTROS, 4, LABEL_TOTAL), label(CALIDAD_FORMA_ONDA, LABEL_WAVEFORM),
         label(CALIDAD_CERRAR, LABEL_CLOSE));
CAPTIONS(kTariffSettings, label(CONFIG_TARIFAS_VALIDAR, LABEL_VALIDATE), label(CONFIG_TARIFAS_CERRAR, LABEL_CLOSE));
CAPTIONS(kConfiguration, title(LABEL_CONFIGURATION), label(CONFIG_VALIDAR, LABEL_VALIDATE),
         label(CONFIG_CERRAR, LABEL_CLOSE));
CAPTIONS(kMaxDemandBlock, title(LABEL_MAXIMUM_DEMAND), column(MAX_DEMANDA_TABLA, 1, LABEL_PRESENT),
         column(MAX_DEMANDA_TABLA, 2, LABEL_PREVIOUS), column(MAX_DEMANDA_TABLA, 3, LABEL_MAXIMETER),
         label(MAX_DEMANDA_VALIDAR, LABEL_VALIDATE), label(MAX_DEMANDA_RESET, LABEL_RESET),
         label(MAX_DEMANDA_EXPORTAR, LABEL_EXPORT_TO_EXCEL), label(MAX_DEMANDA_CERRAR, LABEL_CLOSE));
// Only the export and close buttons. The energy panel's other captions come from
// KLV6400_Poner_Etiquetas_ENERGIAS.
CAPTIONS(kEnergyScreen, label(ENERGIAS_EXPORTAR, LABEL_EXPORT_TO_EXCEL), label(ENERGIAS_CERRAR, LABEL_CLOSE));
CAPTIONS(kEventRecord, title(LABEL_EVENT_RECORD), label(EVENT_RECORD_1_VALOR, LABEL_VALUE),
         label(EVENT_RECORD_CERRAR, LABEL_CLOSE));
CAPTIONS(kEventRecordScreen, title(LABEL_EVENTS), label(EVENTOS_CERRAR, LABEL_CLOSE));
CAPTIONS(kHarmonicsGraph, title(LABEL_HARMONICS), label(HARMONICOS_GRAFICO_CERRAR, LABEL_CLOSE));
CAPTIONS(kHarmonicsScreen, title(LABEL_HARMONICS), row(HARMONICOS_FUNDAMENTAL, 4, LABEL_TOTAL),
         label(HARMONICOS_GRAFICO, LABEL_GRAPH), label(HARMONICOS_EXPORTAR, LABEL_EXPORT),
         label(HARMONICOS_CERRAR, LABEL_CLOSE));
// The three values of a history record, divided by the class's scale.
#define HISTORY_CAPTIONS(name, scale)                                                                         \
    CAPTIONS(name, column(HISTORICO_TABLA, 13, LABEL_VALUE, "%s 1" scale),                                    \
             column(HISTORICO_TABLA, 14, LABEL_VALUE, "%s 2" scale),                                          \
             column(HISTORICO_TABLA, 15, LABEL_VALUE, "%s 3" scale), label(HISTORICO_DESCARGAR, LABEL_DOWNLOAD), \
             label(HISTORICO_PARAR, LABEL_STOP), label(HISTORICO_EXPORTAR, LABEL_EXPORT_TO_EXCEL),             \
             label(HISTORICO_CERRAR, LABEL_CLOSE))
// Adjacent string literals join, so the first column's format becomes "%s 1 (/10)": the value
// label, " 1", then the scale.
HISTORY_CAPTIONS(kVoltageHistory, " (/10)");
HISTORY_CAPTIONS(kCurrentHistory, " (/1000)");
// The load class has an empty scale, so its columns read the value label and a number only.
HISTORY_CAPTIONS(kLoadHistory, "");
CAPTIONS(kMaxMin, label(MAXMIN_RESET, LABEL_RESET), label(MAXMIN_EXPORTAR, LABEL_EXPORT_TO_EXCEL),
         label(MAXMIN_CERRAR, LABEL_CLOSE));
CAPTIONS(kModulesScreen, title(LABEL_STATE), label(MODULOS_RELOJ, LABEL_CLOCK), label(MODULOS_FECHA, LABEL_DATE),
         label(MODULOS_HORA, LABEL_TIME), label(MODULOS_INSTRUMENTO, LABEL_INSTRUMENT),
         label(MODULOS_CERRAR, LABEL_CLOSE));
CAPTIONS(kWaveform, title(LABEL_WAVEFORM), label(ONDA_CERRAR, LABEL_CLOSE));
CAPTIONS(kInOut, off_text(INOUT_ESTADO, LABEL_OPEN), on_text(INOUT_ESTADO, LABEL_CLOSED),
         label(INOUT_VALIDAR, LABEL_VALIDATE), label(INOUT_CERRAR, LABEL_CLOSE));
CAPTIONS(kAlarms, title(LABEL_ALARMS), label(ALARMAS_VALIDAR, LABEL_VALIDATE), label(ALARMAS_CERRAR, LABEL_CLOSE));
// Gives the tariff table's row 2 the previous label; KLV6400_Poner_Etiquetas_Energias_TARIFAS
// leaves that row alone.
CAPTIONS(kTariffScreen, row(TARIFAS_TABLA, 2, LABEL_PREVIOUS), label(TARIFAS_CERRAR, LABEL_CLOSE));
CAPTIONS(kDataCapture, label(TOMA_DATOS_CERRAR, LABEL_CLOSE));
CAPTIONS(kVersionsScreen, title(LABEL_VERSIONS), label(VERSIONES_CERRAR, LABEL_CLOSE));
CAPTIONS(kEnergyCo2, title(LABEL_ENERGY), value(ENERGIAS_CO2_TEXTO, LABEL_CO2_EMISSIONS));

// BXN9.uir
CAPTIONS(kBxn9Main, on_text(BXN9_PRINCIPAL_INTERRUPTOR, LABEL_ON),
         off_text(BXN9_PRINCIPAL_INTERRUPTOR, LABEL_OFF));
// The two demand-mode ring entries, with values 0 and 1. BXN9_Poner_Etiquetas_DEMANDA labels the
// ring itself.
CAPTIONS(kBxn9Demand, item(BXN9_DEMANDA_MODO, 0, 0, LABEL_FIXED_WINDOW),
         item(BXN9_DEMANDA_MODO, 1, 1, LABEL_SLIDING_WINDOW));
// The total column only. BXN9_Poner_Etiquetas_Energias_TARIFAS writes the title and the table's
// own label.
CAPTIONS(kBxn9Tariffs, column(BXN9_TARIFAS_TABLA, 1, LABEL_TOTAL));
CAPTIONS(kBxn9Co2, value(BXN9_CO2_TEXTO, LABEL_CO2_EMISSIONS));
CAPTIONS(kBxn9Xk9, label(BXN9_XK9_ENTRADA, LABEL_INPUT));
CAPTIONS(kBxn9Xk12, item(BXN9_XK12_MODO_IO1, 0, 0, LABEL_INPUT), item(BXN9_XK12_MODO_IO1, 1, 1, LABEL_OUTPUT));
CAPTIONS(kBxn9Xk13, item(BXN9_XK13_GPRS_MODO, 0, 0, LABEL_OFF), item(BXN9_XK13_GPRS_MODO, 1, 1, LABEL_ON),
         item(BXN9_XK13_GPRS_TIPO_CONEXION, 0, 0, LABEL_SERVER),
         item(BXN9_XK13_GPRS_TIPO_CONEXION, 1, 1, LABEL_CLIENT));

#undef HISTORY_CAPTIONS
#undef CAPTIONS

// One kShared entry: the interface file and panel resource it applies to, and its caption list
// with the list's length.
struct SharedCaptions {
    const char *file;
    int resource;
    const Caption *captions;
    int count;
};
// N is the array's length, so count always matches the list it points at.
template <int N>
constexpr SharedCaptions shared(const char *file, int resource, const Caption (&captions)[N])
{
    return {file, resource, captions, N};
}

// Each file and resource pair appears once. The six history panels share three lists, one per
// value class.
constexpr SharedCaptions kShared[] = {
    shared(KLV6400_UIR, PANEL_PRINCIPAL, kMainPanel),
    shared(KLV6400_UIR, PANEL_CALIDAD, kQualityScreen),
    shared(KLV6400_UIR, PANEL_CONFIG_TARIFAS, kTariffSettings),
    shared(KLV6400_UIR, PANEL_CONFIGURACION, kConfiguration),
    shared(KLV6400_UIR, PANEL_MAX_DEMANDA, kMaxDemandBlock),
    shared(KLV6400_UIR, PANEL_ENERGIAS, kEnergyScreen),
    shared(KLV6400_UIR, PANEL_EVENT_RECORD, kEventRecord),
    shared(KLV6400_UIR, PANEL_EVENTOS, kEventRecordScreen),
    shared(KLV6400_UIR, PANEL_HARMONICOS_GRAFICO, kHarmonicsGraph),
    shared(KLV6400_UIR, PANEL_HARMONICOS, kHarmonicsScreen),
    shared(KLV6400_UIR, PANEL_HISTORICO_OVV, kVoltageHistory),
    shared(KLV6400_UIR, PANEL_HISTORICO_UNDV, kVoltageHistory),
    shared(KLV6400_UIR, PANEL_HISTORICO_OVC, kCurrentHistory),
    shared(KLV6400_UIR, PANEL_HISTORICO_UNDC, kCurrentHistory),
    shared(KLV6400_UIR, PANEL_HISTORICO_OVW, kLoadHistory),
    shared(KLV6400_UIR, PANEL_HISTORICO_UNDW, kLoadHistory),
    shared(KLV6400_UIR, PANEL_MAXMIN, kMaxMin),
    shared(KLV6400_UIR, PANEL_MODULOS, kModulesScreen),
    shared(KLV6400_UIR, PANEL_FORMA_ONDA, kWaveform),
    shared(KLV6400_UIR, PANEL_INOUT, kInOut),
    shared(KLV6400_UIR, PANEL_ALARMAS, kAlarms),
    shared(KLV6400_UIR, PANEL_TARIFAS, kTariffScreen),
    shared(KLV6400_UIR, PANEL_TOMA_DATOS, kDataCapture),
    shared(KLV6400_UIR, PANEL_VERSIONES, kVersionsScreen),
    shared(KLV6400_UIR, PANEL_ENERGIAS_CO2, kEnergyCo2),
    shared(BXN9_UIR, BXN9_PANEL_PRINCIPAL, kBxn9Main),
    shared(BXN9_UIR, BXN9_PANEL_DEMANDA, kBxn9Demand),
    shared(BXN9_UIR, BXN9_PANEL_TARIFAS, kBxn9Tariffs),
    shared(BXN9_UIR, BXN9_PANEL_CO2, kBxn9Co2),
    shared(BXN9_UIR, BXN9_PANEL_XK9, kBxn9Xk9),
    shared(BXN9_UIR, BXN9_PANEL_XK12, kBxn9Xk12),
    shared(BXN9_UIR, BXN9_PANEL_XK13, kBxn9Xk13),
};

}  // namespace

// Writes every list whose resource and file match. File names are compared by content, so a
// different pointer to the same name still matches, and a pair not in kShared writes nothing.
// Captions use the etiqueta table and kCaptionRoom; panel is the handle they go on and must carry
// that resource's controls.
void put_shared_captions(const char *file, int resource, int panel)
{
    // The integer resource is checked first, so strcmp runs only for entries with the same
    // resource.
    for (const SharedCaptions &p : kShared)
        if (p.resource == resource && std::strcmp(p.file, file) == 0)
            put_captions(panel, etiqueta, p.captions, p.count, kCaptionRoom);
}
