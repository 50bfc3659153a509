#pragma once
// Test hooks of the workbook layer. Only tests include this header.

// While on, a new application cannot be started, as on a computer without a spreadsheet
// application.
void excel_test_refuse_start(int refuse);
// Applications started and not quit; workbooks open in them.
int excel_test_running_applications(void);
int excel_test_open_workbooks(void);
// The file the last successful save wrote, "" before any.
const char *excel_test_last_saved_path(void);
// Quits every application and releases every handle.
void excel_test_reset(void);
