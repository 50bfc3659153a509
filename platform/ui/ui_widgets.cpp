#include "platform/ui/ui_widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace ui {

// Both the main Return key and the keypad Enter key count as Enter.
static bool is_enter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

NumericBox::NumericBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != standIn_)
            standingIn_ = false;
    });
}

void NumericBox::show_value(double value, const std::optional<QString> &given)
{
    // A number beyond the range the box steps through is held as that range's end, but shown
    // whole at the box's precision.
    std::optional<QString> standIn = given;
    if (!standIn && std::isfinite(value) && (value < minimum() || value > maximum()))
        standIn = QDoubleSpinBox::textFromValue(value);
    bool refresh = standIn.has_value() != standingIn_ || (standIn && *standIn != standIn_);
    standingIn_ = standIn.has_value();
    standIn_ = standIn.value_or(QString());
    // The box itself holds a number: an infinity or a number beyond its range as the range's end,
    // a NaN as 0.
    setValue(std::isnan(value) ? 0 : value);
    if (refresh)
        lineEdit()->setText(textFromValue(this->value()));
    // This is the program's own text, against which note_users_text judges whether the user
    // changed anything.
    givenText_ = lineEdit()->text();
    changedByUser_ = false;
}

QString NumericBox::textFromValue(double value) const
{
    return standingIn_ ? standIn_ : QDoubleSpinBox::textFromValue(value);
}

double NumericBox::valueFromText(const QString &text) const
{
    return standingIn_ && text == standIn_ ? value() : QDoubleSpinBox::valueFromText(text);
}

// While the stand-in shows, its own text is acceptable and the user may edit it away letter by
// letter.
QValidator::State NumericBox::validate(QString &text, int &pos) const
{
    if (!standingIn_)
        return QDoubleSpinBox::validate(text, pos);
    if (text == standIn_)
        return QValidator::Acceptable;
    QValidator::State state = QDoubleSpinBox::validate(text, pos);
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void NumericBox::stepBy(int steps)
{
    if (standingIn_) {
        standingIn_ = false;
        lineEdit()->setText(textFromValue(value()));
    }
    QDoubleSpinBox::stepBy(steps);
    note_users_text();
    if (on_commit)
        on_commit(false);
}

void NumericBox::note_users_text()
{
    QString text = lineEdit()->text();
    int pos = lineEdit()->cursorPosition();
    // Both conditions must hold: an unchanged text, or one the box would reject, does not count as
    // the user's number.
    changedByUser_ = text != givenText_ && validate(text, pos) == QValidator::Acceptable;
}

void NumericBox::press_enter()
{
    // This follows the same order as an Enter through keyPressEvent, without a key event.
    note_users_text();
    commit_enter();
}

void NumericBox::commit_enter()
{
    // The text is taken in before the commit, so on_commit reads the value the user typed.
    interpretText();
    if (on_commit && !isReadOnly())
        on_commit(true);
}

void NumericBox::keyPressEvent(QKeyEvent *event)
{
    if (!is_enter(event)) {
        QDoubleSpinBox::keyPressEvent(event);
        return;
    }
    // The text is judged before the base class handles Enter, since that handling may rewrite it.
    note_users_text();
    QDoubleSpinBox::keyPressEvent(event);
    commit_enter();
}

void NumericBox::focusOutEvent(QFocusEvent *event)
{
    // The text is judged before the base class handles focus loss, for the same reason as with
    // Enter.
    note_users_text();
    QDoubleSpinBox::focusOutEvent(event);
    if (on_commit && !isReadOnly())
        on_commit(false);
}

void TextEntry::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    // The base class handles the key first, so the commit sees the text including it.
    if (is_enter(event) && on_commit && !isReadOnly())
        on_commit(true);
}

void TextEntry::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (on_commit && !isReadOnly())
        on_commit(false);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (on_commit && !isReadOnly())
        on_commit();
}

void FittedTable::set_column_widths(std::vector<int> widths)
{
    widths_ = std::move(widths);
    fit_columns();
}

void FittedTable::cell_changed(int row, int column)
{
    // A table that keeps its described widths needs no re-fit when a cell grows; it already
    // scrolls.
    if (!narrowed_ || column < 0 || column >= columnCount())
        return;
    // As the table measures its columns: the cell's own hint and the grid line beside it.
    int needed = sizeHintForIndex(model()->index(row, column)).width() + (showGrid() ? 1 : 0);
    if (needed > columnWidth(column))
        fit_columns();
}

void FittedTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    fit_columns();
}

void FittedTable::showEvent(QShowEvent *event)
{
    QTableWidget::showEvent(event);
    fit_columns();
}

void FittedTable::fit_columns()
{
    // Widths past the column count are ignored, and columns past the widths given keep their own.
    const int n = std::min(columnCount(), static_cast<int>(widths_.size()));
    std::vector<int> shown(widths_.begin(), widths_.begin() + n);
    narrowed_ = false;
    // Until it shows, the table has not laid out its row titles and scroll bars: the room it
    // will have is not known.
    const int room = isVisible() ? viewport()->width() : std::numeric_limits<int>::max();
    const int wanted = std::accumulate(shown.begin(), shown.end(), 0);
    if (wanted > room) {
        std::vector<int> spare(shown.size());
        for (int i = 0; i < n; ++i) {
            int needed = std::max(horizontalHeader()->sectionSizeHint(i), sizeHintForColumn(i));
            // A column's spare width is what it holds beyond both its title's and its cells' size
            // hints.
            spare[static_cast<std::size_t>(i)] = std::max(0, shown[static_cast<std::size_t>(i)] - needed);
        }
        const long long excess = wanted - room;
        const long long spareTotal = std::accumulate(spare.begin(), spare.end(), 0LL);
        // When even all the spare width cannot cover the excess, the described widths stay,
        // narrowed_ stays false and the table scrolls.
        if (excess <= spareTotal) {
            // Each column gives up its share of the excess, rounded so that the shares add up to it.
            long long spareSoFar = 0, givenSoFar = 0;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                spareSoFar += spare[i];
                // The cumulative share is rounded up. Example: excess 10, spare {5, 15}: the first
                // column gives ceil(50/20)=3, the second 10-3=7. The last cumulative share always
                // equals the excess.
                long long given = (excess * spareSoFar + spareTotal - 1) / spareTotal;
                shown[i] -= static_cast<int>(given - givenSoFar);
                givenSoFar = given;
            }
            narrowed_ = true;
        }
    }
    // Only widths that differ are set, so a re-fit that changes nothing leaves the header alone.
    for (int i = 0; i < n; ++i)
        if (columnWidth(i) != shown[static_cast<std::size_t>(i)])
            setColumnWidth(i, shown[static_cast<std::size_t>(i)]);
}

// This unpacks a 0xRRGGBB integer.
static QColor rgb(int color) { return QColor((color >> 16) & 0xff, (color >> 8) & 0xff, color & 0xff); }

void Led::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pixels are kept back so the 1-pixel outline is not clipped at the edges.
    int side = qMin(width(), height()) - 2;
    QRectF r((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QColor on = rgb(onColor_);
    // An unlit lamp shows a darkened on colour, darkened less while the lamp is disabled.
    QColor fill = lit_ ? on : on.darker(isEnabled() ? 330 : 250);
    QRadialGradient glow(r.center() - QPointF(side / 5.0, side / 5.0), side * 0.7);
    glow.setColorAt(0, fill.lighter(lit_ ? 160 : 120));
    glow.setColorAt(1, fill);
    painter.setBrush(glow);
    painter.setPen(QPen(QColor(70, 70, 70), 1));
    if (round_)
        painter.drawEllipse(r);
    else
        painter.drawRoundedRect(r, 2, 2);
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFontMetrics fm(font());
    int offWidth = fm.horizontalAdvance(offText_);
    int onWidth = fm.horizontalAdvance(onText_);
    int trackHeight = track_height();
    // The track fills the room between the two texts, within 2 to 2+8/trackHeight times its
    // height. Example: a trackHeight of 20 gives 40 to 48 pixels.
    int trackWidth = qMax(2 * trackHeight, width() - offWidth - onWidth - 2 * kGap);
    trackWidth = qMin(trackWidth, 2 * trackHeight + 8);
    int x = 0;  // flush left, under its label
    int cy = height() / 2;
    QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    QColor dim = text;
    dim.setAlpha(110);
    // The text of the side not selected is drawn dimmed.
    painter.setPen(on_ ? dim : text);
    painter.drawText(QRect(x, 0, offWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, offText_);
    QRectF track(x + offWidth + kGap, cy - trackHeight / 2.0, trackWidth, trackHeight);
    QColor accent = palette().color(QPalette::Highlight);
    QColor trackColor = on_ ? accent : QColor(190, 190, 190);
    if (!isEnabled())
        trackColor = trackColor.lighter(130);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    qreal knob = trackHeight - 4;
    // The knob sits 2 pixels in from the right end when on, and from the left end when off.
    qreal kx = on_ ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(120, 120, 120), 0.8));
    painter.drawEllipse(QRectF(kx, track.top() + 2, knob, knob));
    painter.setPen(on_ ? text : dim);
    painter.drawText(QRect(int(track.right()) + kGap, 0, onWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, onText_);
    if (hasFocus()) {
        painter.setPen(QPen(accent, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), trackHeight / 2.0 + 2, trackHeight / 2.0 + 2);
    }
}

int Switch::needed_width() const
{
    QFontMetrics fm(font());
    // This matches paintEvent's layout at its narrowest track, including the 2 extra pixels given
    // to the on text.
    return fm.horizontalAdvance(offText_) + kGap + 2 * track_height() + kGap + fm.horizontalAdvance(onText_) + 2;
}

void Switch::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a release inside the widget counts; on_ is not changed here, so the owner must call
    // set() to move the slide.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_toggle)
        on_toggle(!on_);
}

void Switch::keyPressEvent(QKeyEvent *event)
{
    // Other keys, such as Tab, go to the base class so that focus moves as usual.
    if ((event->key() == Qt::Key_Space || is_enter(event)) && on_toggle)
        on_toggle(!on_);
    else
        QWidget::keyPressEvent(event);
}

}  // namespace ui
