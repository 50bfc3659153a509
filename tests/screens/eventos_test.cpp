// The events screen and its six event-class screens against the simulated instrument: the ten
// counts read before the panel shows, the class screens opened and closed, the downloads record
// by record (scales, retries on TCP time-outs, a lost serial reply, the stop control, the pace),
// and the two clears behind the user password.
#include "tests/screens/screens_fixture.h"

#include "instruments/bxn9/bxn9_registros.h"
#include "instruments/klv6400/klv6400_registros.h"
#include "platform/utility/utility.h"
#include "screens/eventos.h"
#include "screens/pantalla.h"

#include <cmath>
#include <string>
#include <vector>

using namespace screens_test;

namespace {

// The class screens: the events panel's button, the history file and the divisor of the values.
struct Clase {
    const char *name;
    int button;
    int resource;
    int file;
    double scale;
};
const Clase kEventClasses[] = {
    {"OVV", 15, PANEL_HISTORICO_OVV, 8, 10},     {"UNDV", 16, PANEL_HISTORICO_UNDV, 9, 10},
    {"OVC", 17, PANEL_HISTORICO_OVC, 10, 1000},  {"UNDC", 18, PANEL_HISTORICO_UNDC, 11, 1000},
    {"OVW", 19, PANEL_HISTORICO_OVW, 12, 1},     {"UNDW", 20, PANEL_HISTORICO_UNDW, 13, 1},
};
// Control of count k of panel 7.
const int kCountControls[] = {12, 11, 10, 9, 8, 7, 13, 5, 3, 2};
constexpr uint16_t kPassword = 0x4D2B;
constexpr int kEventRecordClear = 21;
// A download pauses at every record, and waits its whole reply wait for each TCP time-out: a
// twentieth of real time keeps the tests short.
constexpr double kDownloadPauses = 0.05;

// Record r of file f: twelve byte fields that tell file, record and field apart, then three words.
std::vector<uint16_t> record_words(int file, int r)
{
    std::vector<uint16_t> w;
    for (int k = 0; k < 12; k += 2) {
        auto b = [&](int field) { return static_cast<uint16_t>((file * 16 + r * 13 + field) & 0xFF); };
        w.push_back(static_cast<uint16_t>(b(k) << 8 | b(k + 1)));
    }
    w.push_back(static_cast<uint16_t>(0x092E + r));
    w.push_back(static_cast<uint16_t>(1000 + r));
    w.push_back(static_cast<uint16_t>(0xFFFF - r));
    return w;
}

class Eventos : public ScreenTest, public testing::WithParamInterface<Link> {
protected:
    void SetUp() override
    {
        std::vector<uint16_t> counts;
        for (int k = 0; k < 10; k++)
            counts.push_back(static_cast<uint16_t>((3 * k + 1) << 8 | 0xA5));
        counts[0] = 0x1234;
        sim_.set_holding_registers(kKlv6400RecordCountRegister, counts);
        sim_.set_input_registers(kBxn9UserPasswordRegister, {kPassword});
        for (const Clase &c : kEventClasses)
            fill_file(c.file, 3);
        sim_.add_clear_hook([](sim::Sim &s, uint8_t form, uint8_t code) {
            if (form == 0xAA && code == 7)
                for (const Clase &c : kEventClasses)
                    s.clear_file(static_cast<uint16_t>(c.file));
        });
        // Connecting commits the main panel's control 2 (the port): no download may take it
        // for its stop control.
        start(GetParam(), kDownloadPauses);
    }
    void TearDown() override { finish({Panel_Historico, Panel_Eventos}); }
    void fill_file(int file, int records)
    {
        sim_.clear_file(static_cast<uint16_t>(file));
        for (int r = 0; r < records; r++)
            sim_.set_file_record(static_cast<uint16_t>(file), static_cast<uint16_t>(r), record_words(file, r));
    }
    int open_events() { return open_from_main(PRINCIPAL_EVENTOS, Panel_Eventos); }
    int open_class(const Clase &c)
    {
        int events = open_events();
        sim_.clear_log();
        EXPECT_EQ(ui_test_commit(events, c.button), 1);
        return Panel_Historico;
    }
    int rows(int panel)
    {
        int n = -1;
        GetNumTableRows(panel, HISTORICO_TABLA, &n);
        return n;
    }
    // Row `row` of the table holds record r of the class's file.
    void expect_row(int panel, int row, const Clase &c, int r)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        auto w = record_words(c.file, r);
        for (int k = 0; k < 12; k++) {
            double v = -1;
            ui_test_cell_value(panel, HISTORICO_TABLA, k + 1, row, &v);
            int byte = k % 2 == 0 ? w[k / 2] >> 8 : w[k / 2] & 0xFF;
            EXPECT_EQ(v, byte) << "column " << k + 1;
        }
        for (int v = 0; v < 3; v++) {
            double shown = -1;
            ui_test_cell_value(panel, HISTORICO_TABLA, 13 + v, row, &shown);
            EXPECT_DOUBLE_EQ(shown, w[6 + v] / c.scale) << "column " << 13 + v;
        }
    }
    void expect_undimmed(int panel)
    {
        for (int control : {3, 4, 5, 6})
            EXPECT_EQ(ui_test_is_dimmed(panel, control), 0) << control;
    }
    // The records asked for, in order.
    std::vector<int> records_asked()
    {
        std::vector<int> asked;
        for (const auto &request : sim_.take_log())
            if (request.function == 20)
                asked.push_back(request.record);
        return asked;
    }
};

TEST_P(Eventos, TheTenCountsAreReadBeforeThePanelShowsAndCloseBackToTheMainPanel)
{
    int events = open_events();
    ASSERT_GT(events, 0);
    EXPECT_EQ(ui_test_is_visible(events), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 0);
    EXPECT_EQ(Panel_Anterior, main_);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].function, 3);
    EXPECT_EQ(log[0].first, kKlv6400RecordCountRegister);
    EXPECT_EQ(log[0].count, 10);
    // Only the high byte counts: 0x1234 shows 18.
    EXPECT_EQ(value_of(events, kCountControls[0]), 18);
    for (int k = 1; k < 10; k++)
        EXPECT_EQ(value_of(events, kCountControls[k]), 3 * k + 1) << "count " << k;
    if (const char *dir = std::getenv("KLV_UI_SHOTS")) {
        ui_test_grab_panel(events, (std::string(dir) + "/panel-7.png").c_str());
        ui_test_grab_panel(main_, (std::string(dir) + "/panel-25.png").c_str());
    }

    ASSERT_EQ(ui_test_commit(events, EVENTOS_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(events), 0);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
}

TEST_P(Eventos, AFailedCountReadLeavesTheUserOnTheMainPanel)
{
    int panels = ui_test_panel_count();
    sim_.push_fault(sim::Fault::exception(2));
    EXPECT_EQ(ui_test_commit(main_, PRINCIPAL_EVENTOS), 1);
    EXPECT_EQ(ui_test_is_visible(main_), 1);
    EXPECT_EQ(ui_test_panel_count(), panels);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

// Each class screen: opened without a read, its file downloaded into its table with its scale,
// and closed back to the events panel as it was.
TEST_P(Eventos, EachClassDownloadsItsOwnFileWithItsScale)
{
    for (const Clase &c : kEventClasses) {
        SCOPED_TRACE(c.name);
        int panel = open_class(c);
        int events = Panel_Eventos;
        ASSERT_GT(panel, 0);
        EXPECT_EQ(ui_test_is_visible(panel), 1);
        EXPECT_EQ(ui_test_is_visible(events), 0);
        EXPECT_EQ(rows(panel), 0);
        EXPECT_EQ(sim_.request_count(), 0u);

        ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
        ASSERT_EQ(rows(panel), 3);
        for (int r = 0; r < 3; r++)
            expect_row(panel, r + 1, c, r);
        // 0x09 0x2E: 235.0 V, 2.35 A or 2350 W; 0xFFFF is unsigned.
        double first = 0, last = 0;
        ui_test_cell_value(panel, HISTORICO_TABLA, 13, 1, &first);
        ui_test_cell_value(panel, HISTORICO_TABLA, 15, 1, &last);
        EXPECT_DOUBLE_EQ(first, 2350 / c.scale);
        EXPECT_DOUBLE_EQ(last, 65535 / c.scale);
        expect_undimmed(panel);
        auto log = sim_.take_log();
        ASSERT_EQ(log.size(), 4u);
        for (size_t i = 0; i < log.size(); i++) {
            EXPECT_EQ(log[i].function, 20);
            EXPECT_EQ(log[i].file, c.file);
            EXPECT_EQ(log[i].record, i);
            EXPECT_EQ(log[i].count, 9);
        }
        if (c.file == 8)
            if (const char *dir = std::getenv("KLV_UI_SHOTS"))
                ui_test_grab_panel(panel, (std::string(dir) + "/panel-12.png").c_str());

        ASSERT_EQ(ui_test_commit(panel, HISTORICO_CERRAR), 1);
        EXPECT_EQ(ui_test_panel_exists(panel), 0);
        EXPECT_EQ(ui_test_is_visible(events), 1);
        EXPECT_EQ(value_of(events, kCountControls[1]), 4);
        EXPECT_EQ(sim_.request_count(), 0u);
        ASSERT_EQ(ui_test_commit(events, EVENTOS_CERRAR), 1);
    }
}

TEST_P(Eventos, ARefusedFirstRecordEndsTheDownloadWithNothingAppended)
{
    fill_file(8, 0);
    int panel = open_class(kEventClasses[0]);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    EXPECT_EQ(rows(panel), 0);
    EXPECT_EQ(records_asked(), std::vector<int>{0});
    expect_undimmed(panel);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

TEST_P(Eventos, ASecondDownloadAppendsTheSameRecordsAgain)
{
    const Clase &c = kEventClasses[2];
    int panel = open_class(c);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    ASSERT_EQ(rows(panel), 6);
    for (int r = 0; r < 6; r++)
        expect_row(panel, r + 1, c, r % 3);
    EXPECT_EQ(records_asked(), (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3}));
}

// The stop control, pressed while records arrive, ends the download after that pass and keeps
// the row that pass appended.
int g_rows_at_stop = 0;
int press_stop_after_two_rows(int panel, int, int event, void *, int, int)
{
    int rows = 0;
    GetNumTableRows(panel, HISTORICO_TABLA, &rows);
    if (event == EVENT_TIMER_TICK && rows >= 2 && g_rows_at_stop == 0) {
        g_rows_at_stop = rows;
        ui_test_commit(panel, HISTORICO_PARAR);
    }
    return 0;
}

TEST_P(Eventos, TheStopControlEndsTheDownloadAfterItsPass)
{
    fill_file(8, 40);
    int panel = open_class(kEventClasses[0]);
    int timer = NewCtrl(panel, CTRL_TIMER, "", 0, 0);
    SetCtrlAttribute(panel, timer, ATTR_INTERVAL, 0.001);
    InstallCtrlCallback(panel, timer, press_stop_after_two_rows, nullptr);
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 1);
    g_rows_at_stop = 0;
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    ASSERT_GE(g_rows_at_stop, 2);
    EXPECT_LT(g_rows_at_stop, 40);
    EXPECT_EQ(rows(panel), g_rows_at_stop);
    EXPECT_EQ(records_asked().size(), static_cast<size_t>(g_rows_at_stop));
    expect_undimmed(panel);
}

// The close box does nothing while records arrive: the panel's close control is dimmed then.
int close_after_two_rows(int panel, int, int event, void *, int, int)
{
    int rows = 0;
    GetNumTableRows(panel, HISTORICO_TABLA, &rows);
    if (event == EVENT_TIMER_TICK && rows >= 2)
        ui_test_close_panel(panel);
    return 0;
}

TEST_P(Eventos, TheCloseBoxCannotCloseTheClassPanelDuringItsDownload)
{
    fill_file(8, 40);
    int panel = open_class(kEventClasses[0]);
    int timer = NewCtrl(panel, CTRL_TIMER, "", 0, 0);
    SetCtrlAttribute(panel, timer, ATTR_INTERVAL, 0.001);
    InstallCtrlCallback(panel, timer, close_after_two_rows, nullptr);
    SetCtrlAttribute(panel, timer, ATTR_ENABLED, 1);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    EXPECT_EQ(ui_test_panel_exists(panel), 1);
    EXPECT_EQ(rows(panel), 40);
    expect_undimmed(panel);
}

// Both clear buttons: the password is read first, the question asked, and only a yes sends the
// erase with the password just read; a failed password read asks nothing.
TEST_P(Eventos, TheClearsReadThePasswordAskAndEraseOnYes)
{
    struct Button {
        const char *name;
        bool class_panel;
        int control;
    } buttons[] = {{"events panel", false, kEventRecordClear}, {"class panel", true, HISTORICO_BORRAR}};
    for (const Button &b : buttons) {
        SCOPED_TRACE(b.name);
        int panel = b.class_panel ? open_class(kEventClasses[0]) : open_events();
        // Return answers no, as the default button is no.
        for (int answer : {UI_TEST_PRESS_RETURN, 0, 1}) {
            fill_file(8, 3);
            sim_.clear_log();
            ui_test_clear_popups();
            ui_test_queue_popup_answer(answer);
            ASSERT_EQ(ui_test_commit(panel, b.control), 1);
            ASSERT_EQ(ui_test_popup_count(), 1);
            EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_CONFIRM_POPUP);
            EXPECT_EQ(std::string(ui_test_popup_title(0)), std::string("XK1. RESET ") + etiqueta[218]);
            EXPECT_STREQ(ui_test_popup_message(0), etiqueta[151]);
            auto log = sim_.take_log();
            ASSERT_EQ(log.size(), answer == 1 ? 2u : 1u);
            EXPECT_EQ(log[0].function, 4);
            EXPECT_EQ(log[0].first, kBxn9UserPasswordRegister);
            EXPECT_EQ(log[0].count, 1);
            if (answer == 1) {
                EXPECT_EQ(log[1].function, 0x0E);
                ASSERT_EQ(log[1].data.size(), 6u);
                EXPECT_EQ(log[1].data[2], kPassword >> 8);
                EXPECT_EQ(log[1].data[3], kPassword & 0xFF);
                EXPECT_EQ(log[1].data[4], 7);
                EXPECT_EQ(sim_.file_records(8), 0u);
            } else {
                EXPECT_EQ(sim_.file_records(8), 3u);
            }
        }
        sim_.push_fault(sim::Fault::exception(2));
        ui_test_clear_popups();
        ASSERT_EQ(ui_test_commit(panel, b.control), 1);
        EXPECT_EQ(ui_test_popup_count(), 0);
        EXPECT_EQ(sim_.take_log().size(), 1u);
        if (b.class_panel) {
            ASSERT_EQ(ui_test_commit(panel, HISTORICO_CERRAR), 1);
        }
        ASSERT_EQ(ui_test_commit(Panel_Eventos, EVENTOS_CERRAR), 1);
    }
}

// A label 218 that does not fit the title is cut to it.
TEST_P(Eventos, ALongLabelIsCutToTheTitlesRoom)
{
    const char **english = label_table("2");
    std::vector<const char *> labels(english, english + 500);
    std::string long_label(150, 'x');
    labels[218] = long_label.c_str();
    etiqueta = labels.data();
    int panel = open_events();
    ui_test_queue_popup_answer(0);
    ASSERT_EQ(ui_test_commit(panel, kEventRecordClear), 1);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_EQ(std::string(ui_test_popup_title(0)), "XK1. RESET " + std::string(111 - 11, 'x'));
    etiqueta = english;
}

INSTANTIATE_TEST_SUITE_P(Links, Eventos, testing::Values(Link::Tcp, Link::Pty),
                         [](const testing::TestParamInfo<Link> &info) { return link_name(info.param); });

// Over TCP only a reply time-out earns a retry of the same record, at most three in a row.
class EventosTcp : public Eventos {};

TEST_P(EventosTcp, TimeOutsAskTheSameRecordAgainUpToThreeTimes)
{
    fill_file(8, 9);
    int panel = open_class(kEventClasses[0]);
    for (int i = 0; i < 5; i++)
        sim_.push_fault(sim::Fault::none());
    for (int i = 0; i < 2; i++)
        sim_.push_fault(sim::Fault::no_reply());
    for (int i = 0; i < 2; i++)
        sim_.push_fault(sim::Fault::none());
    for (int i = 0; i < 3; i++)
        sim_.push_fault(sim::Fault::no_reply());
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    EXPECT_EQ(records_asked(), (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 5, 6, 7, 7, 7}));
    ASSERT_EQ(rows(panel), 7);
    expect_row(panel, 6, kEventClasses[0], 5);
    expect_row(panel, 7, kEventClasses[0], 6);
    expect_undimmed(panel);
}

// Each record takes the 0.2 s pause before its request and the link's 0.15 s after it.
TEST_P(EventosTcp, EachRecordTakesAtLeastBothPauses)
{
    utility_set_delay_scale(1.0);
    int panel = open_class(kEventClasses[0]);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    auto log = sim_.take_log();
    ASSERT_EQ(log.size(), 4u);
    for (size_t i = 1; i < log.size(); i++) {
        double gap = log[i].time - log[i - 1].time;
        EXPECT_GE(gap, 0.34) << i;
        EXPECT_LT(gap, 1.0) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, EventosTcp, testing::Values(Link::Tcp),
                         [](const testing::TestParamInfo<Link> &info) { return link_name(info.param); });

// On a serial link a lost reply is no time-out: the download ends at once.
class EventosSerie : public Eventos {};

TEST_P(EventosSerie, ASingleLostReplyEndsTheDownload)
{
    int panel = open_class(kEventClasses[0]);
    sim_.push_fault(sim::Fault::none());
    sim_.push_fault(sim::Fault::no_reply());
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_DESCARGAR), 1);
    EXPECT_EQ(records_asked(), (std::vector<int>{0, 1}));
    EXPECT_EQ(rows(panel), 1);
    expect_undimmed(panel);
}

INSTANTIATE_TEST_SUITE_P(Links, EventosSerie, testing::Values(Link::Pty),
                         [](const testing::TestParamInfo<Link> &info) { return link_name(info.param); });

}  // namespace
