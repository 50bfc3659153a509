// LoadPanel: a fresh panel built from its description in a resource file (uir_format.cpp).

#include "platform/ui/ui_internal.h"
#include "platform/ui/uir_format.h"
#include "platform/utility/utility.h"

#include <QAction>
#include <QLabel>

#include <cstdio>
#include <map>
#include <sstream>

namespace ui {

// Opened without waiting, and read only when it is a regular file: a FIFO in its place would hold
// the program at its start.
static bool read_whole_file(const std::string &path, std::string &text)
{
    // The cap is 8 << 20 = 8388608 bytes; a longer file is not read at all, like one whose size
    // cannot be told.
    constexpr long kMaxResourceFile = 8 << 20;
    int error = 0;
    std::FILE *f = open_regular_file(path.c_str(), &error);
    if (!f)
        return false;
    // The size is taken by seeking to the end and asking for the position; a failed seek gives -1,
    // which the next test turns into a failure.
    long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    bool read = size >= 0 && size <= kMaxResourceFile && std::fseek(f, 0, SEEK_SET) == 0;
    if (read) {
        // The string is sized first so that fread writes straight into it; a short read counts as
        // a failure, and text may then hold only part of the file.
        text.assign(static_cast<std::size_t>(size), '\0');
        read = std::fread(text.data(), 1, text.size(), f) == text.size();
    }
    // Closed on every path once opened, whether or not the read succeeded.
    std::fclose(f);
    return read;
}

// Reading one panel reads (and checks) the whole file, and the program loads the same panels
// again and again: what a file's text gave is kept for as long as the file reads the same.
struct KnownPanels {
    // The whole text the kept panels were read from; any change to the file's bytes drops every
    // kept panel of that path.
    std::string text;
    // The callback table the panels were read with. read_panel is given it, so a different table
    // also drops the kept panels.
    const UiCallbackEntry *callbacks = nullptr;
    int callbackCount = 0;
    // Panels read so far, keyed by resource id; each is read only on its first load.
    std::map<int, uir::PanelSpec> panels;
};
// Keyed by the resolved path. Entries are added or overwritten by LoadPanel, and nothing in this
// file removes one.
static std::map<std::string, KnownPanels> &known_panels()
{
    static std::map<std::string, KnownPanels> byPath;
    return byPath;
}

// Copies a control's description onto a control just made by create_control, then shows it.
// render, place and the timer start run last, once every field is set. Negative sizes, and a zero
// data type, mode or step, keep what create_control gave.
static void apply_control(Panel &panel, Control &c, const uir::ControlSpec &s)
{
    if (s.width >= 0)
        c.width = s.width;
    if (s.height >= 0)
        c.height = s.height;
    // A text message given an explicit width or height stops sizing itself to its text.
    if (c.style == CTRL_TEXT_MSG && (s.width >= 0 || s.height >= 0))
        c.sizeToText = false;
    if (s.dataType > 0)
        c.dataType = s.dataType;
    if (s.mode > 0)
        c.mode = s.mode;
    if (s.hasMin)
        c.minValue = s.minValue;
    if (s.hasMax)
        c.maxValue = s.maxValue;
    if (s.step > 0)
        c.increment = s.step;
    // Precision -1 means unset: integer types get 0 decimals, all others 2.
    c.precision = s.precision >= 0 ? s.precision : is_integer_type(c.dataType) ? 0 : 2;
    c.maxLength = s.maxLength;
    c.dimmed = s.dimmed;
    // Timers are never shown, whatever the description says.
    c.visible = c.style == CTRL_TIMER ? false : s.visible;
    c.labelLeft = s.labelLeft;
    c.labelWidth = s.labelWidth;
    c.bold = s.bold;
    c.pointSize = s.pointSize;
    c.textColor = s.textColor;
    c.backColor = s.backColor;
    if (s.onColor >= 0)
        c.onColor = s.onColor;
    if (s.hasOnText)
        c.onText = s.onText;
    if (s.hasOffText)
        c.offText = s.offText;
    // Coerced only after the data type above is settled, so the on and off values take the
    // control's final type.
    c.onValue = coerce(s.onValue, c.dataType);
    c.offValue = coerce(s.offValue, c.dataType);
    c.imageFile = s.image;
    c.masked = s.masked;
    // Items and columns are appended to whatever the control already holds.
    for (const uir::ItemSpec &item : s.items)
        c.items.push_back({item.label, coerce(item.value, c.dataType)});
    ++c.itemsVersion;
    for (const uir::ColumnSpec &col : s.columns)
        c.columns.push_back({col.label, col.cellType, col.dataType, col.precision, col.width});
    // Rows × columns default cells, sized after the columns are in: 3 rows and 2 columns give
    // three rows of two cells.
    c.cells.assign(static_cast<std::size_t>(s.rows), std::vector<TableCell>(c.columns.size()));
    c.rowLabels = s.rowLabels;
    // Labels, when any are given, are padded with empty ones or cut to the row count: 2 labels for
    // 5 rows become 5.
    if (!c.rowLabels.empty())
        c.rowLabels.resize(c.cells.size());
    c.interval = s.interval;
    c.enabled = s.enabled;
    c.xName = s.xName;
    c.yName = s.yName;
    c.xManual = s.hasXRange;
    c.xMin = s.xMin;
    c.xMax = s.xMax;
    c.yManual = s.hasYRange;
    c.yMin = s.yMin;
    c.yMax = s.yMax;
    c.callback = s.callback;
    // The value the description gives, or what a person would expect to see first.
    if (s.hasText)
        c.text = s.text;
    else if (c.style == CTRL_TEXT_MSG)
        c.text = s.label;
    // valueSet marks a value that came from the description rather than from a fallback.
    if (s.hasValue) {
        c.value = coerce(s.value, c.dataType);
        c.valueSet = true;
    }
    else if (!c.items.empty())
        c.value = c.items.front().value;
    else if (c.style == CTRL_BINARY_SWITCH || c.style == CTRL_CHECK_BOX || c.style == CTRL_TOGGLE_BUTTON ||
             c.style == CTRL_ROUND_LED || c.style == CTRL_SQUARE_LED)
        c.value = c.offValue;
    // A numeric control's first value is brought inside its range: 0 with a minimum of 1 and a
    // maximum of 10 becomes 1.
    if (c.style == CTRL_NUMERIC)
        c.value = std::clamp(c.value, c.minValue, c.maxValue);
    // The defaults are taken after the clamp, so they hold the value actually shown.
    c.defaultValue = c.value;
    c.defaultText = c.text;
    render(c);
    place(panel, c);
    start_or_stop_timer(c);
}

// Every text the description gives, in the chosen language; values of entries (string
// controls) are the user's data and keep what the file says.
static void translate_texts(uir::PanelSpec &panel_desc)
{
    // Each text is replaced in place. With no lookup set, or with an empty text, it stays as it
    // is.
    auto tr = [](std::string &text) { text = translated_resource_text(text); };
    tr(panel_desc.title);
    for (uir::ControlSpec &c : panel_desc.controls) {
        tr(c.label);
        // Only these two styles have their text translated; other controls' texts are values.
        if (c.style == CTRL_TEXT_MSG || c.style == CTRL_TEXT_BOX)
            tr(c.text);
        tr(c.onText);
        tr(c.offText);
        for (uir::ItemSpec &item : c.items)
            tr(item.label);
        for (uir::ColumnSpec &col : c.columns)
            tr(col.label);
        for (std::string &row : c.rowLabels)
            tr(row);
        tr(c.xName);
        tr(c.yName);
    }
    for (uir::MenuSpec &m : panel_desc.menus)
        tr(m.name);
}

// Makes the panel and every control and menu item of a description. If any control or item cannot
// be made, the whole panel is discarded, so the caller gets a handle only for a complete panel.
// Returns the new handle or a negative code.
static int build_panel(int parent, const uir::PanelSpec &panel_desc)
{
    Panel *p = create_panel(parent, panel_desc.title.c_str(), panel_desc.top, panel_desc.left, panel_desc.height, panel_desc.width);
    if (!p)
        return UIE_INVALID_PANEL;
    p->resourceId = panel_desc.id;
    p->callback = panel_desc.callback;
    p->closeItemVisible = panel_desc.closeBox;
    p->canMinimize = panel_desc.canMinimize;
    p->canMaximize = panel_desc.canMaximize;
    p->sizable = panel_desc.sizable;
    int handle = p->handle;
    // The close item goes through the attribute setter as well, not only through the field above.
    SetPanelAttribute(handle, ATTR_CLOSE_ITEM_VISIBLE, panel_desc.closeBox ? 1 : 0);
    // A negative colour keeps the default background.
    if (panel_desc.backColor >= 0)
        SetPanelAttribute(handle, ATTR_BACKCOLOR, panel_desc.backColor);
    for (const uir::ControlSpec &cs : panel_desc.controls) {
        Control *c = create_control(*p, cs.id, cs.style, cs.label.c_str(), cs.top, cs.left);
        if (!c) {
            DiscardPanel(handle);
            return UIE_BAD_RESOURCE;
        }
        apply_control(*p, *c, cs);
    }
    // The close control is set once every control of the description exists.
    p->closeControl = panel_desc.closeControl;
    if (!panel_desc.menus.empty()) {
        // A menu bar is made only when the description has menus.
        int barHandle = create_menu_bar(*p);
        MenuBar *bar = find_menu_bar(barHandle);
        for (const uir::MenuSpec &m : panel_desc.menus) {
            if (add_menu_item(*bar, m.id, m.parent, m.isMenu, m.name, m.callback, m.separatorBefore) != 0) {
                DiscardPanel(handle);
                return UIE_BAD_RESOURCE;
            }
            if (m.dimmed)
                SetMenuBarAttribute(barHandle, m.id, ATTR_DIMMED, 1);
            if (m.checked)
                SetMenuBarAttribute(barHandle, m.id, ATTR_CHECKED, 1);
        }
    }
    // Geometry is applied last, once the controls and the menu bar are in place.
    apply_panel_geometry(*p);
    return handle;
}

}  // namespace ui

using namespace ui;

// Returns the new panel's handle or a negative code; a failed read or parse leaves its message in
// lastError. A parentPanel of 0 makes a top-level panel.
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId)
{
    State &s = state();
    if (!s.initialised)
        return UIE_NOT_INITIALISED;
    if (parentPanel != 0 && !find_panel(parentPanel))
        return UIE_INVALID_PANEL;
    if (!fileName || !*fileName) {
        s.lastError = "no resource file named";
        return UIE_FILE_NOT_FOUND;
    }
    std::string path = resolve_file(fileName);
    std::string text;
    if (!read_whole_file(path, text)) {
        s.lastError = std::string(fileName) + ": cannot be read";
        return UIE_FILE_NOT_FOUND;
    }
    // operator[] makes an empty entry on the first load of a path.
    KnownPanels &known = known_panels()[path];
    // Callbacks are resolved when a panel is read, so a change of the callback table empties the
    // kept panels, as a change of the file's text does.
    if (known.text != text || known.callbacks != s.callbacks || known.callbackCount != s.callbackCount)
        known = {text, s.callbacks, s.callbackCount, {}};
    auto panel = known.panels.find(panelResourceId);
    if (panel == known.panels.end()) {
        uir::PanelSpec panel_desc;
        uir::Callbacks callbacks{s.callbacks, s.callbackCount};
        // After a failed read nothing is kept for this id, so the next load reads the file again.
        int rc = uir::read_panel(text, fileName, panelResourceId, callbacks, panel_desc, s.lastError);
        if (rc != 0)
            return rc;
        panel = known.panels.emplace(panelResourceId, std::move(panel_desc)).first;
    } else {
        // A kept panel needs no read, so an error left by an earlier call is cleared here.
        s.lastError.clear();
    }
    // The kept description holds the file's own texts; each load puts them in the chosen language.
    uir::PanelSpec panel_desc = panel->second;
    translate_texts(panel_desc);
    return build_panel(parentPanel, panel_desc);
}
