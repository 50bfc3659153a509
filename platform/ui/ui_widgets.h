#pragma once
// The widgets behind the controls that Qt has no close match for, and thin subclasses that
// tell a user's commit apart from the program's own changes.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// A number entry. on_commit(enter): Enter was pressed (a commit even without a change), or the
// user changed the value with the arrows or left the field.
class NumericBox : public QDoubleSpinBox {
public:
    explicit NumericBox(QWidget *parent);
    std::function<void(bool enter)> on_commit;
    void stepBy(int steps) override;
    // Shows the value, or a text in its place (an empty one, the name of a value that a spin box
    // holds no number for, or a number beyond its range written out) until the user types over it
    // or another value comes.
    void show_value(double value, const std::optional<QString> &given);
    // What the Enter key does: the text in the box taken in, then the commit (for the test hooks).
    void press_enter();
    // The user left the box, at the last Enter, focus loss or step, holding a number of their
    // own: a text the box takes as a number, other than the one it was last given.
    bool changed_by_user() const { return changedByUser_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;

private:
    // Judged on the text as the user left it, before the box rewrites it in its own format or
    // puts back the last number in place of a text it does not take.
    void note_users_text();
    void commit_enter();
    bool standingIn_ = false;
    QString standIn_;
    QString givenText_;
    bool changedByUser_ = false;
};

class TextEntry : public QLineEdit {
public:
    explicit TextEntry(QWidget *parent) : QLineEdit(parent) {}
    std::function<void(bool enter)> on_commit;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

class TextBox : public QPlainTextEdit {
public:
    explicit TextBox(QWidget *parent) : QPlainTextEdit(parent) {}
    std::function<void()> on_commit;

protected:
    void focusOutEvent(QFocusEvent *event) override;
};

// A table whose columns take the widths its description gives them where those fit beside its
// row titles, which take what their texts need in the language shown. Where they do not, each
// column gives up what it holds beyond its title and its values, in proportion to that spare
// width, so that every column shows without scrolling sideways; a table whose columns cannot
// all fit even so keeps the described widths and scrolls.
class FittedTable : public QTableWidget {
public:
    explicit FittedTable(QWidget *parent) : QTableWidget(parent) {}
    void set_column_widths(std::vector<int> widths);
    // A cell's text changed: a narrowed column widens again where the text no longer fits it.
    void cell_changed(int row, int column);

protected:
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;

private:
    void fit_columns();
    std::vector<int> widths_;
    bool narrowed_ = false;
};

// A round or square lamp.
class Led : public QWidget {
public:
    Led(QWidget *parent, bool round) : QWidget(parent), round_(round) {}
    void set(bool lit, int onColor)
    {
        lit_ = lit;
        onColor_ = onColor;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool round_;
    bool lit_ = false;
    int onColor_ = 0x00ff00;
};

// A two-position switch with a text on each side of its slide.
class Switch : public QWidget {
public:
    explicit Switch(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); setCursor(Qt::PointingHandCursor); }
    void set(bool on, const std::string &offText, const std::string &onText)
    {
        on_ = on;
        offText_ = QString::fromUtf8(offText.c_str());
        onText_ = QString::fromUtf8(onText.c_str());
        update();
    }
    bool is_on() const { return on_; }
    // The width that shows both texts whole on either side of the slide.
    int needed_width() const;
    std::function<void(bool on)> on_toggle;  // the user moved it

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int track_height() const { return qMin(height() - 4, 20); }
    static constexpr int kGap = 6;  // between a text and the slide

    bool on_ = false;
    QString offText_, onText_;
};

}  // namespace ui
