// Panels and controls on real widgets: typed values, rings, dimming, stale handles, tables,
// graphs, the close box, menus and popups.

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QTimer>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

// Logs one control event as "control:event", with "@d1,d2" added only when either datum is
// nonzero; for example control 3 sending event 1 with data 0,0 logs "3:1". The tests compare whole
// vectors of these strings, so order and count matter.
int record(int, int control, int event, void *, int d1, int d2)
{
    g_events.push_back(std::to_string(control) + ":" + std::to_string(event) +
                       (d1 || d2 ? "@" + std::to_string(d1) + "," + std::to_string(d2) : ""));
    return 0;
}
// Logs panel events as "panel:<event>", kept apart from control entries by the prefix.
int record_panel(int, int event, void *, int, int)
{
    g_events.push_back("panel:" + std::to_string(event));
    return 0;
}

class UiControls : public testing::Test {
protected:
    void SetUp() override
    {
        static char arg0[] = "ui_controls_test";
        static char *argv[] = {arg0, nullptr};
        // The static array keeps argv valid for as long as the runtime may hold the pointer; the
        // init call must return 1 or every test below is skipped.
        ASSERT_EQ(InitCVIRTEEx(1, argv, nullptr), 1);
        panel = NewPanel(0, "controls", VAL_AUTO_CENTER, VAL_AUTO_CENTER, 300, 400);
        ASSERT_GT(panel, 0);
        DisplayPanel(panel);
        // Events from panel creation and display are cleared here, so each test's expected list
        // starts from the first event it causes.
        g_events.clear();
        ui_test_record(1);
    }
    // Each test's controls go with this panel; panels a test makes itself are discarded by that
    // test.
    void TearDown() override { DiscardPanel(panel); }
    // Adds a control at a fixed spot and hooks record to it, so every event it sends lands in
    // g_events; a dataType of 0 leaves the style's default type in place.
    int add(int style, int dataType = 0)
    {
        int c = NewCtrl(panel, style, "", 10, 10);
        if (dataType)
            SetCtrlAttribute(panel, c, ATTR_DATA_TYPE, dataType);
        InstallCtrlCallback(panel, c, record, nullptr);
        return c;
    }
    int panel = 0;
};

TEST_F(UiControls, NumbersArriveAsDoublesAndLeaveAsTheCallersType)
{
    struct Case {
        int dataType;
        double set;
        double stored;  // what the control holds
    };
    // Each row gives a type, the double passed in and what the control keeps: the control rounds
    // to its type and clamps to the type's range, as in 300 to 255, -4 to 0, 12.6 to 13, -2.5 to
    // -2 and 40000 to 32767; a float keeps the single nearest 0.1.
    const Case cases[] = {
        {VAL_UNSIGNED_CHAR, 200, 200}, {VAL_UNSIGNED_CHAR, 300, 255}, {VAL_UNSIGNED_CHAR, -4, 0},
        {VAL_UNSIGNED_CHAR, 12.6, 13}, {VAL_SHORT_INTEGER, -32768, -32768}, {VAL_SHORT_INTEGER, 40000, 32767},
        {VAL_UNSIGNED_SHORT_INTEGER, 65535, 65535}, {VAL_INTEGER, -2.5, -2}, {VAL_UNSIGNED_INTEGER, 4e9, 4e9},
        {VAL_FLOAT, 0.1, static_cast<double>(0.1f)}, {VAL_DOUBLE, 230.5, 230.5}, {VAL_DOUBLE, 1e20, 1e20},
    };
    for (const Case &c : cases) {
        int ctrl = add(CTRL_NUMERIC, c.dataType);
        ASSERT_EQ(SetCtrlVal(panel, ctrl, c.set), 0);
        double d = 0;
        GetCtrlVal(panel, ctrl, &d);
        // The streamed type and input name the failing case, since the loop runs all rows in one
        // test.
        EXPECT_EQ(d, c.stored) << c.dataType << " " << c.set;
        unsigned char uc = 0;
        short s = 0;
        unsigned short us = 0;
        int i = 0;
        unsigned u = 0;
        long l = 0;
        float f = 0;
        // Reading the same control into every arithmetic type shows that the getter converts on
        // the way out, whatever the control's own type.
        GetCtrlVal(panel, ctrl, &uc);
        GetCtrlVal(panel, ctrl, &s);
        GetCtrlVal(panel, ctrl, &us);
        GetCtrlVal(panel, ctrl, &i);
        GetCtrlVal(panel, ctrl, &u);
        GetCtrlVal(panel, ctrl, &l);
        GetCtrlVal(panel, ctrl, &f);
        // Expected readback: the stored value truncated toward zero, then clamped to the reader's
        // range. For the 4e9 row, uc is 255, s is 32767, us is 65535, i is 2147483647 and u is
        // 4e9; for 1e20, the long reading is 9223372036854775807.0 as a double.
        auto clamp_to = [&](double lo, double hi) { return std::min(hi, std::max(lo, std::trunc(c.stored))); };
        EXPECT_EQ(uc, clamp_to(0, 255));
        EXPECT_EQ(s, clamp_to(-32768, 32767));
        EXPECT_EQ(us, clamp_to(0, 65535));
        EXPECT_EQ(i, clamp_to(-2147483648.0, 2147483647.0));
        EXPECT_EQ(u, clamp_to(0, 4294967295.0));
        // The long is compared as a double because the clamp bounds are doubles;
        // 9223372036854775807.0 rounds to 2^63, the nearest double.
        EXPECT_EQ(static_cast<double>(l), clamp_to(-9223372036854775808.0, 9223372036854775807.0));
        EXPECT_EQ(f, static_cast<float>(c.stored));
        // Discarding each control keeps the rows apart, so no case reads a control left by an
        // earlier one.
        DiscardCtrl(panel, ctrl);
    }
    // Every arithmetic type goes in.
    int ctrl = add(CTRL_NUMERIC, VAL_DOUBLE);
    // An unsigned char value and a float attribute value are both accepted by a double control;
    // 2.25 is exact as a float, so it reads back equal.
    SetCtrlVal(panel, ctrl, static_cast<unsigned char>(7));
    SetCtrlAttribute(panel, ctrl, ATTR_CTRL_VAL, 2.25f);
    double d = 0;
    GetCtrlAttribute(panel, ctrl, ATTR_CTRL_VAL, &d);
    EXPECT_EQ(d, 2.25);
    // Text into a numeric control, or a numeric read into a char buffer, fails with UIE_WRONG_TYPE
    // in either direction.
    EXPECT_EQ(SetCtrlVal(panel, ctrl, "text"), UIE_WRONG_TYPE);
    char text[8];
    EXPECT_EQ(GetCtrlVal(panel, ctrl, text), UIE_WRONG_TYPE);
}

// A float control gives back the single it was given, bit for bit, and holds an infinity or a
// number beyond the single range as it is; an indicator shows nothing until a value is put in.
TEST_F(UiControls, FloatControlsKeepTheirSinglesAndIndicatorsStartEmpty)
{
    int ctrl = add(CTRL_NUMERIC, VAL_FLOAT);
    // Results are compared as raw bits through bit_cast rather than with ==, so a pattern must
    // return exactly as given, not merely as a float that compares equal.
    for (uint32_t bits : {0x7F800001u, 0xFFC01234u, 0x7F800000u, 0xFF800000u, 0x80000000u}) {
        ASSERT_EQ(SetCtrlVal(panel, ctrl, std::bit_cast<float>(bits)), 0);
        float back = 0;
        GetCtrlVal(panel, ctrl, &back);
        EXPECT_EQ(std::bit_cast<uint32_t>(back), bits) << std::hex << bits;
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // A double handed to a float control is held as given, including 1e39, which is beyond the
    // largest single.
    for (double held : {kInf, -kInf, 1e39}) {
        SetCtrlVal(panel, ctrl, held);
        double back = 0;
        GetCtrlVal(panel, ctrl, &back);
        EXPECT_EQ(back, held);
    }
    char shown[32];
    // The shown text is the widget's own rendering of negative infinity.
    SetCtrlVal(panel, ctrl, -kInf);
    ui_test_text(panel, ctrl, shown, sizeof shown);
    EXPECT_STREQ(shown, "-Inf");

    // An indicator shows an empty string until a value is set, while an entry box of the same type
    // shows its zero at the default two decimals at once.
    int indicator = add(CTRL_NUMERIC, VAL_DOUBLE);
    SetCtrlAttribute(panel, indicator, ATTR_CTRL_MODE, VAL_INDICATOR);
    ui_test_text(panel, indicator, shown, sizeof shown);
    EXPECT_STREQ(shown, "");
    SetCtrlVal(panel, indicator, 0.0);
    ui_test_text(panel, indicator, shown, sizeof shown);
    EXPECT_STREQ(shown, "0.00");
    int entry = add(CTRL_NUMERIC, VAL_DOUBLE);
    ui_test_text(panel, entry, shown, sizeof shown);
    EXPECT_STREQ(shown, "0.00");
}

// A float field left as it was keeps its single bit for bit through an Enter or the loss of the
// focus, also one its box holds only as its range's end or shows rounded to its precision; only
// what the user types replaces it, kept within the field's range.
TEST_F(UiControls, UntouchedFloatFieldsKeepTheirSinglesAndTypedNumbersReplaceThem)
{
    int field = add(CTRL_NUMERIC, VAL_FLOAT);
    int other = add(CTRL_NUMERIC, VAL_FLOAT);  // where the focus goes
    SetCtrlAttribute(panel, field, ATTR_PRECISION, 3);
    // The expected log entries are built from the field's id and the named event constants, so
    // they match what record writes.
    const std::string commit = std::to_string(field) + ":" + std::to_string(EVENT_COMMIT);
    const std::string changed = std::to_string(field) + ":" + std::to_string(EVENT_VAL_CHANGED);
    // Each row gives the single put in, the text typed (if any), the text the box then shows at
    // precision 3, and the bits read back after the Enter or the focus loss.
    const struct {
        uint32_t given;   // the single put into the field
        const char *typed;  // nullptr: left as it shows
        const char *shown;
        uint32_t held;    // what the field gives back after the Enter or the focus loss
    } kCases[] = {
        // The largest single and its negative, beyond the range the box steps through.
        {0x7F7FFFFFu, nullptr, "340282346638528859811704183484516925440.000", 0x7F7FFFFFu},
        {0xFF7FFFFFu, nullptr, "-340282346638528859811704183484516925440.000", 0xFF7FFFFFu},
        {0x00800000u, nullptr, "0.000", 0x00800000u},                  // the smallest normal
        {0x00000001u, nullptr, "0.000", 0x00000001u},                  // the smallest denormal
        {0x7F7FFFFFu, "12.5", "12.500", 0x41480000u},
        {0x00000001u, "0", "0.000", 0x00000000u},
        {0x00800000u, "-7.25", "-7.250", 0xC0E80000u},
        // What the box takes as no number gives way to the value as it was.
        {0x7F7FFFFFu, "-", "340282346638528859811704183484516925440.000", 0x7F7FFFFFu},
        {0x7F800000u, "-", "Inf", 0x7F800000u},
    };
    // Every row runs twice, once committed with Enter and once by moving the focus to the other
    // field; both must end the same way.
    for (bool enter : {true, false}) {
        for (const auto &c : kCases) {
            const std::string what = std::string(enter ? "Enter " : "focus loss ") + (c.typed ? c.typed : "untouched");
            ASSERT_EQ(SetCtrlVal(panel, field, std::bit_cast<float>(c.given)), 0);
            g_events.clear();
            // Focus has to be on the field before keys are typed or Return is pressed; moving it
            // to the other field at the end commits the no-Enter pass.
            ASSERT_EQ(ui_test_focus(panel, field), 1);
            if (c.typed) {
                ASSERT_EQ(ui_test_type_text(panel, field, c.typed), 1);
            }
            if (enter) {
                ASSERT_EQ(ui_test_press_return(panel), 1);
            }
            ASSERT_EQ(ui_test_focus(panel, other), 1);
            float held = 0;
            GetCtrlVal(panel, field, &held);
            EXPECT_EQ(std::bit_cast<uint32_t>(held), c.held) << what;
            char shown[64];
            ui_test_text(panel, field, shown, sizeof shown);
            EXPECT_STREQ(shown, c.shown) << what;
            std::vector<std::string> events;
            // Expected events follow from the bits: a changed value sends the value-changed event
            // and then the commit; an unchanged one sends only a commit, and only when Enter was
            // pressed; focus loss on an unchanged field sends nothing.
            if (c.held != c.given)
                events = {changed, commit};
            else if (enter)
                events = {commit};
            EXPECT_EQ(g_events, events) << what;
        }
    }
    // A number beyond the field's range does not get in: the box refuses each key that would take
    // it there.
    SetCtrlAttribute(panel, field, ATTR_MIN_VALUE, -100.0);
    SetCtrlAttribute(panel, field, ATTR_MAX_VALUE, 100.0);
    const struct {
        const char *typed;
        double held;
    } kBeyond[] = {{"250", 25}, {"-1e5", -15}, {"1000", 100}};
    for (const auto &c : kBeyond) {
        SetCtrlVal(panel, field, 1.0f);
        ASSERT_EQ(ui_test_type_text(panel, field, c.typed), 1);
        ASSERT_EQ(ui_test_press_return(panel), 1);
        double held = 0;
        GetCtrlVal(panel, field, &held);
        EXPECT_EQ(held, c.held) << c.typed;
    }
}

// However far beyond what a spin box can step through, a box shows the number it holds as a
// table column of its precision shows it, in an entry and an indicator alike; the one after it
// shows as ever.
TEST_F(UiControls, ANumericBoxShowsNumbersBeyondItsStepsWhole)
{
    // The one-column table of precision 3 is the reference: each box's text must equal the cell's
    // text for the same value.
    int table = add(CTRL_TABLE);
    InsertTableColumns(panel, table, -1, 1, VAL_CELL_NUMERIC, VAL_DOUBLE);
    SetTableColumnAttribute(panel, table, 1, ATTR_PRECISION, 3);
    InsertTableRows(panel, table, -1, 1);
    const struct {
        double value;
        const char *shown;
    } kCases[] = {
        {2e15, "2000000000000000.000"},
        {3.4e38, "339999999999999996123846586046231871488.000"},
        {-2e15, "-2000000000000000.000"},
        {1e15, "1000000000000000.000"},
        {12.5, "12.500"},
    };
    // The same values are checked in an editable box (VAL_HOT) and an indicator; both must show
    // the number whole, as the cell does.
    for (int mode : {VAL_HOT, VAL_INDICATOR}) {
        int box = add(CTRL_NUMERIC, VAL_DOUBLE);
        SetCtrlAttribute(panel, box, ATTR_CTRL_MODE, mode);
        SetCtrlAttribute(panel, box, ATTR_PRECISION, 3);
        for (const auto &c : kCases) {
            SCOPED_TRACE(c.shown);
            ASSERT_EQ(SetCtrlVal(panel, box, c.value), 0);
            SetTableCellVal(panel, table, MakePoint(1, 1), c.value);
            // Both buffers start empty, so a call that writes nothing fails the string comparisons
            // rather than reading stale bytes.
            char shown[64] = "", cell[64] = "";
            ui_test_text(panel, box, shown, sizeof shown);
            ui_test_cell_text(panel, table, 1, 1, cell, sizeof cell);
            EXPECT_STREQ(shown, c.shown);
            // Comparing with the cell, not only the literal, ties the box's formatting to the
            // table column's for every case, including 3.4e38, whose decimal expansion is the
            // double nearest it.
            EXPECT_STREQ(shown, cell);
            double held = 0;
            GetCtrlVal(panel, box, &held);
            // The value read back must be the double set, not a value clamped to what the box can
            // step through.
            EXPECT_EQ(held, c.value);
        }
    }
}

// A float or double box takes every finite number of its type, however far beyond what fits its
// width: typed, edited in place and stepped, it keeps the number the user gave (a float box the
// single nearest it), and the box keeps the width the panel gives it.
TEST_F(UiControls, ANumericBoxTakesEveryNumberOfItsTypeTypedEditedOrStepped)
{
    enum Action { kTyped, kFirstDigitReplaced, kDown, kUp };
    // Each row gives the type, the starting value, what the user does and what the box must then
    // hold. Typing nineteen digits gives 3e18; replacing the first digit of 2500000000000000 gives
    // 3.5e15; a float box holds the single nearest either.
    const struct {
        int dataType;
        double given;
        Action action;
        double held;
    } kCases[] = {
        {VAL_DOUBLE, 0, kTyped, 3e18},  // "3000000000000000000"
        {VAL_FLOAT, 0, kTyped, static_cast<float>(3e18)},
        {VAL_DOUBLE, 2.5e15, kFirstDigitReplaced, 3.5e15},  // Home, Delete, 3
        {VAL_FLOAT, 2.5e15, kFirstDigitReplaced, static_cast<float>(3.5e15)},
        // A step of 1e6 a double keeps; a float box holds no number nearer than its own.
        {VAL_DOUBLE, 1e20, kDown, 1e20 - 1e6},
        {VAL_DOUBLE, -1e20, kUp, -1e20 + 1e6},
        {VAL_FLOAT, 1e20, kDown, static_cast<float>(1e20)},
        {VAL_FLOAT, -1e20, kUp, static_cast<float>(-1e20)},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dataType << " " << c.given << " " << c.action);
        int box = add(CTRL_NUMERIC, c.dataType);
        // Every case uses a 1e6 step, which only the arrow-key cases use.
        SetCtrlAttribute(panel, box, ATTR_INCR_VALUE, 1e6);
        int width = 0;
        // The width is taken before any input so the end check can tell whether a long number made
        // the box grow.
        GetCtrlAttribute(panel, box, ATTR_WIDTH, &width);
        ASSERT_EQ(SetCtrlVal(panel, box, c.given), 0);
        ASSERT_EQ(ui_test_focus(panel, box), 1);
        switch (c.action) {
        case kTyped:
            ASSERT_EQ(ui_test_type_text(panel, box, "3000000000000000000"), 1);
            ASSERT_EQ(ui_test_press_return(panel), 1);
            break;
        case kFirstDigitReplaced:
            // Home, Delete and '3' go in as keystrokes: the cursor moves to the start, the leading
            // 2 is deleted and a 3 is typed in its place.
            for (int key : {int(UI_TEST_KEY_HOME), int(UI_TEST_KEY_DELETE), int('3')}) {
                ASSERT_EQ(ui_test_press_key(panel, key), 1);
            }
            ASSERT_EQ(ui_test_press_return(panel), 1);
            break;
        case kDown:
        case kUp:
            // An arrow key steps the value at once; no Return is pressed for these cases.
            ASSERT_EQ(ui_test_press_key(panel, c.action == kDown ? UI_TEST_KEY_DOWN : UI_TEST_KEY_UP), 1);
            break;
        }
        double held = 0;
        GetCtrlVal(panel, box, &held);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(ui_test_ctrl_width(panel, box), width);
        DiscardCtrl(panel, box);
    }
}

TEST_F(UiControls, TextsKeepToTheirBuffersAndLimits)
{
    // The 15-character limit is exactly the length of the dotted address, so the set value is cut
    // to the address and the rest is dropped.
    int entry = add(CTRL_STRING);
    SetCtrlAttribute(panel, entry, ATTR_MAX_ENTRY_LENGTH, 15);
    SetCtrlVal(panel, entry, "192.168.100.200-too-long");
    char ip[16];
    GetCtrlVal(panel, entry, ip);
    EXPECT_STREQ(ip, "192.168.100.200");
    // A four-byte buffer gets three characters and the terminator, so the read is bounded by the
    // array it is given.
    char small[4];
    GetCtrlVal(panel, entry, small);
    EXPECT_STREQ(small, "192");
    EXPECT_EQ(SetCtrlVal(panel, entry, 3.0), UIE_WRONG_TYPE);

    // What the user types arrives with its commit; a masked entry shows no characters.
    ui_set_text_masked(panel, entry, 1);
    EXPECT_EQ(ui_test_commit_text(panel, entry, "secret"), 1);
    GetCtrlVal(panel, entry, ip);
    EXPECT_STREQ(ip, "secret");
    char shown[16];
    ui_test_text(panel, entry, shown, sizeof shown);
    EXPECT_STREQ(shown, "secret");  // the model; the widget's echo mode hides it
    EXPECT_EQ(g_events, (std::vector<std::string>{std::to_string(entry) + ":21", std::to_string(entry) + ":1"}));
}

TEST_F(UiControls, RingsKeepValuesThatNoItemHolds)
{
    // A ring holds item values, not positions; the first insert returns index 0, and the ring then
    // holds that item's value.
    int ring = add(CTRL_RING, VAL_INTEGER);
    EXPECT_EQ(InsertListItem(panel, ring, -1, "no", 0), 0);
    InsertListItem(panel, ring, -1, "yes", 1);
    int value = -1, index = -2;
    GetCtrlVal(panel, ring, &value);
    EXPECT_EQ(value, 0) << "an empty ring takes its first item";

    // A value that no item holds is kept: the index reads -1 and nothing is shown, but the value
    // reads back as set.
    SetCtrlVal(panel, ring, 5);
    GetCtrlVal(panel, ring, &value);
    GetCtrlIndex(panel, ring, &index);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(index, -1);
    char shown[16] = "x";
    ui_test_text(panel, ring, shown, sizeof shown);
    EXPECT_STREQ(shown, "");
    // A user commit must name a value one of the items holds; 5 is refused, while 1 (the "yes"
    // item) is accepted.
    EXPECT_EQ(ui_test_commit_value(panel, ring, 5), 0) << "a person can pick only what the ring offers";

    EXPECT_EQ(ui_test_commit_value(panel, ring, 1), 1);
    GetCtrlIndex(panel, ring, &index);
    EXPECT_EQ(index, 1);
    ui_test_text(panel, ring, shown, sizeof shown);
    EXPECT_STREQ(shown, "yes");

    // Replacing the selected item's value changes the ring's value too, since the index still
    // points at item 1.
    ReplaceListItem(panel, ring, 1, "si", 7);
    GetCtrlVal(panel, ring, &value);
    EXPECT_EQ(value, 7);
    char label[8];
    GetLabelFromIndex(panel, ring, 1, label);
    EXPECT_STREQ(label, "si");
    EXPECT_EQ(GetLabelFromIndex(panel, ring, 2, label), UIE_INVALID_INDEX);
    // Clearing the items leaves the value as it was: the count drops to 0 but 7 still reads back.
    ClearListCtrl(panel, ring);
    int count = -1;
    GetNumListItems(panel, ring, &count);
    EXPECT_EQ(count, 0);
    GetCtrlVal(panel, ring, &value);
    EXPECT_EQ(value, 7);
}

TEST_F(UiControls, DimmedOrHiddenControlsTakeNoInputAndSendNothing)
{
    int button = add(CTRL_COMMAND_BUTTON);
    int number = add(CTRL_NUMERIC, VAL_INTEGER);
    int sw = add(CTRL_BINARY_SWITCH);
    int ring = add(CTRL_RING);
    InsertListItem(panel, ring, -1, "a", 1);
    InsertListItem(panel, ring, -1, "b", 2);
    // Dimming all four kinds shows that every input route (click, typed value, switch flip, ring
    // pick) is refused, not only the button's.
    for (int c : {button, number, sw, ring})
        SetCtrlAttribute(panel, c, ATTR_DIMMED, 1);
    EXPECT_EQ(ui_test_is_dimmed(panel, button), 1);
    EXPECT_EQ(ui_test_commit(panel, button), 0);
    EXPECT_EQ(ui_test_commit_value(panel, number, 4), 0);
    EXPECT_EQ(ui_test_commit_value(panel, sw, 1), 0);
    EXPECT_EQ(ui_test_commit_value(panel, ring, 2), 0);
    int p = 0, c = 0, value = 0;
    EXPECT_TRUE(g_events.empty());
    // Neither the callbacks nor the user-event queue get anything from the refused input.
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &p, &c), EVENT_NONE);
    GetCtrlVal(panel, sw, &value);
    EXPECT_EQ(value, 0);

    SetCtrlAttribute(panel, button, ATTR_DIMMED, 0);
    // A hidden control refuses input like a dimmed one; showing it again restores it.
    SetCtrlAttribute(panel, button, ATTR_VISIBLE, 0);
    EXPECT_EQ(ui_test_commit(panel, button), 0);
    SetCtrlAttribute(panel, button, ATTR_VISIBLE, 1);
    EXPECT_EQ(ui_test_commit(panel, button), 1);
    SetCtrlAttribute(panel, sw, ATTR_DIMMED, 0);
    EXPECT_EQ(ui_test_commit_value(panel, sw, 1), 1);
    GetCtrlVal(panel, sw, &value);
    EXPECT_EQ(value, 1);
    // The expected log holds just one commit from the button and two events from the switch, so
    // none of the refused attempts above slipped in.
    EXPECT_EQ(g_events, (std::vector<std::string>{std::to_string(button) + ":1", std::to_string(sw) + ":21",
                                                  std::to_string(sw) + ":1"}));
    // Indicators show values but take no input.
    SetCtrlAttribute(panel, number, ATTR_DIMMED, 0);
    SetCtrlAttribute(panel, number, ATTR_CTRL_MODE, VAL_INDICATOR);
    EXPECT_EQ(ui_test_commit_value(panel, number, 4), 0);
}

// Discards the panel that owns the clicked control from inside that control's commit callback, so
// every call after it meets a handle that is gone.
int discard_own_panel(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        DiscardPanel(panel);
    return 0;
}

TEST_F(UiControls, StaleHandlesFailWithoutHarm)
{
    // The panel holds a button, a timer and a graph, so the stale calls below cover control
    // values, timers, lists, tables and plots.
    int other = NewPanel(0, "gone", 0, 0, 100, 100);
    int button = NewCtrl(other, CTRL_COMMAND_BUTTON, "discard me", 10, 10);
    InstallCtrlCallback(other, button, discard_own_panel, nullptr);
    int timer = NewCtrl(other, CTRL_TIMER, "", 0, 0);
    InstallCtrlCallback(other, timer, record, nullptr);
    int graph = NewCtrl(other, CTRL_GRAPH, "", 0, 0);
    DisplayPanel(other);
    EXPECT_EQ(ui_test_commit(other, button), 1);  // discards its own panel from inside the click
    EXPECT_EQ(ui_test_panel_exists(other), 0);
    // Pending events run here after the discard from inside the click, so later calls do not
    // depend on loop work still waiting.
    ProcessSystemEvents();

    double d = 0;
    char text[8];
    const short y[2] = {1, 2};
    // Every call in the list must fail with a negative code; the elements of a braced list are run
    // in order, so the index printed on failure picks out the call. The last five use the live
    // panel with a control id and menu bars that do not exist.
    const int results[] = {
        SetCtrlVal(other, button, 1.0), GetCtrlVal(other, button, &d), SetCtrlVal(other, button, "x"),
        GetCtrlVal(other, button, text), SetCtrlAttribute(other, button, ATTR_DIMMED, 1),
        GetCtrlAttribute(other, button, ATTR_DIMMED, &d), DisplayPanel(other), HidePanel(other),
        DiscardPanel(other), InstallPopup(other), GetPanelMenuBar(other), SetPanelAttribute(other, ATTR_TITLE, "t"),
        NewCtrl(other, CTRL_NUMERIC, "", 0, 0), LoadPanel(other, "KLV6400.uir", 10),
        NewPanel(other, "", 0, 0, 10, 10), ResetTimer(other, timer), InsertListItem(other, 3, -1, "a", 1),
        SetTableCellVal(other, 3, MakePoint(1, 1), 1.0), PlotY(other, graph, y, 2, VAL_SHORT_INTEGER, 0, 0, 0, 1, 0),
        DeleteGraphPlot(other, graph, -1, 1), ui_test_commit(other, button), ui_test_timer_tick(other, timer),
        ui_test_close_panel(other), SetActiveCtrl(other, button),
        // a live panel, unknown controls and menus
        SetCtrlVal(panel, 999, 1.0), GetCtrlVal(panel, 999, &d), DiscardCtrl(panel, 999),
        SetMenuBarAttribute(GetPanelMenuBar(panel), 1, ATTR_MENU_NAME, "x"), SetMenuBarAttribute(12345, 1, ATTR_DIMMED, 1),
    };
    for (std::size_t i = 0; i < std::size(results); ++i)
        EXPECT_LT(results[i], 0) << "call " << i;
    // Nothing here may reach a callback, including the stale timer's tick.
    EXPECT_TRUE(g_events.empty());
}

TEST_F(UiControls, TablesHoldTypedCellsAddressedColumnThenRow)
{
    int table = add(CTRL_TABLE);
    // Columns 1 and 2 are integer, 3 is double, 4 is string; cells are addressed by
    // MakePoint(column, row).
    ASSERT_EQ(InsertTableColumns(panel, table, -1, 2, VAL_CELL_NUMERIC, VAL_INTEGER), 0);
    InsertTableColumns(panel, table, -1, 1, VAL_CELL_NUMERIC, VAL_DOUBLE);
    InsertTableColumns(panel, table, -1, 1, VAL_CELL_STRING, VAL_STRING);
    SetTableColumnAttribute(panel, table, 3, ATTR_PRECISION, 3);
    SetTableColumnAttribute(panel, table, 3, ATTR_LABEL_TEXT, "Voltage (V)");
    InsertTableRows(panel, table, -1, 3);

    // An integer cell rounds 12.7 to 13, as both its text and its integer readback show below.
    EXPECT_EQ(SetTableCellAttribute(panel, table, MakePoint(2, 1), ATTR_CTRL_VAL, 12.7), 0);
    EXPECT_EQ(SetTableCellVal(panel, table, MakePoint(3, 3), 1.234), 0);
    EXPECT_EQ(SetTableCellVal(panel, table, MakePoint(4, 2), "over-voltage"), 0);
    // A number into a string cell fails; column 5 and row 4 are past the four columns and three
    // rows.
    EXPECT_EQ(SetTableCellVal(panel, table, MakePoint(4, 2), 1.0), UIE_WRONG_TYPE);
    EXPECT_EQ(SetTableCellVal(panel, table, MakePoint(5, 1), 1.0), UIE_INVALID_INDEX);
    EXPECT_EQ(SetTableCellVal(panel, table, MakePoint(1, 4), 1.0), UIE_INVALID_INDEX);

    char text[64];
    ui_test_cell_text(panel, table, 2, 1, text, sizeof text);
    EXPECT_STREQ(text, "13");
    ui_test_cell_text(panel, table, 3, 3, text, sizeof text);
    EXPECT_STREQ(text, "1.234");
    ui_test_cell_text(panel, table, 4, 2, text, sizeof text);
    EXPECT_STREQ(text, "over-voltage");
    int i = 0;
    GetTableCellVal(panel, table, MakePoint(2, 1), &i);
    EXPECT_EQ(i, 13);
    GetTableColumnAttribute(panel, table, 3, ATTR_LABEL_TEXT, text);
    EXPECT_STREQ(text, "Voltage (V)");
    GetTableColumnAttribute(panel, table, 4, ATTR_CELL_TYPE, &i);
    EXPECT_EQ(i, VAL_CELL_STRING);

    // Appending keeps what is there; deleting from a row on removes to the end.
    InsertTableRows(panel, table, -1, 2);
    int rows = 0;
    GetNumTableRows(panel, table, &rows);
    EXPECT_EQ(rows, 5);
    ui_test_cell_text(panel, table, 2, 1, text, sizeof text);
    EXPECT_STREQ(text, "13");
    // Deleting from row 2 with -1 removes every row to the end, leaving one.
    DeleteTableRows(panel, table, 2, -1);
    GetNumTableRows(panel, table, &rows);
    EXPECT_EQ(rows, 1);
    // After column 1 goes, the old integer column 2 becomes column 1, so cell (1,1) reads 13, here
    // into a double.
    DeleteTableColumns(panel, table, 1, 1);
    double d = 0;
    GetTableCellVal(panel, table, MakePoint(1, 1), &d);
    EXPECT_EQ(d, 13);
    SetTableRowAttribute(panel, table, 1, ATTR_LABEL_TEXT, "L1");
    GetTableRowAttribute(panel, table, 1, ATTR_LABEL_TEXT, text);
    EXPECT_STREQ(text, "L1");
}

TEST_F(UiControls, GraphsPlotShortAndDoubleData)
{
    int graph = add(CTRL_GRAPH);
    short wave[32];
    // Samples run from 0*1000-16000 = -16000 to 31*1000-16000 = 15000; the curve runs from 0 to
    // 62/100 = 0.62.
    for (int i = 0; i < 32; ++i)
        wave[i] = static_cast<short>(i * 1000 - 16000);
    double curve[63];
    for (int i = 0; i < 63; ++i)
        curve[i] = i / 100.0;
    // PlotY hands back an increasing plot handle, so the second plot's handle is greater than the
    // first.
    int a = PlotY(panel, graph, wave, 32, VAL_SHORT_INTEGER, VAL_CONNECTED_POINTS, 0, VAL_SOLID, 1,
                  MakeColor(255, 0, 0));
    int b = PlotY(panel, graph, curve, 63, VAL_DOUBLE, VAL_THIN_LINE, 0, VAL_SOLID, 1, MakeColor(0, 128, 255));
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    // Double data declared as short is refused and adds no plot, so the count stays 2.
    EXPECT_EQ(PlotY(panel, graph, curve, 63, VAL_SHORT_INTEGER, 0, 0, 0, 1, 0), UIE_INVALID_VALUE);
    ASSERT_EQ(ui_test_plot_count(panel, graph), 2);
    double y[64];
    // Plots are read here by position from 0, not by handle; the hook returns how many points it
    // copied.
    EXPECT_EQ(ui_test_plot_points(panel, graph, 0, y, 64), 32);
    EXPECT_EQ(y[0], -16000);
    EXPECT_EQ(y[31], 15000);
    EXPECT_EQ(ui_test_plot_points(panel, graph, 1, y, 64), 63);
    EXPECT_EQ(y[62], 0.62);
    EXPECT_EQ(ui_test_plot_color(panel, graph, 0), 0xff0000);
    // Deleting by handle removes one plot, -1 removes all, and a handle already deleted fails.
    EXPECT_EQ(DeleteGraphPlot(panel, graph, a, VAL_IMMEDIATE_DRAW), 0);
    EXPECT_EQ(ui_test_plot_count(panel, graph), 1);
    EXPECT_EQ(DeleteGraphPlot(panel, graph, -1, VAL_IMMEDIATE_DRAW), 0);
    EXPECT_EQ(ui_test_plot_count(panel, graph), 0);
    EXPECT_EQ(DeleteGraphPlot(panel, graph, a, VAL_IMMEDIATE_DRAW), UIE_INVALID_PLOT);
}

TEST_F(UiControls, CloseBoxNeverDestroysThePanel)
{
    // The close box reports to the panel callback but leaves the panel alive and shown; the
    // callback must see exactly one event.
    InstallPanelCallback(panel, record_panel, nullptr);
    EXPECT_EQ(ui_test_close_panel(panel), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 1);
    EXPECT_EQ(ui_test_is_visible(panel), 1);
    EXPECT_EQ(g_events, std::vector<std::string>{"panel:11"});

    // A close control (here a hidden cancel button) is committed by the close box.
    int dialog = NewPanel(panel, "dialog", VAL_AUTO_CENTER, VAL_AUTO_CENTER, 100, 150);
    int cancel = NewCtrl(dialog, CTRL_COMMAND_BUTTON, "Cancel", 90, 50);
    InstallCtrlCallback(dialog, cancel, record, nullptr);
    SetCtrlAttribute(dialog, cancel, ATTR_VISIBLE, 0);
    // The close control is hidden, yet the close box still commits it, so a dialog can take the
    // close box without showing a button.
    SetPanelAttribute(dialog, ATTR_CLOSE_CTRL, cancel);
    InstallPopup(dialog);
    g_events.clear();
    // While the dialog is a popup, the close box of its parent is refused.
    EXPECT_EQ(ui_test_close_panel(panel), 0) << "the popup blocks its parent";
    EXPECT_EQ(ui_test_close_panel(dialog), 1);
    EXPECT_EQ(g_events, std::vector<std::string>{std::to_string(cancel) + ":1"});
    // Dimmed, it takes no input from the close box either.
    SetCtrlAttribute(dialog, cancel, ATTR_DIMMED, 1);
    g_events.clear();
    // The close box counts as used, but a dimmed close control sends no commit.
    EXPECT_EQ(ui_test_close_panel(dialog), 1);
    EXPECT_TRUE(g_events.empty());
    // RemovePopup(0) takes down the popup and hides it; with none left, a second call fails with
    // UIE_NO_POPUP.
    EXPECT_EQ(RemovePopup(0), 0);
    EXPECT_EQ(ui_test_is_modal(dialog), 0);
    EXPECT_EQ(ui_test_is_visible(dialog), 0);
    EXPECT_EQ(RemovePopup(0), UIE_NO_POPUP);
}

// A popup discarded while it shows (its parent discarded with it, or by itself) frees the other
// panels at once, before the event loop has run again.
TEST_F(UiControls, ADiscardedPopupBlocksNoOtherPanel)
{
    // Both ways of discarding the showing popup are tried: by itself with its owner discarded
    // after, and through its owner.
    for (bool withParent : {false, true}) {
        int owner = NewPanel(0, "owner", 0, 0, 100, 150);
        DisplayPanel(owner);
        int dialog = NewPanel(owner, "dialog", VAL_AUTO_CENTER, VAL_AUTO_CENTER, 100, 150);
        InstallPopup(dialog);
        // The test panel's close box is refused while the popup shows; the ASSERT stops the run if
        // it is not, since the later check would then prove nothing.
        ASSERT_EQ(ui_test_close_panel(panel), 0) << "the popup blocks the others";
        EXPECT_EQ(DiscardPanel(withParent ? owner : dialog), 0);
        if (!withParent)
            DiscardPanel(owner);
        EXPECT_EQ(ui_test_panel_exists(dialog), 0);
        // The test panel answers right after the discard, with no ProcessSystemEvents call
        // between.
        EXPECT_EQ(ui_test_close_panel(panel), 1) << (withParent ? "parent discarded" : "popup discarded");
    }
}

// Menu callback found by name through the callback table; it logs the item id as "menu:<item>".
int menu_pick(int, int item, void *, int)
{
    g_events.push_back("menu:" + std::to_string(item));
    return 0;
}

TEST_F(UiControls, MenuItemsAreNamedAndPicked)
{
    // The panel file goes in the config directory from the environment, or in /tmp when that is
    // unset.
    const char *dir = std::getenv("KLV_CONFIG_HOME");
    std::string path = std::string(dir ? dir : "/tmp") + "/menus.uir";
    // The file defines panel 1 with menu 2, item 3 and a dimmed item 4 with a separator; both
    // items name the callback "pick".
    std::ofstream(path) << "panel 1 title=\"m\"\n menu 2 \"Language\"\n  item 3 \"One\" callback=pick\n"
                           "  item 4 \"Two\" callback=pick separator=1 dimmed=1\nend\n";
    // The table must be installed before LoadPanel so that "pick" in the file resolves to
    // menu_pick.
    static const UiCallbackEntry table[] = {{"pick", menu_pick}};
    ui_set_callback_table(table, 1);
    int p = LoadPanel(0, path.c_str(), 1);
    ASSERT_GT(p, 0) << ui_last_error();
    DisplayPanel(p);
    int bar = GetPanelMenuBar(p);
    ASSERT_GT(bar, 0);
    EXPECT_EQ(SetMenuBarAttribute(bar, 2, ATTR_MENU_NAME, "Idioma"), 0);
    char name[32];
    ui_test_menu_name(p, 2, name, sizeof name);
    EXPECT_STREQ(name, "Idioma");
    // The dimmed item 4 cannot be picked; item 3 calls its callback and also queues a commit event
    // carrying the menu bar and item id.
    EXPECT_EQ(ui_test_pick_menu(p, 3), 1);
    EXPECT_EQ(ui_test_pick_menu(p, 4), 0);
    int gotBar = 0, item = 0;
    EXPECT_EQ(GetUserEvent(VAL_NO_WAIT, &gotBar, &item), EVENT_COMMIT);
    EXPECT_EQ(gotBar, bar);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(g_events, std::vector<std::string>{"menu:3"});
    DiscardPanel(p);
    // Once its panel is discarded, the menu bar handle fails like any stale handle.
    EXPECT_LT(SetMenuBarAttribute(bar, 2, ATTR_MENU_NAME, "x"), 0);
}

int g_ticksDuringPopup = 0;
// Timer callback that answers the waiting popup with 1 on its third tick; the counter is global so
// the test can check it after the popup returns.
int tick_during_popup(int, int, int event, void *, int, int)
{
    if (event == EVENT_TIMER_TICK && ++g_ticksDuringPopup == 3)
        ui_test_answer_popup(1);
    return 0;
}

TEST_F(UiControls, PopupsBlockUntilAnswered)
{
    // Queued answers are used in order, one per popup: 1 for the message, 0 for the confirm, and 2
    // with the text "typed" for the generic popup.
    ui_test_queue_popup_answer(1);
    ui_test_queue_popup_answer(0);
    ui_test_queue_popup_answer(2, "typed");
    EXPECT_EQ(MessagePopup("Apertura del Puerto", "Port not available"), 0);
    EXPECT_EQ(ConfirmPopup("Clear", "Clear the counters?"), 0);
    char response[16] = "";
    // The generic popup returns the queued button number and copies the typed text into the
    // response buffer, limited to 15 characters.
    EXPECT_EQ(GenericMessagePopup("Ask", "Which?", "One", "Two", "Three", response, 15, VAL_GENERIC_POPUP_BTNS_CENTER,
                                  VAL_GENERIC_POPUP_INPUT_STRING, 1, 3),
              2);
    EXPECT_STREQ(response, "typed");
    // The hooks keep every popup shown, in order from 0, with its title, message and kind.
    ASSERT_EQ(ui_test_popup_count(), 3);
    EXPECT_STREQ(ui_test_popup_title(0), "Apertura del Puerto");
    EXPECT_STREQ(ui_test_popup_message(1), "Clear the counters?");
    EXPECT_EQ(ui_test_popup_kind(1), UI_TEST_CONFIRM_POPUP);

    // While a popup waits, timers go on; this one answers it.
    int timer = NewCtrl(panel, CTRL_TIMER, "", 0, 0);
    // With popups set to wait, ConfirmPopup returns only after an answer; the 0.01-second timer
    // keeps ticking meanwhile and answers 1 on its third tick.
    SetCtrlAttribute(panel, timer, ATTR_INTERVAL, 0.01);
    InstallCtrlCallback(panel, timer, tick_during_popup, nullptr);
    ui_test_popups_wait(1);
    EXPECT_EQ(ConfirmPopup("Clear", "Sure?"), 1);
    ui_test_popups_wait(0);
    EXPECT_GE(g_ticksDuringPopup, 3);
    // The timer is disabled so it cannot answer the last popup below.
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 0);

    // Nobody answers on the offscreen platform: the popup closes as with Escape.
    EXPECT_EQ(ConfirmPopup("Clear", "Unanswered"), 0);
}

TEST_F(UiControls, PicturesShowIconFiles)
{
    // Icon files load only if the Qt image reader offers the "ico" format; the picture checks rely
    // on it.
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("ico"));
    int picture = add(CTRL_PICTURE);
    EXPECT_EQ(SetCtrlAttribute(panel, picture, ATTR_IMAGE_FILE, "trffc_a.ico"), 0);
    char file[32];
    GetCtrlAttribute(panel, picture, ATTR_IMAGE_FILE, file);
    EXPECT_STREQ(file, "trffc_a.ico");
    // The image-file attribute belongs only to pictures; a numeric control rejects it with
    // UIE_INVALID_ATTRIBUTE.
    EXPECT_EQ(SetCtrlAttribute(panel, add(CTRL_NUMERIC), ATTR_IMAGE_FILE, "x.ico"), UIE_INVALID_ATTRIBUTE);
}

TEST_F(UiControls, SwitchesAndCheckBoxes)
{
    int sw = add(CTRL_BINARY_SWITCH);
    // The switch shows the off or on text that matches its value, starting at off.
    SetCtrlAttribute(panel, sw, ATTR_OFF_TEXT, "Off");
    SetCtrlAttribute(panel, sw, ATTR_ON_TEXT, "On");
    char text[8];
    ui_test_text(panel, sw, text, sizeof text);
    EXPECT_STREQ(text, "Off");
    SetCtrlVal(panel, sw, 1);
    ui_test_text(panel, sw, text, sizeof text);
    EXPECT_STREQ(text, "On");
    int box = add(CTRL_CHECK_BOX);
    // A check box reads back only 0 or 1, so 5 reads as 1; a user commit of 0 clears it.
    SetCtrlVal(panel, box, 5);  // any value but off ticks it
    int v = 0;
    GetCtrlVal(panel, box, &v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(ui_test_commit_value(panel, box, 0), 1);
    GetCtrlVal(panel, box, &v);
    EXPECT_EQ(v, 0);
}

}  // namespace

namespace {

TEST_F(UiControls, TextMessagesSizeThemselvesToTheirText)
{
    // A text message takes its width and height from its text: a much longer line gives more than
    // three times the width, and a second line gives more height.
    int text = NewCtrl(panel, CTRL_TEXT_MSG, "", 18, 20);
    SetCtrlVal(panel, text, "OK");
    int narrow = 0, wide = 0, height = 0;
    GetCtrlAttribute(panel, text, ATTR_WIDTH, &narrow);
    SetCtrlVal(panel, text, "Connection to server failed ! Please check the cable");
    GetCtrlAttribute(panel, text, ATTR_WIDTH, &wide);
    GetCtrlAttribute(panel, text, ATTR_HEIGHT, &height);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, 3 * narrow);
    EXPECT_GT(height, 0);
    SetCtrlVal(panel, text, "two\nlines");
    int twoLines = 0;
    GetCtrlAttribute(panel, text, ATTR_HEIGHT, &twoLines);
    EXPECT_GT(twoLines, height);
}

}  // namespace
