/*
 * Holds the machinery shared by all screens. Conversions turn big-endian register bytes into
 * values and back, leaving each value's native bytes in Dato_Conversion. Timer steps are applied
 * to a panel's timer control. Screens described by a ScreenSpec are opened and closed, changing
 * nothing until the panel has loaded and its first read succeeded. Field helpers move values
 * between raw records and controls. They refuse to pack a control value its register cannot hold,
 * using the whole_number_in family of checks.
 */
#include "screens/pantalla.h"

#include "link/bytes.h"
#include "platform/ui/userint.h"
#include "screens/etiquetas.h"
#include "services/idioma.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

// hold copies the value's native bytes, and the scratch is defined as little-endian.
static_assert(std::endian::native == std::endian::little, "the scratch is laid out little-endian");

// Only screens without a parent write it, at open, and read it at close; a second such open
// overwrites it.
int Panel_Anterior = 0;
unsigned char Dato_Conversion[4];

// The scratch holds the value in the computer's own order, zeros behind a word.
template <typename T>
static void hold(T value)
{
    // Cleared first so a word leaves bytes 2-3 zero rather than the previous value's: 0x1234
    // leaves {0x34, 0x12, 0, 0}.
    std::memset(Dato_Conversion, 0, sizeof Dato_Conversion);
    std::memcpy(Dato_Conversion, &value, sizeof value);
}

uint16_t conversion_word(unsigned char b0, unsigned char b1)
{
    // b0 is the high byte, so 0x01, 0x02 gives 258.
    const uint16_t word = word_of(b0, b1);
    hold(word);
    return word;
}

int16_t conversion_signed_word(unsigned char b0, unsigned char b1)
{
    // Same bits read as signed: 0xFF, 0xFE gives 65534, then -2.
    return static_cast<int16_t>(conversion_word(b0, b1));
}

int32_t conversion_int32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
{
    const unsigned char wire[] = {b0, b1, b2, b3};
    // 0xFF four times gives -1.
    const int32_t value = static_cast<int32_t>(read_be32(wire));
    hold(value);
    return value;
}

float conversion_float(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
{
    const unsigned char wire[] = {b0, b1, b2, b3};
    const float value = read_be_float(wire);
    hold(value);
    return value;
}

// The scratch holds the native bytes, while out gets them most significant first.
void conversion_split_word(uint16_t value, unsigned char out[2])
{
    hold(value);
    write_be16(out, value);
}

void conversion_split_int32(int32_t value, unsigned char out[4])
{
    hold(value);
    write_be32(out, static_cast<uint32_t>(value));
}

void conversion_split_float(float value, unsigned char out[4])
{
    hold(value);
    write_be_float(out, value);
}

// Screens without a timer pass 0, so every step is skipped.
void apply_timer_step(int panel, int timer, TimerStep step)
{
    if (timer <= 0)
        return;
    switch (step) {
    case TimerStep::Leave:
        return;
    case TimerStep::Disable:
        SetCtrlAttribute(panel, timer, ATTR_ENABLED, 0);
        return;
    case TimerStep::RestartDisable:
        // Restarting before disabling means a later plain Enable resumes from a fresh interval.
        ResetTimer(panel, timer);
        SetCtrlAttribute(panel, timer, ATTR_ENABLED, 0);
        return;
    case TimerStep::Enable:
        SetCtrlAttribute(panel, timer, ATTR_ENABLED, 1);
        return;
    case TimerStep::RestartEnable:
        ResetTimer(panel, timer);
        SetCtrlAttribute(panel, timer, ATTR_ENABLED, 1);
        return;
    }
}

static void start_own_timer(const ScreenSpec &screen, int panel)
{
    apply_timer_step(panel, screen.timer, screen.on_open);
    // Set after the step, and only when both the timer and the interval are positive.
    if (screen.timer > 0 && screen.interval > 0)
        SetCtrlAttribute(panel, screen.timer, ATTR_INTERVAL, screen.interval);
}

void report_load_failure(void)
{
    char what[512];
    // Copied first so the same text goes to both standard error and the popup.
    std::snprintf(what, sizeof what, "%s", ui_last_error());
    std::fprintf(stderr, "%s\n", what);
    MessagePopup(translated("Error"), what);
}

int open_screen(const ScreenSpec &screen, int calling_panel)
{
    // The load and the read before display come before anything else changes, so that a screen
    // whose panel is missing, or whose instrument did not answer, leaves the user where they were:
    // the calling panel displayed and usable, a parent's timer as it was, and no panel left whose
    // validate could send values that were never read.
    int panel = LoadPanel(0, KLV6400_UIR, screen.resource);
    if (panel < 0) {
        report_load_failure();
        return panel;
    }
    // Screen-specific captions go in before the shared ones.
    if (screen.filler)
        screen.filler(panel, etiqueta);
    put_shared_captions(KLV6400_UIR, screen.resource, panel);
    // The handle has not been stored yet, so a failed read leaves the screen's panel variable and
    // the calling panel untouched.
    if (screen.read_before_display && screen.read_before_display(panel) != 1) {
        DiscardPanel(panel);
        return -1;
    }
    *screen.panel = panel;
    // A sub-screen hides and steps its parent, leaving Panel_Anterior alone so that the parent's
    // own close still returns correctly.
    if (screen.parent) {
        int parent = *screen.parent->panel;
        apply_timer_step(parent, screen.parent->timer, screen.parent_on_open);
        HidePanel(parent);
    } else {
        Panel_Anterior = calling_panel;
        HidePanel(calling_panel);
    }
    // The timer is set before display, so no tick can arrive on a panel whose timer is in its
    // resource state.
    start_own_timer(screen, panel);
    DisplayPanel(panel);
    return panel;
}

void close_screen(const ScreenSpec &screen, int panel)
{
    // Stepped before the discard, while the handle is still valid.
    apply_timer_step(panel, screen.timer, screen.on_close);
    DiscardPanel(panel);
    if (screen.parent) {
        int parent = *screen.parent->panel;
        // The parent is displayed again before its timer resumes.
        DisplayPanel(parent);
        apply_timer_step(parent, screen.parent->timer, screen.parent_on_close);
    } else {
        DisplayPanel(Panel_Anterior);
    }
}

void show_value(int panel, const ValueSlot &slot, double value)
{
    // With divisor 10, 2345 shows as 234.5.
    double shown = slot.divisor == 1 ? value : value / slot.divisor;
    // A positive column writes the table cell at (column, row); otherwise the control's own value.
    if (slot.column > 0)
        SetTableCellAttribute(panel, slot.control, MakePoint(slot.column, slot.row), ATTR_CTRL_VAL, shown);
    else
        SetCtrlAttribute(panel, slot.control, ATTR_CTRL_VAL, shown);
}

int confirm_clear(int title_label, int question_label)
{
    char question[kQuestionRoom];
    // The snprintf cuts the question to 107 characters.
    std::snprintf(question, sizeof question, "%s", etiqueta[question_label]);
    return ConfirmPopup(etiqueta[title_label], question);
}

// The whole number nearest the value, where it lies from lowest to highest.
static bool whole_number_in(double value, double lowest, double highest, long long &whole)
{
    // Checked before rounding: std::llround has no result for what a long long cannot hold.
    if (!(value > lowest - 1.0 && value < highest + 1.0))
        return false;
    // Rounds halves away from zero. For the word range, 65535.4 gives 65535, while 65535.6 passes
    // the first test but rounds to 65536 and is refused. NaN fails both comparisons above.
    long long rounded = std::llround(value);
    if (rounded < lowest || rounded > highest)
        return false;
    whole = rounded;
    return true;
}

bool register_word_of(double value, double scale, uint16_t &word)
{
    long long whole = 0;
    // 655.36 at scale 100 is 65536, one past the range, so false is returned and word is left as
    // it was.
    if (!whole_number_in(value * scale, 0, UINT16_MAX, whole))
        return false;
    word = static_cast<uint16_t>(whole);
    return true;
}

bool register_int32_of(double value, int32_t &whole)
{
    long long rounded = 0;
    if (!whole_number_in(value, INT32_MIN, INT32_MAX, rounded))
        return false;
    whole = static_cast<int32_t>(rounded);
    return true;
}

bool register_single_of(int panel, int control, float &single)
{
    double value = 0;
    GetCtrlVal(panel, control, &value);
    // Read as a double first, because a value beyond the float range would not survive the float
    // read. Infinities and NaN pass this test: 1e39 is refused, while an infinity goes through.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return false;
    GetCtrlVal(panel, control, &single);
    return true;
}

void refuse_out_of_range(int panel, int control)
{
    // Starts empty, so the message has a defined label text.
    char label[kUiUnsizedTextMax] = "";
    GetCtrlAttribute(panel, control, ATTR_LABEL_TEXT, label);
    // Room for the label plus the translated sentence; snprintf cuts anything longer.
    char texto[kUiUnsizedTextMax + 96];
    std::snprintf(texto, sizeof texto, translated_format("%s: the value does not fit its register.\nNothing was sent."), label);
    MessagePopup(etiqueta[LABEL_ERROR], texto);
}

void show_raw_field(int panel, const RawField &field, const unsigned char *record)
{
    // The record must hold offset plus the form's size: 1, 2 or 4 bytes.
    const unsigned char *b = record + field.offset;
    double value = 0;
    switch (field.form) {
    case RawForm::Byte: value = b[0]; break;
    case RawForm::Word: value = conversion_word(b[0], b[1]); break;
    case RawForm::Int32: value = conversion_int32(b[0], b[1], b[2], b[3]); break;
    case RawForm::Float:
        // As a single, so that the control keeps it bit for bit.
        SetCtrlVal(panel, field.control, conversion_float(b[0], b[1], b[2], b[3]));
        return;
    // Raw 1234 at scale 100 shows as 12.34.
    case RawForm::ScaledWord: value = conversion_word(b[0], b[1]) / field.scale; break;
    }
    SetCtrlVal(panel, field.control, value);
}

bool pack_raw_field(int panel, const RawField &field, unsigned char *record)
{
    unsigned char *b = record + field.offset;
    switch (field.form) {
    // Byte and Word read the control straight into their own type and always report success.
    case RawForm::Byte: {
        unsigned char byte = 0;
        GetCtrlVal(panel, field.control, &byte);
        b[0] = byte;
        return true;
    }
    case RawForm::Word: {
        unsigned short word = 0;
        GetCtrlVal(panel, field.control, &word);
        conversion_split_word(word, b);
        return true;
    }
    case RawForm::Int32: {
        double value = 0;
        GetCtrlVal(panel, field.control, &value);
        int32_t whole = 0;
        if (!register_int32_of(value, whole))
            return false;
        conversion_split_int32(whole, b);
        return true;
    }
    case RawForm::Float: {
        float single = 0;
        if (!register_single_of(panel, field.control, single))
            return false;
        conversion_split_float(single, b);
        return true;
    }
    case RawForm::ScaledWord: {
        double value = 0;
        GetCtrlVal(panel, field.control, &value);
        uint16_t word = 0;
        if (!register_word_of(value, field.scale, word))
            return false;
        conversion_split_word(word, b);
        return true;
    }
    }
    // A form outside the enum writes nothing and reports failure.
    return false;
}
