#pragma once
// The controls the code addresses, named once per panel. Each header that owns a panel lists its
// controls as an X-list, a macro that applies X to (name, number, kind) for each control, as
// screens/energias.h does with ENERGIAS_CONTROLS; `enum { ENERGIAS_CONTROLS(CONTROL_NAME) };`
// then defines the names, and the test of the resource files expands the same list with
// CONTROL_ENTRY to check that each control is on its panel with that kind, so that a name and
// its number stand in one place. Panels of one layout (the six event-class panels, the two About
// boxes) share a list.

// What the code does with a control decides the kind it needs: a value into a numeric, a
// caption into a text, cells into a table, curves into a graph.
enum class ControlKind {
    Numeric,
    String,    // one-line text entry
    Text,      // fixed text
    Button,
    Switch,    // two states with their texts
    CheckBox,
    Led,
    Picture,
    Ring,
    Table,
    Graph,
    Timer,
    Frame,
    Menu,      // a menu of the panel's menu bar
};

struct NamedControl {
    const char *name;
    int number;
    ControlKind kind;
};

#define CONTROL_NAME(name, number, kind) name = number,
#define CONTROL_ENTRY(name, number, kind) NamedControl{#name, number, ControlKind::kind},
