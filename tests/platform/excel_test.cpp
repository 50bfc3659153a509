// The workbook layer: cell names, what a saved workbook holds (read back by an independent
// reader), tables copied through a range, the file names a save takes, handles after a release
// or a quit, attaching to the running application, opening a workbook file, and the desktop's
// spreadsheet program started for a visible workbook.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/excel/excel.h"
#include "platform/excel/excel_test_hooks.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "tests/support/fifo_in_place.h"
#include "tests/support/workbook_reader.h"

using workbook_test::read_workbook;

namespace {

std::string make_folder(const char *name)
{
    std::string folder = std::string(std::getenv("KLV_CONFIG_HOME")) + "/" + name;
    mkdir(folder.c_str(), 0700);
    return folder;
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names_in(const std::string &folder)
{
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t file_type(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class Excel : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static char arg0[] = "excel_test";
        static char *argv[] = {arg0, nullptr};
        ASSERT_EQ(InitCVIRTEEx(1, argv, nullptr), 1);
    }
    void SetUp() override
    {
        excel_test_reset();
        excel_test_refuse_start(0);
        folder_ = make_folder(testing::UnitTest::GetInstance()->current_test_info()->name());
        setenv("KLV_DOCUMENTS", folder_.c_str(), 1);
        setenv("KLV_SPREADSHEET", "", 1);
    }
    void TearDown() override { excel_test_reset(); }

    // A workbook of one worksheet in a new application.
    void new_book(int visible = 0)
    {
        ASSERT_EQ(ExcelRpt_ApplicationNew(visible, &app_), 0);
        ASSERT_EQ(ExcelRpt_WorkbookNew(app_, &book_), 0);
        ASSERT_EQ(ExcelRpt_GetWorksheetFromIndex(book_, 1, &sheet_), 0);
    }
    // A table of `columns` numeric columns (the last one a text column when asked) and `rows` rows,
    // cell (c, r) holding c * 100 + r.
    int make_table(int columns, int rows, bool text_column = false)
    {
        panel_ = NewPanel(0, "tables", 10, 10, 300, 600);
        int table = NewCtrl(panel_, CTRL_TABLE, "", 10, 10);
        for (int c = 1; c <= columns; c++) {
            bool text = text_column && c == columns;
            InsertTableColumns(panel_, table, -1, 1, text ? VAL_CELL_STRING : VAL_CELL_NUMERIC,
                               text ? VAL_STRING : VAL_DOUBLE);
            SetTableColumnAttribute(panel_, table, c, ATTR_LABEL_TEXT, ("T" + std::to_string(c)).c_str());
        }
        if (rows > 0)
            InsertTableRows(panel_, table, -1, rows);
        for (int c = 1; c <= columns; c++)
            for (int r = 1; r <= rows; r++) {
                if (text_column && c == columns)
                    SetTableCellVal(panel_, table, MakePoint(c, r), ("row " + std::to_string(r)).c_str());
                else
                    SetTableCellVal(panel_, table, MakePoint(c, r), c * 100.0 + r);
            }
        return table;
    }

    std::string folder_;
    CAObjHandle app_ = 0, book_ = 0, sheet_ = 0;
    int panel_ = 0;
};

TEST(ExcelCellNames, ColumnsAndRowsAsTheSheetNamesThem)
{
    struct Case {
        int column, row;
        const char *name;
    } cases[] = {
        {1, 1, "A1"},   {15, 6, "O6"},   {26, 1, "Z1"},       {27, 1, "AA1"},          {61, 1, "BI1"},
        {62, 16, "BJ16"}, {702, 2, "ZZ2"}, {703, 2, "AAA2"},  {16384, 1048576, "XFD1048576"},
        {0, 1, ""},     {16385, 1, ""},  {1, 0, ""},          {1, 1048577, ""},
    };
    for (const Case &c : cases) {
        char name[16] = "x";
        excel_cell_name(c.column, c.row, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.column << ", " << c.row;
    }
}

TEST_F(Excel, ASavedWorkbookHoldsItsTitlesAndTheTablesCells)
{
    new_book();
    int table = make_table(3, 2, true);
    for (const char *cell : {"A1", "B1", "C1"})
        ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, cell, CAVT_CSTRING, (std::string("title ") + cell).c_str()), 0);
    ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, "E1", CAVT_DOUBLE, 2.5), 0);
    ASSERT_EQ(ExcelRpt_WriteDataFromTableControl(sheet_, "A2:O3", panel_, table), 0);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "SAVED_1", ExcelRpt_DefaultFormat), 0);

    std::string path = folder_ + "/SAVED_1.xlsx";
    EXPECT_EQ(excel_test_last_saved_path(), path);
    auto wb = read_workbook(path);
    ASSERT_TRUE(wb.read);
    EXPECT_EQ(wb.sheets.size(), 1u);
    EXPECT_EQ(wb.texts["A1"], "title A1");
    EXPECT_EQ(wb.texts["C1"], "title C1");
    EXPECT_DOUBLE_EQ(wb.numbers["E1"], 2.5);
    EXPECT_DOUBLE_EQ(wb.numbers["A2"], 101);
    EXPECT_DOUBLE_EQ(wb.numbers["B3"], 202);
    EXPECT_EQ(wb.texts["C2"], "row 1");
    EXPECT_EQ(wb.texts["C3"], "row 2");
    EXPECT_EQ(wb.cells(), 10u);
    DiscardPanel(panel_);
}

// What is no ordinary number goes into the workbook as the text the table shows for it, so that
// the file still opens in every reader and no reader takes such a cell for a measurement; the
// numbers around it stay numbers.
TEST_F(Excel, NumbersThatAreNoneGoInAsTheTableShowsThem)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char *text;  // what the workbook holds; nullptr: the number itself
    } kCases[] = {
        {kNaN, "nan"}, {-kNaN, "nan"}, {kInf, "inf"}, {-kInf, "-inf"}, {-0.5, nullptr}, {1e300, nullptr},
    };
    constexpr int kRows = sizeof kCases / sizeof kCases[0];
    new_book();
    int table = make_table(2, kRows);
    for (int r = 1; r <= kRows; r++)
        SetTableCellVal(panel_, table, MakePoint(2, r), kCases[r - 1].value);
    ASSERT_EQ(ExcelRpt_WriteDataFromTableControl(sheet_, "A1:B6", panel_, table), 0);
    // A number put in by the program is written the same way.
    ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, "D1", CAVT_DOUBLE, kNaN), 0);
    ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, "D2", CAVT_DOUBLE, -kInf), 0);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "NONE", ExcelRpt_DefaultFormat), 0);

    auto wb = read_workbook(folder_ + "/NONE.xlsx");
    ASSERT_TRUE(wb.read);
    EXPECT_EQ(wb.cells(), 2u * kRows + 2);
    for (int r = 1; r <= kRows; r++) {
        const auto &c = kCases[r - 1];
        const std::string at = "B" + std::to_string(r);
        SCOPED_TRACE(at);
        EXPECT_DOUBLE_EQ(wb.numbers["A" + std::to_string(r)], 100 + r);
        if (c.text) {
            char shown[32] = "";
            ui_test_cell_text(panel_, table, 2, r, shown, sizeof shown);
            EXPECT_EQ(wb.texts[at], shown);
            EXPECT_EQ(wb.texts[at], c.text);
            EXPECT_EQ(wb.numbers.count(at), 0u);
        } else {
            EXPECT_EQ(wb.numbers[at], c.value);
        }
    }
    EXPECT_EQ(wb.texts["D1"], "nan");
    EXPECT_EQ(wb.texts["D2"], "-inf");
    DiscardPanel(panel_);
}

// The copy takes as many rows and columns as both the range and the table hold, from the range's
// top-left cell on, whichever way round its corners are named.
TEST_F(Excel, ATableCopiesIntoItsRangeAndNoFurther)
{
    struct Case {
        int columns, rows;
        const char *range;
        const char *first;  // where cell (1, 1) lands, "" when nothing is copied
        const char *last;   // where the last cell copied lands
        size_t cells;
    } cases[] = {
        {15, 5, "A2:O6", "A2", "O6", 75},  {8, 15, "A2:O16", "A2", "H16", 120},
        {4, 5, "B3:C4", "B3", "C4", 4},    {4, 3, "C4:B3", "B3", "C4", 4},
        {15, 0, "A2:O1", "", "", 0},       {2, 2, "D7", "D7", "D7", 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        new_book();
        int table = make_table(c.columns, c.rows);
        ASSERT_EQ(ExcelRpt_WriteDataFromTableControl(sheet_, c.range, panel_, table), 0);
        std::string name = "RANGE_" + std::to_string(n++);
        ASSERT_EQ(ExcelRpt_WorkbookSave(book_, name.c_str(), ExcelRpt_DefaultFormat), 0);
        auto wb = read_workbook(folder_ + "/" + name + ".xlsx");
        ASSERT_TRUE(wb.read);
        EXPECT_EQ(wb.cells(), c.cells);
        if (c.cells) {
            EXPECT_DOUBLE_EQ(wb.numbers[c.first], 101);
            EXPECT_EQ(wb.numbers.count(c.last), 1u);
        }
        DiscardPanel(panel_);
    }
}

// A cell holds at most 32,767 characters, however many bytes they take. A longer text is refused
// when it is set and again when the workbook is saved, so that a caller who looks only at the save
// still learns of it; nothing is left under the workbook's name or beside it.
TEST_F(Excel, ATextOverWhatACellHoldsFailsTheSave)
{
    std::string widest;
    for (int i = 0; i < 32767; i++)
        widest += "ü";
    new_book();
    EXPECT_EQ(ExcelRpt_SetCellValue(sheet_, "A1", CAVT_CSTRING, std::string(40000, 'a').c_str()),
              EXCEL_ERR_INVALID_ARGUMENT);
    ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, "B1", CAVT_CSTRING, widest.c_str()), 0);
    EXPECT_EQ(ExcelRpt_WorkbookSave(book_, "LONG", ExcelRpt_DefaultFormat), EXCEL_ERR_FILE);
    char folder[1024] = "";
    EXPECT_STREQ(excel_last_save_failure(folder, sizeof folder), "a text is longer than a workbook cell holds");
    EXPECT_EQ(folder, folder_);
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{});

    // Once the cell holds a text it can take, the workbook saves whole.
    ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, "A1", CAVT_CSTRING, "short"), 0);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "LONG", ExcelRpt_DefaultFormat), 0);
    auto wb = read_workbook(folder_ + "/LONG.xlsx");
    EXPECT_EQ(wb.texts["A1"], "short");
    EXPECT_EQ(wb.texts["B1"], widest);
}

// A table's text goes into its cell whole, in any script.
TEST_F(Excel, ATablesTextsGoInWhole)
{
    std::string umlauts;
    for (int i = 0; i < 150; i++)
        umlauts += "ü";
    const std::string texts[] = {std::string(300, 'a'), umlauts};
    new_book();
    int table = make_table(1, 2, true);
    for (int r = 1; r <= 2; r++)
        ASSERT_EQ(SetTableCellVal(panel_, table, MakePoint(1, r), texts[r - 1].c_str()), 0);
    ASSERT_EQ(ExcelRpt_WriteDataFromTableControl(sheet_, "A1:A2", panel_, table), 0);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "TEXTS", ExcelRpt_DefaultFormat), 0);
    auto wb = read_workbook(folder_ + "/TEXTS.xlsx");
    ASSERT_TRUE(wb.read);
    EXPECT_EQ(wb.texts["A1"], texts[0]);
    EXPECT_EQ(wb.texts["A2"], texts[1]);
    DiscardPanel(panel_);
}

TEST_F(Excel, BadNamesTypesAndIndexesAreRefused)
{
    new_book();
    for (const char *cell : {"", "A0", "1A", "a1", "A", "A1:", "XFE1", "A1048577", "A1B"})
        EXPECT_EQ(ExcelRpt_SetCellValue(sheet_, cell, CAVT_CSTRING, "x"), EXCEL_ERR_INVALID_ARGUMENT) << cell;
    EXPECT_EQ(ExcelRpt_SetCellValue(sheet_, "A1", CAVT_DOUBLE, "x"), EXCEL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ExcelRpt_SetCellValue(sheet_, "A1", CAVT_CSTRING, 1.0), EXCEL_ERR_INVALID_ARGUMENT);
    for (const char *range : {"A2:", "A2-O6", "A2:O6:Z9", ":O6"})
        EXPECT_EQ(ExcelRpt_WriteDataFromTableControl(sheet_, range, 0, 1), EXCEL_ERR_INVALID_ARGUMENT) << range;
    EXPECT_EQ(ExcelRpt_WriteDataFromTableControl(sheet_, "A2:O6", 999999, 1), EXCEL_ERR_TABLE);
    for (int index : {0, 2}) {
        CAObjHandle sheet = 77;
        EXPECT_EQ(ExcelRpt_GetWorksheetFromIndex(book_, index, &sheet), EXCEL_ERR_INVALID_ARGUMENT);
        EXPECT_EQ(sheet, 0);
    }
    EXPECT_EQ(ExcelRpt_WorkbookSave(book_, "FORMAT", 1), EXCEL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(ExcelRpt_WorkbookSave(book_, "", ExcelRpt_DefaultFormat), EXCEL_ERR_INVALID_ARGUMENT);
    // A worksheet handle is no workbook handle.
    EXPECT_EQ(ExcelRpt_WorkbookSave(sheet_, "KIND", ExcelRpt_DefaultFormat), EXCEL_ERR_INVALID_HANDLE);
    EXPECT_FALSE(file_exists(folder_ + "/FORMAT.xlsx"));
}

TEST_F(Excel, ReleasedHandlesAndQuitApplicationsTakeNoCalls)
{
    new_book();
    CAObjHandle second = 0;
    ASSERT_EQ(Excel_ActiveApp(nullptr, 1, LOCALE_NEUTRAL, 0, &second), 0);
    EXPECT_NE(second, app_);
    EXPECT_EQ(excel_test_running_applications(), 1);

    // Releasing a handle leaves the object to its other handles.
    ASSERT_EQ(CA_DiscardObjHandle(app_), 0);
    EXPECT_EQ(CA_DiscardObjHandle(app_), EXCEL_ERR_INVALID_HANDLE);
    CAObjHandle book = 5;
    EXPECT_EQ(ExcelRpt_WorkbookNew(app_, &book), EXCEL_ERR_INVALID_HANDLE);
    EXPECT_EQ(book, 0);
    EXPECT_EQ(excel_test_running_applications(), 1);

    // Quitting closes the workbooks without saving them.
    ASSERT_EQ(ExcelRpt_ApplicationQuit(second), 0);
    EXPECT_EQ(excel_test_running_applications(), 0);
    EXPECT_EQ(excel_test_open_workbooks(), 0);
    EXPECT_EQ(ExcelRpt_SetCellValue(sheet_, "A1", CAVT_CSTRING, "x"), EXCEL_ERR_CLOSED);
    EXPECT_EQ(ExcelRpt_WorkbookSave(book_, "AFTER_QUIT", ExcelRpt_DefaultFormat), EXCEL_ERR_CLOSED);
    EXPECT_EQ(ExcelRpt_ApplicationQuit(second), EXCEL_ERR_CLOSED);
    EXPECT_FALSE(file_exists(folder_ + "/AFTER_QUIT.xlsx"));

    // Nothing runs now to attach to.
    CAObjHandle running = 9;
    EXPECT_EQ(Excel_ActiveApp(nullptr, 1, LOCALE_NEUTRAL, 0, &running), EXCEL_ERR_NO_APPLICATION);
    EXPECT_EQ(running, 0);

    excel_test_refuse_start(1);
    CAObjHandle refused = 3;
    EXPECT_EQ(ExcelRpt_ApplicationNew(1, &refused), EXCEL_ERR_NOT_STARTED);
    EXPECT_EQ(refused, 0);
}

TEST_F(Excel, TheRunningApplicationIsTheOneStartedLast)
{
    CAObjHandle first = 0, last = 0, running = 0, books = 0, book = 0;
    ASSERT_EQ(ExcelRpt_ApplicationNew(1, &first), 0);
    ASSERT_EQ(ExcelRpt_ApplicationNew(1, &last), 0);
    ASSERT_EQ(Excel_ActiveApp(nullptr, 1, LOCALE_NEUTRAL, 0, &running), 0);
    ASSERT_EQ(Excel_GetProperty(running, nullptr, Excel_AppWorkbooks, CAVT_OBJHANDLE, &books), 0);
    // Quitting the last through the attached handle leaves the first running.
    ASSERT_EQ(ExcelRpt_ApplicationQuit(running), 0);
    EXPECT_EQ(ExcelRpt_WorkbookNew(last, &book), EXCEL_ERR_CLOSED);
    EXPECT_EQ(ExcelRpt_WorkbookNew(first, &book), 0);
    CAObjHandle wrong = 4;
    EXPECT_EQ(Excel_GetProperty(first, nullptr, 0x23D, CAVT_OBJHANDLE, &wrong), EXCEL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(wrong, 0);
}

// A save never replaces a file that was there or that another workbook wrote; the workbook's own
// file is written again in place.
TEST_F(Excel, ASaveKeepsEveryEarlierFile)
{
    std::ofstream(folder_ + "/SAME_9_5.xlsx") << "earlier";
    new_book();
    ExcelRpt_SetCellValue(sheet_, "A1", CAVT_CSTRING, "first");
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "SAME_9_5", ExcelRpt_DefaultFormat), 0);
    EXPECT_EQ(file_bytes(folder_ + "/SAME_9_5.xlsx"), "earlier");
    std::string own = folder_ + "/SAME_9_5 (2).xlsx";
    EXPECT_EQ(excel_test_last_saved_path(), own);

    CAObjHandle other = 0, other_sheet = 0;
    ASSERT_EQ(ExcelRpt_WorkbookNew(app_, &other), 0);
    ASSERT_EQ(ExcelRpt_GetWorksheetFromIndex(other, 1, &other_sheet), 0);
    ExcelRpt_SetCellValue(other_sheet, "A1", CAVT_CSTRING, "second");
    ASSERT_EQ(ExcelRpt_WorkbookSave(other, "SAME_9_5", ExcelRpt_DefaultFormat), 0);
    EXPECT_EQ(excel_test_last_saved_path(), folder_ + "/SAME_9_5 (3).xlsx");

    // Saved again, and saved on closing: the first workbook's own file takes its changes.
    ExcelRpt_SetCellValue(sheet_, "B1", CAVT_CSTRING, "again");
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "SAME_9_5", ExcelRpt_DefaultFormat), 0);
    EXPECT_EQ(excel_test_last_saved_path(), own);
    ExcelRpt_SetCellValue(sheet_, "C1", CAVT_CSTRING, "on close");
    ASSERT_EQ(ExcelRpt_WorkbookClose(book_, 1), 0);
    auto wb = read_workbook(own);
    EXPECT_EQ(wb.texts["A1"], "first");
    EXPECT_EQ(wb.texts["B1"], "again");
    EXPECT_EQ(wb.texts["C1"], "on close");
    EXPECT_EQ(read_workbook(folder_ + "/SAME_9_5 (3).xlsx").texts["A1"], "second");
    EXPECT_EQ(ExcelRpt_WorkbookClose(book_, 1), EXCEL_ERR_CLOSED);

    // A name with a folder and an extension is taken as it is; a workbook never saved has no
    // file to be saved to on closing.
    CAObjHandle third = 0;
    ASSERT_EQ(ExcelRpt_WorkbookNew(app_, &third), 0);
    std::string elsewhere = make_folder("elsewhere") + "/book.xlsx";
    EXPECT_EQ(ExcelRpt_WorkbookSave(third, elsewhere.c_str(), ExcelRpt_DefaultFormat), 0);
    EXPECT_TRUE(read_workbook(elsewhere).read);
    CAObjHandle unsaved = 0;
    ASSERT_EQ(ExcelRpt_WorkbookNew(app_, &unsaved), 0);
    EXPECT_EQ(ExcelRpt_WorkbookClose(unsaved, 1), EXCEL_ERR_FILE);
    EXPECT_EQ(ExcelRpt_WorkbookSave(third, (folder_ + "/missing/x").c_str(), ExcelRpt_DefaultFormat),
              EXCEL_ERR_FILE);
}

// Whatever stands under the temporary name beside a workbook being saved (a link to another of
// the user's files, a FIFO, a folder) is neither followed nor written nor removed: the workbook
// arrives under its own name and nothing else in the folder changes.
TEST_F(Excel, ASaveChangesNothingButItsOwnFile)
{
    const std::string own = folder_ + "/own.txt";
    std::ofstream(own) << "the user's own file";
    std::vector<std::string> expected = {"own.txt"};
    // Kept until the end, so that each later save shows it left alone.
    std::unique_ptr<FifoInPlace> fifo;
    for (const std::string kind : {"link", "fifo", "folder"}) {
        SCOPED_TRACE(kind);
        const std::string name = "PART_" + kind, target = folder_ + "/" + name + ".xlsx", part = target + ".part";
        if (kind == "link") {
            ASSERT_EQ(symlink(own.c_str(), part.c_str()), 0);
        } else if (kind == "fifo") {
            fifo = std::make_unique<FifoInPlace>(part);
            ASSERT_TRUE(fifo->made());
        } else {
            ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
            std::ofstream(part + "/inside") << "kept";
        }
        new_book();
        ASSERT_EQ(ExcelRpt_SetCellValue(sheet_, "A1", CAVT_CSTRING, kind.c_str()), 0);
        EXPECT_EQ(ExcelRpt_WorkbookSave(book_, name.c_str(), ExcelRpt_DefaultFormat), 0);
        if (kind == "fifo") {
            EXPECT_FALSE(fifo->held_someone()) << "the save opened the FIFO and waited at it";
        }
        EXPECT_EQ(excel_test_last_saved_path(), target);
        EXPECT_EQ(file_type(target), S_IFREG);
        EXPECT_EQ(read_workbook(target).texts["A1"], kind);
        EXPECT_EQ(file_bytes(own), "the user's own file");
        char to[1024] = "";
        EXPECT_EQ(readlink((folder_ + "/PART_link.xlsx.part").c_str(), to, sizeof to - 1),
                  static_cast<ssize_t>(own.size()));
        EXPECT_EQ(std::string(to), own);
        if (fifo) {
            EXPECT_EQ(file_type(folder_ + "/PART_fifo.xlsx.part"), S_IFIFO);
        }
        if (kind == "folder") {
            EXPECT_EQ(file_type(part), S_IFDIR);
            EXPECT_EQ(names_in(part), std::vector<std::string>{"inside"});
            EXPECT_EQ(file_bytes(part + "/inside"), "kept");
        }
        expected.insert(expected.end(), {name + ".xlsx", name + ".xlsx.part"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names_in(folder_), expected);
    }
}

TEST_F(Excel, AWorkbookFileOpensInTheRunningApplicationAndIsNeverWrittenHere)
{
    new_book();
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "TEMPLATE", ExcelRpt_DefaultFormat), 0);
    std::ofstream(folder_ + "/notes.xlsx") << "not a workbook";
    FifoInPlace fifo(folder_ + "/fifo.xlsx");
    ASSERT_TRUE(fifo.made());
    std::string before = file_bytes(folder_ + "/TEMPLATE.xlsx");
    // Still open, it would be the workbook that an open of its file gives.
    ASSERT_EQ(ExcelRpt_WorkbookClose(book_, 0), 0);

    CAObjHandle running = 0, books = 0, opened = 0, again = 0;
    ASSERT_EQ(Excel_ActiveApp(nullptr, 1, LOCALE_NEUTRAL, 0, &running), 0);
    ASSERT_EQ(Excel_GetProperty(running, nullptr, Excel_AppWorkbooks, CAVT_OBJHANDLE, &books), 0);
    const CAVariant d = CA_DefaultValueVariant();
    CAVariant given;
    given.is_default = false;
    struct Case {
        const char *name;
        int result;
    } refused[] = {{"MISSING.xlsx", EXCEL_ERR_FILE},
                   {"fifo.xlsx", EXCEL_ERR_FILE},
                   {"notes.xlsx", EXCEL_ERR_NOT_WORKBOOK},
                   {"", EXCEL_ERR_INVALID_ARGUMENT}};
    for (const Case &c : refused) {
        opened = 7;
        EXPECT_EQ(Excel_WorkbooksOpen(books, nullptr, c.name, d, d, d, d, d, d, d, d, d, d, d, d, &opened), c.result)
            << c.name;
        EXPECT_EQ(opened, 0);
    }
    EXPECT_FALSE(fifo.held_someone()) << "the open waited at a FIFO";
    EXPECT_EQ(Excel_WorkbooksOpen(books, nullptr, "TEMPLATE.xlsx", d, given, d, d, d, d, d, d, d, d, d, d, &opened),
              EXCEL_ERR_INVALID_ARGUMENT);

    int open_before = excel_test_open_workbooks();
    ASSERT_EQ(Excel_WorkbooksOpen(books, nullptr, "TEMPLATE.xlsx", d, d, d, d, d, d, d, d, d, d, d, d, &opened), 0);
    EXPECT_EQ(excel_test_open_workbooks(), open_before + 1);
    ASSERT_EQ(Excel_WorkbooksOpen(books, nullptr, "TEMPLATE", d, d, d, d, d, d, d, d, d, d, d, d, &again), 0);
    EXPECT_EQ(excel_test_open_workbooks(), open_before + 1);

    CAObjHandle sheet = 0;
    EXPECT_EQ(ExcelRpt_GetWorksheetFromIndex(opened, 1, &sheet), EXCEL_ERR_NOT_KEPT);
    EXPECT_EQ(ExcelRpt_WorkbookSave(opened, "TEMPLATE", ExcelRpt_DefaultFormat), EXCEL_ERR_NOT_KEPT);
    EXPECT_EQ(ExcelRpt_WorkbookClose(again, 1), 0);
    EXPECT_EQ(file_bytes(folder_ + "/TEMPLATE.xlsx"), before);
}

// The spreadsheet program stands in a script that writes down its arguments.
class ExcelViewer : public Excel {
protected:
    void SetUp() override
    {
        Excel::SetUp();
        log_ = folder_ + "/started.log";
        script_ = folder_ + "/spreadsheet";
        std::ofstream(script_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '" << log_
                               << "'; done\necho >> '" << log_ << "'\n";
        chmod(script_.c_str(), 0700);
        setenv("KLV_SPREADSHEET", script_.c_str(), 1);
    }
    // The lines written so far, once there are `n` (the program runs on by itself).
    std::vector<std::string> started(size_t n)
    {
        std::vector<std::string> lines;
        for (int wait = 0; wait < 500; wait++) {
            lines.clear();
            std::ifstream in(log_);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            if (lines.size() >= n)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return lines;
    }
    std::string log_, script_;
};

TEST_F(ExcelViewer, AVisibleWorkbookIsShownOnceWhenFirstOnDisk)
{
    // Hidden: never shown.
    new_book(0);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "HIDDEN", ExcelRpt_DefaultFormat), 0);

    new_book(1);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "SHOWN", ExcelRpt_DefaultFormat), 0);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "SHOWN", ExcelRpt_DefaultFormat), 0);
    EXPECT_EQ(started(1), std::vector<std::string>{folder_ + "/SHOWN.xlsx|"});

    // A workbook opened from its file is shown too, once.
    CAObjHandle books = 0, opened = 0;
    const CAVariant d = CA_DefaultValueVariant();
    ASSERT_EQ(Excel_GetProperty(app_, nullptr, Excel_AppWorkbooks, CAVT_OBJHANDLE, &books), 0);
    ASSERT_EQ(Excel_WorkbooksOpen(books, nullptr, "HIDDEN", d, d, d, d, d, d, d, d, d, d, d, d, &opened), 0);
    ASSERT_EQ(Excel_WorkbooksOpen(books, nullptr, "HIDDEN", d, d, d, d, d, d, d, d, d, d, d, d, &opened), 0);
    // A workbook of a new application marks the end of what the two above started.
    new_book(1);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "LAST", ExcelRpt_DefaultFormat), 0);
    auto lines = started(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], folder_ + "/HIDDEN.xlsx|");
    EXPECT_EQ(lines[2], folder_ + "/LAST.xlsx|");
}

TEST_F(ExcelViewer, WithoutASpreadsheetProgramNothingIsShownAndTheSaveStands)
{
    for (const char *program : {"", "spreadsheet", "/nonexistent/spreadsheet"}) {
        setenv("KLV_SPREADSHEET", program, 1);
        new_book(1);
        std::string name = "NONE_" + std::to_string(std::string(program).size());
        EXPECT_EQ(ExcelRpt_WorkbookSave(book_, name.c_str(), ExcelRpt_DefaultFormat), 0) << program;
        EXPECT_TRUE(read_workbook(folder_ + "/" + name + ".xlsx").read);
    }
    setenv("KLV_SPREADSHEET", script_.c_str(), 1);
    new_book(1);
    ASSERT_EQ(ExcelRpt_WorkbookSave(book_, "AFTER", ExcelRpt_DefaultFormat), 0);
    EXPECT_EQ(started(1), std::vector<std::string>{folder_ + "/AFTER.xlsx|"});
}

}  // namespace
