#include "screens/exportar.h"

#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "screens/energias.h"
#include "screens/eventos.h"
#include "screens/harmonicos.h"
#include "screens/maximos.h"
#include "services/idioma.h"

#include <algorithm>
#include <cstdio>

CAObjHandle Aplicacion_Excel = 0;
CAObjHandle Libro_Excel = 0;
CAObjHandle Hoja_Excel = 0;
CAObjHandle Aplicacion_Excel_Activa = 0;
CAObjHandle Libros_Excel = 0;
CAObjHandle Libro_Energias = 0;

namespace {

// One export: the table it copies, how many of its columns carry titles and data, and the
// prefix of the file name.
struct ExportMember {
    int table;
    int columns;
    const char *prefix;
};

constexpr ExportMember kOVV = {HISTORICO_TABLA, 15, "OVERVOLT_"};
constexpr ExportMember kUNDV = {HISTORICO_TABLA, 15, "UNDERVOLT_"};
constexpr ExportMember kOVC = {HISTORICO_TABLA, 15, "OVERCORR_"};
constexpr ExportMember kUNDC = {HISTORICO_TABLA, 15, "UNDERCORR_"};
constexpr ExportMember kOVW = {HISTORICO_TABLA, 15, "OVERLOAD_"};
constexpr ExportMember kUNDW = {HISTORICO_TABLA, 15, "UNDERLOAD_"};
constexpr ExportMember kMAXMIN = {MAXMIN_TABLA, 8, "UNDERLOAD_"};
constexpr ExportMember kMAXDEMA = {MAX_DEMANDA_TABLA, 6, "UNDERLOAD_"};
// Every one of the harmonics table's 62 columns, titles and data, reaches the workbook.
constexpr ExportMember kARMO = {HARMONICOS_TABLA, 62, "UNDERLOAD_"};
// The energy panel's values table, four columns.
constexpr ExportMember kEnergyExport = {ENERGIAS_TABLA, 4, "OVERVOLT_"};

// The data range ends at column O, or further right for a member of more columns.
constexpr int kDataColumns = 15;

const char kErrorTitle[] = "Error:  Microsoft Excel Automation";
const char kErrorText[] = "An error occurred trying to launch Excel through its automation interface.\n\n"
                          "Ensure that Excel is installed and that you can launch it manually.";

const char kSavedTitle[] = "Export to Excel";
constexpr int kPathRoom = 1024;

// Where no spreadsheet program shows the new workbook, the user would not know where it went; a
// failed save says which folder and why.
void tell_where_it_went(int saved)
{
    char text[kPathRoom + 160];
    if (saved < 0) {
        char folder[kPathRoom] = "";
        // The workbooks' own reasons are in the text table; a system's reason stays as it is given.
        const char *why = translated(excel_last_save_failure(folder, sizeof folder));
        std::snprintf(text, sizeof text, translated_format("The table could not be saved in\n%s\n(%s)."), folder, why);
        MessagePopup(translated(kSavedTitle), text);
        return;
    }
    char path[kPathRoom] = "";
    int shown = 0;
    if (excel_saved_file(Libro_Excel, path, sizeof path, &shown) == 0 && !shown) {
        std::snprintf(text, sizeof text, translated_format("The table was saved as\n%s"), path);
        MessagePopup(translated(kSavedTitle), text);
    }
}

// A new workbook in Aplicacion_Excel, filled from the table and saved; every result but the
// start's and the save's is ignored, as a half-filled workbook still stays open for the user.
void fill_and_save(int panel, const ExportMember &member)
{
    ExcelRpt_WorkbookNew(Aplicacion_Excel, &Libro_Excel);
    ExcelRpt_GetWorksheetFromIndex(Libro_Excel, 1, &Hoja_Excel);

    for (int column = 1; column <= member.columns; column++) {
        char title[kColumnTitle];
        char cell[16];
        excel_cell_name(column, 1, cell, sizeof cell);
        if (GetTableColumnAttribute(panel, member.table, column, ATTR_LABEL_TEXT, title) >= 0)
            ExcelRpt_SetCellValue(Hoja_Excel, cell, CAVT_CSTRING, title);
    }

    int rows = 0;
    GetNumTableRows(panel, member.table, &rows);
    char first[16], last[16], range[40];
    excel_cell_name(1, 2, first, sizeof first);
    excel_cell_name(std::max(member.columns, kDataColumns), rows + 1, last, sizeof last);
    std::snprintf(range, sizeof range, "%s:%s", first, last);
    ExcelRpt_WriteDataFromTableControl(Hoja_Excel, range, panel, member.table);

    int hour = 0, minute = 0, second = 0;
    const char *date = DateStr();
    CVI_GetSystemTime(&hour, &minute, &second);
    char name[80];
    std::snprintf(name, sizeof name, "%s%s_%d_%d", member.prefix, date, hour, minute);
    tell_where_it_went(ExcelRpt_WorkbookSave(Libro_Excel, name, ExcelRpt_DefaultFormat));
}

void export_table(int panel, const ExportMember &member)
{
    // The handles change only once an application has started.
    CAObjHandle application = 0;
    if (ExcelRpt_ApplicationNew(1, &application) < 0) {
        MessagePopup(translated(kErrorTitle), translated(kErrorText));
        return;
    }
    Aplicacion_Excel = application;
    fill_and_save(panel, member);
}

int export_on_commit(int panel, int event, const ExportMember &member)
{
    if (event == EVENT_COMMIT)
        export_table(panel, member);
    return 0;
}

}  // namespace

void release_export_objects(void)
{
    if (Hoja_Excel) {
        CA_DiscardObjHandle(Hoja_Excel);
        Hoja_Excel = 0;
    }
    if (Libro_Excel) {
        ExcelRpt_WorkbookClose(Libro_Excel, 1);
        CA_DiscardObjHandle(Libro_Excel);
        Libro_Excel = 0;
    }
    if (Aplicacion_Excel) {
        ExcelRpt_ApplicationQuit(Aplicacion_Excel);
        CA_DiscardObjHandle(Aplicacion_Excel);
        Aplicacion_Excel = 0;
    }
}

int KLV6400_Eventos_Exportar_OVV(int panel, int, int event, void *, int, int) { return export_on_commit(panel, event, kOVV); }
int KLV6400_Eventos_Exportar_UNDV(int panel, int, int event, void *, int, int) { return export_on_commit(panel, event, kUNDV); }
int KLV6400_Eventos_Exportar_OVC(int panel, int, int event, void *, int, int) { return export_on_commit(panel, event, kOVC); }
int KLV6400_Eventos_Exportar_UNDC(int panel, int, int event, void *, int, int) { return export_on_commit(panel, event, kUNDC); }
int KLV6400_Eventos_Exportar_OVW(int panel, int, int event, void *, int, int) { return export_on_commit(panel, event, kOVW); }
int KLV6400_Eventos_Exportar_UNDW(int panel, int, int event, void *, int, int) { return export_on_commit(panel, event, kUNDW); }
int KLV6400_Eventos_Exportar_MAXMIN(int panel, int, int event, void *, int, int)
{
    return export_on_commit(panel, event, kMAXMIN);
}
int KLV6400_Eventos_Exportar_MAXDEMA(int panel, int, int event, void *, int, int)
{
    return export_on_commit(panel, event, kMAXDEMA);
}
int KLV6400_Eventos_Exportar_ARMO(int panel, int, int event, void *, int, int)
{
    return export_on_commit(panel, event, kARMO);
}

int KLV6400_Energias_Exportar(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // Before any table export has started a spreadsheet application there is none to attach to:
    // the export starts one as they do. The template's open then tells whether either worked.
    if (Excel_ActiveApp(nullptr, 1, LOCALE_NEUTRAL, 0, &Aplicacion_Excel_Activa) < 0)
        ExcelRpt_ApplicationNew(1, &Aplicacion_Excel_Activa);
    Excel_GetProperty(Aplicacion_Excel_Activa, nullptr, Excel_AppWorkbooks, CAVT_OBJHANDLE, &Libros_Excel);
    const CAVariant d = CA_DefaultValueVariant();
    if (Excel_WorkbooksOpen(Libros_Excel, nullptr, ENERGIAS_PLANTILLA, d, d, d, d, d, d, d, d, d, d, d, d,
                            &Libro_Energias) < 0) {
        MessagePopup(translated(kErrorTitle), translated(kErrorText));
        return 0;
    }
    // With no family export's application at hand, the new workbook goes to the running one.
    if (!Aplicacion_Excel)
        Aplicacion_Excel = Aplicacion_Excel_Activa;
    fill_and_save(panel, kEnergyExport);
    return 0;
}
