// Blocking popups. Each runs a loop of its own (timers and sockets go on) until answered.

#include "platform/ui/ui_internal.h"
#include "platform/ui/ui_test_hooks.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

namespace ui {

// What a recorded popup showed, read back by the ui_test_popup_* hooks.
struct PopupRecord {
    int kind;
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // as the user reads them, without mnemonics
    // The number of the default button, from 1; 0 when no button was made default.
    int defaultButton = 0;
};
// One answer waiting for the next popup to run; hasText tells a null response from an empty one.
struct QueuedAnswer {
    int answer;
    bool hasText;
    std::string text;
};

static std::vector<PopupRecord> &records()
{
    static std::vector<PopupRecord> r;
    return r;
}
// Set by ui_test_popups_wait. When true, popups on the offscreen or minimal platforms wait for an
// answer instead of closing.
static bool g_unansweredWait = false;

// On a platform that nobody looks at (the tests' offscreen one) an unanswered popup would wait
// for ever: it closes at once as Escape would, and says so.
static bool nobody_answers()
{
    QString platform = QGuiApplication::platformName();
    return !g_unansweredWait && (platform == "offscreen" || platform == "minimal");
}

// Answers are taken from the front, one per popup run, so queued answers go to popups in the order
// they open.
static std::deque<QueuedAnswer> &answers()
{
    static std::deque<QueuedAnswer> a;
    return a;
}

// The record's index (-1 while nothing is recorded): popups nest, so a pointer would not last.
static int record_popup(int kind, const char *title, const char *message)
{
    if (!state().recording)
        return -1;
    // A null title or message is recorded as empty; the buttons are filled in later by run.
    records().push_back({kind, title ? title : "", message ? message : "", {}, 0});
    return static_cast<int>(records().size()) - 1;
}

// Qt's own text of a standard button, in the language the layer was given.
static QString standard_text(QDialogButtonBox::StandardButton which)
{
    // A throwaway box holding only that button yields the text Qt gives it under the installed
    // translator. The text may carry an & mnemonic.
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

class Popup;
// The innermost popup that is running; QPointer turns null if that popup is destroyed.
static QPointer<Popup> &showing()
{
    static QPointer<Popup> p;
    return p;
}

// The popup's result is the number of the button pressed (from 1), 0 when closed without one.
class Popup : public QDialog {
public:
    // Lays out a row with the icon and the message, an entry row that stays empty unless add_entry
    // is called, and a row for buttons added later. The dialog owns the layouts.
    Popup(const char *title, const char *message, QStyle::StandardPixmap icon)
    {
        setWindowTitle(QString::fromUtf8(title ? title : ""));
        setModal(true);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(18, 16, 18, 12);
        outer->setSpacing(12);
        auto *row = new QHBoxLayout;
        row->setSpacing(14);
        auto *iconLabel = new QLabel(this);
        iconLabel->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
        iconLabel->setAlignment(Qt::AlignTop);
        row->addWidget(iconLabel);
        auto *text = new QLabel(QString::fromUtf8(message ? message : ""), this);
        // Plain text, so any markup in a message shows as typed.
        text->setTextFormat(Qt::PlainText);
        text->setMinimumWidth(220);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        outer->addLayout(row);
        entry_row_ = new QVBoxLayout;
        outer->addLayout(entry_row_);
        buttons_ = new QHBoxLayout;
        buttons_->setSpacing(8);
        outer->addLayout(buttons_);
    }

    QPushButton *add_button(const char *text, int number) { return add_button(QString::fromUtf8(text), number); }
    QPushButton *add_button(QDialogButtonBox::StandardButton which, int number)
    {
        return add_button(standard_text(which), number);
    }
    QPushButton *add_button(const QString &text, int number)
    {
        auto *button = new QPushButton(text, this);
        // Off, so that a button does not become the default just by taking focus. Only a button
        // marked with setDefault answers Return.
        button->setAutoDefault(false);
        button->setMinimumWidth(84);
        // A click ends exec with the button's number.
        connect(button, &QPushButton::clicked, this, [this, number] { done(number); });
        buttons_->addWidget(button);
        // button_list_ keeps the order in which buttons were added; run records by that order and
        // answer indexes by it.
        button_list_.push_back(button);
        return button;
    }
    // A stretch before the buttons pushes them right and a stretch after pushes them left. Any
    // other alignment gets both and centres them.
    void align_buttons(int alignment)
    {
        if (alignment != VAL_GENERIC_POPUP_BTNS_LEFT)
            buttons_->insertStretch(0, 1);
        if (alignment != VAL_GENERIC_POPUP_BTNS_RIGHT)
            buttons_->addStretch(1);
    }
    QLineEdit *add_entry(int maxLength)
    {
        entry_ = new QLineEdit(this);
        // A limit of 0 keeps QLineEdit's own limit.
        if (maxLength > 0)
            entry_->setMaxLength(maxLength);
        entry_row_->addWidget(entry_);
        return entry_;
    }
    QLineEdit *entry() const { return entry_; }
    // What Escape or closing the window returns, through reject; 0 unless the caller sets a button
    // number.
    int escape_answer = 0;

    // The answer as a person would give it: a button press (or closing the window for 0).
    void answer(int number, const std::string *text)
    {
        // The text goes in first, so a Return sent next commits it as the user's typing would.
        if (text && entry_)
            entry_->setText(QString::fromStdString(*text));
        if (number == UI_TEST_PRESS_RETURN || number == UI_TEST_PRESS_ESCAPE) {
            // The key goes where the user's would: to the widget with the focus first.
            QWidget *focus = QApplication::focusWidget();
            QWidget *target = focus && isAncestorOf(focus) ? focus : this;
            QKeyEvent press(QEvent::KeyPress, number == UI_TEST_PRESS_RETURN ? Qt::Key_Return : Qt::Key_Escape,
                            Qt::NoModifier);
            // Sent synchronously; the widget's own handling of the key, such as a default button
            // or the dialog's Escape, decides the result.
            QApplication::sendEvent(target, &press);
            return;
        }
        // A number outside the button list closes the popup with 0.
        if (number >= 1 && number <= static_cast<int>(button_list_.size()))
            button_list_[static_cast<std::size_t>(number - 1)]->click();
        else
            done(0);
    }

    int run(int recordIndex)
    {
        // Buttons are recorded as shown with & removed, along with the default button's position
        // from 1.
        if (recordIndex >= 0 && recordIndex < static_cast<int>(records().size())) {
            PopupRecord *record = &records()[static_cast<std::size_t>(recordIndex)];
            for (std::size_t i = 0; i < button_list_.size(); ++i) {
                record->buttons.push_back(button_list_[i]->text().remove('&').toStdString());
                if (button_list_[i]->isDefault())
                    record->defaultButton = static_cast<int>(i) + 1;
            }
        }
        // The outer popup is restored when this one closes, so nested popups hand showing back in
        // order.
        Popup *previous = showing();
        showing() = this;
        if (!answers().empty()) {
            QueuedAnswer queued = answers().front();
            answers().pop_front();
            // Delivered by a zero timer, so it arrives once exec's loop is running and the dialog
            // is up.
            QTimer::singleShot(0, this, [this, queued] { answer(queued.answer, queued.hasText ? &queued.text : nullptr); });
        } else if (nobody_answers()) {
            std::fprintf(stderr, "popup \"%s\" closed unanswered: no answer was queued\n",
                         windowTitle().toUtf8().constData());
            // Rejecting gives escape_answer, as Escape would.
            QTimer::singleShot(0, this, [this] { reject(); });
        }
        int result = exec();
        showing() = previous;
        return result;
    }

protected:
    // QDialog routes both Escape and closing through reject; here they return escape_answer
    // instead of 0.
    void reject() override { done(escape_answer); }

private:
    QVBoxLayout *entry_row_;
    QHBoxLayout *buttons_;
    std::vector<QPushButton *> button_list_;
    QLineEdit *entry_ = nullptr;
};

}  // namespace ui

using namespace ui;

int MessagePopup(const char *title, const char *message)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    int record = record_popup(UI_TEST_MESSAGE_POPUP, title, message);
    Popup popup(title, message, QStyle::SP_MessageBoxInformation);
    popup.add_button(QDialogButtonBox::Ok, 1)->setDefault(true);
    popup.align_buttons(VAL_GENERIC_POPUP_BTNS_RIGHT);
    // The answer is not used: this popup returns 0 once it closes.
    popup.run(record);
    return 0;
}

int ConfirmPopup(const char *title, const char *message)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    int record = record_popup(UI_TEST_CONFIRM_POPUP, title, message);
    Popup popup(title, message, QStyle::SP_MessageBoxQuestion);
    popup.add_button(QDialogButtonBox::Yes, 1);
    QPushButton *no = popup.add_button(QDialogButtonBox::No, 2);
    // No is both the default and the focused button, so Return declines, as Escape (answer 2)
    // does.
    no->setDefault(true);
    no->setFocus(Qt::OtherFocusReason);
    popup.align_buttons(VAL_GENERIC_POPUP_BTNS_RIGHT);
    popup.escape_answer = 2;
    // 1 for Yes only; No, Escape and closing all give 0.
    return popup.run(record) == 1 ? 1 : 0;
}

int GenericMessagePopup(const char *title, const char *message, const char *button1, const char *button2,
                        const char *button3, char *responseBuffer, int maxResponseLength, int buttonAlignment,
                        int activeControl, int enterButton, int escapeButton)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    // A response buffer with a negative size is refused before anything is shown or recorded.
    if (responseBuffer && maxResponseLength < 0)
        return UIE_INVALID_VALUE;
    int record = record_popup(UI_TEST_GENERIC_POPUP, title, message);
    Popup popup(title, message, QStyle::SP_MessageBoxInformation);
    QLineEdit *entry = responseBuffer ? popup.add_entry(maxResponseLength) : nullptr;
    // The entry starts with the buffer's current text, so that text must be NUL-terminated.
    if (entry)
        entry->setText(QString::fromUtf8(responseBuffer));
    const char *labels[3] = {button1, button2, button3};
    QPushButton *buttons[3] = {nullptr, nullptr, nullptr};
    // A null or empty label makes no button, but the other buttons keep their position's number:
    // labels A, empty, C give buttons 1 and 3.
    for (int i = 0; i < 3; ++i)
        if (labels[i] && *labels[i])
            buttons[i] = popup.add_button(labels[i], i + 1);
    popup.align_buttons(buttonAlignment);
    if (enterButton >= 1 && enterButton <= 3 && buttons[enterButton - 1])
        buttons[enterButton - 1]->setDefault(true);
    // An escape button that was not made gives 0.
    popup.escape_answer = escapeButton >= 1 && escapeButton <= 3 && buttons[escapeButton - 1] ? escapeButton : 0;
    QWidget *focus = nullptr;
    if (activeControl == VAL_GENERIC_POPUP_INPUT_STRING)
        focus = entry;
    else if (activeControl >= VAL_GENERIC_POPUP_BTN1 && activeControl <= VAL_GENERIC_POPUP_BTN3)
        focus = buttons[activeControl - VAL_GENERIC_POPUP_BTN1];
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
    int result = popup.run(record);
    // The text is copied back whichever button ended the popup: at most maxResponseLength bytes
    // plus a NUL. The buffer therefore needs one byte more; a limit of 5 and the text abcdefg give
    // abcde.
    if (entry && maxResponseLength >= 0) {
        std::string text = entry->text().toStdString();
        std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxResponseLength));
        std::memcpy(responseBuffer, text.data(), n);
        responseBuffer[n] = '\0';
    }
    return result;
}

int PromptPopup(const char *title, const char *message, char *responseBuffer, int maxResponseLength)
{
    if (!state().initialised)
        return UIE_NOT_INITIALISED;
    if (!responseBuffer || maxResponseLength < 0)
        return UIE_INVALID_VALUE;
    int record = record_popup(UI_TEST_PROMPT_POPUP, title, message);
    Popup popup(title, message, QStyle::SP_MessageBoxQuestion);
    QLineEdit *entry = popup.add_entry(maxResponseLength);
    popup.add_button(QDialogButtonBox::Ok, 1)->setDefault(true);
    popup.add_button(QDialogButtonBox::Cancel, 2);
    popup.align_buttons(VAL_GENERIC_POPUP_BTNS_RIGHT);
    popup.escape_answer = 2;
    entry->setFocus(Qt::OtherFocusReason);
    // Anything but OK, whether Cancel, Escape or closing, returns VAL_USER_CANCEL and leaves the
    // buffer unchanged.
    if (popup.run(record) != 1)
        return VAL_USER_CANCEL;
    std::string text = entry->text().toStdString();
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(maxResponseLength));
    std::memcpy(responseBuffer, text.data(), n);
    responseBuffer[n] = '\0';
    return 0;
}

// ---- Test hooks on popups ----------------------------------------------------------------------

void ui_test_queue_popup_answer(int answer, const char *responseText)
{
    // answer is a button number, 0, UI_TEST_PRESS_RETURN or UI_TEST_PRESS_ESCAPE; responseText,
    // when given, fills the entry first.
    answers().push_back({answer, responseText != nullptr, responseText ? responseText : ""});
}

void ui_test_popups_wait(int wait) { g_unansweredWait = wait != 0; }

// Answers the innermost showing popup at once; returns 0 when none is showing.
int ui_test_answer_popup(int answer)
{
    Popup *p = showing();
    if (!p)
        return 0;
    p->answer(answer, nullptr);
    return 1;
}

// -1 tells the caller that recording is off.
int ui_test_popup_count(void) { return state().recording ? static_cast<int>(records().size()) : -1; }

static const PopupRecord *record_at(int index)
{
    if (index < 0 || index >= static_cast<int>(records().size()))
        return nullptr;
    return &records()[static_cast<std::size_t>(index)];
}

int ui_test_popup_kind(int index)
{
    const PopupRecord *r = record_at(index);
    return r ? r->kind : -1;
}

// The pointer may last only while the records are unchanged: a later popup or a clear can move or
// free the string.
const char *ui_test_popup_title(int index)
{
    const PopupRecord *r = record_at(index);
    return r ? r->title.c_str() : "";
}

const char *ui_test_popup_message(int index)
{
    const PopupRecord *r = record_at(index);
    return r ? r->message.c_str() : "";
}

const char *ui_test_popup_button(int index, int button)
{
    const PopupRecord *r = record_at(index);
    if (!r || button < 1 || button > static_cast<int>(r->buttons.size()))
        return "";
    return r->buttons[static_cast<std::size_t>(button - 1)].c_str();
}

int ui_test_popup_default_button(int index)
{
    const PopupRecord *r = record_at(index);
    return r ? r->defaultButton : -1;
}

int ui_test_popup_showing(void) { return showing() ? 1 : 0; }

// Frees the records' storage too, and drops any answers still queued.
void ui_test_clear_popups(void)
{
    records().clear();
    records().shrink_to_fit();
    answers().clear();
}

// Switching either way starts from no records, no queued answers and no tray pictures.
void ui_test_record(int on)
{
    ui_test_clear_popups();
    ui_test_clear_tray_pictures();
    state().recording = on != 0;
}
