#include "platform/excel/excel.h"

#include "platform/excel/excel_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/private_file.h"
#include "platform/utility/process.h"
#include "platform/utility/utility.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

namespace {

// The sheet's bounds, as the file format has them.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;
// The most characters (not bytes) a cell's text may hold; the workbook library refuses more.
constexpr std::size_t kMaxCellText = 32767;
// Why a save fails when a cell holds more than that.
constexpr char kTextTooLong[] = "a text is longer than a workbook cell holds";

struct Cell {
    std::variant<double, std::string> value;
    // Digits after the point that a number shows (its number format); -1 shows it as it is.
    int decimals = -1;
};

struct Sheet {
    std::string name;
    std::map<std::pair<int, int>, Cell> cells;  // (row, column), both from 1
};

struct Book {
    int app = 0;
    bool open = true;
    bool from_file = false;  // opened from a file: its contents stay there
    bool shown = false;     // handed to the spreadsheet program
    bool showing = false;   // and the program started
    std::string path;       // "" until saved (or the file it was opened from)
    std::string asked;      // the file the last save was asked for, which path may differ from
    std::vector<Sheet> sheets;
};

struct App {
    bool visible = false;
    bool running = true;
    std::vector<int> books;
};

enum class Kind { Application, Workbooks, Workbook, Worksheet };
struct Ref {
    Kind kind;
    int object;     // the application or the workbook
    int sheet = 0;  // worksheets: index from 0
};

struct Store {
    std::map<int, App> apps;
    std::map<int, Book> books;
    std::map<int, Ref> handles;
    int next_object = 1;
    int next_handle = 1;
    bool refuse_start = false;
    std::string last_saved;
    // Why the last save failed and the folder it went for; empty after a save that succeeded.
    std::string save_failure, save_folder;
};

Store &store()
{
    static Store s;
    return s;
}

CAObjHandle new_handle(Kind kind, int object, int sheet = 0)
{
    Store &s = store();
    int handle = s.next_handle++;
    s.handles.emplace(handle, Ref{kind, object, sheet});
    return handle;
}

const Ref *find_ref(CAObjHandle handle, Kind kind)
{
    auto it = store().handles.find(handle);
    if (it == store().handles.end() || it->second.kind != kind)
        return nullptr;
    return &it->second;
}

// The running application of an application or workbooks handle.
int running_app(CAObjHandle handle, Kind kind, App **app)
{
    const Ref *ref = find_ref(handle, kind);
    if (!ref)
        return EXCEL_ERR_INVALID_HANDLE;
    App &a = store().apps.at(ref->object);
    if (!a.running)
        return EXCEL_ERR_CLOSED;
    *app = &a;
    return ref->object;
}

int open_book(CAObjHandle handle, Book **book)
{
    const Ref *ref = find_ref(handle, Kind::Workbook);
    if (!ref)
        return EXCEL_ERR_INVALID_HANDLE;
    Book &b = store().books.at(ref->object);
    if (!b.open)
        return EXCEL_ERR_CLOSED;
    *book = &b;
    return ref->object;
}

int open_sheet(CAObjHandle handle, Sheet **sheet)
{
    const Ref *ref = find_ref(handle, Kind::Worksheet);
    if (!ref)
        return EXCEL_ERR_INVALID_HANDLE;
    Book &b = store().books.at(ref->object);
    if (!b.open)
        return EXCEL_ERR_CLOSED;
    *sheet = &b.sheets.at(static_cast<std::size_t>(ref->sheet));
    return 0;
}

// ---- Cell names ------------------------------------------------------------------------------

// "BI12" -> column 61, row 12; false for anything else.
bool parse_cell(const char *&p, int *column, int *row)
{
    long c = 0;
    int letters = 0;
    for (; *p >= 'A' && *p <= 'Z'; ++p, ++letters) {
        c = c * 26 + (*p - 'A' + 1);
        if (letters == 3)
            return false;
    }
    long r = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        r = r * 10 + (*p - '0');
        if (digits == 7)
            return false;
    }
    if (letters == 0 || digits == 0 || c > kMaxColumns || r < 1 || r > kMaxRows)
        return false;
    *column = static_cast<int>(c);
    *row = static_cast<int>(r);
    return true;
}

bool parse_one_cell(const char *name, int *column, int *row)
{
    if (!name)
        return false;
    const char *p = name;
    return parse_cell(p, column, row) && *p == 0;
}

// "A2:O6" (or one cell); the corners in either order.
bool parse_range(const char *name, int *left, int *top, int *right, int *bottom)
{
    if (!name)
        return false;
    const char *p = name;
    if (!parse_cell(p, left, top))
        return false;
    *right = *left;
    *bottom = *top;
    if (*p == ':') {
        ++p;
        if (!parse_cell(p, right, bottom))
            return false;
    }
    if (*p != 0)
        return false;
    if (*right < *left)
        std::swap(*left, *right);
    if (*bottom < *top)
        std::swap(*top, *bottom);
    return true;
}

// ---- Files -----------------------------------------------------------------------------------

bool is_folder(const std::string &path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string documents_folder()
{
    for (const char *name : {"KLV_DOCUMENTS", "XDG_DOCUMENTS_DIR"})
        if (const char *dir = std::getenv(name); dir && *dir)
            return dir;
    const char *home = std::getenv("HOME");
    if (home && *home) {
        std::string documents = std::string(home) + "/Documents";
        if (is_folder(documents))
            return documents;
        return home;
    }
    return ".";
}

// The file a name stands for: in the documents folder when it names none, ".xlsx" added when it
// has no extension.
std::string resolve(const char *fileName)
{
    std::string name = fileName;
    std::string path = name.find('/') == std::string::npos ? documents_folder() + "/" + name : name;
    std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < slash + 2)
        path += ".xlsx";
    return path;
}

// A workbook to open: a name without a folder is the user's own copy in the documents folder when
// there is one, else the one shipped beside the program. Anything there but a regular file (a
// FIFO, a folder) is no copy of the user's.
std::string resolve_for_open(const char *fileName)
{
    std::string path = resolve(fileName);
    struct stat st;
    if (std::strchr(fileName, '/') || (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)))
        return path;
    char folder[MAX_PATHNAME_LEN];
    if (GetProjectDir(folder) != 0)
        return path;
    std::string shipped = std::string(folder) + path.substr(path.rfind('/'));
    return exists(shipped) ? shipped : path;
}

// "<stem> (n).xlsx" for the first n from 2 that is free.
std::string free_name(const std::string &path)
{
    std::size_t dot = path.rfind('.');
    std::string stem = path.substr(0, dot);
    std::string extension = path.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + " (" + std::to_string(n) + ")" + extension;
        if (!exists(candidate))
            return candidate;
    }
}

// The file format has no number for a NaN or an infinity: a reader refuses such a file or reads
// the cell as 0, which would pass for a measurement. The cell holds what a table shows instead.
const char *non_number_text(double value)
{
    return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
}

// UTF-8 text: every byte but a continuation byte starts a character.
std::size_t characters(const std::string &text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text into the cell as it is given. One too long for a workbook cell is kept all the same,
// so that a save of the sheet fails for it too and no caller takes the workbook as whole.
int put_text(Sheet &sheet, std::pair<int, int> at, std::string text)
{
    bool fits = characters(text) <= kMaxCellText;
    sheet.cells[at] = Cell{std::move(text)};
    return fits ? EXCEL_OK : EXCEL_ERR_INVALID_ARGUMENT;
}

// A text cell's whole text; false when the table gives none.
bool table_text(int panel, int control, Point cell, std::string *text)
{
    int size = table_cell_text_size(panel, control, cell);
    if (size < 0)
        return false;
    std::vector<char> room(static_cast<std::size_t>(size) + 1);
    UiTextOut out(room.data());
    out.size = room.size();
    if (GetTableCellVal(panel, control, cell, out) < 0)
        return false;
    text->assign(room.data(), static_cast<std::size_t>(size));
    return true;
}

// The book's sheets into the workbook: the first write the library refuses, else LXW_NO_ERROR.
lxw_error write_sheets(lxw_workbook *wb, const Book &book)
{
    // One format per number of digits; the workbook owns them.
    std::map<int, lxw_format *> formats;
    auto format_of = [&](int decimals) {
        lxw_format *&format = formats[decimals];
        if (!format && (format = workbook_add_format(wb)) != nullptr) {
            std::string code = decimals == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
            format_set_num_format(format, code.c_str());
        }
        return format;
    };
    for (const Sheet &sheet : book.sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.name.c_str());
        if (!ws)
            return LXW_ERROR_MEMORY_MALLOC_FAILED;
        for (const auto &[at, cell] : sheet.cells) {
            lxw_row_t row = static_cast<lxw_row_t>(at.first - 1);
            lxw_col_t column = static_cast<lxw_col_t>(at.second - 1);
            const double *number = std::get_if<double>(&cell.value);
            lxw_error error;
            if (!number)
                error = worksheet_write_string(ws, row, column, std::get<std::string>(cell.value).c_str(), nullptr);
            else if (!std::isfinite(*number))
                error = worksheet_write_string(ws, row, column, non_number_text(*number), nullptr);
            else if (cell.decimals < 0)
                error = worksheet_write_number(ws, row, column, *number, nullptr);
            else if (lxw_format *format = format_of(cell.decimals))
                error = worksheet_write_number(ws, row, column, *number, format);
            else
                error = LXW_ERROR_MEMORY_MALLOC_FAILED;
            if (error != LXW_NO_ERROR)
                return error;
        }
    }
    return LXW_NO_ERROR;
}

// The book's sheets into the workbook, which is closed (and written) whatever happens: a workbook
// that lacks a cell is no save. The first refusal, of a write or of the close.
lxw_error fill_and_close(lxw_workbook *wb, const Book &book)
{
    lxw_error refused = write_sheets(wb, book);
    lxw_error closed = workbook_close(wb);
    return refused != LXW_NO_ERROR ? refused : closed;
}

// The book into the file; "" when it is there whole, else why not.
std::string write_xlsx(const Book &book, const std::string &path)
{
    // Written beside the target and moved over it when whole, so that a failed write leaves
    // nothing half-written under the name. The library opens its file by name, following links
    // and waiting at FIFOs, so that file is made in a folder of our own, new and private, where
    // nothing else can stand under its name; the folder is beside the target for the rename.
    std::size_t slash = path.rfind('/');
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    char own[MAX_PATHNAME_LEN];
    errno = 0;
    auto system_reason = [] { return std::string(errno ? std::strerror(errno) : "the file could not be written"); };
    if (make_private_folder(folder.c_str(), ".export-", own, sizeof own) != 0)
        return system_reason();
    std::string partial = std::string(own) + path.substr(slash);
    std::string why;
    if (lxw_workbook *wb = workbook_new(partial.c_str()); !wb) {
        why = system_reason();
    } else if (lxw_error error = fill_and_close(wb, book); error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        why = kTextTooLong;
    } else if (error != LXW_NO_ERROR || std::rename(partial.c_str(), path.c_str()) != 0) {
        why = system_reason();
    }
    remove_folder_tree(own);
    return why;
}

// EXCEL_OK when the path is a regular file that holds a workbook (a zip archive); EXCEL_ERR_FILE
// when there is no such file to read: missing, a folder, or a FIFO or device, which is never
// waited at; EXCEL_ERR_NOT_WORKBOOK when it holds something else.
int check_workbook_file(const std::string &path)
{
    int error = 0;
    FILE *f = open_regular_file(path.c_str(), &error);
    if (!f)
        return EXCEL_ERR_FILE;
    unsigned char magic[4] = {0, 0, 0, 0};
    std::size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    return n == 4 && magic[0] == 'P' && magic[1] == 'K' && magic[2] == 3 && magic[3] == 4 ? EXCEL_OK
                                                                                          : EXCEL_ERR_NOT_WORKBOOK;
}

// ---- The spreadsheet program -----------------------------------------------------------------

std::string on_path(const char *program)
{
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            std::string candidate = folder + "/" + program;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return "";
}

bool show_in_spreadsheet_program(const std::string &file)
{
    std::string program;
    const char *extra = nullptr;
    if (const char *chosen = std::getenv("KLV_SPREADSHEET")) {
        program = chosen;
    } else {
        struct Candidate {
            const char *name;
            const char *option;
        };
        for (Candidate c : {Candidate{"localc", nullptr}, Candidate{"libreoffice", "--calc"},
                            Candidate{"gnumeric", nullptr}}) {
            program = on_path(c.name);
            if (!program.empty()) {
                extra = c.option;
                break;
            }
        }
    }
    if (program.empty() || program[0] != '/')
        return false;
    // A relative name could pass for an option of the program.
    std::string argument = file[0] == '/' ? file : "./" + file;
    const char *argv[4] = {program.c_str(), nullptr, nullptr, nullptr};
    int n = 1;
    if (extra)
        argv[n++] = extra;
    argv[n] = argument.c_str();
    return start_program(program.c_str(), argv) == 0;
}

void show_if_visible(Book &book)
{
    if (book.shown || book.path.empty())
        return;
    if (store().apps.at(book.app).visible) {
        book.shown = true;
        book.showing = show_in_spreadsheet_program(book.path);
    }
}

int save_book(Book &book, const std::string &wanted)
{
    // Saved again under the same name, a workbook goes to its own file.
    std::string path = wanted == book.asked ? book.path : wanted;
    if (path != book.path && exists(path))
        path = free_name(path);
    std::size_t slash = path.rfind('/');
    std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    Store &s = store();
    s.save_folder = folder;
    if (!is_folder(folder)) {
        s.save_failure = "the folder does not exist";
        return EXCEL_ERR_FILE;
    }
    if (std::string why = write_xlsx(book, path); !why.empty()) {
        s.save_failure = why;
        return EXCEL_ERR_FILE;
    }
    s.save_failure.clear();
    book.path = path;
    book.asked = wanted;
    store().last_saved = path;
    show_if_visible(book);
    return EXCEL_OK;
}

void close_book(Book &book)
{
    book.open = false;
    book.sheets.clear();
}

template <typename Out>
int fail(Out *out, int code)
{
    if (out)
        *out = 0;
    return code;
}

}  // namespace

CAVariant CA_DefaultValueVariant(void) { return CAVariant{}; }

int CA_DiscardObjHandle(CAObjHandle handle)
{
    return store().handles.erase(handle) == 1 ? EXCEL_OK : EXCEL_ERR_INVALID_HANDLE;
}

int ExcelRpt_ApplicationNew(int visible, CAObjHandle *application)
{
    if (!application)
        return EXCEL_ERR_INVALID_ARGUMENT;
    Store &s = store();
    if (s.refuse_start)
        return fail(application, EXCEL_ERR_NOT_STARTED);
    int id = s.next_object++;
    s.apps[id].visible = visible != 0;
    *application = new_handle(Kind::Application, id);
    return EXCEL_OK;
}

int ExcelRpt_ApplicationQuit(CAObjHandle application)
{
    App *app = nullptr;
    int id = running_app(application, Kind::Application, &app);
    if (id < 0)
        return id;
    for (int book : app->books)
        close_book(store().books.at(book));
    app->books.clear();
    app->running = false;
    return EXCEL_OK;
}

int ExcelRpt_WorkbookNew(CAObjHandle application, CAObjHandle *workbook)
{
    if (!workbook)
        return EXCEL_ERR_INVALID_ARGUMENT;
    App *app = nullptr;
    int appId = running_app(application, Kind::Application, &app);
    if (appId < 0)
        return fail(workbook, appId);
    Store &s = store();
    int id = s.next_object++;
    Book &book = s.books[id];
    book.app = appId;
    book.sheets.push_back(Sheet{"Sheet1", {}});
    app->books.push_back(id);
    *workbook = new_handle(Kind::Workbook, id);
    return EXCEL_OK;
}

int ExcelRpt_GetWorksheetFromIndex(CAObjHandle workbook, int index, CAObjHandle *worksheet)
{
    if (!worksheet)
        return EXCEL_ERR_INVALID_ARGUMENT;
    Book *book = nullptr;
    int id = open_book(workbook, &book);
    if (id < 0)
        return fail(worksheet, id);
    if (book->from_file)
        return fail(worksheet, EXCEL_ERR_NOT_KEPT);
    if (index < 1 || index > static_cast<int>(book->sheets.size()))
        return fail(worksheet, EXCEL_ERR_INVALID_ARGUMENT);
    *worksheet = new_handle(Kind::Worksheet, id, index - 1);
    return EXCEL_OK;
}

int ExcelRpt_SetCellValue(CAObjHandle worksheet, const char *cell, int type, const char *text)
{
    Sheet *sheet = nullptr;
    if (int r = open_sheet(worksheet, &sheet); r < 0)
        return r;
    int column = 0, row = 0;
    if (type != CAVT_CSTRING || !text || !parse_one_cell(cell, &column, &row))
        return EXCEL_ERR_INVALID_ARGUMENT;
    return put_text(*sheet, {row, column}, text);
}

int ExcelRpt_SetCellValue(CAObjHandle worksheet, const char *cell, int type, double number)
{
    Sheet *sheet = nullptr;
    if (int r = open_sheet(worksheet, &sheet); r < 0)
        return r;
    int column = 0, row = 0;
    if (type != CAVT_DOUBLE || !parse_one_cell(cell, &column, &row))
        return EXCEL_ERR_INVALID_ARGUMENT;
    sheet->cells[{row, column}] = Cell{number};
    return EXCEL_OK;
}

int ExcelRpt_WriteDataFromTableControl(CAObjHandle worksheet, const char *range, int panel, int tableControl)
{
    Sheet *sheet = nullptr;
    if (int r = open_sheet(worksheet, &sheet); r < 0)
        return r;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!parse_range(range, &left, &top, &right, &bottom))
        return EXCEL_ERR_INVALID_ARGUMENT;
    int rows = 0, columns = 0;
    if (GetNumTableRows(panel, tableControl, &rows) < 0 || GetNumTableColumns(panel, tableControl, &columns) < 0)
        return EXCEL_ERR_TABLE;
    rows = std::min(rows, bottom - top + 1);
    columns = std::min(columns, right - left + 1);
    int result = EXCEL_OK;
    for (int column = 1; column <= columns; ++column) {
        int cellType = VAL_CELL_NUMERIC, dataType = VAL_DOUBLE, precision = 0;
        GetTableColumnAttribute(panel, tableControl, column, ATTR_CELL_TYPE, &cellType);
        GetTableColumnAttribute(panel, tableControl, column, ATTR_DATA_TYPE, &dataType);
        GetTableColumnAttribute(panel, tableControl, column, ATTR_PRECISION, &precision);
        // The number keeps all its digits; the format shows it as the table does.
        bool whole = dataType != VAL_FLOAT && dataType != VAL_DOUBLE;
        int decimals = whole ? 0 : precision;
        for (int row = 1; row <= rows; ++row) {
            std::pair<int, int> at{top + row - 1, left + column - 1};
            Point cell = MakePoint(column, row);
            // A cell the table shows blank stays blank: a 0 there would read as a measurement.
            if (table_cell_shown(panel, tableControl, cell) != 1) {
                sheet->cells.erase(at);
            } else if (cellType == VAL_CELL_STRING) {
                std::string text;
                if (table_text(panel, tableControl, cell, &text) && put_text(*sheet, at, std::move(text)) != EXCEL_OK)
                    result = EXCEL_ERR_INVALID_ARGUMENT;
            } else {
                double value = 0;
                if (GetTableCellVal(panel, tableControl, cell, &value) >= 0)
                    sheet->cells[at] = Cell{value, decimals};
            }
        }
    }
    return result;
}

int ExcelRpt_WorkbookSave(CAObjHandle workbook, const char *fileName, int format)
{
    Book *book = nullptr;
    if (int id = open_book(workbook, &book); id < 0)
        return id;
    if (book->from_file)
        return EXCEL_ERR_NOT_KEPT;
    if (!fileName || !*fileName || format != ExcelRpt_DefaultFormat)
        return EXCEL_ERR_INVALID_ARGUMENT;
    return save_book(*book, resolve(fileName));
}

int ExcelRpt_WorkbookClose(CAObjHandle workbook, int saveChanges)
{
    Book *book = nullptr;
    int id = open_book(workbook, &book);
    if (id < 0)
        return id;
    int result = EXCEL_OK;
    if (saveChanges && !book->from_file)
        result = book->path.empty() ? EXCEL_ERR_FILE : save_book(*book, book->asked);
    std::erase(store().apps.at(book->app).books, id);
    close_book(*book);
    return result;
}

int Excel_ActiveApp(const char *, int, int, int, CAObjHandle *application)
{
    if (!application)
        return EXCEL_ERR_INVALID_ARGUMENT;
    auto &apps = store().apps;
    for (auto it = apps.rbegin(); it != apps.rend(); ++it)
        if (it->second.running) {
            *application = new_handle(Kind::Application, it->first);
            return EXCEL_OK;
        }
    return fail(application, EXCEL_ERR_NO_APPLICATION);
}

int Excel_GetProperty(CAObjHandle object, void *, int property, int type, CAObjHandle *value)
{
    if (!value)
        return EXCEL_ERR_INVALID_ARGUMENT;
    App *app = nullptr;
    int id = running_app(object, Kind::Application, &app);
    if (id < 0)
        return fail(value, id);
    if (property != Excel_AppWorkbooks || type != CAVT_OBJHANDLE)
        return fail(value, EXCEL_ERR_INVALID_ARGUMENT);
    *value = new_handle(Kind::Workbooks, id);
    return EXCEL_OK;
}

int Excel_WorkbooksOpen(CAObjHandle workbooks, void *, const char *fileName, CAVariant updateLinks,
                        CAVariant readOnly, CAVariant format, CAVariant password, CAVariant writeResPassword,
                        CAVariant ignoreReadOnlyRecommended, CAVariant origin, CAVariant delimiter,
                        CAVariant editable, CAVariant notify, CAVariant converter, CAVariant addToMru,
                        CAObjHandle *workbook)
{
    if (!workbook)
        return EXCEL_ERR_INVALID_ARGUMENT;
    App *app = nullptr;
    int appId = running_app(workbooks, Kind::Workbooks, &app);
    if (appId < 0)
        return fail(workbook, appId);
    for (const CAVariant &option : {updateLinks, readOnly, format, password, writeResPassword,
                                    ignoreReadOnlyRecommended, origin, delimiter, editable, notify, converter,
                                    addToMru})
        if (!option.is_default)
            return fail(workbook, EXCEL_ERR_INVALID_ARGUMENT);
    if (!fileName || !*fileName)
        return fail(workbook, EXCEL_ERR_INVALID_ARGUMENT);
    std::string path = resolve_for_open(fileName);
    Store &s = store();
    for (int id : app->books)
        if (s.books.at(id).path == path) {
            *workbook = new_handle(Kind::Workbook, id);
            return EXCEL_OK;
        }
    if (int checked = check_workbook_file(path); checked != EXCEL_OK)
        return fail(workbook, checked);
    int id = s.next_object++;
    Book &book = s.books[id];
    book.app = appId;
    book.from_file = true;
    book.path = path;
    app->books.push_back(id);
    show_if_visible(book);
    *workbook = new_handle(Kind::Workbook, id);
    return EXCEL_OK;
}

int excel_saved_file(CAObjHandle workbook, char *path, int size, int *shown)
{
    Book *book = nullptr;
    if (int id = open_book(workbook, &book); id < 0)
        return id;
    if (book->path.empty() || !path || size <= 0)
        return EXCEL_ERR_INVALID_ARGUMENT;
    std::snprintf(path, static_cast<std::size_t>(size), "%s", book->path.c_str());
    if (shown)
        *shown = book->showing;
    return EXCEL_OK;
}

const char *excel_last_save_failure(char *folder, int size)
{
    const Store &s = store();
    if (folder && size > 0)
        std::snprintf(folder, static_cast<std::size_t>(size), "%s", s.save_failure.empty() ? "" : s.save_folder.c_str());
    return s.save_failure.c_str();
}

void excel_cell_name(int column, int row, char *name, int size)
{
    if (!name || size <= 0)
        return;
    name[0] = 0;
    if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows || size < 12)
        return;
    char letters[4];
    int n = 0;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    int at = 0;
    while (n > 0)
        name[at++] = letters[--n];
    std::snprintf(name + at, static_cast<std::size_t>(size - at), "%d", row);
}

// ---- Test hooks ------------------------------------------------------------------------------

void excel_test_refuse_start(int refuse) { store().refuse_start = refuse != 0; }

int excel_test_running_applications(void)
{
    int n = 0;
    for (const auto &[id, app] : store().apps)
        n += app.running ? 1 : 0;
    return n;
}

int excel_test_open_workbooks(void)
{
    int n = 0;
    for (const auto &[id, book] : store().books)
        n += book.open ? 1 : 0;
    return n;
}

const char *excel_test_last_saved_path(void) { return store().last_saved.c_str(); }

void excel_test_reset(void)
{
    Store &s = store();
    for (auto &[id, app] : s.apps)
        app.running = false;
    for (auto &[id, book] : s.books)
        close_book(book);
    s.apps.clear();
    s.books.clear();
    s.handles.clear();
    s.last_saved.clear();
}
