#pragma once
// Workbooks for the table exports: spreadsheet applications, their workbooks and worksheets as
// handles over an in-memory model, saved as .xlsx files.
//
// An "application" is a spreadsheet instance of this process: it lives from its start until it
// is quit, and holds the workbooks made or opened in it. A visible application shows each of its
// workbooks in the desktop's spreadsheet program once the workbook is on disk (when it is first
// saved, or when it is opened from a file), where such a program exists; without one nothing is
// shown and nothing fails.
//
// Handles are positive ints, never reused while the process runs. Several handles may refer to
// one object; CA_DiscardObjHandle releases a handle, never the object. Every call on an unknown
// or released handle, or on an object that is closed or quit, returns a negative code and
// changes nothing; an out handle is set to 0 whenever a call fails.
//
// File names without a folder are taken in the documents folder (KLV_DOCUMENTS, else
// XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else the home folder); a name without an
// extension gets ".xlsx". A save never replaces a file that another workbook wrote or that was
// there before: the workbook is written under the first free name "<name> (2).xlsx", ... instead.
// The spreadsheet program is the absolute path in KLV_SPREADSHEET (empty: none), else the first
// of localc, libreoffice --calc and gnumeric found on PATH; it is started with the file as its
// argument and is not waited for.

typedef int CAObjHandle;

enum {
    EXCEL_OK = 0,
    EXCEL_ERR_NOT_STARTED = -1,     // no spreadsheet application could be started
    EXCEL_ERR_INVALID_HANDLE = -2,  // unknown or released handle, or the wrong kind of object
    EXCEL_ERR_CLOSED = -3,          // the workbook is closed or its application has quit
    EXCEL_ERR_INVALID_ARGUMENT = -4,// a bad cell or range name, index, type or format, or a text
                                    // longer than a cell holds
    EXCEL_ERR_NO_APPLICATION = -5,  // no application is running to attach to
    EXCEL_ERR_FILE = -6,            // the file cannot be read or written
    EXCEL_ERR_NOT_WORKBOOK = -7,    // the file is not a workbook
    EXCEL_ERR_NOT_KEPT = -8,        // a workbook opened from a file keeps no contents here
    EXCEL_ERR_TABLE = -9,           // the panel or table control cannot be read
};

// Value types.
enum {
    CAVT_DOUBLE = 5,
    CAVT_CSTRING = 0x2000,
    CAVT_OBJHANDLE = 0x4000,
};
// Save format: the application's default, an .xlsx workbook.
enum { ExcelRpt_DefaultFormat = 0 };
// Properties of an application object.
enum { Excel_AppWorkbooks = 0x23C };
enum { LOCALE_NEUTRAL = 0 };

// An optional argument of an automation call; only "left at its default" is known here.
struct CAVariant {
    bool is_default = true;
};
CAVariant CA_DefaultValueVariant(void);

// Releases one handle; the object it refers to lives on.
int CA_DiscardObjHandle(CAObjHandle handle);

// A new application instance, shown (visible 1) or not.
int ExcelRpt_ApplicationNew(int visible, CAObjHandle *application);
// Quits the instance: its workbooks are closed without saving.
int ExcelRpt_ApplicationQuit(CAObjHandle application);
// A new workbook of one empty worksheet in the application.
int ExcelRpt_WorkbookNew(CAObjHandle application, CAObjHandle *workbook);
// Worksheet index of the workbook, from 1.
int ExcelRpt_GetWorksheetFromIndex(CAObjHandle workbook, int index, CAObjHandle *worksheet);
// One cell by its name ("A1", "BI1"): a text (CAVT_CSTRING) or a number (CAVT_DOUBLE). A cell
// holds at most 32,767 characters: a longer text is refused, yet stands in the cell, so that every
// save fails (EXCEL_ERR_FILE) until the cell is set again; it is never cut.
int ExcelRpt_SetCellValue(CAObjHandle worksheet, const char *cell, int type, const char *text);
int ExcelRpt_SetCellValue(CAObjHandle worksheet, const char *cell, int type, double number);
// Copies the table's cells into the range ("A2:O6") from its top-left cell on: as many rows and
// columns as both the range and the table hold; numeric cells as numbers, shown in the file with
// as many digits after the point as the column shows (whole-number columns with none), text cells
// as texts, whole (one longer than a cell holds is refused as a set cell's text is). A cell the
// table shows blank is left blank.
int ExcelRpt_WriteDataFromTableControl(CAObjHandle worksheet, const char *range, int panel, int tableControl);
// Writes the workbook to the file (see above for the name); its path from then on. Only a
// workbook written whole takes the name: a cell that cannot be written fails the save.
int ExcelRpt_WorkbookSave(CAObjHandle workbook, const char *fileName, int format);
// Closes the workbook; with saveChanges 1 it is first written again to the file it was saved to
// (a workbook never saved has none: it is closed unsaved, and the result says so).
int ExcelRpt_WorkbookClose(CAObjHandle workbook, int saveChanges);

// The application that is running (the one started last and not quit), for a new handle.
int Excel_ActiveApp(const char *server, int supportMultithreading, int locale, int reserved,
                    CAObjHandle *application);
// An object property: Excel_AppWorkbooks of an application gives its workbooks collection.
// errorInfo is not used.
int Excel_GetProperty(CAObjHandle object, void *errorInfo, int property, int type, CAObjHandle *value);
// Opens the workbook file in the collection's application (a second open of the same file
// gives the workbook already open). A name without a folder is looked for in the documents folder
// first, then beside the program, where the program's own workbooks are shipped. Its contents
// stay in the file: such a workbook cannot be saved here, and closing it never writes it. The
// twelve options must be left at their defaults.
int Excel_WorkbooksOpen(CAObjHandle workbooks, void *errorInfo, const char *fileName, CAVariant updateLinks,
                        CAVariant readOnly, CAVariant format, CAVariant password, CAVariant writeResPassword,
                        CAVariant ignoreReadOnlyRecommended, CAVariant origin, CAVariant delimiter,
                        CAVariant editable, CAVariant notify, CAVariant converter, CAVariant addToMru,
                        CAObjHandle *workbook);

// The cell name of column and row, both from 1 ("A1", "BI1"), into a text of at least 12 bytes;
// "" when either is out of the sheet's range.
void excel_cell_name(int column, int row, char *name, int size);

// Where the workbook's last save went, and (shown) whether a spreadsheet program was started to
// show it: EXCEL_OK, or a negative code for a bad handle or a workbook never saved.
int excel_saved_file(CAObjHandle workbook, char *path, int size, int *shown);
// Why the last save failed ("" when it succeeded), and the folder it was to go into.
const char *excel_last_save_failure(char *folder, int size);
