#pragma once
// Shared state of the user-interface layer. Only platform/ui includes this.

#include "platform/ui/userint.h"

#include <QPointer>
#include <QWidget>

#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QFont;
class QLabel;
class QTimer;
class QMenuBar;
class QMenu;
class QAction;
class QEventLoop;
class QChart;
class QChartView;
class QAbstractSeries;

namespace ui {

struct ListItem {
    std::string label;
    double value = 0;
};

struct TableColumn {
    std::string label;
    int cellType = VAL_CELL_NUMERIC;
    int dataType = VAL_DOUBLE;
    int precision = 2;
    int width = 70;
};

struct TableCell {
    double number = 0;
    // A numeric cell shows nothing until a value is put into it: a 0 the program never wrote
    // would read as a measurement.
    bool filled = false;
    std::string text;
    int textColor = -1;
    int backColor = -1;
};

struct Plot {
    int handle = 0;
    std::vector<double> y;
    int plotStyle = VAL_THIN_LINE;
    int pointStyle = VAL_SIMPLE_DOT;
    int lineStyle = VAL_SOLID;
    int pointFrequency = 1;
    int color = VAL_RED;
    std::vector<QAbstractSeries *> series;  // owned by the chart
};

struct Control {
    int id = 0;
    int style = 0;
    int dataType = VAL_DOUBLE;
    int mode = VAL_HOT;
    std::string label;
    bool labelLeft = false;  // label beside the body instead of above it
    int labelWidth = 0;
    int top = 0, left = 0, width = 0, height = 0;
    bool dimmed = false;
    bool visible = true;
    CtrlCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    bool inCallback = false;

    double value = 0;
    // A numeric indicator shows nothing until a value is put into it, as a table cell does: a 0
    // the program never wrote would read as a measurement.
    bool valueSet = false;
    std::string text;
    double defaultValue = 0;
    std::string defaultText;
    // Unbounded unless the panel or the program gives a range, so that an infinity stays one.
    double minValue = -std::numeric_limits<double>::infinity();
    double maxValue = std::numeric_limits<double>::infinity();
    double increment = 1;
    int precision = 2;
    int maxLength = 0;
    double onValue = 1, offValue = 0;
    std::string onText = "On", offText = "Off";
    int onColor = VAL_GREEN;
    int textColor = -1;
    int backColor = -1;
    bool bold = false;
    int pointSize = 0;
    bool masked = false;
    bool sizeToText = true;
    std::string imageFile;

    std::vector<ListItem> items;
    int itemsVersion = 0;       // bumped by every change of the items
    int shownItemsVersion = -1; // the items the widget holds

    std::vector<TableColumn> columns;
    std::vector<std::vector<TableCell>> cells;  // [row][column]
    std::vector<std::string> rowLabels;

    std::vector<Plot> plots;
    int nextPlot = 1;
    std::string xName, yName;
    bool xManual = false, yManual = false;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;

    QTimer *timer = nullptr;
    double interval = 1.0;
    bool enabled = true;

    std::map<int, double> inertAttributes;

    QPointer<QWidget> widget;
    QPointer<QLabel> labelWidget;
    QChart *chart = nullptr;
};


struct Panel {
    int handle = 0;
    int parent = 0;
    int resourceId = 0;
    QPointer<QWidget> window;  // the PanelWindow
    QPointer<QWidget> content;
    std::string title;
    int top = VAL_AUTO_CENTER, left = VAL_AUTO_CENTER, width = 400, height = 300;
    PanelCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    std::map<int, std::unique_ptr<Control>> controls;
    int closeControl = 0;
    bool closeItemVisible = true;
    bool canMinimize = true, canMaximize = true, sizable = false;
    int menuBar = 0;
    bool popup = false;
    bool dimmed = false;
    int defaultControl = 0;  // the command button that Return presses
    std::map<int, double> inertAttributes;
    int backColor = -1;
};

struct MenuItem {
    int id = 0;
    int menu = 0;          // the menu that holds it; 0 for a menu of the bar itself
    bool isMenu = false;
    std::string name;
    QAction *action = nullptr;
    QMenu *qmenu = nullptr;
    MenuCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    bool dimmed = false;
    bool checked = false;
};

struct MenuBar {
    int handle = 0;
    int panel = 0;
    QPointer<QMenuBar> bar;
    std::map<int, MenuItem> items;
};

struct State {
    bool initialised = false;
    std::map<int, std::unique_ptr<Panel>> panels;
    std::map<int, MenuBar> menuBars;
    int nextPanel = 1;
    int nextMenuBar = 1;
    std::vector<QEventLoop *> loops;
    struct UserEvent {
        int first, second, cause;
    };
    std::deque<UserEvent> userEvents;
    int lastUserEventCause = UI_COMMIT_OTHER;
    std::vector<int> popups;  // InstallPopup order, topmost last
    const UiCallbackEntry *callbacks = nullptr;
    int callbackCount = 0;
    std::string lastError;
    int cursor = VAL_DEFAULT_CURSOR;
    // Popups and tray pictures are kept only while a test asks (ui_test_record): a running
    // program shows millions of pictures and would keep every one.
    bool recording = false;
};

State &state();

// Lookups: null when the handle is unknown or discarded.
Panel *find_panel(int panel);
Control *find_control(int panel, int control);
MenuBar *find_menu_bar(int menuBar);

// A file named by the program: as given when it exists, else beside the executable.
std::string resolve_file(const char *name);

// Input reaches a panel only while no modal window other than its own blocks it.
bool panel_takes_input(const Panel &panel);
// A control takes input while its panel does and it is visible and not dimmed.
bool control_takes_input(const Panel &panel, const Control &control);

// The dispatcher. User events go through these and nowhere else; each re-looks the handles up
// after every callback, since a callback may discard the panel.
void send_commit(int panel, int control, int eventData1 = 0, int eventData2 = 0, int cause = UI_COMMIT_OTHER);
void send_control_event(int panel, int control, int event, int eventData1 = 0, int eventData2 = 0);
void send_panel_event(int panel, int event);
void send_menu_pick(int menuBar, int item);
void send_timer_tick(int panel, int control);
void press_close_box(int panel);

// Pixels of a title bar that the window's buttons, its icon and the frame take from the title.
constexpr int kTitleBarAllowance = 140;
// Pixels of a button's width that its frame and padding keep from its caption.
constexpr int kButtonTextMargin = 12;
// Pixels between a label beside its control and the control.
constexpr int kLabelGap = 6;
// Pixels of a frame's width that its border keeps from its title on each side.
constexpr int kFrameTitleMargin = 8;
// The width of a window title's text in the type title bars use.
int title_text_width(const std::string &title);

// Panels and their widgets.
Panel *create_panel(int parent, const char *title, int top, int left, int height, int width);
void apply_panel_geometry(Panel &panel);
int create_menu_bar(Panel &panel);
int add_menu_item(MenuBar &bar, int id, int parentMenu, bool isMenu, const std::string &name,
                  MenuCallbackPtr callback, bool separatorBefore);

// Controls and their widgets.
Control *create_control(Panel &panel, int id, int style, const char *label, int top, int left);
void build_widget(Panel &panel, Control &control);
void render(Control &control);          // model -> widget
// The type the control's description gives it (a button may shrink it to fit a long caption).
QFont control_font(const Control &control);
void place(Panel &panel, Control &control);  // geometry and label
double coerce(double value, int dataType);
// A single widened to a double and back bit for bit: the processor's own conversions quiet a
// signalling NaN, and a float control gives back the single it was given.
double widen_single(float value);
float narrow_to_single(double value);
bool is_integer_type(int dataType);
bool is_text_style(int style);
bool holds_number(const Control &control);
void start_or_stop_timer(Control &control);
void discard_control_widgets(Control &control);

// Tables and graphs.
void build_table(Panel &panel, Control &control);
void render_table(Control &control);
void render_cell(Control &control, int column, int row);  // both from 1
void build_graph(Panel &panel, Control &control);
void render_graph(Control &control);
std::string format_number(double value, int dataType, int precision);

// Text out of the layer into a caller's buffer.
int copy_text(const std::string &text, UiTextOut out, std::size_t unsizedLimit = kUiUnsizedTextMax);

// What the user does, as the widgets report it (the test hooks act through these too). Each
// does nothing when the control takes no input.
void user_press(int panel, int control);
// The chosen language's text for a text of a resource file, or the text itself.
std::string translated_resource_text(const std::string &text);
void user_set_number(int panel, int control, double value, bool commitAnyway);
void user_set_text(int panel, int control, const std::string &text, bool commitAnyway, int cause = UI_COMMIT_OTHER);
void user_pick_item(int panel, int control, int index);
void user_toggle(int panel, int control, bool on);

}  // namespace ui
