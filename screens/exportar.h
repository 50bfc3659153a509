#pragma once
// Table exports: a table control of the screen that holds the button, copied into a new
// workbook (its column titles in row 1, its cells below) and saved under a prefix, the date, the
// hour and the minute. The spreadsheet application stays open with the workbook.
#include "platform/excel/excel.h"

// The application, workbook and worksheet of the last table export; 0 until an export sets them.
// Every export overwrites them; the event-class screens' close button releases them.
extern CAObjHandle Aplicacion_Excel;
extern CAObjHandle Libro_Excel;
extern CAObjHandle Hoja_Excel;
// The energies export's own: the running application it attaches to, its workbooks and the
// workbook it opens there. Nothing releases them.
extern CAObjHandle Aplicacion_Excel_Activa;
extern CAObjHandle Libros_Excel;
extern CAObjHandle Libro_Energias;

// Closes and releases what the three export handles refer to, each once, and sets them to 0.
void release_export_objects(void);

int KLV6400_Eventos_Exportar_OVV(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int KLV6400_Eventos_Exportar_UNDV(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Eventos_Exportar_OVC(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int KLV6400_Eventos_Exportar_UNDC(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Eventos_Exportar_OVW(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int KLV6400_Eventos_Exportar_UNDW(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Eventos_Exportar_MAXMIN(int panel, int control, int event, void *callbackData, int eventData1,
                                    int eventData2);
int KLV6400_Eventos_Exportar_MAXDEMA(int panel, int control, int event, void *callbackData, int eventData1,
                                     int eventData2);
int KLV6400_Eventos_Exportar_ARMO(int panel, int control, int event, void *callbackData, int eventData1,
                                  int eventData2);
int KLV6400_Energias_Exportar(int panel, int control, int event, void *callbackData, int eventData1,
                              int eventData2);

// The workbook the energies export opens first, in the running application: the user's own in
// the documents folder, else the one shipped beside the program.
#define ENERGIAS_PLANTILLA "Energias_KLV6400.xlsx"
// Room of a column title read from a table: longer titles are cut to one byte less.
constexpr int kColumnTitle = 64;
