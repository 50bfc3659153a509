// The table exports on the real panels: each member's table, titles and prefix in the workbook
// read back by an independent reader, an empty table, no spreadsheet application, the energies
// export's template in the running application, and the event-class close button releasing the
// last export's objects once.
#include "tests/screens/screens_fixture.h"

#include "platform/excel/excel.h"
#include "platform/excel/excel_test_hooks.h"
#include "platform/utility/utility.h"
#include "screens/energias.h"
#include "screens/eventos.h"
#include "screens/exportar.h"
#include "screens/harmonicos.h"
#include "tests/support/fifo_in_place.h"
#include "tests/support/workbook_reader.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

using namespace screens_test;
using workbook_test::read_workbook;

namespace {

const char kErrorTitle[] = "Error:  Microsoft Excel Automation";
const char kErrorText[] = "An error occurred trying to launch Excel through its automation interface.\n\n"
                          "Ensure that Excel is installed and that you can launch it manually.";

std::string file_name_now(const char *prefix)
{
    int hour = 0, minute = 0, second = 0;
    CVI_GetSystemTime(&hour, &minute, &second);
    return std::string(prefix) + DateStr() + "_" + std::to_string(hour) + "_" + std::to_string(minute) + ".xlsx";
}

std::string base_name(const std::string &path) { return path.substr(path.rfind('/') + 1); }

// The name itself, or the name that a save within the same minute took beside it: "<name> (n)".
bool is_name_or_beside(const std::string &name, const std::string &wanted)
{
    std::string stem = wanted.substr(0, wanted.size() - 5);
    if (name == wanted)
        return true;
    if (name.rfind(stem + " (", 0) != 0 || name.size() < stem.size() + 8)
        return false;
    std::string n = name.substr(stem.size() + 2, name.size() - stem.size() - 2 - 6);
    return name.substr(name.size() - 6) == ").xlsx" && !n.empty() &&
           n.find_first_not_of("0123456789") == std::string::npos;
}

// No main panel and no link: each test loads the panels it exports from.
class Exportar : public ScreenTest {
protected:
    void SetUp() override
    {
        label_table("2");
        excel_test_reset();
        excel_test_refuse_start(0);
        Aplicacion_Excel = Libro_Excel = Hoja_Excel = 0;
        Aplicacion_Excel_Activa = Libros_Excel = Libro_Energias = 0;
        folder_ = std::string(std::getenv("KLV_CONFIG_HOME")) + "/" +
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(folder_.c_str(), 0700);
        setenv("KLV_DOCUMENTS", folder_.c_str(), 1);
        // A spreadsheet program that only notes the files it was asked to show.
        spreadsheet_ = folder_ + "/spreadsheet";
        shown_ = folder_ + "/shown.txt";
        if (FILE *f = std::fopen(spreadsheet_.c_str(), "w")) {
            std::fprintf(f, "#!/bin/sh\nprintf '%%s\\n' \"$@\" >> '%s'\n", shown_.c_str());
            std::fclose(f);
        }
        chmod(spreadsheet_.c_str(), 0755);
        setenv("KLV_SPREADSHEET", spreadsheet_.c_str(), 1);
        ui_test_clear_popups();
    }
    // What the spreadsheet program was asked to show, once it has written it down.
    std::string shown_files(const std::string &expected)
    {
        std::string text;
        for (int i = 0; i < 100 && text != expected; i++) {
            text.clear();
            if (FILE *f = std::fopen(shown_.c_str(), "r")) {
                char line[1024];
                while (std::fgets(line, sizeof line, f))
                    text += line;
                std::fclose(f);
            }
            if (text != expected)
                Delay(0.05);
        }
        return text;
    }
    void TearDown() override
    {
        for (int panel : panels_)
            if (ui_test_panel_exists(panel) == 1)
                DiscardPanel(panel);
        excel_test_reset();
    }
    int load(int resource)
    {
        int panel = LoadPanel(0, KLV6400_UIR, resource);
        EXPECT_GT(panel, 0) << ui_last_error();
        DisplayPanel(panel);
        panels_.push_back(panel);
        return panel;
    }
    // Gives the table `rows` rows; cell (c, r) holds c * 1000 + r + 0.5.
    void fill(int panel, int table, int rows)
    {
        int have = 0, columns = 0;
        GetNumTableRows(panel, table, &have);
        if (have > rows)
            DeleteTableRows(panel, table, rows + 1, -1);
        else if (have < rows)
            InsertTableRows(panel, table, -1, rows - have);
        GetNumTableColumns(panel, table, &columns);
        for (int c = 1; c <= columns; c++)
            for (int r = 1; r <= rows; r++)
                SetTableCellVal(panel, table, MakePoint(c, r), c * 1000 + r + 0.5);
    }
    // The workbook the last export saved, after checking its name against the clock around it.
    workbook_test::Workbook saved(const char *prefix, const std::string &before)
    {
        std::string path = excel_test_last_saved_path();
        std::string after = file_name_now(prefix);
        EXPECT_TRUE(is_name_or_beside(base_name(path), before) || is_name_or_beside(base_name(path), after)) << path;
        EXPECT_EQ(path.substr(0, path.rfind('/')), folder_);
        return read_workbook(path);
    }
    // Row 1 holds the first `columns` titles of the table, rows 2 on its cells.
    void expect_table(const workbook_test::Workbook &wb, int panel, int table, int columns, int rows)
    {
        ASSERT_TRUE(wb.read);
        for (int c = 1; c <= columns; c++) {
            char title[64] = "", cell[16];
            GetTableColumnAttribute(panel, table, c, ATTR_LABEL_TEXT, title);
            excel_cell_name(c, 1, cell, sizeof cell);
            if (title[0]) {
                EXPECT_EQ(wb.texts.at(cell), title) << cell;
            }
            for (int r = 1; r <= rows; r++) {
                double held = -1;
                GetTableCellVal(panel, table, MakePoint(c, r), &held);
                excel_cell_name(c, r + 1, cell, sizeof cell);
                EXPECT_DOUBLE_EQ(wb.numbers.at(cell), held) << cell;
                EXPECT_NEAR(held, c * 1000 + r + 0.5, 0.5) << cell;
            }
        }
        EXPECT_EQ(wb.numbers.size(), static_cast<size_t>(columns * rows));
    }

    std::string folder_, spreadsheet_, shown_;
    std::vector<int> panels_;
};

// The six class screens export their history table through their button.
TEST_F(Exportar, EachEventClassExportsItsTableUnderItsPrefix)
{
    struct Case {
        int resource;
        const char *prefix;
    } cases[] = {{PANEL_HISTORICO_OVV, "OVERVOLT_"},  {PANEL_HISTORICO_UNDV, "UNDERVOLT_"},
                 {PANEL_HISTORICO_OVC, "OVERCORR_"},  {PANEL_HISTORICO_UNDC, "UNDERCORR_"},
                 {PANEL_HISTORICO_OVW, "OVERLOAD_"},  {PANEL_HISTORICO_UNDW, "UNDERLOAD_"}};
    int started = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        int panel = load(c.resource);
        fill(panel, HISTORICO_TABLA, 5);
        std::string before = file_name_now(c.prefix);
        ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
        EXPECT_EQ(ui_test_popup_count(), 0);
        auto wb = saved(c.prefix, before);
        expect_table(wb, panel, HISTORICO_TABLA, kHistoryColumns, 5);
        EXPECT_EQ(wb.texts.at("A1"), "Start day");
        EXPECT_EQ(wb.numbers.count("O6"), 1u);
        EXPECT_EQ(wb.sheets.size(), 1u);
        // Each export starts one more application and leaves it open with its workbook.
        EXPECT_EQ(excel_test_running_applications(), ++started);
        EXPECT_NE(Aplicacion_Excel, 0);
        EXPECT_NE(Libro_Excel, 0);
        EXPECT_NE(Hoja_Excel, 0);
    }
}

// The exports on the other screens' panels, called as their buttons would call them: the first
// columns of the member's count, every row.
TEST_F(Exportar, TheOtherScreensTablesExportTheirColumnsAndRows)
{
    struct Case {
        const char *name;
        int resource;
        int table;
        int columns;
        int rows;
        CtrlCallbackPtr callback;
        const char *prefix;
    } cases[] = {
        {"maxima and minima", PANEL_MAXMIN, 6, 8, 15, KLV6400_Eventos_Exportar_MAXMIN, "UNDERLOAD_"},
        {"maximum demand", PANEL_MAX_DEMANDA, 6, 6, 4, KLV6400_Eventos_Exportar_MAXDEMA, "UNDERLOAD_"},
        {"harmonics", PANEL_HARMONICOS, 3, 62, 8, KLV6400_Eventos_Exportar_ARMO, "UNDERLOAD_"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int panel = load(c.resource);
        fill(panel, c.table, c.rows);
        int columns = 0;
        GetNumTableColumns(panel, c.table, &columns);
        std::string before = file_name_now(c.prefix);
        c.callback(panel, 1, EVENT_COMMIT, nullptr, 0, 0);
        expect_table(saved(c.prefix, before), panel, c.table, std::min(columns, c.columns), c.rows);
        // Any other event does nothing.
        std::string last = excel_test_last_saved_path();
        c.callback(panel, 1, EVENT_VAL_CHANGED, nullptr, 0, 0);
        EXPECT_EQ(excel_test_last_saved_path(), last);
    }
}

// Where a spreadsheet program shows the new workbook, nothing more is said; where none does, a
// message names the file; a save that fails says where it was to go and why.
TEST_F(Exportar, TheUserLearnsWhereTheWorkbookWent)
{
    int panel = load(PANEL_HISTORICO_OVV);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    std::string file = excel_test_last_saved_path();
    EXPECT_EQ(shown_files(file + "\n"), file + "\n");
    EXPECT_EQ(ui_test_popup_count(), 0);

    setenv("KLV_SPREADSHEET", "", 1);
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    std::string second = excel_test_last_saved_path();
    ASSERT_NE(second, file);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_MESSAGE_POPUP);
    EXPECT_STREQ(ui_test_popup_title(0), "Export to Excel");
    EXPECT_EQ(std::string(ui_test_popup_message(0)), "The table was saved as\n" + second);

    // A documents folder under a regular file cannot exist.
    std::string missing = spreadsheet_ + "/documents";
    setenv("KLV_DOCUMENTS", missing.c_str(), 1);
    ui_test_clear_popups();
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    EXPECT_EQ(excel_test_last_saved_path(), second);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Export to Excel");
    EXPECT_EQ(std::string(ui_test_popup_message(0)),
              "The table could not be saved in\n" + missing + "\n(the folder does not exist).");
}

// The reason of a failed save is the program's own, in the chosen language.
TEST_F(Exportar, AFailedSaveSaysWhyInTheChosenLanguage)
{
    ChosenLanguage portuguese("4");
    int panel = load(PANEL_HISTORICO_OVV);
    std::string missing = spreadsheet_ + "/documents";
    setenv("KLV_DOCUMENTS", missing.c_str(), 1);
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Exportar para Excel");
    EXPECT_EQ(std::string(ui_test_popup_message(0)),
              "Não foi possível guardar a tabela em\n" + missing + "\n(a pasta não existe).");
}

TEST_F(Exportar, AnEmptyTableGivesTheTitlesAlone)
{
    int panel = load(PANEL_HISTORICO_OVC);
    std::string before = file_name_now("OVERCORR_");
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    auto wb = saved("OVERCORR_", before);
    ASSERT_TRUE(wb.read);
    EXPECT_EQ(wb.texts.size(), 15u);
    EXPECT_EQ(wb.texts.at("O1"), "Value 3 (/1000)");
    EXPECT_EQ(wb.numbers.size(), 0u);
}

// A cell the table shows blank stays blank; each number keeps all its digits and is shown with
// the column's digits after the point, none in whole-number columns.
TEST_F(Exportar, TheWorkbookShowsWhatTheTableShows)
{
    int harmonics = load(PANEL_HARMONICOS);
    for (int c = 1; c <= 62; c++)
        for (int r : {1, 2, 3, 6, 7, 8})
            SetTableCellVal(harmonics, HARMONICOS_TABLA, MakePoint(c, r), 239.6159820556641);
    ASSERT_EQ(ui_test_commit(harmonics, HARMONICOS_EXPORTAR), 1);
    auto wb = read_workbook(excel_test_last_saved_path());
    ASSERT_TRUE(wb.read);
    EXPECT_EQ(wb.numbers.size(), 62u * 6);
    for (const char *cell : {"A5", "A6", "O5", "BJ6"})
        EXPECT_EQ(wb.numbers.count(cell), 0u) << cell;
    EXPECT_DOUBLE_EQ(wb.numbers.at("A2"), 239.6159820556641);
    EXPECT_EQ(wb.formats.at("A2"), "0.00");
    EXPECT_EQ(wb.formats.at("BJ9"), "0.00");

    int history = load(PANEL_HISTORICO_OVV);
    InsertTableRows(history, HISTORICO_TABLA, -1, 1);
    SetTableCellVal(history, HISTORICO_TABLA, MakePoint(1, 1), 14);
    SetTableCellVal(history, HISTORICO_TABLA, MakePoint(13, 1), 235.04);
    ASSERT_EQ(ui_test_commit(history, HISTORICO_EXPORTAR), 1);
    wb = read_workbook(excel_test_last_saved_path());
    ASSERT_TRUE(wb.read);
    EXPECT_EQ(wb.numbers.size(), 2u);
    EXPECT_DOUBLE_EQ(wb.numbers.at("A2"), 14);
    EXPECT_EQ(wb.formats.at("A2"), "0");
    EXPECT_DOUBLE_EQ(wb.numbers.at("M2"), 235.04);
    EXPECT_EQ(wb.formats.at("M2"), "0.0");
}

TEST_F(Exportar, WithoutASpreadsheetApplicationThePopupShowsAndTheHandlesStay)
{
    int panel = load(PANEL_HISTORICO_OVV);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    CAObjHandle app = Aplicacion_Excel, book = Libro_Excel, sheet = Hoja_Excel;
    ASSERT_NE(app, 0);
    std::string first = excel_test_last_saved_path();

    excel_test_refuse_start(1);
    ui_test_clear_popups();
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit(panel, HISTORICO_EXPORTAR), 1);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_MESSAGE_POPUP);
    EXPECT_STREQ(ui_test_popup_title(0), kErrorTitle);
    EXPECT_STREQ(ui_test_popup_message(0), kErrorText);
    EXPECT_EQ(Aplicacion_Excel, app);
    EXPECT_EQ(Libro_Excel, book);
    EXPECT_EQ(Hoja_Excel, sheet);
    EXPECT_EQ(excel_test_last_saved_path(), first);
    EXPECT_EQ(excel_test_running_applications(), 1);
}

// Two exports leave two applications; the close button quits only the last one's, once, and a
// second close makes no call. Two exports of one prefix within a minute keep both files.
TEST_F(Exportar, TheCloseButtonReleasesTheLastExportOnce)
{
    Panel_Eventos = load(PANEL_EVENTOS);
    HidePanel(Panel_Eventos);
    int first = load(PANEL_HISTORICO_UNDV);
    int second = load(PANEL_HISTORICO_UNDV);
    fill(second, HISTORICO_TABLA, 2);
    ASSERT_EQ(ui_test_commit(first, HISTORICO_EXPORTAR), 1);
    std::string first_file = excel_test_last_saved_path();
    ASSERT_EQ(ui_test_commit(second, HISTORICO_EXPORTAR), 1);
    std::string second_file = excel_test_last_saved_path();
    EXPECT_NE(first_file, second_file);
    EXPECT_EQ(read_workbook(first_file).numbers.size(), 0u);
    EXPECT_EQ(read_workbook(second_file).numbers.size(), 30u);
    EXPECT_EQ(excel_test_running_applications(), 2);
    EXPECT_EQ(excel_test_open_workbooks(), 2);

    CAObjHandle book = Libro_Excel;
    ASSERT_EQ(ui_test_commit(second, HISTORICO_CERRAR), 1);
    EXPECT_EQ(ui_test_panel_exists(second), 0);
    EXPECT_EQ(ui_test_is_visible(Panel_Eventos), 1);
    EXPECT_EQ(excel_test_running_applications(), 1);
    EXPECT_EQ(excel_test_open_workbooks(), 1);
    EXPECT_EQ(Aplicacion_Excel, 0);
    EXPECT_EQ(Libro_Excel, 0);
    EXPECT_EQ(Hoja_Excel, 0);
    // Released, not just closed: the old handle takes no call.
    EXPECT_EQ(ExcelRpt_WorkbookClose(book, 0), EXCEL_ERR_INVALID_HANDLE);
    // Closed with its save flag, the workbook was written again with what it held.
    EXPECT_EQ(read_workbook(second_file).numbers.size(), 30u);

    HidePanel(Panel_Eventos);
    ASSERT_EQ(ui_test_commit(first, HISTORICO_CERRAR), 1);
    EXPECT_EQ(excel_test_running_applications(), 1);
    EXPECT_EQ(excel_test_open_workbooks(), 1);
    EXPECT_EQ(ui_test_is_visible(Panel_Eventos), 1);
}

// As the first export of a run, with no spreadsheet program installed, the energies export starts
// the application itself, opens the template shipped beside the program and saves its workbook,
// saying where. A FIFO where the user's own copy would be is no copy, and is not waited at.
TEST_F(Exportar, TheEnergiesExportWorksAsTheFirstExportWithoutASpreadsheetProgram)
{
    setenv("KLV_SPREADSHEET", "", 1);
    FifoInPlace fifo(folder_ + "/" ENERGIAS_PLANTILLA);
    ASSERT_TRUE(fifo.made());
    int energy = load(PANEL_ENERGIAS);
    fill(energy, 2, 3);
    std::string before = file_name_now("OVERVOLT_");
    ui_test_queue_popup_answer(1);
    ASSERT_EQ(ui_test_commit(energy, ENERGIAS_EXPORTAR), 1);
    EXPECT_FALSE(fifo.held_someone()) << "the export waited at the FIFO";
    std::string file = excel_test_last_saved_path();
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "Export to Excel");
    EXPECT_EQ(std::string(ui_test_popup_message(0)), "The table was saved as\n" + file);
    EXPECT_NE(Libro_Energias, 0);
    EXPECT_EQ(excel_test_running_applications(), 1);
    EXPECT_EQ(excel_test_open_workbooks(), 2);
    int columns = 0;
    GetNumTableColumns(energy, 2, &columns);
    expect_table(saved("OVERVOLT_", before), energy, 2, columns, 3);

    // The shipped template has the energy table's layout.
    char folder[MAX_PATHNAME_LEN];
    ASSERT_EQ(GetProjectDir(folder), 0);
    auto tpl = read_workbook(std::string(folder) + "/" ENERGIAS_PLANTILLA);
    ASSERT_TRUE(tpl.read);
    for (int c = 1; c <= columns; c++) {
        char title[64] = "", cell[16];
        GetTableColumnAttribute(energy, 2, c, ATTR_LABEL_TEXT, title);
        excel_cell_name(c, 1, cell, sizeof cell);
        EXPECT_EQ(tpl.texts.at(cell), title);
    }
}

// A template that cannot be opened (here the user's own copy in the documents folder, which is
// looked at first) gives the popup and nothing more; a workbook there is used.
TEST_F(Exportar, TheEnergiesExportOpensTheUsersTemplateFirst)
{
    int energy = load(PANEL_ENERGIAS);
    fill(energy, 2, 3);
    int history = load(PANEL_HISTORICO_OVW);
    ASSERT_EQ(ui_test_commit(history, HISTORICO_EXPORTAR), 1);
    std::string history_file = excel_test_last_saved_path();
    CAObjHandle family = Aplicacion_Excel;

    std::string own = folder_ + "/" ENERGIAS_PLANTILLA;
    if (FILE *f = std::fopen(own.c_str(), "w")) {
        std::fputs("not a workbook\n", f);
        std::fclose(f);
    }
    ui_test_clear_popups();
    ui_test_queue_popup_answer(1);
    KLV6400_Energias_Exportar(energy, 24, EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), kErrorTitle);
    EXPECT_STREQ(ui_test_popup_message(0), kErrorText);
    EXPECT_EQ(excel_test_last_saved_path(), history_file);

    // With a workbook there: it opens and stays open, and the new workbook goes to the family
    // export's application.
    std::rename(history_file.c_str(), own.c_str());
    ui_test_clear_popups();
    int books = excel_test_open_workbooks();
    std::string before = file_name_now("OVERVOLT_");
    KLV6400_Energias_Exportar(energy, 24, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_NE(Libro_Energias, 0);
    EXPECT_EQ(Aplicacion_Excel, family);
    EXPECT_EQ(excel_test_open_workbooks(), books + 2);
    EXPECT_EQ(excel_test_running_applications(), 1);
    EXPECT_EQ(shown_files(history_file + "\n" + own + "\n" + excel_test_last_saved_path() + "\n"),
              history_file + "\n" + own + "\n" + excel_test_last_saved_path() + "\n");
    int columns = 0;
    GetNumTableColumns(energy, 2, &columns);
    expect_table(saved("OVERVOLT_", before), energy, 2, columns, 3);
}

// Once the close button has released the family export's application, the energies export works
// in the running one it attached to.
TEST_F(Exportar, TheEnergiesExportUsesTheRunningApplicationWhenNoFamilyExportHasOne)
{
    int energy = load(PANEL_ENERGIAS);
    fill(energy, 2, 3);
    int history = load(PANEL_HISTORICO_OVW);
    Panel_Eventos = 0;
    ASSERT_EQ(ui_test_commit(history, HISTORICO_EXPORTAR), 1);
    std::rename(excel_test_last_saved_path(), (folder_ + "/" ENERGIAS_PLANTILLA).c_str());
    // A second application, left running when the close button quits the last export's.
    ASSERT_EQ(ui_test_commit(history, HISTORICO_EXPORTAR), 1);
    ASSERT_EQ(ui_test_commit(history, HISTORICO_CERRAR), 1);
    ASSERT_EQ(Aplicacion_Excel, 0);
    ASSERT_EQ(excel_test_running_applications(), 1);

    std::string before = file_name_now("OVERVOLT_");
    KLV6400_Energias_Exportar(energy, 24, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(ui_test_popup_count(), 0);
    EXPECT_EQ(Aplicacion_Excel, Aplicacion_Excel_Activa);
    EXPECT_EQ(excel_test_running_applications(), 1);
    int columns = 0;
    GetNumTableColumns(energy, 2, &columns);
    expect_table(saved("OVERVOLT_", before), energy, 2, columns, 3);
}

}  // namespace
