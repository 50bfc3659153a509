// Controls: their widgets, values, attributes, rings and list boxes, timers.

#include "platform/ui/ui_internal.h"
#include "platform/ui/ui_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace ui {

// True only for the six integer value types. VAL_FLOAT, VAL_DOUBLE, VAL_STRING and any other
// number give false, which sends coerce and format_number down their floating-point paths.
bool is_integer_type(int dataType)
{
    switch (dataType) {
    case VAL_CHAR: case VAL_UNSIGNED_CHAR: case VAL_SHORT_INTEGER: case VAL_UNSIGNED_SHORT_INTEGER:
    case VAL_INTEGER: case VAL_UNSIGNED_INTEGER:
        return true;
    default:
        return false;
    }
}

// Accepts every number from VAL_CHAR through VAL_STRING inclusive, so it relies on the data type
// constants lying in one run with no gaps.
static bool valid_data_type(int dataType) { return dataType >= VAL_CHAR && dataType <= VAL_STRING; }

// Called only after is_integer_type has passed, so the default branch serves VAL_UNSIGNED_INTEGER.
// Every bound fits exactly in a double, so the comparisons in coerce lose nothing.
static void integer_range(int dataType, double &lo, double &hi)
{
    switch (dataType) {
    case VAL_CHAR: lo = SCHAR_MIN; hi = SCHAR_MAX; break;
    case VAL_UNSIGNED_CHAR: lo = 0; hi = UCHAR_MAX; break;
    case VAL_SHORT_INTEGER: lo = SHRT_MIN; hi = SHRT_MAX; break;
    case VAL_UNSIGNED_SHORT_INTEGER: lo = 0; hi = USHRT_MAX; break;
    case VAL_INTEGER: lo = INT_MIN; hi = INT_MAX; break;
    default: lo = 0; hi = UINT_MAX; break;
    }
}

// Fits a value to a control's data type. An integer type turns NaN into 0, rounds to a whole
// number and holds the result at the type's ends: 300.7 for VAL_UNSIGNED_CHAR becomes 301, then
// 255. VAL_FLOAT rounds a finite in-range value to single precision, and VAL_DOUBLE returns the
// value untouched. For both float types, NaN is returned with its payload.
double coerce(double value, int dataType)
{
    if (std::isnan(value))
        return is_integer_type(dataType) ? 0 : value;
    if (is_integer_type(dataType)) {
        double lo, hi;
        integer_range(dataType, lo, hi);
        // nearbyint follows the current rounding mode, which by default rounds halves to even, so
        // 2.5 gives 2 and 3.5 gives 4, and it never raises the inexact exception as rint may.
        value = std::nearbyint(value);
        return value < lo ? lo : value > hi ? hi : value;
    }
    // A number beyond the single range is held as it is, not clamped to the largest single, so
    // that the program can tell it does not fit; infinities are singles like any other.
    if (dataType == VAL_FLOAT && std::fabs(value) <= std::numeric_limits<float>::max())
        return static_cast<double>(static_cast<float>(value));
    return value;
}

// Widens a single to a double, keeping a NaN's sign and payload where a plain conversion need not.
// The sign moves from bit 31 to bit 63, the exponent is set to all ones, and the 23 fraction bits
// go to the top of the 52-bit fraction. For example, 0x7FC00001 becomes 0x7FF8000020000000, which
// narrow_to_single turns back into 0x7FC00001.
double widen_single(float value)
{
    if (!std::isnan(value))
        return value;
    const uint32_t single = std::bit_cast<uint32_t>(value);
    const uint64_t sign = static_cast<uint64_t>(single & 0x80000000u) << 32;
    const uint64_t payload = static_cast<uint64_t>(single & 0x007FFFFFu) << 29;
    return std::bit_cast<double>(sign | 0x7FF0000000000000ull | payload);
}

// Narrows a double to a single, as the inverse of widen_single. A NaN keeps its sign and the top
// 23 fraction bits, and the low 29 bits are dropped. A finite number beyond the single range
// becomes an infinity of its sign, and any other number rounds to the nearest single.
float narrow_to_single(double value)
{
    if (std::isnan(value)) {
        const uint64_t wide = std::bit_cast<uint64_t>(value);
        uint32_t single = static_cast<uint32_t>(wide >> 32) & 0x80000000u;
        uint32_t payload = static_cast<uint32_t>(wide >> 29) & 0x007FFFFFu;
        // A payload wholly below the single's bits would leave an infinity.
        single |= 0x7F800000u | (payload ? payload : 0x00400000u);
        // For example, 0x7FF0000000000001 has nothing in the upper fraction bits, so it comes out
        // as 0x7FC00000 rather than as infinity.
        return std::bit_cast<float>(single);
    }
    // Converting a double outside the float range with static_cast is undefined in C++, so such
    // magnitudes are mapped here. They include values that coerce left unclamped for VAL_FLOAT.
    // Infinities also take this branch and come out unchanged.
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// These three styles hold text in Control::text instead of a number. create_control gives them
// VAL_STRING, and the text overloads of SetCtrlVal and GetCtrlVal accept only them.
bool is_text_style(int style)
{
    return style == CTRL_STRING || style == CTRL_TEXT_BOX || style == CTRL_TEXT_MSG;
}

// Decides whether the numeric value calls (SetCtrlVal, GetCtrlVal, DefaultCtrl, ATTR_CTRL_VAL) may
// touch Control::value. Tables, graphs, timers and decorations hold no value. Neither does a text
// style or any control whose data type has been made VAL_STRING.
bool holds_number(const Control &c)
{
    switch (c.style) {
    case CTRL_TABLE: case CTRL_GRAPH: case CTRL_TIMER: case CTRL_DECORATION:
        return false;
    default:
        return !is_text_style(c.style) && c.dataType != VAL_STRING;
    }
}

// Only rings and list boxes carry an items list, so every list call and ATTR_NUM_ITEMS or
// ATTR_CTRL_INDEX goes through this check.
static bool is_list_style(int style) { return style == CTRL_RING || style == CTRL_LIST_BOX; }
// For these styles set_number forces the value to onValue or offValue, and only they accept
// ATTR_ON_VALUE and ATTR_OFF_VALUE.
static bool is_two_state(int style)
{
    return style == CTRL_CHECK_BOX || style == CTRL_TOGGLE_BUTTON || style == CTRL_BINARY_SWITCH ||
           style == CTRL_ROUND_LED || style == CTRL_SQUARE_LED;
}
// Controls whose label is their own text rather than a caption beside them.
static bool label_is_own_text(int style)
{
    // build_widget creates no separate QLabel for these styles. render writes their label into the
    // widget itself, or ignores it for a timer or a text message.
    return style == CTRL_COMMAND_BUTTON || style == CTRL_CHECK_BOX || style == CTRL_TOGGLE_BUTTON ||
           style == CTRL_TEXT_MSG || style == CTRL_DECORATION || style == CTRL_TIMER ||
           style == CTRL_PICTURE_BUTTON;
}

// Unpacks a colour held as 0xRRGGBB; any bits above the low 24 are ignored. render calls this only
// for colours of 0 or more, since a negative colour means "use the palette's default".
static QColor rgb(int color) { return QColor((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff); }

// Finds the first item whose value compares equal to the control's value. With duplicate values
// the earliest item wins. It returns -1 when nothing matches, which is always the case for a NaN
// value. Widgets given -1 show no selection.
static int item_index(const Control &c)
{
    for (std::size_t i = 0; i < c.items.size(); ++i)
        if (c.items[i].value == c.value)
            return static_cast<int>(i);
    return -1;
}

// An integer type truncates toward zero through long long. Any other type prints in fixed notation
// with the precision held to 0..15, so 3.14159 at precision 2 gives "3.14" and precision 20 acts
// as 15.
std::string format_number(double value, int dataType, int precision)
{
    if (is_integer_type(dataType))
        return QString::number(static_cast<long long>(value)).toStdString();
    return QString::number(value, 'f', precision < 0 ? 0 : precision > 15 ? 15 : precision).toStdString();
}

// ---- Model to widget ------------------------------------------------------------------------

// A caption in another language may be longer than the button the panel gives it: it goes on two
// lines where the button is tall enough, else into a smaller type, but is never cut.
static void fit_caption(QPushButton *button, QFont &font, int width, int height)
{
    // The text was just set from the label by render. A two-line split made here is therefore
    // worked out again from the one-line label on every render.
    QString text = button->text();
    QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return;
    // A split is tried only when two line spacings plus 4 px fit in the button's height. For
    // example, "Start measurement" splits at the space at index 5, the one nearest its middle
    // (index 8), into "Start" and "measurement".
    if (height >= 2 * fm.lineSpacing() + 4) {
        int best = -1;
        for (int i = 0; i < text.size(); ++i)
            if (text[i] == ' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2)))
                best = i;
        // best > 0 leaves out a text with no space, and also one whose only space is its first
        // character.
        if (best > 0) {
            QString first = text.left(best), second = text.mid(best + 1);
            if (fm.horizontalAdvance(first) <= width && fm.horizontalAdvance(second) <= width) {
                button->setText(first + "\n" + second);
                return;
            }
        }
    }
    // The font is shrunk by half a point at a time and never below 7 points. It is the caller's
    // font object, and render applies it to the widget right after this call.
    while (font.pointSizeF() > 7 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPointSizeF(font.pointSizeF() - 0.5);
}

// Returns an empty pixmap for an empty name or an image the icon cannot load, so the picture shows
// nothing. The name is looked up through resolve_file first.
static QPixmap load_picture(const std::string &file, QSize size)
{
    if (file.empty())
        return {};
    QIcon icon(QString::fromStdString(resolve_file(file.c_str())));
    if (icon.isNull())
        return {};
    // An icon that lists fixed sizes is drawn at the size actualSize picks for the request;
    // otherwise the request itself is used. boundedTo keeps the result no larger than the
    // control's area.
    QSize available = icon.availableSizes().isEmpty() ? size : icon.actualSize(size);
    return icon.pixmap(available.boundedTo(size));
}

// What a numeric box shows in place of its number: nothing for an indicator that nothing has
// been put into yet, and a name for what a spin box holds no number for.
static std::optional<QString> stand_in(const Control &c)
{
    // The checks run in this order, so an indicator that has never been set shows blank even when
    // its value is NaN or infinite.
    if (c.mode == VAL_INDICATOR && !c.valueSet)
        return QString();
    if (std::isnan(c.value))
        return QStringLiteral("NaN");
    if (std::isinf(c.value))
        return c.value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    return std::nullopt;
}

// How far from 0 a numeric box's entry and steps reach: for a float or double box every finite
// number of its type, so that the number typed or stepped to is the one it takes; for an integer
// box 1e15, beyond the end of every integer type, a number past that end then held at the end.
static double entry_reach(int dataType)
{
    // Used by render to bound a numeric box's range. For example, a VAL_FLOAT box with a minimum
    // of -1e300 and a maximum of 10 gets the range -3.4e38 to 10.
    switch (dataType) {
    case VAL_FLOAT: return std::numeric_limits<float>::max();
    case VAL_DOUBLE: return std::numeric_limits<double>::max();
    default: return 1e15;
    }
}

QFont control_font(const Control &c)
{
    // Starts from the application font each time. A point size of 0 or less keeps the
    // application's size. Bold is always set from the control, so false also clears any bold the
    // application font had.
    QFont font = QApplication::font();
    if (c.pointSize > 0)
        font.setPointSize(c.pointSize);
    font.setBold(c.bold);
    return font;
}

void render(Control &c)
{
    // A control without a widget of its own, such as a timer, has nothing to show.
    QWidget *w = c.widget;
    if (!w)
        return;
    // Blocks the widget's Qt signals while the model is written in. Calls such as setCurrentRow
    // would otherwise emit currentRowChanged and feed the program's own change back into
    // user_pick_item as if the user had made it.
    QSignalBlocker blocker(w);
    QString label = QString::fromUtf8(c.label.c_str());
    switch (c.style) {
    case CTRL_NUMERIC: {
        auto *box = static_cast<NumericBox *>(w);
        bool integer = is_integer_type(c.dataType);
        // Integer boxes show no decimals; all other boxes use the control's precision.
        box->setDecimals(integer ? 0 : c.precision);
        const double reach = entry_reach(c.dataType);
        // The range is the control's own minimum and maximum, cut to what entry_reach allows for
        // its type.
        box->setRange(std::max(c.minValue, -reach), std::min(c.maxValue, reach));
        box->setSingleStep(c.increment);
        box->show_value(c.value, stand_in(c));
        // An indicator box is read-only, has no arrows and takes no focus, so the Tab key passes
        // over it.
        bool indicator = c.mode == VAL_INDICATOR;
        box->setReadOnly(indicator);
        box->setButtonSymbols(indicator ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
        box->setFocusPolicy(indicator ? Qt::NoFocus : Qt::StrongFocus);
        break;
    }
    case CTRL_STRING: {
        auto *entry = static_cast<TextEntry *>(w);
        QString text = QString::fromUtf8(c.text.c_str());
        // The text is compared first because setText moves the cursor and clears the entry's undo
        // history even when the text is the same.
        if (entry->text() != text)
            entry->setText(text);
        // A maxLength of 0 means no limit was set, and the entry then uses 32767.
        entry->setMaxLength(c.maxLength > 0 ? c.maxLength : 32767);
        entry->setEchoMode(c.masked ? QLineEdit::Password : QLineEdit::Normal);
        entry->setReadOnly(c.mode == VAL_INDICATOR);
        break;
    }
    case CTRL_TEXT_BOX: {
        auto *box = static_cast<TextBox *>(w);
        QString text = QString::fromUtf8(c.text.c_str());
        if (box->toPlainText() != text)
            box->setPlainText(text);
        box->setReadOnly(c.mode == VAL_INDICATOR);
        break;
    }
    case CTRL_TEXT_MSG:
        static_cast<QLabel *>(w)->setText(QString::fromUtf8(c.text.c_str()));
        break;
    case CTRL_COMMAND_BUTTON:
        static_cast<QPushButton *>(w)->setText(label);
        break;
    case CTRL_TOGGLE_BUTTON: {
        auto *button = static_cast<QPushButton *>(w);
        // The button is on only when the value equals onValue exactly; any other value shows it as
        // off.
        bool on = c.value == c.onValue;
        button->setChecked(on);
        // A non-empty label always stays on the button. An empty label lets the button show onText
        // or offText to match its state.
        button->setText(label.isEmpty() ? QString::fromUtf8((on ? c.onText : c.offText).c_str()) : label);
        break;
    }
    case CTRL_CHECK_BOX: {
        auto *box = static_cast<QCheckBox *>(w);
        box->setChecked(c.value == c.onValue);
        box->setText(label);
        break;
    }
    case CTRL_ROUND_LED:
    case CTRL_SQUARE_LED:
        static_cast<Led *>(w)->set(c.value == c.onValue, c.onColor);
        break;
    case CTRL_BINARY_SWITCH:
        static_cast<Switch *>(w)->set(c.value == c.onValue, c.offText, c.onText);
        break;
    case CTRL_PICTURE:
        static_cast<QLabel *>(w)->setPixmap(load_picture(c.imageFile, QSize(c.width, c.height)));
        break;
    case CTRL_PICTURE_BUTTON: {
        auto *button = static_cast<QToolButton *>(w);
        // The icon is asked for 6 px less than the control in each dimension. The icon size is
        // then set to the pixmap's real size, so a smaller bitmap is not stretched.
        QPixmap pixmap = load_picture(c.imageFile, QSize(c.width - 6, c.height - 6));
        button->setIcon(QIcon(pixmap));
        button->setIconSize(pixmap.size());
        button->setText(label);
        break;
    }
    case CTRL_RING: {
        auto *combo = static_cast<QComboBox *>(w);
        // Every change to the items bumps itemsVersion, so the combo's entries are rebuilt only
        // when the list changed since it was last shown. Otherwise only the selection below is
        // refreshed.
        if (c.shownItemsVersion != c.itemsVersion) {
            combo->clear();
            for (const ListItem &item : c.items)
                combo->addItem(QString::fromUtf8(item.label.c_str()));
            c.shownItemsVersion = c.itemsVersion;
        }
        // Selects the item that matches the value; when no item matches, -1 leaves the combo with
        // no current entry.
        combo->setCurrentIndex(item_index(c));
        break;
    }
    case CTRL_LIST_BOX: {
        auto *list = static_cast<QListWidget *>(w);
        if (c.shownItemsVersion != c.itemsVersion) {
            list->clear();
            for (const ListItem &item : c.items)
                list->addItem(QString::fromUtf8(item.label.c_str()));
            c.shownItemsVersion = c.itemsVersion;
        }
        // As with the ring, -1 clears the current row when no item's value matches.
        list->setCurrentRow(item_index(c));
        break;
    }
    case CTRL_TABLE:
        render_table(c);
        break;
    case CTRL_GRAPH:
        render_graph(c);
        break;
    case CTRL_DECORATION:
        static_cast<QGroupBox *>(w)->setTitle(label);
        break;
    default:
        break;
    }
    // The font is worked out after the switch, so that fit_caption measures the caption the switch
    // has just set.
    QFont font = control_font(c);
    if ((c.style == CTRL_COMMAND_BUTTON || c.style == CTRL_TOGGLE_BUTTON) && c.width > 0)
        fit_caption(static_cast<QPushButton *>(w), font, c.width - kButtonTextMargin, c.height);
    w->setFont(font);
    // The palette is rebuilt from the application palette on every render. Setting a colour back
    // to a negative number therefore restores the default colour.
    QPalette palette = QApplication::palette();
    if (c.textColor >= 0) {
        palette.setColor(QPalette::WindowText, rgb(c.textColor));
        palette.setColor(QPalette::Text, rgb(c.textColor));
        palette.setColor(QPalette::ButtonText, rgb(c.textColor));
    }
    if (c.backColor >= 0) {
        palette.setColor(QPalette::Base, rgb(c.backColor));
        palette.setColor(QPalette::Window, rgb(c.backColor));
        // Without autoFillBackground, a plain widget does not paint its Window colour, so the back
        // colour would not appear.
        w->setAutoFillBackground(true);
    }
    w->setPalette(palette);
    // Dimming disables both the widget and its caption label.
    w->setEnabled(!c.dimmed);
    if (c.labelWidget) {
        c.labelWidget->setText(label);
        c.labelWidget->setEnabled(!c.dimmed);
    }
}

void place(Panel &panel, Control &c)
{
    (void)panel;
    QWidget *w = c.widget;
    if (!w)
        return;
    // A text message sized to its text lets Qt size it, then copies the size back into the model,
    // so ATTR_WIDTH and ATTR_HEIGHT report what is shown.
    if (c.style == CTRL_TEXT_MSG && c.sizeToText) {
        w->adjustSize();
        c.width = w->width();
        c.height = w->height();
    }
    w->setGeometry(c.left, c.top, c.width, c.height);
    w->setVisible(c.visible);
    // A decoration is sent below its siblings, so that controls placed over it stay on top and
    // still take clicks.
    if (c.style == CTRL_DECORATION)
        w->lower();
    if (QLabel *l = c.labelWidget) {
        QFontMetrics fm(l->font());
        // Adds 2 px to the measured text width.
        int textWidth = fm.horizontalAdvance(l->text()) + 2;
        if (c.labelLeft) {
            int width = c.labelWidth > 0 ? c.labelWidth : textWidth;
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A left label is right-aligned and ends kLabelGap px before the control. Its height
            // is capped at 40, so a tall control such as a list box keeps its caption level with
            // its top part. For example, with the control at left 200 and a label 60 wide, the
            // label starts at 140 - kLabelGap.
            l->setGeometry(c.left - width - kLabelGap, c.top, width, c.height > 0 ? std::min(c.height, 40) : fm.height());
        } else {
            l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
            // A label above the control sits with its bottom 2 px over the control's top. It is at
            // least as wide as the control.
            l->setGeometry(c.left, c.top - fm.height() - 2, std::max(textWidth, c.width), fm.height());
        }
        // Visibility is worked out again from the control and the label text each time. This
        // overrides any earlier ATTR_LABEL_VISIBLE once the control is placed again.
        l->setVisible(c.visible && !l->text().isEmpty());
    }
}

// ---- Widget to model (the user) --------------------------------------------------------------

void user_set_number(int panel, int control, double value, bool commitAnyway)
{
    // Takes a number entered by the user. Input is dropped when control_takes_input refuses it.
    // The value is coerced and, for a numeric box, held in its range, then shown again: 7.6 typed
    // into a VAL_INTEGER box is stored and shown as 8. EVENT_VAL_CHANGED goes out only on a real
    // change, before the commit. A commit goes out on a change or when commitAnyway is set (Enter,
    // list picks, toggles).
    Control *c = find_control(panel, control);
    Panel *p = find_panel(panel);
    if (!c || !p || !control_takes_input(*p, *c))
        return;
    double v = coerce(value, c->dataType);
    if (c->style == CTRL_NUMERIC)
        v = std::clamp(v, c->minValue, c->maxValue);
    // An unchanged commit leaves the value as it was, bit for bit (a NaN's payload included).
    bool changed = v != c->value && !(std::isnan(v) && std::isnan(c->value));
    if (changed)
        c->value = v;
    // valueSet is set even when the value did not change, since the user has now committed one.
    c->valueSet = true;
    // Rendering comes before the events, so a callback that reads the widget sees the coerced
    // value.
    render(*c);
    if (changed)
        send_control_event(panel, control, EVENT_VAL_CHANGED);
    if (changed || commitAnyway)
        send_commit(panel, control);
}

void user_set_text(int panel, int control, const std::string &text, bool commitAnyway, int cause)
{
    // Stores the user's text as it is, with no length cut here: the entry's own maxLength limits
    // typing. There is no render, because the widget already shows this text. cause tells
    // send_commit whether Enter or a loss of focus ended the entry.
    Control *c = find_control(panel, control);
    Panel *p = find_panel(panel);
    if (!c || !p || !control_takes_input(*p, *c))
        return;
    bool changed = text != c->text;
    c->text = text;
    if (changed)
        send_control_event(panel, control, EVENT_VAL_CHANGED);
    if (changed || commitAnyway)
        send_commit(panel, control, 0, 0, cause);
}

void user_pick_item(int panel, int control, int index)
{
    // Ignores rows outside the list, such as the -1 a list reports when it loses its current row.
    // The commit is forced, so picking the same item again still commits. control_takes_input is
    // checked inside user_set_number.
    Control *c = find_control(panel, control);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return;
    user_set_number(panel, control, c->items[static_cast<std::size_t>(index)].value, true);
}

void user_toggle(int panel, int control, bool on)
{
    // Maps the widget's new state to onValue or offValue and always commits, even when the value
    // was already that.
    Control *c = find_control(panel, control);
    if (!c)
        return;
    user_set_number(panel, control, on ? c->onValue : c->offValue, true);
}

void user_press(int panel, int control)
{
    // A button press changes no value; it only commits, and only when the control takes input.
    Control *c = find_control(panel, control);
    Panel *p = find_panel(panel);
    if (c && p && control_takes_input(*p, *c))
        send_commit(panel, control);
}

void build_widget(Panel &panel, Control &c)
{
    // The handlers below capture the panel handle and control id rather than pointers. Each event
    // looks the control up again, so one that arrives after DiscardCtrl finds nothing.
    QWidget *parent = panel.content;
    int ph = panel.handle, id = c.id;
    QWidget *w = nullptr;
    switch (c.style) {
    case CTRL_NUMERIC: {
        auto *box = new NumericBox(parent);
        box->setAlignment(Qt::AlignRight);
        // With keyboard tracking off, the spin box reports a new value only when entry ends, not
        // at every keystroke.
        box->setKeyboardTracking(false);
        box->on_commit = [ph, id, box](bool enter) {
            Control *c = find_control(ph, id);
            if (!c)
                return;
            // The box shows the value only as its range and precision let it, or by a name: a text
            // the user left as it was given stands for the value itself, bit for bit, and is shown
            // again (a name the user began to edit away comes back).
            user_set_number(ph, id, box->changed_by_user() ? box->value() : c->value, enter);
        };
        w = box;
        break;
    }
    case CTRL_STRING: {
        auto *entry = new TextEntry(parent);
        entry->on_commit = [ph, id, entry](bool enter) {
            // Enter forces a commit even for unchanged text; a loss of focus commits only a
            // change.
            user_set_text(ph, id, entry->text().toStdString(), enter, enter ? UI_COMMIT_ENTER : UI_COMMIT_FOCUS_LOST);
        };
        w = entry;
        break;
    }
    case CTRL_TEXT_BOX: {
        auto *box = new TextBox(parent);
        box->on_commit = [ph, id, box] {
            // A multi-line box commits only on loss of focus, and only when its text changed.
            user_set_text(ph, id, box->toPlainText().toStdString(), false, UI_COMMIT_FOCUS_LOST);
        };
        w = box;
        break;
    }
    case CTRL_TEXT_MSG: {
        auto *label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        w = label;
        break;
    }
    case CTRL_COMMAND_BUTTON: {
        auto *button = new QPushButton(parent);
        // With autoDefault off, the button does not become a dialog's default when it gets focus,
        // so Enter typed elsewhere does not press it.
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, [ph, id] { user_press(ph, id); });
        w = button;
        break;
    }
    case CTRL_TOGGLE_BUTTON: {
        auto *button = new QPushButton(parent);
        button->setCheckable(true);
        // A checkable button's clicked signal carries the new checked state, which becomes the on
        // or off value.
        QObject::connect(button, &QPushButton::clicked, [ph, id](bool on) { user_toggle(ph, id, on); });
        w = button;
        break;
    }
    case CTRL_CHECK_BOX: {
        auto *box = new QCheckBox(parent);
        QObject::connect(box, &QCheckBox::clicked, [ph, id](bool on) { user_toggle(ph, id, on); });
        w = box;
        break;
    }
    case CTRL_ROUND_LED:
    case CTRL_SQUARE_LED:
        w = new Led(parent, c.style == CTRL_ROUND_LED);
        break;
    case CTRL_BINARY_SWITCH: {
        auto *sw = new Switch(parent);
        sw->on_toggle = [ph, id](bool on) { user_toggle(ph, id, on); };
        w = sw;
        break;
    }
    case CTRL_PICTURE: {
        auto *label = new QLabel(parent);
        label->setAlignment(Qt::AlignCenter);
        w = label;
        break;
    }
    case CTRL_PICTURE_BUTTON: {
        auto *button = new QToolButton(parent);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        QObject::connect(button, &QToolButton::clicked, [ph, id] { user_press(ph, id); });
        w = button;
        break;
    }
    case CTRL_RING: {
        auto *combo = new QComboBox(parent);
        // activated is emitted only for a choice the user makes, not for setCurrentIndex, so the
        // program's own selections never commit.
        QObject::connect(combo, &QComboBox::activated, [ph, id](int index) { user_pick_item(ph, id, index); });
        w = combo;
        break;
    }
    case CTRL_LIST_BOX: {
        auto *list = new QListWidget(parent);
        // A row that already matches the model's selection is ignored, so only a real move to
        // another row commits.
        QObject::connect(list, &QListWidget::currentRowChanged, [ph, id](int row) {
            Control *c = find_control(ph, id);
            if (c && row != item_index(*c))
                user_pick_item(ph, id, row);
        });
        w = list;
        break;
    }
    case CTRL_TABLE:
        // Tables and graphs build their own widgets and return here, so this function gives them
        // no caption label.
        build_table(panel, c);
        return;
    case CTRL_GRAPH:
        build_graph(panel, c);
        return;
    case CTRL_DECORATION:
        w = new QGroupBox(parent);
        break;
    case CTRL_TIMER:
        // A timer has no widget and is kept invisible. create_control gives it its QTimer after
        // this call.
        c.visible = false;
        return;
    default:
        return;
    }
    c.widget = w;
    // Styles whose caption is not their own text get a separate label. render fills it and place
    // positions it.
    if (!label_is_own_text(c.style)) {
        c.labelWidget = new QLabel(parent);
        c.labelWidget->setTextFormat(Qt::PlainText);
    }
}

void discard_control_widgets(Control &c)
{
    // The timer is stopped before its deletion is deferred, so no tick fires in between. Its
    // destroyed signal then erases its entry in beats().
    if (c.timer) {
        c.timer->stop();
        c.timer->deleteLater();
        c.timer = nullptr;
    }
    // deleteLater defers deletion to the event loop, so a control discarded from inside one of its
    // widget's own signals is not destroyed while that signal is still running. hide makes it
    // vanish at once.
    if (c.widget) {
        c.widget->hide();
        c.widget->deleteLater();
    }
    if (c.labelWidget) {
        c.labelWidget->hide();
        c.labelWidget->deleteLater();
    }
}

// ---- Timers -------------------------------------------------------------------------------
// A timer keeps its own beat from the moment it was last restarted: re-enabling it resumes that
// beat instead of starting a new interval, and ticks that fell due while the thread was busy
// arrive as one.

struct TimerBeat {
    // The moment the timer's beat is counted from: set when the timer is made and on every
    // restart_beat.
    QElapsedTimer origin;
};
// Maps each live timer to its beat. The map is created on first use, and an entry is erased when
// its QTimer is destroyed, so a later timer at the same address starts with a fresh beat.
static std::map<const QTimer *, TimerBeat> &beats()
{
    static std::map<const QTimer *, TimerBeat> b;
    return b;
}

static int interval_ms(const Control &c)
{
    // The interval is in seconds and QTimer takes whole milliseconds in an int. The result is
    // truncated and held to 1..2e9: 0.25 s gives 250, 0.0125 s gives 12, and 0.0004 s gives 1.
    double ms = c.interval * 1000.0;
    return ms < 1 ? 1 : ms > 2e9 ? 2000000000 : static_cast<int>(ms);
}

static void schedule_next(Control &c)
{
    if (!c.timer || !c.enabled)
        return;
    // Starts the single shot at the next multiple of the period counted from the origin. With a
    // period of 250 and 1010 ms elapsed, it waits 240 and fires at 1250. If the thread was busy
    // until 1760, the next shot comes at 2000, so the ticks due at 1500 and 1750 were delivered as
    // one. The wait is always between 1 and the period.
    qint64 period = interval_ms(c);
    qint64 elapsed = beats()[c.timer].origin.elapsed();
    qint64 remaining = period - elapsed % period;
    c.timer->start(static_cast<int>(remaining));
}

static void restart_beat(Control &c)
{
    // Counts the beat from now. An enabled timer then waits one full interval; a disabled one
    // keeps the new origin for when it is enabled.
    if (!c.timer)
        return;
    beats()[c.timer].origin.start();
    if (c.enabled)
        c.timer->start(interval_ms(c));
}

static void make_timer(Panel &panel, Control &c)
{
    // The timer is parented to the panel's window, so Qt deletes it with the window. Being
    // single-shot, it runs only as schedule_next restarts it, one pending shot at a time.
    c.timer = new QTimer(panel.window);
    c.timer->setSingleShot(true);
    c.timer->setTimerType(Qt::PreciseTimer);
    beats()[c.timer].origin.start();
    QTimer *timer = c.timer;
    QObject::connect(timer, &QObject::destroyed, [timer] { beats().erase(timer); });
    int ph = panel.handle, id = c.id;
    // The tick's callback may discard the control, so it is looked up again before the next shot
    // is scheduled. If it has gone, nothing is scheduled.
    QObject::connect(timer, &QTimer::timeout, [ph, id] {
        send_timer_tick(ph, id);
        if (Control *again = find_control(ph, id))
            schedule_next(*again);
    });
}

void start_or_stop_timer(Control &c)
{
    // Enabling resumes the existing beat through schedule_next; disabling only stops the pending
    // shot and keeps the origin.
    if (!c.timer)
        return;
    if (c.enabled)
        schedule_next(c);
    else
        c.timer->stop();
}

// ---- Creating controls ----------------------------------------------------------------------

static void default_size(Control &c)
{
    // Default sizes derive from the application font: a line is the font height plus 8 px. Buttons
    // are at least 80 px wide, or as wide as their label plus 24 px. Timers and text messages fall
    // to 0 by 0.
    QFontMetrics fm(QApplication::font());
    int line = fm.height() + 8;
    switch (c.style) {
    case CTRL_NUMERIC: c.width = 80; c.height = line; break;
    case CTRL_STRING: c.width = 130; c.height = line; break;
    case CTRL_TEXT_BOX: c.width = 200; c.height = 80; break;
    case CTRL_COMMAND_BUTTON: case CTRL_TOGGLE_BUTTON:
        c.width = std::max(80, fm.horizontalAdvance(QString::fromUtf8(c.label.c_str())) + 24);
        c.height = line + 4;
        break;
    case CTRL_CHECK_BOX: c.width = fm.horizontalAdvance(QString::fromUtf8(c.label.c_str())) + 30; c.height = line; break;
    case CTRL_ROUND_LED: case CTRL_SQUARE_LED: c.width = 18; c.height = 18; break;
    case CTRL_BINARY_SWITCH: c.width = 130; c.height = 24; break;
    case CTRL_PICTURE: case CTRL_PICTURE_BUTTON: c.width = 36; c.height = 36; break;
    case CTRL_RING: c.width = 130; c.height = line + 2; break;
    case CTRL_LIST_BOX: c.width = 130; c.height = 100; break;
    case CTRL_TABLE: c.width = 320; c.height = 140; break;
    case CTRL_GRAPH: c.width = 360; c.height = 220; break;
    case CTRL_DECORATION: c.width = 200; c.height = 100; break;
    default: c.width = 0; c.height = 0; break;
    }
}

static bool valid_style(int style)
{
    // The styles create_control accepts; any other style makes NewCtrl fail with
    // UIE_INVALID_VALUE.
    switch (style) {
    case CTRL_NUMERIC: case CTRL_STRING: case CTRL_TEXT_BOX: case CTRL_TEXT_MSG: case CTRL_COMMAND_BUTTON:
    case CTRL_TOGGLE_BUTTON: case CTRL_CHECK_BOX: case CTRL_ROUND_LED: case CTRL_SQUARE_LED:
    case CTRL_BINARY_SWITCH: case CTRL_PICTURE_BUTTON: case CTRL_RING: case CTRL_LIST_BOX: case CTRL_TABLE:
    case CTRL_GRAPH: case CTRL_PICTURE: case CTRL_TIMER: case CTRL_DECORATION:
        return true;
    default:
        return false;
    }
}

Control *create_control(Panel &panel, int id, int style, const char *label, int top, int left)
{
    // Returns nullptr for an unknown style, an id of 0 or below, or an id already used in the
    // panel.
    if (!valid_style(style) || id <= 0 || panel.controls.count(id))
        return nullptr;
    auto control = std::make_unique<Control>();
    Control &c = *control;
    c.id = id;
    c.style = style;
    c.label = label ? label : "";
    c.top = top;
    c.left = left;
    // The default data types are VAL_STRING for text styles, VAL_DOUBLE for numeric boxes and
    // VAL_INTEGER for all others.
    if (is_text_style(style))
        c.dataType = VAL_STRING;
    else if (style == CTRL_NUMERIC)
        c.dataType = VAL_DOUBLE;
    else
        c.dataType = VAL_INTEGER;
    // These styles start as indicators, as do tables just below.
    if (style == CTRL_ROUND_LED || style == CTRL_SQUARE_LED || style == CTRL_TEXT_MSG || style == CTRL_PICTURE ||
        style == CTRL_DECORATION)
        c.mode = VAL_INDICATOR;
    if (style == CTRL_TABLE)
        c.mode = VAL_INDICATOR;
    // A text message shows its label as its first text.
    if (style == CTRL_TEXT_MSG)
        c.text = c.label;
    default_size(c);
    Control *result = control.get();
    // The control is owned by the panel's map from here on. The pointer returned stays valid until
    // DiscardCtrl erases it.
    panel.controls.emplace(id, std::move(control));
    // The order matters: the widget must exist before render and place, and the timer is made
    // after build_widget.
    build_widget(panel, c);
    if (style == CTRL_TIMER)
        make_timer(panel, c);
    render(c);
    place(panel, c);
    return result;
}

}  // namespace ui

using namespace ui;

// ---- Public calls ---------------------------------------------------------------------------

int NewCtrl(int panel, int controlStyle, const char *label, int top, int left)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // The new id is one above the highest in use, or 1 for an empty panel. Ids {1, 2, 5} give 6,
    // so gaps are never refilled. Discarding the highest control lets its id be given out again.
    int id = p->controls.empty() ? 1 : p->controls.rbegin()->first + 1;
    Control *c = create_control(*p, id, controlStyle, label, top, left);
    if (!c)
        return UIE_INVALID_VALUE;
    // create_control makes the timer but does not start it, so its enabled state is applied here.
    if (c->timer)
        start_or_stop_timer(*c);
    return id;
}

int DiscardCtrl(int panel, int control)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    auto it = p->controls.find(control);
    if (it == p->controls.end())
        return UIE_INVALID_CONTROL;
    // The widgets are scheduled for deletion before the control that points to them is erased.
    discard_control_widgets(*it->second);
    p->controls.erase(it);
    // A panel whose close control was this one is left with none.
    if (p->closeControl == control)
        p->closeControl = 0;
    return 0;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr callback, void *callbackData)
{
    if (!find_panel(panel))
        return UIE_INVALID_PANEL;
    Control *c = find_control(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    // Replaces any earlier callback and data; later events from the control go to these.
    c->callback = callback;
    c->callbackData = callbackData;
    return 0;
}

static int lookup(int panel, int control, Control *&c)
{
    // A bad panel is reported before a bad control. c is set only once the panel is found.
    if (!find_panel(panel))
        return UIE_INVALID_PANEL;
    c = find_control(panel, control);
    return c ? 0 : UIE_INVALID_CONTROL;
}

static void set_number(Control &c, double value)
{
    // The program's own path for setting a value, with no input check and no events. Coercion
    // comes before the two-state rule: with on 1 and off 0, setting 5 gives 1, and setting NaN on
    // an integer control gives 0, which is off.
    double v = coerce(value, c.dataType);
    if (c.style == CTRL_NUMERIC)
        v = std::clamp(v, c.minValue, c.maxValue);
    if (is_two_state(c.style))
        v = v != c.offValue ? c.onValue : c.offValue;
    c.value = v;
    c.valueSet = true;
}

// Changes the value and redraws it but sends no events and no commit; only user input does that.
int SetCtrlVal(int panel, int control, double value)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    if (!holds_number(*c))
        return UIE_WRONG_TYPE;
    set_number(*c, value);
    render(*c);
    return 0;
}

// A float is widened with widen_single so that a NaN's payload reaches the control.
int SetCtrlVal(int panel, int control, float value) { return SetCtrlVal(panel, control, widen_single(value)); }

// Sets a text control's text without events. A null string is rejected, and a string entry with a
// length limit is cut to that many bytes.
int SetCtrlVal(int panel, int control, const char *value)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    if (!is_text_style(c->style))
        return UIE_WRONG_TYPE;
    if (!value)
        return UIE_INVALID_VALUE;
    c->text = value;
    if (c->maxLength > 0 && c->style == CTRL_STRING && c->text.size() > static_cast<std::size_t>(c->maxLength))
        c->text.resize(static_cast<std::size_t>(c->maxLength));
    render(*c);
    // A text message is placed again, so that one sized to its text takes the new size.
    if (Panel *p = find_panel(panel); p && c->style == CTRL_TEXT_MSG)
        place(*p, *c);
    return 0;
}

// Shared by every numeric GetCtrlVal through get_as: it checks the panel, the control and that the
// control holds a number.
static int get_number(int panel, int control, double &value)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    if (!holds_number(*c))
        return UIE_WRONG_TYPE;
    value = c->value;
    return 0;
}

template <typename T> static int get_as(int panel, int control, T *out)
{
    if (!out)
        return UIE_INVALID_VALUE;
    double v = 0;
    if (int rc = get_number(panel, control, v))
        return rc;
    // An integer target truncates toward zero and saturates at its type's ends, with NaN giving 0.
    // For int, 3.9 gives 3, -3.9 gives -3 and 1e12 gives INT_MAX; for unsigned, -5 gives 0. For a
    // 64-bit type, the double bound rounds up to 2^63, so the >= test saturates before any cast
    // could overflow.
    if constexpr (std::is_integral_v<T>) {
        constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
        v = std::isnan(v) ? 0 : std::trunc(v);
        *out = v <= lo ? std::numeric_limits<T>::min() : v >= hi ? std::numeric_limits<T>::max() : static_cast<T>(v);
    } else if constexpr (std::is_same_v<T, float>) {
        *out = narrow_to_single(v);
    } else {
        *out = static_cast<T>(v);
    }
    return 0;
}

// Each pointer type has its own overload, so get_as converts to that type's range. The float
// overload keeps a NaN's payload through narrow_to_single.
int GetCtrlVal(int panel, int control, unsigned char *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, short *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, unsigned short *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, int *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, unsigned *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, long *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, unsigned long *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, float *value) { return get_as(panel, control, value); }
int GetCtrlVal(int panel, int control, double *value) { return get_as(panel, control, value); }

// Copies a text control's text through copy_text. The bound passed is maxLength + 1 for a control
// with a limit, otherwise kUiUnsizedTextMax.
int GetCtrlVal(int panel, int control, UiTextOut text)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    if (!is_text_style(c->style))
        return UIE_WRONG_TYPE;
    return copy_text(c->text, text, c->maxLength > 0 ? static_cast<std::size_t>(c->maxLength) + 1 : kUiUnsizedTextMax);
}

int DefaultCtrl(int panel, int control)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    // Restores the stored default as it is, with no coercion or clamping, and sends no events. A
    // control that holds neither text nor a number gives UIE_WRONG_TYPE.
    if (is_text_style(c->style))
        c->text = c->defaultText;
    else if (holds_number(*c))
        c->value = c->defaultValue;
    else
        return UIE_WRONG_TYPE;
    render(*c);
    return 0;
}

static bool is_inert_control_attribute(int attribute)
{
    // These attributes are accepted and remembered per control but change nothing on screen.
    // Reading one back gives the number last stored, or 0.
    switch (attribute) {
    case ATTR_CTRL_610: case ATTR_CTRL_612: case ATTR_CTRL_700: case ATTR_CTRL_710: case ATTR_CTRL_732:
    case ATTR_CTRL_734: case ATTR_CTRL_737: case ATTR_CTRL_1020: case ATTR_PICTURE_1290: case ATTR_PICTURE_1291:
    case ATTR_PICTURE_1292:
        return true;
    default:
        return false;
    }
}

int SetCtrlAttribute(int panel, int control, int attribute, double value)
{
    Panel *p = find_panel(panel);
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    // Integer attributes use the value truncated toward zero after NaN becomes 0 and the value is
    // held to ±2e9, so the int cast cannot overflow: 1.9 gives 1.
    int v = std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -2e9, 2e9));
    bool geometry = false;
    // Accepted changes fall through to render, and to place when geometry is set. The timer,
    // label-visibility and inert cases return early without either.
    switch (attribute) {
    case ATTR_CTRL_VAL:
        return SetCtrlVal(panel, control, value);
    case ATTR_DIMMED:
        c->dimmed = v != 0;
        break;
    case ATTR_VISIBLE:
        // A timer has no widget, so it cannot be made visible.
        if (c->style == CTRL_TIMER)
            return UIE_INVALID_ATTRIBUTE;
        c->visible = v != 0;
        geometry = true;
        break;
    case ATTR_TOP: c->top = v; geometry = true; break;
    case ATTR_LEFT: c->left = v; geometry = true; break;
    case ATTR_WIDTH:
    case ATTR_HEIGHT:
        // A negative size is rejected. Sizing a text message by hand turns sizeToText off, or
        // place would resize it to its text at once.
        if (v < 0)
            return UIE_INVALID_VALUE;
        (attribute == ATTR_WIDTH ? c->width : c->height) = v;
        if (c->style == CTRL_TEXT_MSG)
            c->sizeToText = false;
        geometry = true;
        break;
    case ATTR_INTERVAL:
        if (c->style != CTRL_TIMER)
            return UIE_INVALID_ATTRIBUTE;
        // Testing !(value > 0) rejects zero, negative numbers and NaN. The interval keeps the full
        // double, not the truncated v, and a new interval counts from now.
        if (!(value > 0))
            return UIE_INVALID_VALUE;
        c->interval = value;
        restart_beat(*c);
        return 0;
    case ATTR_ENABLED:
        if (c->style != CTRL_TIMER)
            return UIE_INVALID_ATTRIBUTE;
        // Only a real change acts, so enabling an enabled timer does not move its next tick.
        if ((v != 0) != c->enabled) {
            c->enabled = v != 0;
            start_or_stop_timer(*c);
        }
        return 0;
    case ATTR_CTRL_MODE:
        // Accepts every mode from VAL_HOT through VAL_VALIDATE, which relies on those constants
        // forming one run.
        if (v < VAL_HOT || v > VAL_VALIDATE)
            return UIE_INVALID_VALUE;
        c->mode = v;
        break;
    case ATTR_DATA_TYPE:
        // A text control may be set to VAL_STRING, which returns 0 and changes nothing. Any other
        // type on it, VAL_STRING on a number control, and any change on a control holding neither
        // are rejected.
        if (!valid_data_type(v) || v == VAL_STRING || !holds_number(*c))
            return is_text_style(c->style) && v == VAL_STRING ? 0 : UIE_INVALID_VALUE;
        c->dataType = v;
        // The value and the item values are coerced to the new type: 2.7 becomes 3 under
        // VAL_INTEGER. The itemsVersion bump makes a ring or list box rebuild its entries.
        c->value = coerce(c->value, v);
        for (ListItem &item : c->items)
            item.value = coerce(item.value, v);
        ++c->itemsVersion;
        break;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
        if (c->style != CTRL_NUMERIC)
            return UIE_INVALID_ATTRIBUTE;
        (attribute == ATTR_MIN_VALUE ? c->minValue : c->maxValue) = coerce(value, c->dataType);
        if (c->minValue > c->maxValue)
            std::swap(c->minValue, c->maxValue);
        c->value = std::clamp(c->value, c->minValue, c->maxValue);
        break;
    case ATTR_INCR_VALUE:
        // The increment is stored as given, not coerced; the numeric box steps by it on the next
        // render.
        c->increment = value;
        break;
    case ATTR_PRECISION:
        // The range 0..15 matches the precision format_number will use.
        if (v < 0 || v > 15)
            return UIE_INVALID_VALUE;
        c->precision = v;
        break;
    case ATTR_MAX_ENTRY_LENGTH:
        if (v < 0)
            return UIE_INVALID_VALUE;
        c->maxLength = v;
        break;
    case ATTR_TEXT_COLOR: c->textColor = v; break;
    case ATTR_BACKCOLOR: c->backColor = v; break;
    case ATTR_ON_COLOR: c->onColor = v; break;
    case ATTR_TEXT_BOLD: c->bold = v != 0; break;
    case ATTR_TEXT_POINT_SIZE:
        // A new size changes the label's text width, so the control is placed again.
        if (v <= 0 || v > 200)
            return UIE_INVALID_VALUE;
        c->pointSize = v;
        geometry = true;
        break;
    case ATTR_LABEL_VISIBLE:
        // Shows or hides the label directly, with no render. The next place works out visibility
        // again from the control and the label text.
        if (c->labelWidget)
            c->labelWidget->setVisible(v != 0);
        return 0;
    case ATTR_ON_VALUE:
    case ATTR_OFF_VALUE: {
        if (!is_two_state(c->style))
            return UIE_INVALID_ATTRIBUTE;
        // The control keeps its state across the change: if it was on with onValue 1, setting
        // onValue to 5 leaves it on with value 5.
        bool wasOn = c->value == c->onValue;
        (attribute == ATTR_ON_VALUE ? c->onValue : c->offValue) = coerce(value, c->dataType);
        c->value = wasOn ? c->onValue : c->offValue;
        break;
    }
    case ATTR_SIZE_TO_TEXT:
        c->sizeToText = v != 0;
        geometry = true;
        break;
    case ATTR_CTRL_INDEX:
        // Delegates to SetCtrlIndex, which rejects controls that are not lists.
        return SetCtrlIndex(panel, control, v);
    default:
        if (is_inert_control_attribute(attribute)) {
            // Inert attributes keep the raw double, not the truncated integer.
            c->inertAttributes[attribute] = value;
            return 0;
        }
        return UIE_INVALID_ATTRIBUTE;
    }
    render(*c);
    // p is non-null here, since lookup already found the panel.
    if (geometry)
        place(*p, *c);
    return 0;
}

int SetCtrlAttribute(int panel, int control, int attribute, const char *value)
{
    Panel *p = find_panel(panel);
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    // A null string is rejected for every attribute. Each accepted change is rendered and placed,
    // since a new label or caption can change the label's width.
    if (!value)
        return UIE_INVALID_VALUE;
    switch (attribute) {
    case ATTR_CTRL_VAL:
        return SetCtrlVal(panel, control, value);
    case ATTR_LABEL_TEXT:
        c->label = value;
        // A text message with no text of its own takes the new label as its text; one with text
        // keeps it.
        if (c->style == CTRL_TEXT_MSG && c->text.empty())
            c->text = value;
        break;
    case ATTR_ON_TEXT:
    case ATTR_OFF_TEXT:
        if (c->style != CTRL_BINARY_SWITCH && c->style != CTRL_TOGGLE_BUTTON)
            return UIE_INVALID_ATTRIBUTE;
        (attribute == ATTR_ON_TEXT ? c->onText : c->offText) = value;
        break;
    case ATTR_IMAGE_FILE:
        if (c->style != CTRL_PICTURE && c->style != CTRL_PICTURE_BUTTON)
            return UIE_INVALID_ATTRIBUTE;
        c->imageFile = value;
        break;
    case ATTR_XNAME:
    case ATTR_YNAME:
        if (c->style != CTRL_GRAPH)
            return UIE_INVALID_ATTRIBUTE;
        (attribute == ATTR_XNAME ? c->xName : c->yName) = value;
        break;
    default:
        return UIE_INVALID_ATTRIBUTE;
    }
    render(*c);
    place(*p, *c);
    return 0;
}

int SetCtrlAttributePtr(int panel, int control, int attribute, void *value)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    // Only the callback data pointer can be set this way; the callback itself is set through
    // InstallCtrlCallback.
    if (attribute != ATTR_CALLBACK_DATA)
        return UIE_INVALID_ATTRIBUTE;
    c->callbackData = value;
    return 0;
}

int GetCtrlAttribute(int panel, int control, int attribute, double *value)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    if (!value)
        return UIE_INVALID_VALUE;
    // Flags are returned as 0 or 1. Each attribute that belongs to particular styles answers
    // UIE_INVALID_ATTRIBUTE on any other style.
    switch (attribute) {
    case ATTR_CTRL_VAL:
        if (!holds_number(*c))
            return UIE_WRONG_TYPE;
        *value = c->value;
        return 0;
    case ATTR_DIMMED: *value = c->dimmed; return 0;
    case ATTR_VISIBLE: *value = c->visible; return 0;
    case ATTR_TOP: *value = c->top; return 0;
    case ATTR_LEFT: *value = c->left; return 0;
    case ATTR_WIDTH: *value = c->width; return 0;
    case ATTR_HEIGHT: *value = c->height; return 0;
    case ATTR_CTRL_STYLE: *value = c->style; return 0;
    case ATTR_CTRL_MODE: *value = c->mode; return 0;
    case ATTR_DATA_TYPE: *value = c->dataType; return 0;
    case ATTR_PRECISION: *value = c->precision; return 0;
    case ATTR_MAX_ENTRY_LENGTH: *value = c->maxLength; return 0;
    case ATTR_TEXT_COLOR: *value = c->textColor; return 0;
    case ATTR_BACKCOLOR: *value = c->backColor; return 0;
    case ATTR_ON_COLOR: *value = c->onColor; return 0;
    case ATTR_TEXT_BOLD: *value = c->bold; return 0;
    // A control with no point size of its own reports the application font's size.
    case ATTR_TEXT_POINT_SIZE: *value = c->pointSize > 0 ? c->pointSize : QApplication::font().pointSize(); return 0;
    case ATTR_SIZE_TO_TEXT: *value = c->sizeToText; return 0;
    case ATTR_INCR_VALUE: *value = c->increment; return 0;
    // isHidden reflects an explicit hide, so a label that is merely off screen still reports 1. A
    // style without a label reports 0.
    case ATTR_LABEL_VISIBLE: *value = c->labelWidget ? !c->labelWidget->isHidden() : 0; return 0;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
        if (c->style != CTRL_NUMERIC)
            return UIE_INVALID_ATTRIBUTE;
        *value = attribute == ATTR_MIN_VALUE ? c->minValue : c->maxValue;
        return 0;
    case ATTR_ON_VALUE:
    case ATTR_OFF_VALUE:
        if (!is_two_state(c->style))
            return UIE_INVALID_ATTRIBUTE;
        *value = attribute == ATTR_ON_VALUE ? c->onValue : c->offValue;
        return 0;
    case ATTR_INTERVAL:
    case ATTR_ENABLED:
        if (c->style != CTRL_TIMER)
            return UIE_INVALID_ATTRIBUTE;
        *value = attribute == ATTR_INTERVAL ? c->interval : c->enabled;
        return 0;
    case ATTR_NUM_ITEMS:
    case ATTR_CTRL_INDEX:
        if (!is_list_style(c->style))
            return UIE_INVALID_ATTRIBUTE;
        *value = attribute == ATTR_NUM_ITEMS ? static_cast<double>(c->items.size()) : item_index(*c);
        return 0;
    case ATTR_NUM_ROWS:
    case ATTR_NUM_COLUMNS:
        if (c->style != CTRL_TABLE)
            return UIE_INVALID_ATTRIBUTE;
        *value = attribute == ATTR_NUM_ROWS ? static_cast<double>(c->cells.size()) : static_cast<double>(c->columns.size());
        return 0;
    case ATTR_NUM_PLOTS:
        if (c->style != CTRL_GRAPH)
            return UIE_INVALID_ATTRIBUTE;
        *value = static_cast<double>(c->plots.size());
        return 0;
    default:
        if (is_inert_control_attribute(attribute)) {
            auto it = c->inertAttributes.find(attribute);
            *value = it == c->inertAttributes.end() ? 0 : it->second;
            return 0;
        }
        return UIE_INVALID_ATTRIBUTE;
    }
}

int GetCtrlAttribute(int panel, int control, int attribute, int *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    double d = 0;
    int rc = GetCtrlAttribute(panel, control, attribute, &d);
    // A successful read is stored as an int: NaN gives 0, the value is held to the int range and
    // truncated, so an interval of 0.5 reads as 0.
    if (rc == 0)
        *value = std::isnan(d) ? 0 : static_cast<int>(std::clamp(d, double(INT_MIN), double(INT_MAX)));
    return rc;
}

int GetCtrlAttribute(int panel, int control, int attribute, UiTextOut text)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    switch (attribute) {
    case ATTR_CTRL_VAL:
        // Uses the same length bound as GetCtrlVal for text.
        return GetCtrlVal(panel, control, text);
    case ATTR_LABEL_TEXT:
        return copy_text(c->label, text);
    case ATTR_ON_TEXT:
    case ATTR_OFF_TEXT:
        if (c->style != CTRL_BINARY_SWITCH && c->style != CTRL_TOGGLE_BUTTON)
            return UIE_INVALID_ATTRIBUTE;
        return copy_text(attribute == ATTR_ON_TEXT ? c->onText : c->offText, text);
    case ATTR_IMAGE_FILE:
        if (c->style != CTRL_PICTURE && c->style != CTRL_PICTURE_BUTTON)
            return UIE_INVALID_ATTRIBUTE;
        return copy_text(c->imageFile, text);
    case ATTR_XNAME:
    case ATTR_YNAME:
        if (c->style != CTRL_GRAPH)
            return UIE_INVALID_ATTRIBUTE;
        return copy_text(attribute == ATTR_XNAME ? c->xName : c->yName, text);
    default:
        return UIE_INVALID_ATTRIBUTE;
    }
}

int SetActiveCtrl(int panel, int control)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    // A control without a widget, such as a timer, cannot take focus.
    if (!c->widget)
        return UIE_INVALID_CONTROL;
    c->widget->setFocus(Qt::OtherFocusReason);
    return 0;
}

int GetActiveCtrl(int panel)
{
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // Matches the window's focus widget or any widget inside a control's widget, such as a spin
    // box's line editor. Controls are checked in id order, and the first match wins. It returns 0
    // when nothing in the panel has focus.
    QWidget *focus = p->window->focusWidget();
    for (auto &[id, c] : p->controls)
        if (c->widget && focus && (c->widget == focus || c->widget->isAncestorOf(focus)))
            return id;
    return 0;
}

int ui_set_text_masked(int panel, int control, int masked)
{
    Control *c;
    if (int rc = lookup(panel, control, c))
        return rc;
    if (c->style != CTRL_STRING)
        return UIE_WRONG_TYPE;
    // Masking sets the entry's echo mode to password on the render that follows.
    c->masked = masked != 0;
    render(*c);
    return 0;
}

int ResetTimer(int panel, int control)
{
    auto reset_panel = [](Panel &p) {
        for (auto &[id, c] : p.controls)
            if (c->style == CTRL_TIMER)
                restart_beat(*c);
    };
    // Panel 0 restarts every timer on every panel, and control 0 every timer on one panel.
    // Otherwise the one control named must be a timer. Each restart counts a full interval from
    // now.
    if (panel == 0) {
        for (auto &[handle, p] : state().panels)
            reset_panel(*p);
        return 0;
    }
    Panel *p = find_panel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (control == 0) {
        reset_panel(*p);
        return 0;
    }
    Control *c = find_control(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    if (c->style != CTRL_TIMER)
        return UIE_WRONG_TYPE;
    restart_beat(*c);
    return 0;
}

// ---- Rings and list boxes --------------------------------------------------------------------

static int list_lookup(int panel, int control, Control *&c)
{
    // Lookup errors come first; a control that is found but is not a ring or list box gives
    // UIE_WRONG_TYPE.
    if (int rc = lookup(panel, control, c))
        return rc;
    return is_list_style(c->style) ? 0 : UIE_WRONG_TYPE;
}

int InsertListItem(int panel, int control, int index, const char *label, double value)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    int n = static_cast<int>(c->items.size());
    // -1 and n both append, and 0..n-1 insert before that item. The value is coerced to the
    // control's type, so a ring's items compare exactly with its value.
    if (index < -1 || index > n)
        return UIE_INVALID_INDEX;
    // Checked before the insert, because only a list that was empty takes the new item's value as
    // its own. Inserting into a list that has items leaves the value, and so the selection, where
    // it was.
    bool wasEmpty = c->items.empty();
    ListItem item{label ? label : "", coerce(value, c->dataType)};
    c->items.insert(index == -1 ? c->items.end() : c->items.begin() + index, item);
    ++c->itemsVersion;
    // An empty ring takes the first item it is given, as a person opening it would expect.
    if (wasEmpty)
        c->value = c->items.front().value;
    render(*c);
    return 0;
}

int ReplaceListItem(int panel, int control, int index, const char *label, double value)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (index < 0 || index >= static_cast<int>(c->items.size()))
        return UIE_INVALID_INDEX;
    // Checked before the item changes, so that the selected item's new value becomes the control's
    // value and the selection stays on it.
    bool selected = item_index(*c) == index;
    ListItem &item = c->items[static_cast<std::size_t>(index)];
    item.label = label ? label : "";
    item.value = coerce(value, c->dataType);
    ++c->itemsVersion;
    if (selected)
        c->value = item.value;
    render(*c);
    return 0;
}

int DeleteListItem(int panel, int control, int index, int count)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    int n = static_cast<int>(c->items.size());
    if (index < 0 || index >= n || count == 0 || count < -1)
        return UIE_INVALID_INDEX;
    // A count of -1, or one running past the end, deletes to the end: with 5 items, index 3 and
    // count 10 erase items 3 and 4. The control's value is kept, so removing the selected item
    // leaves nothing selected unless another item has the same value.
    int last = count == -1 || index + count > n ? n : index + count;
    c->items.erase(c->items.begin() + index, c->items.begin() + last);
    ++c->itemsVersion;
    render(*c);
    return 0;
}

int ClearListCtrl(int panel, int control)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    // The value is kept, so the emptied list shows no selection until an insert makes the list
    // take its first item.
    c->items.clear();
    ++c->itemsVersion;
    render(*c);
    return 0;
}

int GetNumListItems(int panel, int control, int *count)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (!count)
        return UIE_INVALID_VALUE;
    *count = static_cast<int>(c->items.size());
    return 0;
}

int GetCtrlIndex(int panel, int control, int *index)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (!index)
        return UIE_INVALID_VALUE;
    *index = item_index(*c);
    return 0;
}

int SetCtrlIndex(int panel, int control, int index)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (index < 0 || index >= static_cast<int>(c->items.size()))
        return UIE_INVALID_INDEX;
    // Selects by copying the item's value, with no events or commit; with duplicate values the
    // first matching item shows as selected.
    c->value = c->items[static_cast<std::size_t>(index)].value;
    render(*c);
    return 0;
}

int GetLabelFromIndex(int panel, int control, int index, UiTextOut label)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (index < 0 || index >= static_cast<int>(c->items.size()))
        return UIE_INVALID_INDEX;
    // The label is copied through copy_text with its default bound.
    return copy_text(c->items[static_cast<std::size_t>(index)].label, label);
}

int GetValueFromIndex(int panel, int control, int index, double *value)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (index < 0 || index >= static_cast<int>(c->items.size()))
        return UIE_INVALID_INDEX;
    if (!value)
        return UIE_INVALID_VALUE;
    *value = c->items[static_cast<std::size_t>(index)].value;
    return 0;
}

int GetIndexFromValue(int panel, int control, int *index, double value)
{
    Control *c;
    if (int rc = list_lookup(panel, control, c))
        return rc;
    if (!index)
        return UIE_INVALID_VALUE;
    // The value is coerced first, so 2.6 finds an item of 3 in an integer ring. The first match
    // wins, and a value with no match gives -1 while the call still returns 0.
    double v = coerce(value, c->dataType);
    *index = -1;
    for (std::size_t i = 0; i < c->items.size(); ++i)
        if (c->items[i].value == v) {
            *index = static_cast<int>(i);
            break;
        }
    return 0;
}
