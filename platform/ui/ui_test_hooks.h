#pragma once
// Test hooks of the user-interface layer: act as the user would on the real widgets, and read
// back what the user would see. Only tests include this header.
//
// The actions go through the same dispatcher as real input: a dimmed or hidden control, or a
// control on a panel that a modal popup blocks, takes no action and sends nothing. They return
// 1 when the event was sent, 0 when the control refused it, negative for a bad handle.

#include <cstddef>
#include <string>
#include <vector>

// Presses a button, or commits the control's current value (as Enter in a numeric or string).
int ui_test_commit(int panel, int control);
// Puts the value into the control as the user would (ring/list: the item with that value;
// switch/check box: on or off), sends EVENT_VAL_CHANGED, then EVENT_COMMIT.
int ui_test_commit_value(int panel, int control, double value);
int ui_test_commit_text(int panel, int control, const char *text);
// The left mouse button pressed, and released, over the middle of the control, each on its own,
// through the application as a person's would: the press takes the focus from where it was
// (which commits a text entry left behind) and a button acts only on the release over it.
int ui_test_mouse_press(int panel, int control);
int ui_test_mouse_release(int panel, int control);
// Gives the control the focus, its panel's window made the active one first (0 when it does not
// become active within a few seconds): the control that had it loses it as from a click or a Tab,
// with what that commits.
int ui_test_focus(int panel, int control);
// Types the text into a string control after giving it the focus, with no Enter: nothing is
// committed until the entry loses the focus or takes an Enter. A numeric box takes it key by key
// over what it shows, each key as the box's own checks let it in.
int ui_test_type_text(int panel, int control, const char *text);
// The close box of the panel's window.
int ui_test_close_panel(int panel);
// The window system's close of the panel's window (a window manager's close button, Alt+F4): a
// close event on the window, and what the window makes of it, before it returns.
int ui_test_close_window(int panel);
// The Escape key, and the Return key, on the panel's window.
int ui_test_press_escape(int panel);
int ui_test_press_return(int panel);
// A key pressed and released on the panel's window, going as those do to the control with the
// focus: a printable ASCII character ('3', '.', '-') or one of the keys below.
enum : int { UI_TEST_KEY_HOME = 0x10000, UI_TEST_KEY_DELETE, UI_TEST_KEY_UP, UI_TEST_KEY_DOWN };
int ui_test_press_key(int panel, int key);
// One tick of the timer now, as if its interval had elapsed (sent only while it is enabled).
int ui_test_timer_tick(int panel, int control);
// Frees now the widgets of the panels and controls discarded so far, which the user-interface
// loop frees once it runs: a caller that only processes events never runs it.
void ui_test_free_discarded(void);
// Picks a menu item of the panel's menu bar.
int ui_test_pick_menu(int panel, int menuItem);

// Records of what was shown (the popups and the tray pictures below) are kept only between
// ui_test_record(1) and ui_test_record(0); each start begins with empty records. While nothing
// is recorded their counts are negative, so that a test that forgot to ask fails.
void ui_test_record(int on);

// Popups (MessagePopup, ConfirmPopup, GenericMessagePopup, PromptPopup): each queued answer
// answers the next popup as soon as it shows: for a message any value presses OK, for a
// confirmation 1 is yes and 0 no, for a generic popup the button number (0 closes the window).
// With the queue empty, on the offscreen platform a popup closes at once as Escape would (OK,
// no, cancel, or the escape button) and says so on standard error; after ui_test_popups_wait(1)
// it waits instead, for ui_test_answer_popup to answer the one showing (from a timer or a
// callback running inside its loop).
// A queued UI_TEST_PRESS_RETURN or UI_TEST_PRESS_ESCAPE presses that key on the popup instead.
constexpr int UI_TEST_PRESS_RETURN = -2, UI_TEST_PRESS_ESCAPE = -3;
void ui_test_queue_popup_answer(int answer, const char *responseText = nullptr);
void ui_test_popups_wait(int wait);
int ui_test_answer_popup(int answer);
// Every popup shown since the last clear (while recording), oldest first: its kind, title and message.
enum { UI_TEST_MESSAGE_POPUP = 1, UI_TEST_CONFIRM_POPUP = 2, UI_TEST_GENERIC_POPUP = 3, UI_TEST_PROMPT_POPUP = 4 };
int ui_test_popup_count(void);
int ui_test_popup_kind(int index);
const char *ui_test_popup_title(int index);
const char *ui_test_popup_message(int index);
// The popup's buttons as the user reads them (from 1; "" past the last), and the default one.
const char *ui_test_popup_button(int index, int button);
int ui_test_popup_default_button(int index);
int ui_test_popup_showing(void);  // 1 while a blocking popup waits
void ui_test_clear_popups(void);

// What the user sees. Negative for a bad handle.
int ui_test_is_visible(int panel);                 // the panel's window is shown
int ui_test_is_ctrl_visible(int panel, int control);
int ui_test_ctrl_width(int panel, int control);     // the width its widget takes on the panel
int ui_test_is_modal(int panel);                   // installed as a popup
int ui_test_is_dimmed(int panel, int control);
int ui_test_panel_exists(int panel);               // 1 loaded, 0 discarded or never loaded
int ui_test_panel_count(void);                     // panels loaded and not discarded
// The value shown (numbers as doubles; texts of string, text and text-message controls).
int ui_test_value(int panel, int control, double *value);
int ui_test_text(int panel, int control, char *text, std::size_t size);
int ui_test_label(int panel, int control, char *text, std::size_t size);
int ui_test_title(int panel, char *text, std::size_t size);
int ui_test_cell_text(int panel, int control, int column, int row, char *text, std::size_t size);
int ui_test_cell_value(int panel, int control, int column, int row, double *value);
int ui_test_menu_name(int panel, int menuItem, char *text, std::size_t size);
int ui_test_timer_state(int panel, int control, int *enabled, double *interval);

// Every text the control shows (control 0: the panel's title), each with the pixels it takes in
// the widget's own type and the pixels the widget gives it: a label above its control (or a
// message sized to its text) until it meets a neighbour, the frame around it or the panel's
// edge, a label beside it its own width; a caption its button or frame (in the type the
// description gives, so that one fitted only by shrinking does not fit); a switch's two state
// texts with its slide; each ring item the ring's text field; each column title its column; the
// title the panel's width less the title bar's buttons. Each also with where its letters are
// drawn, in the panel's coordinates (as controls' positions are given), as wide as it needs; the
// title, drawn in the title bar, has no extent. Nothing for a hidden control. 0, or negative for a
// bad handle.
struct UiTestShownText {
    std::string what;  // "label", "text", "state texts", "item 2", "column 3", "title"
    std::string text;
    int needed;
    int room;
    int left = 0, top = 0, width = 0, height = 0;
};
int ui_test_shown_texts(int panel, int control, std::vector<UiTestShownText> &texts);

// How a table lays out what it shows, once the events waiting have been handled: the width its
// columns take side by side, the width it shows them in (inside its frame, beside its row titles
// and a vertical scroll bar), and whether it shows a horizontal scroll bar. 0, or negative for a
// bad handle or a control that is no table.
struct UiTestTableView {
    int columnsWidth = 0;
    int shownWidth = 0;
    bool horizontalScrollBar = false;
};
int ui_test_table_view(int panel, int control, UiTestTableView &view);

// Plots of a graph, in drawing order.
int ui_test_plot_count(int panel, int control);
// Where the horizontal axis puts its tick labels: up to max of them, and their count; wholeLabels
// is 1 when the labels print whole numbers.
int ui_test_x_ticks(int panel, int control, double *ticks, int max, int *wholeLabels);
// Copies up to max points of plot index (0 = oldest); returns the point count.
int ui_test_plot_points(int panel, int control, int index, double *y, int max);
int ui_test_plot_color(int panel, int control, int index);

// Every picture set on tray icons while recording, oldest first, with the icon handle it went to.
int ui_test_tray_picture_count(void);
const char *ui_test_tray_picture(int index, int *iconHandle = nullptr);
void ui_test_clear_tray_pictures(void);
int ui_test_tray_icon_count(void);  // icons installed and not removed
// Menu of a tray icon: picks item itemIndex (1-based) as the user would.
int ui_test_pick_tray_menu(int iconHandle, int itemIndex);

// Renders the panel as it looks into a PNG file; 0 or negative.
int ui_test_grab_panel(int panel, const char *pngPath);
