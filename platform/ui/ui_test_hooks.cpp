// Test hooks: the user's actions on the real widgets, and what the widgets show.

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/ui_internal.h"
#include "platform/ui/ui_widgets.h"

#include <QAction>
#include <QChart>
#include <QValueAxis>
#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <vector>

using namespace ui;

// Copies the UTF-8 form of `text` into the caller's buffer, keeping at most size-1 bytes so the
// terminator always fits, and returns 0 even when it truncates. For example, "hello" with size 4
// leaves "hel" and '\0'.
static int copy_out(const QString &text, char *out, std::size_t size)
{
    if (!out || size == 0)
        return UIE_INVALID_VALUE;
    QByteArray bytes = text.toUtf8();
    std::size_t n = std::min(static_cast<std::size_t>(bytes.size()), size - 1);
    std::memcpy(out, bytes.constData(), n);
    out[n] = '\0';
    return 0;
}

// Resolves the panel first and reports UIE_INVALID_PANEL before it looks at the control. A nonzero
// result is an error code that callers return unchanged, and both pointers are usable only when it
// returns 0.
static int lookup(int panel, int control, Panel *&p, Control *&c)
{
    p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    c = find_control(panel, control);
    return c ? 0 : UIE_INVALID_CONTROL;
}

// Acts as the user committing the control's current state. It returns lookup's error, 0 when the
// control takes no input, or 1 once a commit has been delivered. Buttons are clicked through their
// widgets, so their own click handling runs. Other styles with no case of their own go straight to
// send_commit.
int ui_test_commit(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // Timers are left out because no user action commits them; ui_test_timer_tick drives them
    // instead.
    if (!control_takes_input(*p, *c) || c->style == CTRL_TIMER)
        return 0;
    switch (c->style) {
    case CTRL_COMMAND_BUTTON:
        static_cast<QPushButton *>(c->widget.data())->click();
        return 1;
    case CTRL_PICTURE_BUTTON:
        static_cast<QToolButton *>(c->widget.data())->click();
        return 1;
    case CTRL_NUMERIC: {
        // As the Enter key: what the box shows in place of a number commits the value it stands for.
        static_cast<NumericBox *>(c->widget.data())->press_enter();
        return 1;
    }
    case CTRL_STRING:
        // The entry's current text goes back through user_set_text with the Enter reason, so the
        // commit takes the same path as typing and then pressing Enter.
        user_set_text(panel, control, static_cast<TextEntry *>(c->widget.data())->text().toStdString(), true,
                      UI_COMMIT_ENTER);
        return 1;
    default:
        send_commit(panel, control);
        return 1;
    }
}

// Commits a number as the user would give it. It returns 0 when the control takes no input or
// holds no number. Rings and list boxes accept only a value that one of their items holds: with
// items valued 10, 20 and 30, a value of 20 picks index 1, and a value held by no item returns 0
// without changing anything.
int ui_test_commit_value(int panel, int control, double value)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (!control_takes_input(*p, *c) || !holds_number(*c))
        return 0;
    switch (c->style) {
    case CTRL_RING:
    case CTRL_LIST_BOX: {
        // The value is coerced to the control's data type before the exact == comparison against
        // the stored item values. If several items hold the same value, the first one wins.
        double v = coerce(value, c->dataType);
        for (std::size_t i = 0; i < c->items.size(); ++i)
            if (c->items[i].value == v) {
                if (c->style == CTRL_RING) {
                    auto *combo = static_cast<QComboBox *>(c->widget.data());
                    combo->setCurrentIndex(static_cast<int>(i));
                    // setCurrentIndex alone does not emit activated, the signal a person's pick
                    // sends, so it is emitted here to make the change look like a user's choice.
                    emit combo->activated(static_cast<int>(i));
                } else {
                    user_pick_item(panel, control, static_cast<int>(i));
                }
                return 1;
            }
        return 0;  // a person can pick only what the list offers
    }
    case CTRL_CHECK_BOX:
    case CTRL_TOGGLE_BUTTON:
    case CTRL_BINARY_SWITCH:
        // Any value other than the stored off value turns the control on; with an off value of 0,
        // both 1 and 2 switch it on.
        user_toggle(panel, control, value != c->offValue);
        return 1;
    case CTRL_NUMERIC: {
        auto *box = static_cast<NumericBox *>(c->widget.data());
        box->setValue(value);
        // The number committed is read back from the box after setValue, so the panel receives
        // whatever the box made of the requested value.
        user_set_number(panel, control, box->value(), true);
        return 1;
    }
    default:
        user_set_number(panel, control, value, true);
        return 1;
    }
}

// Only string entries and text boxes take text. A null text, or a control that takes no input,
// returns 0.
int ui_test_commit_text(int panel, int control, const char *text)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (!text || !control_takes_input(*p, *c) || (c->style != CTRL_STRING && c->style != CTRL_TEXT_BOX))
        return 0;
    std::string value = text;
    if (c->style == CTRL_STRING) {
        auto *entry = static_cast<TextEntry *>(c->widget.data());
        entry->setText(QString::fromUtf8(text));  // the entry's own length limit applies
        // The committed value is what the entry kept, not what was passed; with a 5-character
        // limit, "abcdefg" commits as "abcde".
        value = entry->text().toStdString();
    }
    // String entries report Enter as the commit reason, and text boxes report UI_COMMIT_OTHER.
    user_set_text(panel, control, value, true, c->style == CTRL_STRING ? UI_COMMIT_ENTER : UI_COMMIT_OTHER);
    return 1;
}

// Sends a left-button press or release with no modifiers at the centre of the control's widget.
// Any type other than MouseButtonPress is sent as a release. It returns 0 when the control has no
// widget or takes no input.
static int send_mouse(int panel, int control, QEvent::Type type)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    QWidget *w = c->widget.data();
    if (!w || !control_takes_input(*p, *c))
        return 0;
    // Through the window system, as a real press: only such a press moves the focus.
    if (type == QEvent::MouseButtonPress)
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    else
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    return 1;
}

// This call sends only the press, and ui_test_mouse_release sends only the release; a full click
// needs both calls.
int ui_test_mouse_press(int panel, int control)
{
    return send_mouse(panel, control, QEvent::MouseButtonPress);
}

int ui_test_mouse_release(int panel, int control)
{
    return send_mouse(panel, control, QEvent::MouseButtonRelease);
}

// A widget's focus moves, with the focus events that commit what it leaves, only in the active
// window.
static bool give_focus(Panel &p, QWidget *w)
{
    // Waits up to 5000 ms for the window to become active. If it does not, give_focus returns
    // false and leaves the focus where it was.
    constexpr int kActivationWaitMs = 5000;
    p.window->activateWindow();
    if (!QTest::qWaitForWindowActive(p.window.data(), kActivationWaitMs))
        return false;
    w->setFocus(Qt::OtherFocusReason);
    return true;
}

// Returns 1 only when the panel's window became active and the focus was set on the control's
// widget.
int ui_test_focus(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (!c->widget || !control_takes_input(*p, *c))
        return 0;
    return give_focus(*p, c->widget.data()) ? 1 : 0;
}

// Neither branch commits anything; the typed text stays pending until a later commit, key press or
// focus change. Numeric boxes need an active window, so this returns 0 if activation times out,
// while string entries get their text without activating the window.
int ui_test_type_text(int panel, int control, const char *text)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (!text || !control_takes_input(*p, *c) || (c->style != CTRL_STRING && c->style != CTRL_NUMERIC))
        return 0;
    if (c->style == CTRL_NUMERIC) {
        auto *box = static_cast<NumericBox *>(c->widget.data());
        if (!give_focus(*p, box))
            return 0;
        // Selecting everything first makes the keys replace the shown text, so typing "5" into a
        // box showing 12 leaves "5" and not "125". The keys go one by one through the box's own
        // key handling.
        box->selectAll();
        QTest::keyClicks(box, QString::fromUtf8(text));
        return 1;
    }
    auto *entry = static_cast<TextEntry *>(c->widget.data());
    entry->setFocus(Qt::OtherFocusReason);
    // The text is inserted at the cursor and replaces any selection, so with the cursor at the end
    // of "ab", inserting "cd" gives "abcd".
    entry->insert(QString::fromUtf8(text));
    return 1;
}

// Goes through press_close_box, the panel's own close handling, whereas ui_test_close_window asks
// the window system to close the window.
int ui_test_close_panel(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (!panel_takes_input(*p))
        return 0;
    press_close_box(panel);
    return 1;
}

int ui_test_close_window(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // windowHandle is null while the widget has no native window, and then there is nothing for
    // the window system to close.
    if (!panel_takes_input(*p) || !p->window->windowHandle())
        return 0;
    // As the window system sends it, to the window that the window manager closes.
    p->window->windowHandle()->close();
    // Lets the close event and whatever it sets off run before the call returns.
    QApplication::processEvents();
    return 1;
}

// Sends a key with no modifiers to the panel. When `release` is false, only the press is sent,
// which is what Escape and Return use.
static int press_key(int panel, int key, const QString &text = {}, bool release = false)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (!panel_takes_input(*p))
        return 0;
    // The key goes where the user's would: to the widget with the focus, from which what it
    // leaves unused reaches the window.
    QWidget *focus = QApplication::focusWidget();
    // The QPointer becomes null if the widget is deleted while it handles the press, which the
    // release check below relies on.
    QPointer<QWidget> target = focus && p->window->isAncestorOf(focus) ? focus : p->window.data();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    // What the press set off may have taken the widget away.
    if (release && target) {
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }
    // Runs work that the key queued, such as posted events, before the caller looks at the
    // results.
    QApplication::processEvents();
    return 1;
}

int ui_test_press_escape(int panel) { return press_key(panel, Qt::Key_Escape); }
int ui_test_press_return(int panel) { return press_key(panel, Qt::Key_Return); }

// Home, Delete, Up and Down map to their Qt keys. Any other key must be printable ASCII from 32 to
// 126, or the call returns UIE_INVALID_VALUE.
int ui_test_press_key(int panel, int key)
{
    switch (key) {
    case UI_TEST_KEY_HOME: return press_key(panel, Qt::Key_Home, {}, true);
    case UI_TEST_KEY_DELETE: return press_key(panel, Qt::Key_Delete, {}, true);
    case UI_TEST_KEY_UP: return press_key(panel, Qt::Key_Up, {}, true);
    case UI_TEST_KEY_DOWN: return press_key(panel, Qt::Key_Down, {}, true);
    default:
        if (key < ' ' || key > '~')
            return UIE_INVALID_VALUE;
        // Qt names a printable ASCII key by its upper-case character.
        return press_key(panel, QChar(key).toUpper().unicode(), QString(QChar(key)), true);
    }
}

void ui_test_free_discarded(void)
{
    // Delivers the pending deferred deletions of all objects, so anything passed to deleteLater is
    // destroyed now and a test can check what its destruction left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int ui_test_timer_tick(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // A control that is not a timer is a caller error, not a refusal, so this returns
    // UIE_WRONG_TYPE rather than 0.
    if (c->style != CTRL_TIMER)
        return UIE_WRONG_TYPE;
    // A disabled timer, or one whose callback is still running, returns 0, so a tick never
    // re-enters a running callback.
    if (!c->enabled || c->inCallback)
        return 0;
    send_timer_tick(panel, control);
    return 1;
}

int ui_test_pick_menu(int panel, int menuItem)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    MenuBar *bar = find_menu_bar(p->menuBar);
    if (!bar)
        return UIE_INVALID_MENU;
    auto it = bar->items.find(menuItem);
    // Items that are menus cannot be picked, so they report UIE_INVALID_MENU the same way an
    // unknown item does.
    if (it == bar->items.end() || it->second.isMenu)
        return UIE_INVALID_MENU;
    if (it->second.dimmed || !panel_takes_input(*p))
        return 0;
    // trigger runs the action exactly as a user's menu pick would.
    it->second.action->trigger();
    return 1;
}

int ui_test_is_visible(int panel)
{
    Panel *p = find_panel(panel);
    return p ? (p->window->isVisible() ? 1 : 0) : UIE_INVALID_PANEL;
}

int ui_test_is_ctrl_visible(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // isHidden reflects only the widget's own hidden flag, so a control counts as visible even
    // when its panel is hidden.
    return c->widget && !c->widget->isHidden() ? 1 : 0;
}

int ui_test_ctrl_width(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // A control without a widget reports 0, the same as a widget that has zero width.
    return c->widget ? c->widget->width() : 0;
}

int ui_test_is_modal(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // A modal window counts as modal only while it is shown.
    return p->window->isModal() && p->window->isVisible() ? 1 : 0;
}

int ui_test_is_dimmed(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // Without a widget, the stored dimmed flag answers. Otherwise the widget's enabled state
    // answers, and that state is also false when a parent widget is disabled.
    if (!c->widget)
        return c->dimmed ? 1 : 0;
    return c->widget->isEnabled() ? 0 : 1;
}

int ui_test_panel_exists(int panel) { return find_panel(panel) ? 1 : 0; }

// Counts every panel the state holds, shown or hidden.
int ui_test_panel_count(void) { return static_cast<int>(state().panels.size()); }

int ui_test_value(int panel, int control, double *value)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // A null output pointer is reported as UIE_WRONG_TYPE, the same code as a control that holds
    // no number.
    if (!value || !holds_number(*c))
        return UIE_WRONG_TYPE;
    *value = c->value;
    return 0;
}

// Reads the text as the widget displays it, chosen by style. Any style not listed returns
// UIE_WRONG_TYPE.
int ui_test_text(int panel, int control, char *text, std::size_t size)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    QWidget *w = c->widget;
    QString shown;
    switch (c->style) {
    case CTRL_NUMERIC: shown = static_cast<NumericBox *>(w)->text(); break;
    case CTRL_STRING: shown = static_cast<TextEntry *>(w)->text(); break;
    case CTRL_TEXT_BOX: shown = static_cast<TextBox *>(w)->toPlainText(); break;
    case CTRL_TEXT_MSG: shown = static_cast<QLabel *>(w)->text(); break;
    case CTRL_COMMAND_BUTTON:
    // Line breaks in button captions become spaces, so "Start\nnow" reads as "Start now".
    case CTRL_TOGGLE_BUTTON: shown = static_cast<QPushButton *>(w)->text().replace('\n', ' '); break;
    case CTRL_CHECK_BOX: shown = static_cast<QCheckBox *>(w)->text(); break;
    case CTRL_RING: shown = static_cast<QComboBox *>(w)->currentText(); break;
    case CTRL_LIST_BOX: {
        auto *item = static_cast<QListWidget *>(w)->currentItem();
        // A list box with no current item yields an empty string.
        shown = item ? item->text() : QString();
        break;
    }
    case CTRL_BINARY_SWITCH:
        // The switch's on or off text is chosen from the widget's own state, not from c->value.
        shown = QString::fromUtf8((static_cast<Switch *>(w)->is_on() ? c->onText : c->offText).c_str());
        break;
    default:
        return UIE_WRONG_TYPE;
    }
    return copy_out(shown, text, size);
}

int ui_test_label(int panel, int control, char *text, std::size_t size)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    // Returns the stored label string, not the text of the label widget.
    return copy_out(QString::fromUtf8(c->label.c_str()), text, size);
}

int ui_test_title(int panel, char *text, std::size_t size)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    return copy_out(p->window->windowTitle(), text, size);
}

// Measures each line on its own, because horizontalAdvance of the whole string does not treat '\n'
// as a break; "ab\nabcd" measures as "abcd".
static int widest_line(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// How far a text that starts at the left of `area` may run to the right before it meets another
// control or its label, the frame around it, or the panel's edge.
static int room_to_the_right(const Panel &p, const Control &self, QRect area)
{
    constexpr int kGap = 4;
    // Room starts as the distance from the text's left edge to the panel's right edge and only
    // shrinks from there. With a panel width of 300 and a text starting at 100, a button at 180 in
    // the same band cuts the room to 180 - 4 - 100 = 76.
    int room = p.width - area.left();
    // What starts further left and runs into the text is the other text's fault, and is told there.
    QRect band(area.left() + 1, area.top(), p.width, area.height());
    // Only rectangles that start strictly right of the text count, so neighbours that start at the
    // same x or further left never limit it.
    auto to_the_right = [&](const QRect &r) { return r.left() > area.left() && r.intersects(band); };
    for (const auto &[id, other] : p.controls) {
        // Both the widget and the label widget of every other control are checked. The control's
        // own pieces and any hidden widgets are skipped.
        for (QWidget *w : {static_cast<QWidget *>(other->widget), static_cast<QWidget *>(other->labelWidget)}) {
            if (!w || w->isHidden() || w == self.widget || w == self.labelWidget)
                continue;
            QRect r = w->geometry();
            if (other->style == CTRL_DECORATION && w == other->widget) {
                // A frame whose rectangle holds the text's top-left corner encloses the text, so
                // the limit is the frame's right edge minus kFrameTitleMargin. A frame lying
                // further right counts like any other neighbour.
                if (r.contains(area.topLeft()))
                    room = std::min(room, r.right() - kFrameTitleMargin - area.left());
                else if (to_the_right(r))
                    room = std::min(room, r.left() - kGap - area.left());
            } else if (to_the_right(r)) {
                room = std::min(room, r.left() - kGap - area.left());
            }
        }
    }
    return room;
}

// Where a text of `lines` lines, `width` wide, stands when drawn in `area` with `alignment`.
static QRect drawn_extent(const QRect &area, Qt::Alignment alignment, int width, const QFontMetrics &fm, int lines)
{
    // For example, a 40-pixel text centred in an area 100 wide starting at x 0 is placed at x 30.
    return QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(width, lines * fm.height()), area);
}

// Lists each non-blank text of a control, or the panel title when control is 0, with the width it
// needs, the room it has and where it is drawn. The list is cleared first, and a hidden control or
// one without a widget returns 0 with no entries.
int ui_test_shown_texts(int panel, int control, std::vector<UiTestShownText> &texts)
{
    texts.clear();
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // Whitespace-only texts are skipped and line breaks are flattened to spaces. The extent
    // defaults to an empty rectangle, which is what the title entry gets.
    auto add = [&texts](const std::string &what, QString text, int needed, int room, QRect extent = {}) {
        if (text.trimmed().isEmpty())
            return;
        texts.push_back({what, text.replace('\n', ' ').toStdString(), needed, room, extent.left(), extent.top(),
                         extent.width(), extent.height()});
    };
    // Counts line breaks plus one, so "a\nb" has 2 lines.
    auto lines = [](const QString &text) { return static_cast<int>(text.count('\n')) + 1; };
    if (control == 0) {
        QString title = p->window->windowTitle();
        // The title's room is the panel width less kTitleBarAllowance, and its needed width comes
        // from title_text_width.
        add("title", title, title_text_width(title.toStdString()), p->width - kTitleBarAllowance);
        return 0;
    }
    Control *c = find_control(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    QWidget *w = c->widget;
    if (!w || w->isHidden())
        return 0;
    if (QLabel *l = c->labelWidget; l && !l->isHidden()) {
        // Beside its control the label has its own width, or the panel's edge; above it, it runs
        // on until it meets a neighbour.
        int room = !c->labelLeft ? room_to_the_right(*p, *c, l->geometry())
                   : c->labelWidth > 0 ? c->labelWidth
                                       : c->left - kLabelGap;
        int needed = widest_line(l->fontMetrics(), l->text());
        add("label", l->text(), needed, room,
            drawn_extent(l->geometry(), l->alignment(), needed, l->fontMetrics(), lines(l->text())));
    }
    QFontMetrics fm(w->font());
    const QRect body = w->geometry();
    switch (c->style) {
    case CTRL_COMMAND_BUTTON:
    case CTRL_TOGGLE_BUTTON: {
        QString text = static_cast<QPushButton *>(w)->text();
        // Drawn in the font the button took, which may be smaller than the description's.
        add("text", text, widest_line(QFontMetrics(control_font(*c)), text), c->width - kButtonTextMargin,
            drawn_extent(body, Qt::AlignCenter, widest_line(fm, text), fm, lines(text)));
        break;
    }
    case CTRL_CHECK_BOX: {
        QString text = static_cast<QCheckBox *>(w)->text();
        // A check box's text needs the indicator width and the label spacing on top of its own
        // width: with an indicator of 13 and a spacing of 4, a 60-pixel text needs 77.
        int box = w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                  w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        int needed = fm.horizontalAdvance(text) + box;
        add("text", text, needed, c->width, drawn_extent(body, Qt::AlignLeft | Qt::AlignVCenter, needed, fm, 1));
        break;
    }
    case CTRL_BINARY_SWITCH:
        // The off and on texts are joined for the report. The needed width is what the switch
        // itself reports, measured against the control width and the whole body rectangle.
        add("state texts", QString::fromUtf8((c->offText + " / " + c->onText).c_str()),
            static_cast<Switch *>(w)->needed_width(), c->width, body);
        break;
    case CTRL_TEXT_MSG: {
        auto *label = static_cast<QLabel *>(w);
        QString text = label->text();
        int needed = widest_line(fm, text);
        // A message sized to its text grows until it meets a neighbour.
        add("text", text, needed, c->sizeToText ? room_to_the_right(*p, *c, body) : c->width,
            drawn_extent(body, label->alignment(), needed, fm, lines(text)));
        break;
    }
    case CTRL_RING: {
        auto *combo = static_cast<QComboBox *>(w);
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.frame = combo->hasFrame();
        // The edit field rectangle is given relative to the combo box, so it is moved by the
        // body's top-left into panel coordinates. Every item is checked, not just the current one,
        // since any of them can be shown, and the room of width - 2 matches the one-pixel inset.
        QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // The style draws the current item one pixel inside the field on either side.
        QRect inside = field.translated(body.topLeft()).adjusted(1, 0, -1, 0);
        for (int i = 0; i < combo->count(); ++i) {
            int needed = fm.horizontalAdvance(combo->itemText(i));
            add("item " + std::to_string(i), combo->itemText(i), needed, field.width() - 2,
                drawn_extent(inside, Qt::AlignLeft | Qt::AlignVCenter, needed, fm, 1));
        }
        break;
    }
    case CTRL_DECORATION: {
        QString text = static_cast<QGroupBox *>(w)->title();
        int needed = fm.horizontalAdvance(text);
        // A frame title needs kFrameTitleMargin of space on each side and is drawn that far in
        // from the frame's left edge, at the frame's top.
        add("text", text, needed, c->width - 2 * kFrameTitleMargin,
            QRect(body.left() + kFrameTitleMargin, body.top(), needed, fm.height()));
        break;
    }
    case CTRL_TABLE: {
        auto *table = static_cast<QTableWidget *>(w);
        QHeaderView *header = table->horizontalHeader();
        // The header margin applies on both sides of the section text, so it is doubled and added
        // to the needed width.
        int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // mapTo gives the header's offset inside the table, and the body's top-left then turns
        // that into panel coordinates. sectionViewportPosition allows for horizontal scrolling;
        // columns are reported from 1, and columns without a header item are skipped.
        const QPoint origin = header->mapTo(table, QPoint(0, 0)) + body.topLeft();
        for (int i = 0; i < table->columnCount(); ++i)
            if (QTableWidgetItem *item = table->horizontalHeaderItem(i)) {
                int needed = widest_line(header->fontMetrics(), item->text());
                QRect section(origin.x() + header->sectionViewportPosition(i), origin.y(), table->columnWidth(i),
                              header->height());
                add("column " + std::to_string(i + 1), item->text(), needed + margin, table->columnWidth(i),
                    drawn_extent(section, Qt::AlignCenter, needed, header->fontMetrics(), lines(item->text())));
            }
        break;
    }
    default:
        break;
    }
    return 0;
}

int ui_test_table_view(int panel, int control, UiTestTableView &view)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (c->style != CTRL_TABLE)
        return UIE_WRONG_TYPE;
    auto *table = static_cast<QTableWidget *>(c->widget.data());
    // The table lays itself out, and shows or hides its scroll bars, from the event loop.
    QApplication::processEvents();
    // length is the total width of all the header sections, which can exceed the viewport's width.
    view.columnsWidth = table->horizontalHeader()->length();
    view.shownWidth = table->viewport()->width();
    // isVisibleTo asks whether the scroll bar is shown relative to the table itself, so the answer
    // holds even while the panel is hidden.
    view.horizontalScrollBar = table->horizontalScrollBar()->isVisibleTo(table);
    return 0;
}

// Takes 1-based column and row numbers. An index outside the table, or a cell that has no item,
// sets UIE_INVALID_INDEX.
static QTableWidgetItem *shown_cell(int panel, int control, int column, int row, int &rc)
{
    Panel *p;
    Control *c;
    rc = lookup(panel, control, p, c);
    if (rc)
        return nullptr;
    if (c->style != CTRL_TABLE) {
        rc = UIE_WRONG_TYPE;
        return nullptr;
    }
    auto *t = static_cast<QTableWidget *>(c->widget.data());
    QTableWidgetItem *item = t ? t->item(row - 1, column - 1) : nullptr;
    if (!item)
        rc = UIE_INVALID_INDEX;
    return item;
}

int ui_test_cell_text(int panel, int control, int column, int row, char *text, std::size_t size)
{
    int rc = 0;
    QTableWidgetItem *item = shown_cell(panel, control, column, row, rc);
    return item ? copy_out(item->text(), text, size) : rc;
}

int ui_test_cell_value(int panel, int control, int column, int row, double *value)
{
    int rc = 0;
    if (!shown_cell(panel, control, column, row, rc))
        return rc;
    if (!value)
        return UIE_INVALID_VALUE;
    Control *c = find_control(panel, control);
    // The number comes from the stored cell, not from the text the table widget shows.
    const TableCell &cell = c->cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    // Only cells in a numeric column have a value; any other column returns UIE_WRONG_TYPE.
    if (c->columns[static_cast<std::size_t>(column - 1)].cellType != VAL_CELL_NUMERIC)
        return UIE_WRONG_TYPE;
    *value = cell.number;
    return 0;
}

int ui_test_menu_name(int panel, int menuItem, char *text, std::size_t size)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    MenuBar *bar = find_menu_bar(p->menuBar);
    if (!bar)
        return UIE_INVALID_MENU;
    // Unlike ui_test_pick_menu, this also accepts items that are menus and gives their names.
    auto it = bar->items.find(menuItem);
    if (it == bar->items.end())
        return UIE_INVALID_MENU;
    return copy_out(it->second.action->text(), text, size);
}

int ui_test_timer_state(int panel, int control, int *enabled, double *interval)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (c->style != CTRL_TIMER)
        return UIE_WRONG_TYPE;
    // Either output pointer may be null, and that field is then skipped.
    if (enabled)
        *enabled = c->enabled ? 1 : 0;
    if (interval)
        *interval = c->interval;
    return 0;
}

static const Plot *plot_at(int panel, int control, int index, int &rc)
{
    Panel *p;
    Control *c;
    rc = lookup(panel, control, p, c);
    if (rc)
        return nullptr;
    if (c->style != CTRL_GRAPH) {
        rc = UIE_WRONG_TYPE;
        return nullptr;
    }
    // Plot indexes are 0-based, unlike the 1-based table cells.
    if (index < 0 || index >= static_cast<int>(c->plots.size())) {
        rc = UIE_INVALID_INDEX;
        return nullptr;
    }
    return &c->plots[static_cast<std::size_t>(index)];
}

int ui_test_plot_count(int panel, int control)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (c->style != CTRL_GRAPH)
        return UIE_WRONG_TYPE;
    return static_cast<int>(c->plots.size());
}

// Works out where the first horizontal axis places its ticks and writes up to `max` of them. The
// return value is the full count, so a caller can see when the buffer was too small.
int ui_test_x_ticks(int panel, int control, double *ticks, int max, int *wholeLabels)
{
    Panel *p;
    Control *c;
    if (int rc = lookup(panel, control, p, c))
        return rc;
    if (c->style != CTRL_GRAPH || !c->chart)
        return UIE_WRONG_TYPE;
    auto axes = c->chart->axes(Qt::Horizontal);
    if (axes.isEmpty())
        return UIE_WRONG_TYPE;
    auto *x = static_cast<QValueAxis *>(axes.first());
    std::vector<double> at;
    if (x->tickType() == QValueAxis::TicksDynamic && x->tickInterval() > 0) {
        // The first tick is the anchor stepped back by whole intervals to the lowest tick at or
        // above the minimum: with anchor 5, interval 2 and minimum 0, floor(2.5) = 2 gives a first
        // tick of 1.
        double first = x->tickAnchor() - std::floor((x->tickAnchor() - x->min()) / x->tickInterval()) * x->tickInterval();
        // The 1e-9 slack keeps a tick that lands on the maximum from being lost to rounding, and
        // the loop stops at 10000 ticks.
        for (double v = first; v <= x->max() + 1e-9 && at.size() < 10000; v += x->tickInterval())
            at.push_back(v);
    } else {
        for (int i = 0; i < x->tickCount(); ++i)
            at.push_back(x->min() + (x->max() - x->min()) * i / std::max(1, x->tickCount() - 1));
    }
    if (wholeLabels)
        *wholeLabels = x->labelFormat() == "%d";
    for (int i = 0; i < max && i < static_cast<int>(at.size()); ++i)
        ticks[i] = at[static_cast<std::size_t>(i)];
    return static_cast<int>(at.size());
}

int ui_test_plot_points(int panel, int control, int index, double *y, int max)
{
    int rc = 0;
    const Plot *plot = plot_at(panel, control, index, rc);
    if (!plot)
        return rc;
    int n = static_cast<int>(plot->y.size());
    // Passing a null y just returns the number of points.
    for (int i = 0; y && i < n && i < max; ++i)
        y[i] = plot->y[static_cast<std::size_t>(i)];
    return n;
}

int ui_test_plot_color(int panel, int control, int index)
{
    int rc = 0;
    const Plot *plot = plot_at(panel, control, index, rc);
    return plot ? plot->color : rc;
}

int ui_test_grab_panel(int panel, const char *pngPath)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (!pngPath)
        return UIE_INVALID_VALUE;
    // Pending layout and paint work runs first, so the grab shows the panel's current state.
    QCoreApplication::processEvents();
    QPixmap shot = p->window->grab();
    // Every save failure is reported as UIE_FILE_NOT_FOUND, whatever its cause.
    return shot.save(QString::fromUtf8(pngPath), "PNG") ? 0 : UIE_FILE_NOT_FOUND;
}
