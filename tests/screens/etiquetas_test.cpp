// Every caption filler on its freshly loaded panel: the right label on the right control, the
// fixed parts of the formats around it, and the room of a formatted caption.
#include "tests/screens/screens_fixture.h"

#include <functional>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// Selects which reading shown() makes: the panel title, a control's label or value text, a
// switch's on or off text, a table column or row label, a ring item, or a menu item name.
enum Where { kTitle, kLabel, kValue, kOnText, kOffText, kColumn, kRow, kItem, kMenu };
// One expected caption: control is the control, table, ring or menu item id depending on where;
// index is the column, row or item index where one applies.
struct Expect {
    Where where;
    int control;
    int index;
    std::string text;
    // Only Item() sets this; it is the numeric value the ring should hold at that index, checked
    // beside the label.
    int itemValue = 0;
};
Expect T(std::string text) { return {kTitle, 0, 0, std::move(text)}; }
Expect Lb(int c, std::string text) { return {kLabel, c, 0, std::move(text)}; }
Expect V(int c, std::string text) { return {kValue, c, 0, std::move(text)}; }
Expect On(int c, std::string text) { return {kOnText, c, 0, std::move(text)}; }
Expect Off(int c, std::string text) { return {kOffText, c, 0, std::move(text)}; }
Expect Col(int table, int col, std::string text) { return {kColumn, table, col, std::move(text)}; }
Expect Row(int table, int row, std::string text) { return {kRow, table, row, std::move(text)}; }
// Item(4, 1, 2, "L410") expects item 1 of ring 4 to read "L410" and hold the value 2.
Expect Item(int ring, int index, int value, std::string text) { return {kItem, ring, index, std::move(text), value}; }
Expect Menu(int item, std::string text) { return {kMenu, item, 0, std::move(text)}; }

// Reads the caption an expectation points at into a zeroed 512-byte buffer; itemValue is written
// only for ring items, so the caller's sentinel is left untouched for every other kind.
std::string shown(int panel, const Expect &e, double *itemValue)
{
    char text[512] = "";
    switch (e.where) {
    case kTitle: ui_test_title(panel, text, sizeof text); break;
    case kLabel: ui_test_label(panel, e.control, text, sizeof text); break;
    case kValue: ui_test_text(panel, e.control, text, sizeof text); break;
    case kOnText: GetCtrlAttribute(panel, e.control, ATTR_ON_TEXT, text); break;
    case kOffText: GetCtrlAttribute(panel, e.control, ATTR_OFF_TEXT, text); break;
    case kColumn: GetTableColumnAttribute(panel, e.control, e.index, ATTR_LABEL_TEXT, text); break;
    case kRow: GetTableRowAttribute(panel, e.control, e.index, ATTR_LABEL_TEXT, text); break;
    case kItem:
        GetLabelFromIndex(panel, e.control, e.index, text);
        GetValueFromIndex(panel, e.control, e.index, itemValue);
        break;
    case kMenu: ui_test_menu_name(panel, e.control, text, sizeof text); break;
    }
    return text;
}

// A label table whose slot n reads "Ln".
const char **numbered_table()
{
    // Built once and kept for the run: slots holds pointers into texts, so both must outlive every
    // filler call.
    static std::vector<std::string> texts;
    static std::vector<const char *> slots;
    if (slots.empty()) {
        // Every string is created before any pointer is taken, because growing texts while taking
        // c_str() could move the strings and leave earlier pointers dangling.
        for (int n = 0; n < LABEL_TABLE_MIN_SLOTS; n++)
            texts.push_back("L" + std::to_string(n));
        for (const std::string &t : texts)
            slots.push_back(t.c_str());
    }
    // Points into the static vector, so it stays valid for the rest of the run.
    return slots.data();
}

// One panel to check: a name for the trace, the UIR file and panel resource to load, the filler to
// run, and the captions it must leave.
struct Case {
    const char *name;
    const char *file;
    int panel;
    void (*filler)(int, const char **);
    std::vector<Expect> expected;
};

// Gives the i-th control a value text "L259 " followed by i+1: band_values({103, 73}) yields
// V(103, "L259 1") and V(73, "L259 2").
std::vector<Expect> band_values(std::vector<int> controls)
{
    std::vector<Expect> out;
    for (size_t i = 0; i < controls.size(); i++)
        out.push_back(V(controls[i], "L259 " + std::to_string(i + 1)));
    return out;
}

// Most cases are listed literally; the tariff-configuration, XK6 and XK7 cases have repeated
// patterns and are built in loops below.
std::vector<Case> all_cases()
{
    std::vector<Case> cases = {
        {"KLV6400_PRINCIPAL", KLV6400_UIR, PANEL_PRINCIPAL, KLV6400_Poner_Etiquetas_PRINCIPAL,
         {T("KLV6401"), Lb(2, "L17"), Lb(3, "L7"), Lb(4, "L280"), Lb(5, "L393"), Lb(10, "L1"), Lb(11, "L2"),
          Lb(12, "L319"), Lb(13, "L250"), Lb(14, "L403"), Lb(15, "L402"), Lb(16, "L15"), Lb(17, "L300"),
          Lb(19, "L225"), Lb(20, "L406"), Lb(21, "L300"), Menu(2, "L341"), Menu(8, "L18")}},
        {"BXN9_TOMADATOS", KLV6400_UIR, PANEL_TOMA_DATOS, BXN9_Poner_Etiquetas_TOMADATOS,
         {T("L2"), V(5, "L12 (V)"), V(17, "L13 (A)"), V(16, "L166")}},
        {"KLV6400_ENERGIAS", KLV6400_UIR, PANEL_ENERGIAS, KLV6400_Poner_Etiquetas_ENERGIAS,
         {T("L15"), V(25, "L400"), V(27, "L442"), Lb(3, "L253 L394"), Lb(4, "L253 L15"), Lb(22, "L92"),
          Lb(2, "L15. L88")}},
        {"KLV6400_Energias_TARIFAS", KLV6400_UIR, PANEL_TARIFAS, KLV6400_Poner_Etiquetas_Energias_TARIFAS,
         {T("L92"), Lb(5, "L15 (L92)"), Col(5, 1, "L166"), Col(5, 2, "T 1"), Col(5, 3, "T 2"), Col(5, 4, "T 3"),
          Col(5, 5, "T 4"), Row(5, 1, "L258"), Row(5, 2, "Previous"), Row(5, 3, "L270"), Row(5, 4, "L270-1"),
          Row(5, 9, "L270-6"), Row(5, 14, "L270-11")}},
        {"KLV6400_MAXMIN", KLV6400_UIR, PANEL_MAXMIN, KLV6400_Poner_Etiquetas_MAXMIN,
         {T("L250"), Col(6, 3, "MAX. L270"), Col(6, 4, "MIN. L270"), Col(6, 5, "MAX. L270-1"),
          Col(6, 6, "MIN. L270-1"), Col(6, 7, "MAX. L270-2"), Col(6, 8, "MIN. L270-2")}},
        {"KLV6400_CALIDAD", KLV6400_UIR, PANEL_CALIDAD, KLV6400_Poner_Etiquetas_CALIDAD,
         {T("L402"), V(17, "L407"), V(16, "L408"), V(19, "L409"), Lb(22, "L443"), Lb(21, "L444")}},
        {"KLV6400_CONFIGURACION", KLV6400_UIR, PANEL_CONFIGURACION, KLV6400_Poner_Etiquetas_CONFIGURACION, {T("L1")}},
        {"KLV6400_Config_RELES", KLV6400_UIR, PANEL_INOUT, KLV6400_Poner_Etiquetas_Config_RELES, {T("L1")}},
        {"KLV6400_DEMANDA", KLV6400_UIR, PANEL_MAX_DEMANDA, KLV6400_Poner_Etiquetas_DEMANDA,
         {T("L319"), Col(5, 1, "L258"), Col(5, 2, "L320"), Col(5, 3, "L252"), Col(5, 4, "MD. L270"),
          Col(5, 5, "MD. L270-1"), Col(5, 8, "MD. L270-2")}},
        {"KLV6400_Energias_CO2", KLV6400_UIR, PANEL_ENERGIAS_CO2, KLV6400_Poner_Etiquetas_Energias_CO2, {T("L15")}},
        {"KLV6400_HARMONICOS", KLV6400_UIR, PANEL_HARMONICOS, KLV6400_Poner_Etiquetas_HARMONICOS,
         {T("L403"), Lb(3, "L403 (%)")}},
        {"KLV6400_Harmonicos_HARMGRAPH", KLV6400_UIR, PANEL_HARMONICOS_GRAFICO,
         KLV6400_Poner_Etiquetas_Harmonicos_HARMGRAPH, {T("L403")}},
        {"KLV6400_MODULOS", KLV6400_UIR, PANEL_MODULOS, KLV6400_Poner_Etiquetas_MODULOS,
         {T("L300"), Lb(23, "L45"), Lb(24, "L46"), Lb(34, "L445 (V)"), Lb(33, "L14"), Lb(32, "L12"),
          Lb(31, "L445 (A)"), Lb(35, "L8"), Lb(36, "L231")}},
        {"KLV6400_TOMADATOS", KLV6400_UIR, PANEL_TOMA_DATOS, KLV6400_Poner_Etiquetas_TOMADATOS,
         {T("L2"), V(5, "L12 (V)"), V(17, "L13 (A)"), V(16, "L166")}},
        {"KLV6400_VERSION", KLV6400_UIR, PANEL_VERSIONES, KLV6400_Poner_Etiquetas_VERSION, {T("L405")}},

        {"BXN9_PRINCIPAL", BXN9_UIR, BXN9_PANEL_PRINCIPAL, BXN9_Poner_Etiquetas_PRINCIPAL,
         {Lb(2, "L17"), Lb(3, "L7"), Lb(4, "L280"), Lb(5, "L393"), Lb(7, "L1"), Lb(8, "L2"), Lb(9, "L319"),
          Lb(10, "L250"), Lb(11, "L402"), Lb(12, "L403"), Lb(13, "L15"), Lb(14, "L404"), Lb(15, "L405"),
          Lb(16, "L225"), Lb(17, "L406"), Lb(18, "L300"), Menu(2, "L341"), Menu(8, "L18")}},
        {"BXN9_CALIDAD", BXN9_UIR, BXN9_PANEL_CALIDAD, BXN9_Poner_Etiquetas_CALIDAD,
         {T("L402"), V(17, "L407"), V(16, "L408"), V(19, "L409")}},
        {"BXN9_CONFIGURACION", BXN9_UIR, BXN9_PANEL_CONFIGURACION, BXN9_Poner_Etiquetas_CONFIGURACION, {T("L1")}},
        {"BXN9_Config_RELES", BXN9_UIR, BXN9_PANEL_CONFIG_RELES, BXN9_Poner_Etiquetas_Config_RELES, {T("L1")}},
        {"BXN9_DEMANDA", BXN9_UIR, BXN9_PANEL_DEMANDA, BXN9_Poner_Etiquetas_DEMANDA,
         {T("L319"), V(21, "L258"), V(22, "L320"), V(27, "L252"), Lb(28, "L406")}},
        {"BXN9_ENERGIAS", BXN9_UIR, BXN9_PANEL_ENERGIAS, BXN9_Poner_Etiquetas_ENERGIAS,
         {T("L15"), V(32, "L400"), V(34, "L410"), Lb(2, "L253 L394"), Lb(3, "L253 L15"), Lb(30, "L92")}},
        {"BXN9_Energias_TARIFAS", BXN9_UIR, BXN9_PANEL_TARIFAS, BXN9_Poner_Etiquetas_Energias_TARIFAS,
         {T("L92"), Lb(5, "L15 (L92)")}},
        {"BXN9_Energia_COSTES", BXN9_UIR, BXN9_PANEL_COSTES, BXN9_Poner_Etiquetas_Energia_COSTES, {T("L15")}},
        {"BXN9_Energias_CO2", BXN9_UIR, BXN9_PANEL_CO2, BXN9_Poner_Etiquetas_Energias_CO2, {T("L15")}},
        {"BXN9_HARMONICOS", BXN9_UIR, BXN9_PANEL_HARMONICOS, BXN9_Poner_Etiquetas_HARMONICOS,
         {T("L403"), Lb(5, "L403 (%)")}},
        {"BXN9_Harmonicos_HARMGRAPH", BXN9_UIR, BXN9_PANEL_HARMGRAPH, BXN9_Poner_Etiquetas_Harmonicos_HARMGRAPH,
         {T("L403")}},
        {"BXN9_MAXMIN", BXN9_UIR, BXN9_PANEL_MAXMIN, BXN9_Poner_Etiquetas_MAXMIN, {T("L250")}},
        {"BXN9_MODULOS", BXN9_UIR, BXN9_PANEL_MODULOS, BXN9_Poner_Etiquetas_MODULOS, {T("L404")}},
        {"BXN9_VERSION", BXN9_UIR, BXN9_PANEL_VERSION, BXN9_Poner_Etiquetas_VERSION, {T("L405")}},
        {"BXN9_XK1", BXN9_UIR, BXN9_PANEL_XK1, BXN9_Poner_Etiquetas_XK1,
         {T("XK1"), V(11, "L45"), V(15, "L46"), Lb(16, "L237 (min)")}},
        {"BXN9_XK5", BXN9_UIR, BXN9_PANEL_XK5, BXN9_Poner_Etiquetas_XK5, {Lb(11, "L406"), Lb(5, "L406")}},
        {"BXN9_XK9", BXN9_UIR, BXN9_PANEL_XK9, BXN9_Poner_Etiquetas_XK9,
         {Item(4, 0, 0, "L300"), Item(4, 1, 2, "L410"), Lb(6, "L300")}},
        {"BXN9_XK11", BXN9_UIR, BXN9_PANEL_XK11, BXN9_Poner_Etiquetas_XK11,
         {Lb(29, "L381"), Off(29, "L277"), On(29, "L282"), Lb(5, "L393"), Lb(27, "IP L412"), Lb(23, "IP L411"),
          Lb(19, "L413")}},
        {"BXN9_XK12", BXN9_UIR, BXN9_PANEL_XK12, BXN9_Poner_Etiquetas_XK12,
         {Lb(13, "L381"), Off(13, "L277"), On(13, "L282"), Lb(5, "L393"), Lb(17, "L406"), Item(17, 0, 0, "L414"),
          Item(17, 1, 1, "L415"), Item(17, 2, 2, "L416"), Lb(16, "L406 IO1"), Lb(15, "L417")}},
        {"BXN9_XK13", BXN9_UIR, BXN9_PANEL_XK13, BXN9_Poner_Etiquetas_XK13,
         {Lb(10, "L381"), Off(10, "L277"), On(10, "L282"), Lb(5, "L393"), Lb(7, "GPRS. L406"),
          Lb(8, "GPRS. L381"), Lb(22, "L418"), Lb(21, "L419"), Lb(13, "L420 #1"), Lb(12, "L420 #2"),
          Lb(11, "L420 #3"), Lb(23, "L421"), Lb(20, "L422"), Lb(19, "L423"), Lb(18, "L424"), Lb(17, "L425"),
          Lb(16, "L426"), Lb(15, "L427"), Lb(14, "L211")}},
    };

    // The tariff-configuration panel: programmes, time bands, months and their rings.
    Case costes{"KLV6400_Energia_COSTES", KLV6400_UIR, PANEL_CONFIG_TARIFAS, KLV6400_Poner_Etiquetas_Energia_COSTES,
                {T("L92"), V(102, "L428 1"), V(100, "L428 2"), Lb(99, "L92"), Lb(98, "L92"), V(116, "L441")}};
    // Two lists of twelve controls, each numbered 1 to 12, appended after the fixed expectations.
    for (auto list : {band_values({103, 73, 67, 61, 55, 49, 43, 37, 31, 25, 19, 12}),
                      band_values({101, 71, 65, 59, 53, 47, 41, 35, 29, 23, 16, 10})})
        costes.expected.insert(costes.expected.end(), list.begin(), list.end());
    // Twelve rings counting down from 115: i = 0 gives ring 115 labelled "L429", i = 11 gives ring
    // 104 labelled "L440"; every ring carries the same two items, with values 0 and 1.
    for (int i = 0; i < 12; i++) {
        int ring = 115 - i;
        costes.expected.push_back(Lb(ring, "L" + std::to_string(429 + i)));
        costes.expected.push_back(Item(ring, 0, 0, "L428 1"));
        costes.expected.push_back(Item(ring, 1, 1, "L428 2"));
    }
    cases.push_back(costes);

    // The input rings of the XK6 and XK7 modules.
    const char *choices[] = {"L300", "L72", "L410", "L92", "L319"};
    // Fixed labels first; the ring items are appended in the loop below.
    Case xk6{"BXN9_XK6", BXN9_UIR, BXN9_PANEL_XK6, BXN9_Poner_Etiquetas_XK6,
             {Lb(12, "L72"), Lb(11, "L72"), Lb(25, "L72")}};
    Case xk7{"BXN9_XK7", BXN9_UIR, BXN9_PANEL_XK7, BXN9_Poner_Etiquetas_XK7,
             {Lb(13, "L72"), Lb(10, "L72"), Lb(7, "L72"), Lb(4, "L72"), Lb(12, "L300"), Lb(9, "L300"),
              Lb(6, "L300"), Lb(3, "L300"), Lb(15, "L72")}};
    // Item i of every ring reads choices[i] with value i: i = 2 expects "L410" holding 2 on rings
    // 4 and 3 of XK6 and on rings 14, 11, 8 and 5 of XK7.
    for (int i = 0; i < 5; i++) {
        for (int ring : {4, 3})
            xk6.expected.push_back(Item(ring, i, i, choices[i]));
        for (int ring : {14, 11, 8, 5})
            xk7.expected.push_back(Item(ring, i, i, choices[i]));
    }
    cases.push_back(xk6);
    cases.push_back(xk7);
    return cases;
}

using Etiquetas = ScreenTest;

// Each case loads its panel fresh, runs its filler with the numbered table so slot n reads "Ln",
// and compares every expectation; a failed load stops the whole test through ASSERT_GT, so later
// cases then do not run.
TEST_F(Etiquetas, EachFillerPutsItsLabelsOnItsControls)
{
    std::vector<Case> cases = all_cases();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int panel = LoadPanel(0, c.file, c.panel);
        ASSERT_GT(panel, 0) << ui_last_error();
        c.filler(panel, numbered_table());
        for (const Expect &e : c.expected) {
            // The -1 sentinel makes a ring item whose value was not read fail its value check.
            double itemValue = -1;
            // The stream prints where as its enum number, so kItem appears as 7 in a failure
            // message.
            EXPECT_EQ(shown(panel, e, &itemValue), e.text) << "where " << e.where << ", control " << e.control
                                                           << ", index " << e.index;
            if (e.where == kItem) {
                EXPECT_EQ(itemValue, e.itemValue) << "ring " << e.control << " item " << e.index;
            }
        }
        // Discarded so the next case, which may load the same panel resource, starts from a fresh
        // copy.
        DiscardPanel(panel);
    }
}

// Every slot reads LABEL_NO_DEF except the voltage label, 200 characters long, and the month
// label, 400 characters long, both longer than the captions that take them.
TEST_F(Etiquetas, FormattedCaptionsKeepTheirFixedPartsAndAreCutToTheirRoom)
{
    // table points into these strings, so texts must not be resized while table is in use.
    std::vector<std::string> texts(LABEL_TABLE_MIN_SLOTS, LABEL_NO_DEF);
    texts[LABEL_VOLTAGE] = std::string(200, 'v');
    texts[LABEL_MONTH] = std::string(400, 'm');
    std::vector<const char *> table;
    for (const std::string &t : texts)
        table.push_back(t.c_str());

    int tomaDatos = LoadPanel(0, KLV6400_UIR, PANEL_TOMA_DATOS);
    BXN9_Poner_Etiquetas_TOMADATOS(tomaDatos, table.data());
    // The 200-character voltage label is cut to 111 characters and the " (V)" suffix does not
    // appear.
    EXPECT_EQ(text_of(tomaDatos, 5), std::string(111, 'v'));
    // The same filler still appends its fixed " (A)" suffix to a label that fits.
    EXPECT_EQ(text_of(tomaDatos, 17), "NO DEF (A)");
    DiscardPanel(tomaDatos);

    int maxmin = LoadPanel(0, KLV6400_UIR, PANEL_MAXMIN);
    KLV6400_Poner_Etiquetas_MAXMIN(maxmin, table.data());
    char column[512] = "";
    GetTableColumnAttribute(maxmin, 6, 5, ATTR_LABEL_TEXT, column);
    // The fixed "MAX. " prefix survives and the month label fills the rest, 298 characters.
    EXPECT_EQ(std::string(column), "MAX. " + std::string(298, 'm'));
    // The timer keeps its role.
    int enabled = -1;
    double interval = 0;
    // enabled and interval are only read here; the call's return value alone is checked.
    EXPECT_EQ(ui_test_timer_state(maxmin, 5, &enabled, &interval), 0);
    DiscardPanel(maxmin);

    int tarifas = LoadPanel(0, KLV6400_UIR, PANEL_TARIFAS);
    // Assigning the string can release the buffer the old pointer used, so the table slot is
    // refreshed on the next line before the filler reads it.
    texts[LABEL_MONTH] = LABEL_NO_DEF;
    table[LABEL_MONTH] = texts[LABEL_MONTH].c_str();
    KLV6400_Poner_Etiquetas_Energias_TARIFAS(tarifas, table.data());
    // A 64-byte buffer is enough for the short caption expected here.
    char row[64] = "";
    GetTableRowAttribute(tarifas, 5, 4, ATTR_LABEL_TEXT, row);
    // Row 4 gets the month label with its "-1" suffix, as "L270-1" does in the numbered case.
    EXPECT_STREQ(row, "NO DEF-1");
    DiscardPanel(tarifas);
}

}  // namespace
