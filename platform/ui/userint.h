#pragma once
// Panels, controls, menus, timers, popups and the event loop of the user interface.
//
// Handles are plain ints: a panel handle is positive and never reused while the process runs, so
// a stale handle fails cleanly (negative result) instead of reaching a newer panel. Control
// numbers belong to their panel: a panel loaded from a resource file keeps the numbers the file
// gives, and NewCtrl hands out numbers above every number the panel already holds.
//
// Every call on an unknown or discarded panel, control, menu bar or menu item returns a negative
// code and changes nothing.
//
// Values are typed. Each control has a data type (VAL_DOUBLE, VAL_INTEGER, ..., VAL_STRING); a
// number is set as a double (any arithmetic type converts), stored as the control's type (integer
// types round to nearest and are clamped to their range) and read back as the caller's type.

#include <cstddef>
#include <type_traits>

// ---- Result codes --------------------------------------------------------------------------
enum {
    UI_OK = 0,
    UIE_NOT_INITIALISED = -101,  // InitCVIRTEEx has not succeeded
    UIE_INVALID_PANEL = -102,    // unknown or discarded panel handle
    UIE_INVALID_CONTROL = -103,  // no such control on the panel
    UIE_INVALID_ATTRIBUTE = -104,// attribute does not apply to this object
    UIE_INVALID_VALUE = -105,    // value of the wrong kind or out of range for the attribute
    UIE_WRONG_TYPE = -106,       // e.g. a text into a numeric control, a table call on a button
    UIE_INVALID_INDEX = -107,    // list item, table cell, row or column out of range
    UIE_INVALID_MENU = -108,     // unknown menu bar or menu item
    UIE_FILE_NOT_FOUND = -109,   // resource file cannot be opened
    UIE_RESOURCE_NOT_FOUND = -110,// the file holds no panel with that resource number
    UIE_BAD_RESOURCE = -111,     // the resource file has an error (see ui_last_error)
    UIE_NO_POPUP = -112,         // RemovePopup with no popup installed
    UIE_INVALID_PLOT = -113,     // unknown plot handle
    UIE_NO_DISPLAY = -114,
    UIE_NO_LOOP = -115,          // QuitUserInterface with no RunUserInterface running
};

// Text of the last failure of LoadPanel (file and line for resource-file errors), "" when none.
const char *ui_last_error(void);

// ---- Events ------------------------------------------------------------------------------
enum {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,      // button pressed, value committed, menu item picked
    EVENT_CLOSE = 11,      // the panel's close box
    EVENT_TIMER_TICK = 15, // a timer control's interval elapsed while enabled
    EVENT_VAL_CHANGED = 21,// a control's value changed through the user (sent before a commit)
    EVENT_GOT_FOCUS = 22,  // a panel became the active window
    EVENT_LOST_FOCUS = 23, // a panel stopped being the active window
};

// ---- Callbacks ----------------------------------------------------------------------------
typedef int (*CtrlCallbackPtr)(int panel, int control, int event, void *callbackData, int eventData1,
                               int eventData2);
typedef int (*PanelCallbackPtr)(int panel, int event, void *callbackData, int eventData1, int eventData2);
// Called on every pick of its item; the result is ignored.
typedef int (*MenuCallbackPtr)(int menuBar, int menuItem, void *callbackData, int panel);

// The names that resource files use for callbacks resolve through one table. The kind of an
// entry follows from the function's type: {"panelCB", panelCB}.
enum UiCallbackKind { UI_CB_CONTROL = 1, UI_CB_PANEL = 2, UI_CB_MENU = 3 };
struct UiCallbackEntry {
    const char *name;
    UiCallbackKind kind;
    CtrlCallbackPtr control = nullptr;
    PanelCallbackPtr panel = nullptr;
    MenuCallbackPtr menu = nullptr;
    constexpr UiCallbackEntry(const char *n, CtrlCallbackPtr f) : name(n), kind(UI_CB_CONTROL), control(f) {}
    constexpr UiCallbackEntry(const char *n, PanelCallbackPtr f) : name(n), kind(UI_CB_PANEL), panel(f) {}
    constexpr UiCallbackEntry(const char *n, MenuCallbackPtr f) : name(n), kind(UI_CB_MENU), menu(f) {}
};
// The table must outlive every later LoadPanel. Loading a file that names a callback missing
// from the table (or of the wrong kind) fails with UIE_BAD_RESOURCE, naming file and line.
void ui_set_callback_table(const UiCallbackEntry *entries, int count);

// ---- Start and the event loop --------------------------------------------------------------
// 1 when the user interface can run; 0 without a display (one line on standard error says why).
// Qt's offscreen platform counts as a display. A second call returns 1 again.
int InitCVIRTEEx(int argc, char *argv[], void *reserved = nullptr);
// Runs a loop of its own until QuitUserInterface; calls nest, and the innermost returns the
// quit value. Negative when the layer is not initialised.
int RunUserInterface(void);
// Ends the innermost running RunUserInterface, which returns value. Negative when none runs.
int QuitUserInterface(int value);
// Processes everything pending (input, timers, sockets) and returns at once.
int ProcessSystemEvents(void);
enum { VAL_NO_WAIT = 0, VAL_WAIT = 1 };
// Takes the oldest commit event from the queue that every commit feeds (whether or not the
// control has a callback): returns EVENT_COMMIT with the panel and control (for a menu pick, the
// menu bar and the item), or EVENT_NONE when waiting is off and nothing is queued. Waiting
// processes events meanwhile.
int GetUserEvent(int waitMode, int *panelOrMenuBar, int *controlOrMenuItem);
// How the commit that GetUserEvent returned last came about: a text entry commits both on Enter
// and when it loses the focus (as it does to a button being pressed), which a dialog that ends
// on Enter must tell apart.
enum { UI_COMMIT_OTHER = 0, UI_COMMIT_ENTER = 1, UI_COMMIT_FOCUS_LOST = 2 };
int ui_last_user_event_cause(void);
enum { VAL_DEFAULT_CURSOR = -1, VAL_BUSY_CURSOR = 17 };
int SetMouseCursor(int cursorStyle);
int GetMouseCursor(int *cursorStyle);
int GetScreenSize(int *height, int *width);
// System attributes: ATTR_RESOLUTION_ADJUSTMENT (always 0 here: panels are laid out in pixels).
int GetSystemAttribute(int attribute, int *value);

// ---- Attributes -----------------------------------------------------------------------------
enum {
    ATTR_DIMMED = 500,           // int: 1 shows greyed and takes no input, sends no event
    ATTR_TITLE = 573,            // text: panel title
    ATTR_CTRL_VAL = 630,         // control value (number or text) / table cell value
    ATTR_LABEL_TEXT = 641,       // text: control label, table column/row label
    ATTR_ON_TEXT = 940,          // text: binary switch / toggle, state 1
    ATTR_OFF_TEXT = 941,         // text: binary switch / toggle, state 0
    ATTR_IMAGE_FILE = 1050,      // text: picture file shown by a picture control or picture button
    ATTR_MENU_NAME = 1060,       // text: menu or menu item name
    ATTR_INTERVAL = 1270,        // double: timer interval in seconds
    ATTR_ENABLED = 1271,         // int: timer ticks (1) or is stopped (0)
    ATTR_RESOLUTION_ADJUSTMENT = 1500, // system attribute

    // Geometry and common attributes of panels and controls (pixels).
    ATTR_VISIBLE = 3001,
    ATTR_TOP = 3002,             // panel: relative to the screen (or the parent panel)
    ATTR_LEFT = 3003,
    ATTR_WIDTH = 3004,
    ATTR_HEIGHT = 3005,
    ATTR_CALLBACK_DATA = 3006,   // void*: set with SetCtrlAttributePtr
    ATTR_BACKCOLOR = 3008,       // int colour
    // Panels.
    ATTR_CLOSE_CTRL = 3010,      // int: control the close box commits (0: none)
    ATTR_CLOSE_ITEM_VISIBLE = 3011, // int: the title bar shows a close box
    ATTR_CAN_MINIMIZE = 3012,
    ATTR_CAN_MAXIMIZE = 3013,
    ATTR_SCALE_CONTENTS_ON_RESIZE = 3014,
    ATTR_SIZABLE = 3015,
    ATTR_ACTIVATE_WHEN_CLICKED_ON = 3016,
    ATTR_DEFAULT_CTRL = 3017,    // int: the command button that Return presses (0: none); with
                                 // one, Escape acts as the close box, as on a popup
    // Controls.
    ATTR_CTRL_MODE = 3020,       // VAL_HOT / VAL_NORMAL / VAL_INDICATOR / VAL_VALIDATE
    ATTR_DATA_TYPE = 3021,       // VAL_* data type (also per table column)
    ATTR_MIN_VALUE = 3022,       // numeric range (double)
    ATTR_MAX_VALUE = 3023,
    ATTR_PRECISION = 3024,       // digits after the point of a double numeric
    ATTR_MAX_ENTRY_LENGTH = 3025,// characters a string control takes (0: unlimited)
    ATTR_TEXT_COLOR = 3026,
    ATTR_TEXT_BOLD = 3027,
    ATTR_TEXT_POINT_SIZE = 3028,
    ATTR_LABEL_VISIBLE = 3029,
    ATTR_CTRL_STYLE = 3030,      // read only: the CTRL_* style
    ATTR_ON_VALUE = 3031,        // double: value of a binary switch / check box when on
    ATTR_OFF_VALUE = 3032,
    ATTR_SIZE_TO_TEXT = 3033,    // int: a text message sizes itself to its text
    ATTR_ON_COLOR = 3034,        // LED colour when lit
    ATTR_INCR_VALUE = 3035,      // numeric step
    ATTR_NUM_ITEMS = 3036,       // read only: items of a ring or list box
    ATTR_CTRL_INDEX = 3037,      // int: index of the ring/list item holding the value (-1 none)
    // Tables.
    ATTR_CELL_TYPE = 3040,       // VAL_CELL_NUMERIC / VAL_CELL_STRING (per column)
    ATTR_COLUMN_WIDTH = 3041,
    ATTR_NUM_ROWS = 3042,        // read only
    ATTR_NUM_COLUMNS = 3043,     // read only
    // Graphs.
    ATTR_XNAME = 3050,
    ATTR_YNAME = 3051,
    ATTR_NUM_PLOTS = 3052,       // read only
    // Menus.
    ATTR_CHECKED = 3060,
};

// Attributes that the library's dialogs set without any behaviour attached here; they are
// accepted on any panel or control and read back as set.
enum {
    ATTR_PANEL_580 = 580, ATTR_PANEL_581 = 581, ATTR_PANEL_599 = 599, ATTR_PANEL_600 = 600,
    ATTR_PANEL_601 = 601, ATTR_PANEL_617 = 617, ATTR_PANEL_619 = 619, ATTR_PANEL_621 = 621,
    ATTR_CTRL_610 = 610, ATTR_CTRL_612 = 612, ATTR_CTRL_700 = 700, ATTR_CTRL_710 = 710,
    ATTR_CTRL_732 = 732, ATTR_CTRL_734 = 734, ATTR_CTRL_737 = 737, ATTR_CTRL_1020 = 1020,
    ATTR_PICTURE_1290 = 1290, ATTR_PICTURE_1291 = 1291, ATTR_PICTURE_1292 = 1292,
};

enum { VAL_AUTO_CENTER = -32768 };  // ATTR_TOP / ATTR_LEFT of a panel: centre it
enum { VAL_HOT = 1, VAL_NORMAL = 2, VAL_INDICATOR = 3, VAL_VALIDATE = 4 };
enum { VAL_CELL_NUMERIC = 1, VAL_CELL_STRING = 2 };

// Data types of controls, table columns and plotted arrays.
enum {
    VAL_CHAR = 1,
    VAL_UNSIGNED_CHAR = 2,
    VAL_SHORT_INTEGER = 3,
    VAL_UNSIGNED_SHORT_INTEGER = 4,
    VAL_INTEGER = 5,
    VAL_UNSIGNED_INTEGER = 6,
    VAL_FLOAT = 7,
    VAL_DOUBLE = 8,
    VAL_STRING = 9,
};

// Colours are 0xRRGGBB.
constexpr int MakeColor(int red, int green, int blue)
{
    return ((red & 0xff) << 16) | ((green & 0xff) << 8) | (blue & 0xff);
}
enum {
    VAL_BLACK = 0x000000, VAL_WHITE = 0xffffff, VAL_RED = 0xff0000, VAL_GREEN = 0x00ff00,
    VAL_BLUE = 0x0000ff, VAL_YELLOW = 0xffff00, VAL_CYAN = 0x00ffff, VAL_MAGENTA = 0xff00ff,
    VAL_GRAY = 0x808080, VAL_DK_GRAY = 0x404040, VAL_LT_GRAY = 0xc0c0c0, VAL_TRANSPARENT = 0x1000000,
};

// ---- Panels ---------------------------------------------------------------------------------
// A fresh panel from a resource file: its handle, or a negative code (ui_last_error says why).
// parentPanel 0 makes a top-level panel. A plain file name is looked for in the current folder,
// then beside the executable.
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId);
int NewPanel(int parentPanel, const char *title, int top, int left, int height, int width);
// The narrowest panel width whose title bar shows the whole title beside the window's buttons.
int ui_title_width(const char *title);
int DisplayPanel(int panel);
int HidePanel(int panel);
int DiscardPanel(int panel);
int InstallPanelCallback(int panel, PanelCallbackPtr callback, void *callbackData);
int SetPanelAttribute(int panel, int attribute, double value);
int SetPanelAttribute(int panel, int attribute, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetPanelAttribute(int panel, int attribute, T value)
{
    return SetPanelAttribute(panel, attribute, static_cast<double>(value));
}
int SetPanelPos(int panel, int top, int left);
int SetPanelSize(int panel, int height, int width);
// Makes the panel modal (only it takes input) and shows it; returns at once.
int InstallPopup(int panel);
// 0: removes the topmost popup (hides it, does not discard it); 1: every popup.
int RemovePopup(int removeAll);
int GetActivePanel(void);
int SetActivePanel(int panel);
// The panel's menu bar handle, 0 when it has none, negative for a bad panel.
int GetPanelMenuBar(int panel);

// ---- Controls -------------------------------------------------------------------------------
enum {
    CTRL_NUMERIC = 100,          // editable number (ATTR_CTRL_MODE VAL_INDICATOR: display only)
    CTRL_STRING = 101,           // one-line text entry
    CTRL_TEXT_BOX = 102,         // several lines of text
    CTRL_TEXT_MSG = 103,         // fixed text (its value is the text)
    CTRL_COMMAND_BUTTON = 200,
    CTRL_TOGGLE_BUTTON = 201,
    CTRL_CHECK_BOX = 202,
    CTRL_ROUND_LED = 203,        // indicator lit by a non-zero value
    CTRL_SQUARE_LED = 204,
    CTRL_BINARY_SWITCH = 205,    // two states with ATTR_ON_TEXT / ATTR_OFF_TEXT
    CTRL_PICTURE_BUTTON = 206,
    CTRL_RING = 301,             // drop-down choice; the value is the chosen item's value
    CTRL_LIST_BOX = 302,
    CTRL_TABLE = 400,
    CTRL_GRAPH = 401,
    CTRL_PICTURE = 500,          // shows ATTR_IMAGE_FILE (.ico, .png, ...)
    CTRL_TIMER = 501,            // invisible; ticks every ATTR_INTERVAL seconds while ATTR_ENABLED
    CTRL_DECORATION = 502,       // framed box grouping other controls; its label is the group title
};

// A new control: its number, or a negative code.
int NewCtrl(int panel, int controlStyle, const char *label, int top, int left);
int DiscardCtrl(int panel, int control);
int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void *callbackData);

// Text written back by the getters: a char array is filled up to its own size; a plain char* is
// filled up to the control's ATTR_MAX_ENTRY_LENGTH + 1 bytes, or 256 when that is unset.
struct UiTextOut {
    char *data;
    std::size_t size;
    template <std::size_t N>
    UiTextOut(char (&array)[N]) : data(array), size(N) {}
    template <typename P>
        requires std::is_same_v<std::remove_cvref_t<P>, char *>
    UiTextOut(P &&pointer) : data(pointer), size(0) {}
};
constexpr std::size_t kUiUnsizedTextMax = 256;

int SetCtrlVal(int panel, int control, double value);
// A float control keeps the single bit for bit, a signalling NaN's payload included, and
// GetCtrlVal gives it back so until the value changes.
int SetCtrlVal(int panel, int control, float value);
int SetCtrlVal(int panel, int control, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetCtrlVal(int panel, int control, T value)
{
    return SetCtrlVal(panel, control, static_cast<double>(value));
}
int GetCtrlVal(int panel, int control, unsigned char *value);
int GetCtrlVal(int panel, int control, short *value);
int GetCtrlVal(int panel, int control, unsigned short *value);
int GetCtrlVal(int panel, int control, int *value);
int GetCtrlVal(int panel, int control, unsigned *value);
int GetCtrlVal(int panel, int control, long *value);
int GetCtrlVal(int panel, int control, unsigned long *value);
int GetCtrlVal(int panel, int control, float *value);
int GetCtrlVal(int panel, int control, double *value);
int GetCtrlVal(int panel, int control, UiTextOut text);
// Restores the value the panel description gives the control.
int DefaultCtrl(int panel, int control);

int SetCtrlAttribute(int panel, int control, int attribute, double value);
int SetCtrlAttribute(int panel, int control, int attribute, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetCtrlAttribute(int panel, int control, int attribute, T value)
{
    return SetCtrlAttribute(panel, control, attribute, static_cast<double>(value));
}
// ATTR_CALLBACK_DATA.
int SetCtrlAttributePtr(int panel, int control, int attribute, void *value);
int GetCtrlAttribute(int panel, int control, int attribute, int *value);
int GetCtrlAttribute(int panel, int control, int attribute, double *value);
int GetCtrlAttribute(int panel, int control, int attribute, UiTextOut text);
int GetPanelAttribute(int panel, int attribute, int *value);
int GetPanelAttribute(int panel, int attribute, double *value);
int GetPanelAttribute(int panel, int attribute, UiTextOut text);

int SetActiveCtrl(int panel, int control);
int GetActiveCtrl(int panel);
// A string control whose text shows as dots (1) or plainly (0).
int ui_set_text_masked(int panel, int control, int masked);

// Restarts a timer's interval, so the next tick comes one full interval from now. Control 0
// restarts every timer of the panel; panel 0 every timer.
int ResetTimer(int panel, int control);

// ---- Rings and list boxes --------------------------------------------------------------------
// Items are indexed from 0; index -1 appends. A value that no item holds may be set: the control
// keeps it and reads it back unchanged (GetCtrlIndex then gives -1).
int InsertListItem(int panel, int control, int index, const char *label, double value);
int ReplaceListItem(int panel, int control, int index, const char *label, double value);
int DeleteListItem(int panel, int control, int index, int count);  // count -1: to the end
int ClearListCtrl(int panel, int control);
int GetNumListItems(int panel, int control, int *count);
int GetCtrlIndex(int panel, int control, int *index);
int SetCtrlIndex(int panel, int control, int index);
int GetLabelFromIndex(int panel, int control, int index, UiTextOut label);
int GetValueFromIndex(int panel, int control, int index, double *value);
int GetIndexFromValue(int panel, int control, int *index, double value);

// ---- Tables ---------------------------------------------------------------------------------
// Cells are (column, row), both from 1. Each column has a cell type and a data type; numbers go
// in as doubles and come back as the caller's type.
struct Point {
    int x;  // column
    int y;  // row
};
constexpr Point MakePoint(int x, int y) { return Point{x, y}; }

int SetTableCellVal(int panel, int control, Point cell, double value);
int SetTableCellVal(int panel, int control, Point cell, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetTableCellVal(int panel, int control, Point cell, T value)
{
    return SetTableCellVal(panel, control, cell, static_cast<double>(value));
}
int GetTableCellVal(int panel, int control, Point cell, int *value);
int GetTableCellVal(int panel, int control, Point cell, double *value);
int GetTableCellVal(int panel, int control, Point cell, UiTextOut text);
// 1 when the cell shows something (a numeric cell once a value was put into it, a text cell when
// its text is not empty), 0 when it shows blank, or a negative code.
int table_cell_shown(int panel, int control, Point cell);
// The bytes of a text cell's text, without the closing null, for a reader that needs it whole;
// or a negative code.
int table_cell_text_size(int panel, int control, Point cell);
// ATTR_CTRL_VAL sets the cell's value; ATTR_DIMMED, ATTR_TEXT_COLOR, ATTR_BACKCOLOR its look.
int SetTableCellAttribute(int panel, int control, Point cell, int attribute, double value);
int SetTableCellAttribute(int panel, int control, Point cell, int attribute, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetTableCellAttribute(int panel, int control, Point cell, int attribute, T value)
{
    return SetTableCellAttribute(panel, control, cell, attribute, static_cast<double>(value));
}
// ATTR_LABEL_TEXT, ATTR_CELL_TYPE, ATTR_DATA_TYPE, ATTR_COLUMN_WIDTH, ATTR_PRECISION.
int SetTableColumnAttribute(int panel, int control, int column, int attribute, double value);
int SetTableColumnAttribute(int panel, int control, int column, int attribute, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetTableColumnAttribute(int panel, int control, int column, int attribute, T value)
{
    return SetTableColumnAttribute(panel, control, column, attribute, static_cast<double>(value));
}
int GetTableColumnAttribute(int panel, int control, int column, int attribute, int *value);
int GetTableColumnAttribute(int panel, int control, int column, int attribute, UiTextOut text);
// ATTR_LABEL_TEXT.
int SetTableRowAttribute(int panel, int control, int row, int attribute, const char *value);
int GetTableRowAttribute(int panel, int control, int row, int attribute, UiTextOut text);
int GetNumTableRows(int panel, int control, int *rows);
int GetNumTableColumns(int panel, int control, int *columns);
// beforeRow -1 appends; new rows take their columns' types. count rows are inserted.
int InsertTableRows(int panel, int control, int beforeRow, int count);
int DeleteTableRows(int panel, int control, int firstRow, int count);       // count -1: to the end
int InsertTableColumns(int panel, int control, int beforeColumn, int count, int cellType, int dataType);
int DeleteTableColumns(int panel, int control, int firstColumn, int count); // count -1: to the end

// ---- Graphs ---------------------------------------------------------------------------------
enum { VAL_THIN_LINE = 0, VAL_SCATTER = 1, VAL_VERTICAL_BAR = 2, VAL_THICK_LINE = 3,
       VAL_FAT_LINE = 4, VAL_CONNECTED_POINTS = 5 };                     // plot styles
enum { VAL_SIMPLE_DOT = 0, VAL_SOLID_CIRCLE = 1, VAL_SOLID_SQUARE = 2, VAL_CROSS = 3 };  // point styles
enum { VAL_SOLID = 0, VAL_DASH = 1, VAL_DOT = 2 };                      // line styles
enum { VAL_DELAYED_DRAW = 0, VAL_IMMEDIATE_DRAW = 1 };
enum { VAL_XAXIS = 0, VAL_LEFT_YAXIS = 1 };
enum { VAL_MANUAL = 0, VAL_AUTOSCALE = 1 };

// Plots y against its index 0 .. numPoints - 1: a plot handle (> 0), or a negative code.
// yDataType must describe the array (VAL_SHORT_INTEGER for short, VAL_DOUBLE for double, ...);
// pointFrequency draws a point marker on every n-th point.
int ui_plot_typed(int panel, int control, const void *y, int elementType, int numPoints, int yDataType,
                  int plotStyle, int pointStyle, int lineStyle, int pointFrequency, int color);
template <typename T> constexpr int ui_data_type_of()
{
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char>) return VAL_CHAR;
    else if constexpr (std::is_same_v<T, unsigned char>) return VAL_UNSIGNED_CHAR;
    else if constexpr (std::is_same_v<T, short>) return VAL_SHORT_INTEGER;
    else if constexpr (std::is_same_v<T, unsigned short>) return VAL_UNSIGNED_SHORT_INTEGER;
    else if constexpr (std::is_same_v<T, int>) return VAL_INTEGER;
    else if constexpr (std::is_same_v<T, unsigned>) return VAL_UNSIGNED_INTEGER;
    else if constexpr (std::is_same_v<T, float>) return VAL_FLOAT;
    else if constexpr (std::is_same_v<T, double>) return VAL_DOUBLE;
    else return 0;
}
template <typename T>
    requires std::is_arithmetic_v<T>
int PlotY(int panel, int control, const T *y, int numPoints, int yDataType, int plotStyle, int pointStyle,
          int lineStyle, int pointFrequency, int color)
{
    return ui_plot_typed(panel, control, y, ui_data_type_of<T>(), numPoints, yDataType, plotStyle, pointStyle,
                         lineStyle, pointFrequency, color);
}
// plotHandle -1 deletes every plot of the graph.
int DeleteGraphPlot(int panel, int control, int plotHandle, int refresh);
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);

// ---- Menu bars ------------------------------------------------------------------------------
// Menu bars come from resource files; menus and items are numbered there. ATTR_MENU_NAME,
// ATTR_DIMMED, ATTR_CHECKED.
int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, double value);
int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, const char *value);
template <typename T>
    requires std::is_arithmetic_v<T>
int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, T value)
{
    return SetMenuBarAttribute(menuBar, menuItem, attribute, static_cast<double>(value));
}
int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, int *value);
int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, UiTextOut text);
int InstallMenuCallback(int menuBar, int menuItem, MenuCallbackPtr callback, void *callbackData);

// ---- Language -------------------------------------------------------------------------------
// The language the user chose. Qt's own texts (the standard buttons of the popups below, the file
// dialogs) follow `locale` ("de", "pt_PT", ...) through Qt's translations where they are
// installed, English where not; every text that a resource file gives passes through `text_of`
// as a panel loads (a null result keeps the file's text; a null `text_of` keeps every one).
// Panels already loaded keep their texts. 1 when Qt's translations for the locale were found.
typedef const char *(*UiTextLookup)(const char *text);
int ui_set_language(const char *locale, UiTextLookup text_of);

// ---- Popups (each blocks in a loop of its own until answered) --------------------------------
// Their buttons are Qt's standard ones (OK; Yes and No; OK and Cancel), in the chosen language.
int MessagePopup(const char *title, const char *message);
// 1 yes, 0 no. No is the default button (Return, as Escape, answers no): every question the
// program asks guards something that yes would clear or overwrite.
int ConfirmPopup(const char *title, const char *message);
enum { VAL_GENERIC_POPUP_NO_CTRL = 0, VAL_GENERIC_POPUP_INPUT_STRING = 1, VAL_GENERIC_POPUP_BTN1 = 2,
       VAL_GENERIC_POPUP_BTN2 = 3, VAL_GENERIC_POPUP_BTN3 = 4 };
enum { VAL_GENERIC_POPUP_BTNS_LEFT = 0, VAL_GENERIC_POPUP_BTNS_CENTER = 1, VAL_GENERIC_POPUP_BTNS_RIGHT = 2 };
enum { VAL_GENERIC_POPUP_NO_ANSWER = 0, VAL_GENERIC_POPUP_BTN1_ANSWER = 1, VAL_GENERIC_POPUP_BTN2_ANSWER = 2,
       VAL_GENERIC_POPUP_BTN3_ANSWER = 3 };
// Up to three buttons (null or "" leaves one out); with responseBuffer not null a text entry is
// shown and its text (at most maxResponseLength characters) copied back. activeControl takes
// the focus first; enterButton and escapeButton (1 to 3, 0 none) answer Enter and Escape.
// Returns the number of the button pressed (1 to 3), 0 when the window was closed.
int GenericMessagePopup(const char *title, const char *message, const char *button1, const char *button2,
                        const char *button3, char *responseBuffer, int maxResponseLength, int buttonAlignment,
                        int activeControl, int enterButton, int escapeButton);
enum { VAL_USER_CANCEL = -1 };
// 0 with the entered text (at most maxResponseLength characters), or VAL_USER_CANCEL.
int PromptPopup(const char *title, const char *message, char *responseBuffer, int maxResponseLength);
