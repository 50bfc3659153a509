#pragma once
// The shape every screen shares: an opener that loads the screen's panel in place of the panel it
// came from, a closer that brings that panel back, a timer tick that reads the instrument and
// writes the values into controls, sub-screens opened from a screen, and a clear button that asks
// first. A screen is a ScreenSpec, its tick policy and its value table; the runners below do the
// rest, so each screen's code only states its numbers and its deviations.

#include <cstddef>
#include <cstdint>

// The panel to display again when a screen opened from the main panel closes. A screen opened
// from another screen leaves it alone, so that its parent's closer still finds it.
extern int Panel_Anterior;

// The 4-byte scratch through which the screens assemble values from big-endian register bytes
// and split them again, in the computer's own (little-endian) byte order. It carries nothing from
// one callback to the next.
extern unsigned char Dato_Conversion[4];

// Assembly: bytes in wire order (the first one most significant).
uint16_t conversion_word(unsigned char b0, unsigned char b1);
int16_t conversion_signed_word(unsigned char b0, unsigned char b1);
int32_t conversion_int32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
float conversion_float(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
// Splitting for a write: the value's bytes, most significant first, into out.
void conversion_split_word(uint16_t value, unsigned char out[2]);
void conversion_split_int32(int32_t value, unsigned char out[4]);
void conversion_split_float(float value, unsigned char out[4]);

// What a screen does with a timer control at one step of the pattern.
enum class TimerStep {
    Leave,           // nothing
    Disable,         // enabled 0
    RestartDisable,  // restart the interval, then enabled 0
    Enable,          // enabled 1 (the interval runs on from where it was)
    RestartEnable,   // restart the interval, then enabled 1: the next tick is one full interval away
};
void apply_timer_step(int panel, int timer, TimerStep step);

typedef void (*CaptionFiller)(int panel, const char **etiqueta);

// One screen. `parent` is null for a screen opened from the main panel (it returns to
// Panel_Anterior); for a sub-screen it names the parent, whose panel and timer it stops and
// restarts.
struct ScreenSpec {
    int resource = 0;                              // panel number in KLV6400.uir
    int *panel = nullptr;                          // the screen's panel-handle variable
    CaptionFiller filler = nullptr;                // null: the panel keeps its resource texts
    int timer = 0;                                 // timer control, 0 when the screen has none
    TimerStep on_open = TimerStep::Leave;          // the timer as the opener leaves it
    double interval = 0;                           // > 0: interval set in code, after the timer step
    TimerStep on_close = TimerStep::Leave;         // the timer as the closer leaves it before discarding
    const ScreenSpec *parent = nullptr;            // sub-screens only
    TimerStep parent_on_open = TimerStep::Leave;   // the parent's timer when the sub-screen opens
    TimerStep parent_on_close = TimerStep::Leave;  // and when it closes again
    // Screens that read the instrument before displaying: 1 to go on; anything else discards the
    // new panel, and the calling panel (and its timer) stay as they were.
    int (*read_before_display)(int panel) = nullptr;
};

// A panel that could not be loaded: the loader's "file:line: what" in an "Error" popup and on
// standard error.
void report_load_failure(void);

// Opens the screen from calling_panel (the panel that raised the event): the new panel's handle,
// or a negative code when its panel could not be loaded (or the read before display failed);
// then the calling panel stays displayed and usable and nothing else has changed.
int open_screen(const ScreenSpec &screen, int calling_panel);
// Closes the screen whose panel is `panel` and displays the panel it returns to.
void close_screen(const ScreenSpec &screen, int panel);

// How a tick treats its timer.
struct TickPolicy {
    int timer;
    TimerStep before_read;   // Disable, RestartDisable, or Leave (the timer keeps running)
    TimerStep after_failure; // keep polling: Enable; stop polling: Leave or RestartDisable
    TimerStep after_success; // RestartEnable, Enable, or Leave
};
constexpr TickPolicy keep_polling(int timer)
{
    return {timer, TimerStep::Disable, TimerStep::Enable, TimerStep::RestartEnable};
}
constexpr TickPolicy stop_polling(int timer)
{
    return {timer, TimerStep::Disable, TimerStep::Leave, TimerStep::RestartEnable};
}

// Where one value of a command's buffer goes: a numeric control (column 0) or a table cell
// (column, row from 1), divided by `divisor` as a double.
struct ValueSlot {
    int value;
    int control;
    int column = 0;
    int row = 0;
    double divisor = 1;
};
void show_value(int panel, const ValueSlot &slot, double value);
template <typename T, std::size_t N>
void show_values(int panel, const ValueSlot (&slots)[N], const T *values)
{
    for (const ValueSlot &slot : slots)
        show_value(panel, slot, static_cast<double>(values[slot.value]));
}

// A table filled column by column, each column from row 1: values[k] goes to column
// k / rows + 1, row k % rows + 1, for `columns` columns.
template <typename T>
void show_table_by_columns(int panel, int table, const T *values, int columns, int rows)
{
    for (int column = 1; column <= columns; column++)
        for (int row = 1; row <= rows; row++)
            show_value(panel, ValueSlot{0, table, column, row},
                       static_cast<double>(values[(column - 1) * rows + (row - 1)]));
}

// One tick: read() runs the screen's commands into its buffer and returns 1 on success; show()
// writes the buffer into the controls. A failed read writes nothing and shows nothing.
template <typename Read, typename Show>
void poll_tick(const TickPolicy &policy, int panel, Read read, Show show)
{
    apply_timer_step(panel, policy.timer, policy.before_read);
    if (read() != 1) {
        apply_timer_step(panel, policy.timer, policy.after_failure);
        return;
    }
    show();
    apply_timer_step(panel, policy.timer, policy.after_success);
}

// A clear button: stops the timer, asks with a title and a question of the label table, sends the
// clear on yes (its result is not looked at) and lets the timer run again whatever the answer.
struct ClearSpec {
    int timer;           // 0 when the screen has none
    int title_label;
    int question_label;
    TimerStep after = TimerStep::Enable;
};
// The question is held in this many bytes, so it shows at most one character less.
constexpr int kQuestionRoom = 108;
// ConfirmPopup with the two label texts, the question cut to its room: 1 for yes.
int confirm_clear(int title_label, int question_label);
template <typename Clear>
void clear_after_confirmation(const ClearSpec &asked, int panel, Clear clear)
{
    apply_timer_step(panel, asked.timer, TimerStep::Disable);
    if (confirm_clear(asked.title_label, asked.question_label) == 1)
        clear();
    apply_timer_step(panel, asked.timer, asked.after);
}

// What a control writes back into the 16-bit register it shows divided by `scale` (1 where it is
// shown as it is): the value times the scale, in double precision, rounded to the nearest whole
// number, so that a word shown and validated unchanged goes back as it came (a float control
// holds 2.34 as 2.33999991..., which truncation would send as 233). False, with `word` left
// alone, when the register cannot hold the result: the caller sends nothing rather than a
// wrapped or clamped value nobody typed.
bool register_word_of(double value, double scale, uint16_t &word);
// The same for a 32-bit integer register: the whole number nearest the value, or false when the
// register cannot hold it.
bool register_int32_of(double value, int32_t &whole);
// What a float control writes into its two registers: the single it holds, bit for bit (an
// infinity, a NaN's payload), or false when it holds a number beyond the single range.
bool register_single_of(int panel, int control, float &single);

// Says that the control's value does not fit the register it feeds and that nothing was sent.
void refuse_out_of_range(int panel, int control);

// A field of a raw record (register bytes as received, high byte first) and the control that
// shows it. The configuration screens read a record into their controls and pack the controls
// back into the same bytes for the write, so one table serves both ways.
enum class RawForm {
    Byte,        // one unsigned byte
    Word,        // unsigned 16-bit, two bytes
    Int32,       // 32-bit integer, four bytes; written back by register_int32_of
    Float,       // IEEE-754 single, four bytes; written back by register_single_of
    ScaledWord,  // unsigned 16-bit shown divided by `scale`; written back by register_word_of
};
struct RawField {
    int offset;  // first byte in the record
    RawForm form;
    int control;
    double scale = 1;
};
void show_raw_field(int panel, const RawField &field, const unsigned char *record);
// False when the control's value does not fit the field (its bytes are then left as they were).
bool pack_raw_field(int panel, const RawField &field, unsigned char *record);
template <std::size_t N>
void show_raw_fields(int panel, const RawField (&fields)[N], const unsigned char *record)
{
    for (const RawField &field : fields)
        show_raw_field(panel, field, record);
}
// 0 when every field went in; else the control of the first one that did not fit, and the record
// is not to be sent.
template <std::size_t N>
int pack_raw_fields(int panel, const RawField (&fields)[N], unsigned char *record)
{
    for (const RawField &field : fields)
        if (!pack_raw_field(panel, field, record))
            return field.control;
    return 0;
}
