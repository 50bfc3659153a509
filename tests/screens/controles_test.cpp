// Every control the screens' headers name, looked up in the resource files as the program reads
// them: it must be on its panel under its number, with the kind the code gives it, and no two
// names of one panel may share a control.
#include "platform/ui/uir_format.h"
#include "screens/alarmas.h"
#include "screens/calidad.h"
#include "screens/callbacks.h"
#include "screens/configuracion.h"
#include "screens/controles.h"
#include "screens/energias.h"
#include "screens/etiquetas.h"
#include "screens/eventos.h"
#include "screens/harmonicos.h"
#include "screens/instantaneas.h"
#include "screens/maximos.h"
#include "screens/modulos.h"
#include "screens/principal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct NamedPanel {
    const char *file;
    int resource;
    std::vector<NamedControl> controls;
};

// Applies a control list macro to CONTROL_ENTRY, so the list's entries become initializers of the
// NamedControl vector. Two NAMED calls inside one pair of braces join both lists into one vector
// for that panel.
#define NAMED(list) list(CONTROL_ENTRY)

// The table is built once, on the first call, and kept as a function-local static. The six
// historic panels share HISTORICO_CONTROLS, so each name in that list is checked on all six of
// them.
const std::vector<NamedPanel> &named_panels()
{
    static const std::vector<NamedPanel> panels = {
        {KLV6400_UIR, PANEL_PRINCIPAL, {NAMED(PRINCIPAL_CONEXION_CONTROLS) NAMED(PRINCIPAL_CONTROLS)}},
        {KLV6400_UIR, PANEL_ACERCA_DE, {NAMED(ACERCA_DE_CONTROLS)}},
        {KLV6400_UIR, PANEL_TOMA_DATOS, {NAMED(TOMA_DATOS_CONTROLS)}},
        {KLV6400_UIR, PANEL_CONFIG_TARIFAS, {NAMED(CONFIG_TARIFAS_CONTROLS)}},
        {KLV6400_UIR, PANEL_CALIDAD, {NAMED(CALIDAD_CONTROLS) NAMED(CALIDAD_TEXTOS_CONTROLS)}},
        {KLV6400_UIR, PANEL_FORMA_ONDA, {NAMED(ONDA_CONTROLS)}},
        {KLV6400_UIR, PANEL_CONFIGURACION, {NAMED(CONFIG_CONTROLS)}},
        {KLV6400_UIR, PANEL_MAX_DEMANDA, {NAMED(MAX_DEMANDA_CONTROLS)}},
        {KLV6400_UIR, PANEL_ENERGIAS, {NAMED(ENERGIAS_CONTROLS)}},
        {KLV6400_UIR, PANEL_HARMONICOS_GRAFICO, {NAMED(HARMONICOS_GRAFICO_CONTROLS)}},
        {KLV6400_UIR, PANEL_HARMONICOS, {NAMED(HARMONICOS_CONTROLS)}},
        {KLV6400_UIR, PANEL_MAXMIN, {NAMED(MAXMIN_CONTROLS)}},
        {KLV6400_UIR, PANEL_MODULOS, {NAMED(MODULOS_CONTROLS)}},
        {KLV6400_UIR, PANEL_INOUT, {NAMED(INOUT_CONTROLS)}},
        {KLV6400_UIR, PANEL_TARIFAS, {NAMED(TARIFAS_CONTROLS)}},
        {KLV6400_UIR, PANEL_VERSIONES, {NAMED(VERSIONES_CONTROLS)}},
        {KLV6400_UIR, PANEL_ENERGIAS_CO2, {NAMED(ENERGIAS_CO2_CONTROLS)}},
        {KLV6400_UIR, PANEL_EVENT_RECORD, {NAMED(EVENT_RECORD_CONTROLS)}},
        {KLV6400_UIR, PANEL_ALARMAS, {NAMED(ALARMAS_CONTROLS)}},
        {KLV6400_UIR, PANEL_EVENTOS, {NAMED(EVENTOS_CONTROLS)}},
        {KLV6400_UIR, PANEL_HISTORICO_OVV, {NAMED(HISTORICO_CONTROLS)}},
        {KLV6400_UIR, PANEL_HISTORICO_UNDV, {NAMED(HISTORICO_CONTROLS)}},
        {KLV6400_UIR, PANEL_HISTORICO_OVC, {NAMED(HISTORICO_CONTROLS)}},
        {KLV6400_UIR, PANEL_HISTORICO_UNDC, {NAMED(HISTORICO_CONTROLS)}},
        {KLV6400_UIR, PANEL_HISTORICO_OVW, {NAMED(HISTORICO_CONTROLS)}},
        {KLV6400_UIR, PANEL_HISTORICO_UNDW, {NAMED(HISTORICO_CONTROLS)}},

        {BXN9_UIR, BXN9_PANEL_ACERCA_DE, {NAMED(ACERCA_DE_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_PRINCIPAL, {NAMED(PRINCIPAL_CONEXION_CONTROLS) NAMED(BXN9_PRINCIPAL_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_CALIDAD, {NAMED(CALIDAD_TEXTOS_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_DEMANDA, {NAMED(BXN9_DEMANDA_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_ENERGIAS, {NAMED(BXN9_ENERGIAS_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_TARIFAS, {NAMED(BXN9_TARIFAS_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_CO2, {NAMED(BXN9_CO2_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_HARMONICOS, {NAMED(BXN9_HARMONICOS_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK1, {NAMED(BXN9_XK1_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK5, {NAMED(BXN9_XK5_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK6, {NAMED(BXN9_XK6_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK7, {NAMED(BXN9_XK7_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK9, {NAMED(BXN9_XK9_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK11, {NAMED(BXN9_XK_COMUNICACIONES_CONTROLS) NAMED(BXN9_XK11_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK12, {NAMED(BXN9_XK_COMUNICACIONES_CONTROLS) NAMED(BXN9_XK12_CONTROLS)}},
        {BXN9_UIR, BXN9_PANEL_XK13, {NAMED(BXN9_XK_COMUNICACIONES_CONTROLS) NAMED(BXN9_XK13_CONTROLS)}},
    };
    return panels;
}

// Both LED styles map to Led, and the decoration style maps to Frame. Any style not in the table
// yields nullopt, which never equals a named kind, so a control of an unlisted style fails as
// being of another kind.
std::optional<ControlKind> kind_of_style(int style)
{
    static const std::map<int, ControlKind> kKinds = {
        {CTRL_NUMERIC, ControlKind::Numeric},       {CTRL_STRING, ControlKind::String},
        {CTRL_TEXT_MSG, ControlKind::Text},         {CTRL_COMMAND_BUTTON, ControlKind::Button},
        {CTRL_BINARY_SWITCH, ControlKind::Switch},  {CTRL_CHECK_BOX, ControlKind::CheckBox},
        {CTRL_ROUND_LED, ControlKind::Led},         {CTRL_SQUARE_LED, ControlKind::Led},
        {CTRL_PICTURE, ControlKind::Picture},       {CTRL_RING, ControlKind::Ring},
        {CTRL_TABLE, ControlKind::Table},           {CTRL_GRAPH, ControlKind::Graph},
        {CTRL_TIMER, ControlKind::Timer},           {CTRL_DECORATION, ControlKind::Frame},
    };
    auto k = kKinds.find(style);
    if (k == kKinds.end())
        return std::nullopt;
    return k->second;
}

// The kind of what the panel holds under the number: a menu of the bar, or a control.
std::optional<ControlKind> kind_on_panel(const uir::PanelSpec &panel, const NamedControl &named)
{
    // Menus are looked up on the menu bar, not among the controls. Only a top-level entry counts:
    // isMenu set and parent 0. A submenu or an item with the same id does not satisfy a Menu name.
    if (named.kind == ControlKind::Menu) {
        for (const uir::MenuSpec &m : panel.menus)
            if (m.id == named.number && m.isMenu && m.parent == 0)
                return ControlKind::Menu;
        return std::nullopt;
    }
    // The first control with the number decides the result, and its style is translated by
    // kind_of_style. No control with that number gives nullopt.
    for (const uir::ControlSpec &c : panel.controls)
        if (c.id == named.number)
            return kind_of_style(c.style);
    return std::nullopt;
}

// Opens the file beside the running test binary, found through /proc/self/exe, so the result does
// not depend on the working directory. readlink does not terminate the buffer, so its length n is
// used instead. If readlink fails, path is empty: rfind returns npos, npos + 1 is 0, and the bare
// name is opened relative to the working directory. A file that cannot be opened yields an empty
// string.
std::string resource_text(const char *name)
{
    char exe[4096] = "";
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<std::size_t>(n) : 0);
    std::ifstream in(path.substr(0, path.rfind('/') + 1) + name);
    std::stringstream whole;
    whole << in.rdbuf();
    return whole.str();
}

TEST(Controles, EveryNamedControlIsOnItsPanelWithItsKind)
{
    int callbackCount = 0;
    // The panels are read with the program's own callback table, so each callback name in the
    // resource must resolve as it does in the program.
    const UiCallbackEntry *callbacks = callback_table(&callbackCount);
    std::map<std::string, std::string> texts;
    // Each resource file is read once and shared by all its panels. An empty text stops the test
    // here, before any panel is read.
    for (const char *file : {KLV6400_UIR, BXN9_UIR}) {
        texts[file] = resource_text(file);
        ASSERT_FALSE(texts[file].empty()) << file;
    }
    for (const NamedPanel &named : named_panels()) {
        uir::PanelSpec panel;
        std::string error;
        // read_panel returns 0 on success and otherwise fills error, which the message prints. A
        // panel that cannot be read ends the whole test, because its controls cannot be checked.
        ASSERT_EQ(uir::read_panel(texts[named.file], named.file, named.resource, {callbacks, callbackCount}, panel,
                                  error),
                  0)
            << named.file << " panel " << named.resource << ": " << error;
        // A fresh map is made for each panel, so different panels may reuse a number. Only names
        // within one panel must not collide.
        std::map<int, const char *> controlNames;
        for (const NamedControl &c : named.controls) {
            std::optional<ControlKind> found = kind_on_panel(panel, c);
            // The comparison is between optionals: a missing control gives nullopt and fails the
            // same way as a wrong kind.
            EXPECT_TRUE(found == c.kind) << named.file << " panel " << named.resource << ": " << c.name << " ("
                                         << c.number << ") is missing or of another kind";
            // Only controls enter the duplicate check; menu names are checked for presence and
            // kind only.
            if (c.kind == ControlKind::Menu)
                continue;
            // emplace keeps the first name under a number. On a repeat, fresh is false and other
            // points to the earlier name, so the message can name both.
            auto [other, fresh] = controlNames.emplace(c.number, c.name);
            EXPECT_TRUE(fresh) << named.file << " panel " << named.resource << ": " << c.name << " and "
                               << other->second << " name the same control " << c.number;
        }
    }
}

}  // namespace
