// Every panel of both resource files in each of the five languages, captioned as the program
// captions it: every text on it is made of the chosen language's texts (of the label table or of
// the program's own text table), numbers, signs, and the units and names that read the same in
// every language, so that no panel shows a word of another language; and every text it shows
// fits its control.
#include "tests/screens/screens_fixture.h"

#include "platform/ini/inifile.h"
#include "platform/ui/uir_format.h"
#include "screens/pantalla.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace screens_test;

namespace {

// Names, symbols and units, which read the same in every language; the language menu names each
// language in its own.
const std::set<std::string> kAllowed = {
    "KLV6401", "KLV6400", "BXN9", "XK1", "XK5", "XK6", "XK7", "XK9", "XK11", "XK12", "XK13", "X1", "X4", "COM",
    "TCP", "IP", "GPRS", "APN", "PIN", "DO1", "IO1", "8N1", "8O1", "8E1", "8N2", "L1", "L2", "L3", "L", "N",
    "U1", "U2", "U3", "V1", "V2", "V3", "I1", "I2", "I3", "PF", "PF1", "PF2", "PF3", "cos", "Pst", "Plt", "THD",
    "MAX", "MIN", "MD", "T", "P", "Q", "S", "V", "A", "W", "var", "VA", "Hz", "h", "min", "ms", "mA", "kWh",
    "kvarh", "C", "kVAh", "CO2", "Español", "English", "Deutsch", "Português", "Italiano"};

bool is_word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80;
}

// Texts of one language, by their first byte.
using Entries = std::map<char, std::vector<std::string>>;

// True when the text is a sequence of the language's entries, allowed words, digits and signs,
// each entry and word standing whole (not inside a longer word).
bool reads_in(const std::string &text, const Entries &entries)
{
    std::vector<bool> reached(text.size() + 1, false);
    reached[0] = true;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (!reached[i])
            continue;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!is_word_char(text[i]) || std::isdigit(c))
            reached[i + 1] = true;
        if (i > 0 && is_word_char(text[i - 1]))
            continue;
        std::size_t end = i;
        while (end < text.size() && is_word_char(text[end]))
            end++;
        if (kAllowed.count(text.substr(i, end - i)))
            reached[end] = true;
        auto first = entries.find(text[i]);
        if (first == entries.end())
            continue;
        for (const std::string &e : first->second) {
            std::size_t stop = i + e.size();
            if (text.compare(i, e.size(), e) == 0 && (stop == text.size() || !is_word_char(text[stop]) ||
                                                       !is_word_char(e.back())))
                reached[stop] = true;
        }
    }
    return reached[text.size()];
}

// The filler the program (or, for the BXN9 family, the library) puts on each panel.
const std::map<int, CaptionFiller> kKlv6400Fillers = {
    {PANEL_PRINCIPAL, KLV6400_Poner_Etiquetas_PRINCIPAL}, {PANEL_TOMA_DATOS, BXN9_Poner_Etiquetas_TOMADATOS},
    {PANEL_ENERGIAS, KLV6400_Poner_Etiquetas_ENERGIAS},   {PANEL_TARIFAS, KLV6400_Poner_Etiquetas_Energias_TARIFAS},
    {PANEL_CONFIG_TARIFAS, KLV6400_Poner_Etiquetas_Energia_COSTES}, {PANEL_MAXMIN, KLV6400_Poner_Etiquetas_MAXMIN},
};
const std::map<int, CaptionFiller> kBxn9Fillers = {
    {BXN9_PANEL_PRINCIPAL, BXN9_Poner_Etiquetas_PRINCIPAL},
    {BXN9_PANEL_CALIDAD, BXN9_Poner_Etiquetas_CALIDAD},
    {BXN9_PANEL_CONFIGURACION, BXN9_Poner_Etiquetas_CONFIGURACION},
    {BXN9_PANEL_CONFIG_RELES, BXN9_Poner_Etiquetas_Config_RELES},
    {BXN9_PANEL_DEMANDA, BXN9_Poner_Etiquetas_DEMANDA},
    {BXN9_PANEL_ENERGIAS, BXN9_Poner_Etiquetas_ENERGIAS},
    {BXN9_PANEL_TARIFAS, BXN9_Poner_Etiquetas_Energias_TARIFAS},
    {BXN9_PANEL_COSTES, BXN9_Poner_Etiquetas_Energia_COSTES},
    {BXN9_PANEL_CO2, BXN9_Poner_Etiquetas_Energias_CO2},
    {BXN9_PANEL_HARMONICOS, BXN9_Poner_Etiquetas_HARMONICOS},
    {BXN9_PANEL_HARMGRAPH, BXN9_Poner_Etiquetas_Harmonicos_HARMGRAPH},
    {BXN9_PANEL_MAXMIN, BXN9_Poner_Etiquetas_MAXMIN},
    {BXN9_PANEL_MODULOS, BXN9_Poner_Etiquetas_MODULOS},
    {BXN9_PANEL_VERSION, BXN9_Poner_Etiquetas_VERSION},
    {BXN9_PANEL_XK1, BXN9_Poner_Etiquetas_XK1},
    {BXN9_PANEL_XK5, BXN9_Poner_Etiquetas_XK5},
    {BXN9_PANEL_XK6, BXN9_Poner_Etiquetas_XK6},
    {BXN9_PANEL_XK7, BXN9_Poner_Etiquetas_XK7},
    {BXN9_PANEL_XK9, BXN9_Poner_Etiquetas_XK9},
    {BXN9_PANEL_XK11, BXN9_Poner_Etiquetas_XK11},
    {BXN9_PANEL_XK12, BXN9_Poner_Etiquetas_XK12},
    {BXN9_PANEL_XK13, BXN9_Poner_Etiquetas_XK13},
};

std::string trimmed(std::string text)
{
    const char *blank = " \t\n";
    std::size_t first = text.find_first_not_of(blank);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

std::string beside_program(const char *name)
{
    char exe[4096] = "";
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// Every text the panel shows, each with where it stands.
std::vector<std::pair<std::string, std::string>> texts_of(int panel, const uir::PanelSpec &layout)
{
    std::vector<std::pair<std::string, std::string>> out;
    char text[1024];
    auto add = [&](const std::string &where) { out.emplace_back(where, trimmed(text)); };
    ui_test_title(panel, text, sizeof text);
    add("title");
    for (const uir::MenuSpec &m : layout.menus) {
        ui_test_menu_name(panel, m.id, text, sizeof text);
        add("menu " + std::to_string(m.id));
    }
    for (const uir::ControlSpec &c : layout.controls) {
        if (!c.visible)
            continue;
        const std::string at = "control " + std::to_string(c.id);
        // A text message shows its value alone.
        text[0] = 0;
        if (c.style != CTRL_TEXT_MSG) {
            ui_test_label(panel, c.id, text, sizeof text);
            add(at + " label");
        }
        text[0] = 0;
        if (ui_test_text(panel, c.id, text, sizeof text) >= 0)
            add(at + " text");
        for (int attribute : {ATTR_ON_TEXT, ATTR_OFF_TEXT}) {
            text[0] = 0;
            if (GetCtrlAttribute(panel, c.id, attribute, text) >= 0)
                add(at + " state text");
        }
        int items = 0;
        if (!c.items.empty() && GetNumListItems(panel, c.id, &items) >= 0)
            for (int i = 0; i < items; i++) {
                GetLabelFromIndex(panel, c.id, i, text);
                add(at + " item " + std::to_string(i));
            }
        for (int col = 1; col <= static_cast<int>(c.columns.size()); col++) {
            GetTableColumnAttribute(panel, c.id, col, ATTR_LABEL_TEXT, text);
            add(at + " column " + std::to_string(col));
        }
        for (int row = 1; row <= static_cast<int>(c.rowLabels.size()); row++) {
            GetTableRowAttribute(panel, c.id, row, ATTR_LABEL_TEXT, text);
            add(at + " row " + std::to_string(row));
        }
    }
    return out;
}

// The texts of section `section` of the program's own text table.
std::vector<std::string> own_texts(int section)
{
    std::vector<std::string> out;
    IniText ini = Ini_New(0);
    char *name = nullptr;
    if (Ini_ReadFromFile(ini, beside_program(TEXT_TABLE_FILE).c_str()) == 0 &&
        Ini_NthSectionName(ini, section, &name) == 1) {
        std::string chosen = name;
        for (int i = 0;; i++) {
            char key[8], *text = nullptr;
            std::snprintf(key, sizeof key, "%04d", i);
            if (Ini_GetStringCopy(ini, chosen.c_str(), key, &text) != 1)
                break;
            out.push_back(text);
            std::free(text);
        }
    }
    Ini_Dispose(ini);
    return out;
}

struct PanelLayout {
    const char *file;
    uir::PanelSpec layout;
};

// The panels of both resource files, read once: reading one panel reads (and checks) the whole file.
const std::vector<PanelLayout> &panel_layouts()
{
    static std::vector<PanelLayout> layouts;
    if (!layouts.empty())
        return layouts;
    int callbackCount = 0;
    const UiCallbackEntry *callbacks = callback_table(&callbackCount);
    for (const char *file : {KLV6400_UIR, BXN9_UIR}) {
        std::ifstream in(beside_program(file));
        std::stringstream whole;
        whole << in.rdbuf();
        std::vector<int> ids;
        std::string error;
        EXPECT_EQ(uir::check_file(whole.str(), file, {callbacks, callbackCount}, ids, error), 0) << error;
        for (int id : ids) {
            PanelLayout panel{file, {}};
            EXPECT_EQ(uir::read_panel(whole.str(), file, id, {callbacks, callbackCount}, panel.layout, error), 0)
                << error;
            layouts.push_back(std::move(panel));
        }
    }
    return layouts;
}

// Each panel of both resource files, loaded and captioned in `language` as the program captions
// it, handed to `visit` with its layout, then discarded.
void for_each_captioned_panel(
    const char *language, const std::function<void(const char *file, int id, const uir::PanelSpec &, int panel)> &visit)
{
    for (const auto &[file, layout] : panel_layouts()) {
        const int id = layout.id;
        const auto &fillers = std::string(file) == KLV6400_UIR ? kKlv6400Fillers : kBxn9Fillers;
        etiqueta = label_table(language);
        int panel = LoadPanel(0, file, id);
        ASSERT_GT(panel, 0) << file << " " << id;
        if (auto f = fillers.find(id); f != fillers.end())
            f->second(panel, etiqueta);
        // The About boxes' title comes from the label table as they open.
        if (id == (std::string(file) == KLV6400_UIR ? PANEL_ACERCA_DE : BXN9_PANEL_ACERCA_DE))
            SetPanelAttribute(panel, ATTR_TITLE, etiqueta[LABEL_INFORMATION]);
        put_shared_captions(file, id, panel);
        visit(file, id, layout, panel);
        DiscardPanel(panel);
        // Frees the discarded widgets, which would otherwise pile up until the test ends.
        ProcessSystemEvents();
    }
}

const char *const kLanguages[] = {"1", "2", "3", "4", "5"};

TEST(Idiomas, EveryPanelReadsInTheChosenLanguageAlone)
{
    start_ui();
    std::map<std::string, Entries> entries;
    for (const char *language : kLanguages) {
        const char **table = label_table(language);
        ASSERT_NE(table, nullptr);
        std::set<std::string> texts;
        for (int n = 0; n < LABEL_TABLE_MIN_SLOTS; n++)
            if (table[n] && std::strcmp(table[n], LABEL_NO_DEF) != 0)
                texts.insert(trimmed(table[n]));
        std::vector<std::string> own = own_texts(std::atoi(language));
        ASSERT_FALSE(own.empty()) << "no section " << language << " in " << TEXT_TABLE_FILE;
        texts.insert(own.begin(), own.end());
        for (const std::string &t : texts)
            if (!t.empty())
                entries[language][t[0]].push_back(t);
    }
    for (const char *language : kLanguages)
        for_each_captioned_panel(language, [&](const char *file, int id, const uir::PanelSpec &layout, int panel) {
            for (const auto &[where, text] : texts_of(panel, layout))
                EXPECT_TRUE(reads_in(text, entries[language]))
                    << file << " panel " << id << " " << where << " in language " << language << ": \"" << text
                    << "\"";
        });
}

// A rectangle of the panel, right and bottom edges excluded.
struct Area {
    int left, top, width, height;
    bool empty() const { return width <= 0 || height <= 0; }
    bool overlaps(const Area &o) const
    {
        return !empty() && !o.empty() && left < o.left + o.width && o.left < left + width &&
               top < o.top + o.height && o.top < top + height;
    }
    bool holds(const Area &o) const
    {
        return left <= o.left && top <= o.top && o.left + o.width <= left + width && o.top + o.height <= top + height;
    }
};

Area extent_of(const UiTestShownText &t) { return {t.left, t.top, t.width, t.height}; }

// What one visible control of a captioned panel takes: its texts where they are drawn, and its
// body; a text message's body is its text alone.
struct Occupant {
    int id, style;
    Area body;
    std::vector<UiTestShownText> texts;
};

std::vector<Occupant> occupants_of(int panel, const uir::PanelSpec &layout)
{
    std::vector<Occupant> out;
    for (const uir::ControlSpec &c : layout.controls) {
        if (ui_test_is_ctrl_visible(panel, c.id) != 1)
            continue;
        Occupant o{c.id, c.style, {}, {}};
        GetCtrlAttribute(panel, c.id, ATTR_LEFT, &o.body.left);
        GetCtrlAttribute(panel, c.id, ATTR_TOP, &o.body.top);
        GetCtrlAttribute(panel, c.id, ATTR_WIDTH, &o.body.width);
        GetCtrlAttribute(panel, c.id, ATTR_HEIGHT, &o.body.height);
        if (c.style == CTRL_TEXT_MSG)
            o.body = {};
        EXPECT_EQ(ui_test_shown_texts(panel, c.id, o.texts), 0) << "control " << c.id;
        out.push_back(std::move(o));
    }
    return out;
}

// Where a text, drawn as the user sees it, runs into another visible control of its panel or into
// one of that control's texts; a frame counts only where the text crosses its border, as what it
// holds sits on it.
void expect_no_text_runs_into_another(const char *file, int id, const char *language,
                                      const std::vector<Occupant> &occupants)
{
    for (const Occupant &mine : occupants)
        for (const UiTestShownText &t : mine.texts) {
            const Area drawn = extent_of(t);
            for (const Occupant &other : occupants) {
                if (other.id == mine.id)
                    continue;
                bool hit = other.style == CTRL_DECORATION ? drawn.overlaps(other.body) && !other.body.holds(drawn)
                                                          : drawn.overlaps(other.body);
                for (const UiTestShownText &o : other.texts)
                    hit = hit || drawn.overlaps(extent_of(o));
                if (hit)
                    ADD_FAILURE() << file << " panel " << id << " control " << mine.id << " " << t.what
                                  << " in language " << language << ": \"" << t.text << "\" runs into control "
                                  << other.id;
            }
        }
}

// What the widgets show once the panel is captioned, not what the resource file says: texts that
// a lookup puts on as the panel loads are measured too. A text that fits its own control may still
// run into a neighbour's.
class TextFit : public testing::TestWithParam<const char *> {};

TEST_P(TextFit, EveryTextFitsItsControlAndRunsIntoNoOtherAndEveryTitleFitsItsPanel)
{
    start_ui();
    const char *language = GetParam();
    ASSERT_NE(label_table(language), nullptr);
    for_each_captioned_panel(language, [&](const char *file, int id, const uir::PanelSpec &layout, int panel) {
        std::vector<UiTestShownText> title;
        ASSERT_EQ(ui_test_shown_texts(panel, 0, title), 0) << file << " panel " << id;
        const std::vector<Occupant> occupants = occupants_of(panel, layout);
        std::vector<std::pair<int, const UiTestShownText *>> texts;
        for (const UiTestShownText &t : title)
            texts.emplace_back(0, &t);
        for (const Occupant &o : occupants)
            for (const UiTestShownText &t : o.texts)
                texts.emplace_back(o.id, &t);
        for (const auto &[control, t] : texts)
            if (t->needed > t->room)
                ADD_FAILURE() << file << " panel " << id
                              << (control ? " control " + std::to_string(control) + " " : " ") << t->what
                              << " in language " << language << ": \"" << t->text << "\" lacks "
                              << t->needed - t->room << " px (needs " << t->needed << ", has " << t->room << ")";
        expect_no_text_runs_into_another(file, id, language, occupants);
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, testing::ValuesIn(kLanguages));

}  // namespace

namespace {

// The standard buttons are Qt's, in its translations for the chosen language.
TEST(Idiomas, QuestionsAndMessagesShowTheirButtonsInTheChosenLanguage)
{
    start_ui();
    // The clock's message, which Spanish words as the program always did, goes with them.
    struct Case {
        const char *language, *yes, *no, *ok, *clock;
    } cases[] = {{"1", "Sí", "No", "Aceptar", "Fecha Actualizada"}, {"2", "Yes", "No", "OK", "Date updated"},
                 {"3", "Ja", "Nein", "OK", "Datum aktualisiert"},     {"4", "Sim", "Não", "OK", "Data atualizada"},
                 {"5", "Sì", "No", "OK", "Data aggiornata"}};
    ui_test_record(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        label_table(c.language);
        ui_test_clear_popups();
        ui_test_queue_popup_answer(0);
        ConfirmPopup(etiqueta[LABEL_ENERGY], etiqueta[LABEL_RESET_COUNTERS_QUESTION]);
        ui_test_queue_popup_answer(1);
        MessagePopup(etiqueta[LABEL_ERROR], etiqueta[LABEL_NO_ANSWER]);
        ASSERT_EQ(ui_test_popup_count(), 2);
        EXPECT_STREQ(ui_test_popup_button(0, 1), c.yes);
        EXPECT_STREQ(ui_test_popup_button(0, 2), c.no);
        EXPECT_EQ(ui_test_popup_default_button(0), 2);
        EXPECT_STREQ(ui_test_popup_button(1, 1), c.ok);
        EXPECT_STREQ(translated("Fecha Actualizada"), c.clock);
    }
    ui_test_record(0);
    label_table("2");
}

}  // namespace
