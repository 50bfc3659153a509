// Resource files: the loader's errors name file and line; every panel of both files loads with
// its callback names resolved; the main panel can be clicked through.

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/ui/uir_format.h"
#include "screens/callbacks.h"
#include "tests/support/fifo_in_place.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each recorder appends one entry here, in call order, as "control N", "close N" or "menu N".
// SetUp empties it before every test, so MainPanelClickThrough can compare the whole sequence at
// once.
std::vector<std::string> g_calls;

// Keeps only commits and records just the control id. The panel id is dropped, so two panels'
// controls with the same id record alike.
int control_cb(int, int control, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        g_calls.push_back("control " + std::to_string(control));
    return 0;
}
// Ends the innermost RunUserInterface with 0. MainPanelClickThrough's final click relies on this
// to make its RunUserInterface call return.
int quit_cb(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        QuitUserInterface(0);
    return 0;
}
// Only EVENT_CLOSE is recorded; the close test checks that it names the popup's own panel id.
int panel_cb(int panel, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        g_calls.push_back("close " + std::to_string(panel));
    return 0;
}
// Every call is recorded, whatever it carries, so each pick adds exactly one "menu N".
int menu_cb(int, int item, void *, int)
{
    g_calls.push_back("menu " + std::to_string(item));
    return 0;
}

// The resource files bind the program's callback names. The test keeps those names (they are
// the screens' to add to) but puts recorders of the same kind behind them, so that a click
// reaches no instrument.
std::vector<UiCallbackEntry> recording_table()
{
    int count = 0;
    // The program's real table supplies both the names and the kinds. Each entry keeps its name
    // and gets a recorder whose signature matches its kind, so the loader resolves every name
    // exactly as it does for the real screens.
    const UiCallbackEntry *real = callback_table(&count);
    std::vector<UiCallbackEntry> table;
    for (int i = 0; i < count; ++i) {
        const UiCallbackEntry &e = real[i];
        // The kind alone picks the recorder. Among the remaining control callbacks, only the name
        // "Terminar_Programa" gets quit_cb; all others record.
        if (e.kind == UI_CB_PANEL)
            table.emplace_back(e.name, panel_cb);
        else if (e.kind == UI_CB_MENU)
            table.emplace_back(e.name, menu_cb);
        else if (std::string(e.name) == "Terminar_Programa")
            table.emplace_back(e.name, quit_cb);
        else
            table.emplace_back(e.name, control_cb);
    }
    return table;
}

class UiResource : public testing::Test {
protected:
    void SetUp() override
    {
        static char arg0[] = "ui_resource_test";
        static char *argv[] = {arg0, nullptr};
        ASSERT_EQ(InitCVIRTEEx(1, argv, nullptr), 1);
        // Being static, the table is built once per run, and its storage stays valid for every
        // test and every panel load that follows.
        static const std::vector<UiCallbackEntry> table = recording_table();
        ui_set_callback_table(table.data(), static_cast<int>(table.size()));
        g_calls.clear();
        // Clears popups left over from an earlier test, so counts start from zero.
        ui_test_clear_popups();
    }
    // Writes text to a file under KLV_CONFIG_HOME, or /tmp when that is unset, replacing any
    // earlier file of the same name. It returns the exact path, which the error tests expect at
    // the head of each message.
    std::string write(const std::string &name, const std::string &text)
    {
        const char *dir = std::getenv("KLV_CONFIG_HOME");
        std::string path = std::string(dir ? dir : "/tmp") + "/" + name;
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before LoadPanel reads it.
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(UiResource, EveryPanelOfBothFilesLoads)
{
    struct File {
        const char *name;
        std::vector<int> panels;
    };
    // Lists each resource file with the panel ids it must provide, and loads them one at a time.
    for (const File &f : {File{"KLV6400.uir", {25, 10}}, File{"BXN9.uir", {23}}}) {
        for (int id : f.panels) {
            int panel = LoadPanel(0, f.name, id);
            // Appending ui_last_error makes a failed load report the loader's own file-and-line
            // message.
            EXPECT_GT(panel, 0) << f.name << " panel " << id << ": " << ui_last_error();
            DiscardPanel(panel);
        }
    }
}

TEST_F(UiResource, EachLoadGivesAFreshPanel)
{
    int a = LoadPanel(0, "KLV6400.uir", 10);
    int b = LoadPanel(0, "KLV6400.uir", 10);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    // Changes control 4 of the first copy only. The second copy must still show the file's text,
    // so the two loads share no control state.
    ASSERT_EQ(SetCtrlVal(a, 4, "changed"), 0);
    char text[64];
    ASSERT_EQ(GetCtrlVal(b, 4, text), 0);
    EXPECT_STREQ(text, "KLV6401");
    DiscardPanel(a);
    DiscardPanel(b);
    // A panel id missing from a file and a missing file give two different codes.
    EXPECT_EQ(LoadPanel(0, "KLV6400.uir", 999), UIE_RESOURCE_NOT_FOUND);
    EXPECT_EQ(LoadPanel(0, "no-such-file.uir", 25), UIE_FILE_NOT_FOUND);
    // Nor is a FIFO in a resource file's place waited at: it reads as a missing file.
    const char *dir = std::getenv("KLV_CONFIG_HOME");
    // A FIFO opened for reading blocks until a writer appears. A loader that opened this one would
    // hang instead of returning.
    FifoInPlace fifo(std::string(dir ? dir : "/tmp") + "/fifo.uir");
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(LoadPanel(0, (std::string(dir ? dir : "/tmp") + "/fifo.uir").c_str(), 25), UIE_FILE_NOT_FOUND);
    EXPECT_FALSE(fifo.held_someone()) << "the load waited at the FIFO";
}

TEST_F(UiResource, ErrorsNameFileAndLine)
{
    struct Case {
        const char *text;
        int line;
        const char *what;
    };
    const Case cases[] = {
        {"panel 1\n  control 2 button callback=No_Such_Callback\nend\n", 2, "unknown callback name 'No_Such_Callback'"},
        {"panel 1\n  control 2 button callback=panelCB\nend\n", 2, "not a control callback"},
        {"panel 1\n\n  control 2 gizmo\nend\n", 3, "unknown control style 'gizmo'"},
        {"panel 1\n  control 2 ring items=[\"a\":1,\n  \"b\"]\nend\n", 3, "an item is \"label\":value"},
        {"panel 1\n  control 2 string label=\"open\nend\n", 2, "closing quote"},
        {"panel 1\n  control 2 button\n  control 2 text\nend\n", 3, "described twice"},
        {"panel 1 width=abc\nend\n", 1, "needs a number"},
        {"panel 1 close=7\n  control 2 button\nend\n", 1, "close control 7"},
        {"panel 1\n  control 2 button\n", 1, "has no 'end'"},
        {"control 2 button\n", 1, "outside a panel"},
        {"panel 1\n  control 2 numeric\n    colour=3\nend\n", 3, "'colour' does not belong"},
        {"panel 1\nend\npanel 2\n item 3 \"x\"\nend\n", 4, "item before any menu"},
    };
    for (const Case &c : cases) {
        std::string path = write("broken.uir", c.text);
        EXPECT_EQ(LoadPanel(0, path.c_str(), 1), UIE_BAD_RESOURCE) << c.text;
        // rfind(expected, 0) == 0 is a starts-with test: the message must begin with
        // "<path>:<line>: ".
        std::string expected = path + ":" + std::to_string(c.line) + ": ";
        std::string error = ui_last_error();
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
    }
}

TEST_F(UiResource, OtherPanelsCallbacksAreNotLookedUp)
{
    // A file may hold panels of screens this program lacks; only the loaded panel's names count.
    std::string path = write("two.uir", "panel 1\n control 2 button callback=panelCB_unknown\nend\n"
                                        "panel 2 title=\"ok\"\n control 2 button callback=KLV6400_Toma_Datos\nend\n");
    // Panel 2 loads even though panel 1 names an unknown callback. Loading panel 1 itself is what
    // fails.
    int panel = LoadPanel(0, path.c_str(), 2);
    EXPECT_GT(panel, 0) << ui_last_error();
    DiscardPanel(panel);
    EXPECT_EQ(LoadPanel(0, path.c_str(), 1), UIE_BAD_RESOURCE);
}

TEST_F(UiResource, MainPanelClickThrough)
{
    int main = LoadPanel(0, "KLV6400.uir", 25);
    ASSERT_GT(main, 0) << ui_last_error();
    ASSERT_EQ(DisplayPanel(main), 0);

    // The link selector offers COM 1 to COM 16 and TCP/IP as 99.
    int items = 0;
    // Control 2's list indexes from 0: index 15 is labelled "COM 16", and the last index, 16,
    // carries the value 99.
    ASSERT_EQ(GetNumListItems(main, 2, &items), 0);
    ASSERT_EQ(items, 17);
    char label[32];
    GetLabelFromIndex(main, 2, 15, label);
    EXPECT_STREQ(label, "COM 16");
    double value = 0;
    GetValueFromIndex(main, 2, 16, &value);
    EXPECT_EQ(value, 99);

    // This commit adds nothing to g_calls, which is why the expected list below starts with
    // control 21.
    EXPECT_EQ(ui_test_commit_value(main, 2, 99), 1);
    int port = 0;
    GetCtrlVal(main, 2, &port);
    EXPECT_EQ(port, 99);
    EXPECT_EQ(ui_test_commit_value(main, 21, 1), 1);
    for (int button : {10, 11, 12, 13, 14, 15, 16, 17})
        EXPECT_EQ(ui_test_commit(main, button), 1);
    EXPECT_EQ(ui_test_pick_menu(main, 4), 1);
    EXPECT_EQ(ui_test_pick_menu(main, 9), 1);
    std::vector<std::string> expected = {"control 21", "control 10", "control 11", "control 12", "control 13",
                                         "control 14", "control 15", "control 16", "control 17", "menu 4", "menu 9"};
    EXPECT_EQ(g_calls, expected);

    // The About box as the program shows it: a modal child of the main panel.
    int about = LoadPanel(main, "KLV6400.uir", 10);
    ASSERT_GT(about, 0);
    SetPanelAttribute(about, ATTR_TITLE, "Information");
    // InstallPopup makes the About panel modal. The commit on the main panel's exit button then
    // returns 0, so neither its callback nor the quit runs.
    InstallPopup(about);
    EXPECT_EQ(ui_test_is_modal(about), 1);
    EXPECT_EQ(ui_test_commit(main, 22), 0);  // the popup blocks the main panel
    if (const char *dir = std::getenv("KLV_UI_SHOTS"))
        ui_test_grab_panel(about, (std::string(dir) + "/panel-10.png").c_str());
    // Closing through the hook calls panel_cb with EVENT_CLOSE, which records the popup's own id
    // last.
    ui_test_close_panel(about);
    EXPECT_EQ(g_calls.back(), "close " + std::to_string(about));
    RemovePopup(0);
    DiscardPanel(about);

    // Writing empty text only creates the path; the grab then fills it. The image is checked to be
    // at least 564 by 362 pixels.
    std::string shot = write("panel-25.png", "");
    ASSERT_EQ(ui_test_grab_panel(main, shot.c_str()), 0);
    QImage image(QString::fromStdString(shot));
    EXPECT_GE(image.width(), 564);
    EXPECT_GE(image.height(), 362);
    if (const char *dir = std::getenv("KLV_UI_SHOTS")) {
        ui_test_grab_panel(main, (std::string(dir) + "/panel-25.png").c_str());
        // The longest captions of the language file, to see that they still read.
        const std::pair<int, const char *> german[] = {
            {2, "Schnittstelle"}, {3, "Geräte-ID"}, {4, "IP-Adresse des Servers eingeben"}, {19, "Baudrate"},
            {12, "Maximaler Leistungsbedarf"}, {14, "Oberschwingungen"}, {11, "Datenerfassung"}};
        // Labels are swapped only while KLV_UI_SHOTS is set, and only to produce a second picture;
        // nothing checks them.
        for (auto [control, text] : german)
            SetCtrlAttribute(main, control, ATTR_LABEL_TEXT, text);
        ui_test_grab_panel(main, (std::string(dir) + "/panel-25-de.png").c_str());
    }

    // Exit: the button's callback ends the loop the program runs.
    QTimer::singleShot(0, [main] { ui_test_commit(main, 22); });
    EXPECT_EQ(RunUserInterface(), 0);
    DiscardPanel(main);
}

TEST(UirFormat, CheckFileListsPanels)
{
    std::vector<int> ids;
    std::string error;
    uir::Callbacks none;
    // check_file works on text alone, with an empty callback set, since neither panel names a
    // callback. It returns 0 and fills ids in file order.
    EXPECT_EQ(uir::check_file("panel 3\nend\npanel 7 title=\"x\"\n control 1 timer interval=0.5 enabled=0\nend\n", "f.uir",
                              none, ids, error),
              0)
        << error;
    EXPECT_EQ(ids, (std::vector<int>{3, 7}));
}

}  // namespace
