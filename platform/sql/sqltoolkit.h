#pragma once
// SQL access over ODBC data sources: connections, statements with bound result columns,
// parameters for row filters, and the registration of a data source from its definition file.
//
// Handles are positive numbers, none handed out twice in a run; every call on an unknown or
// released handle fails with DB_INVALID_HANDLE and never crashes.

enum {
    DB_SUCCESS = 0,
    DB_EOF = 1, // no further row
    DB_ODBC_ERROR = -1, // the driver or the driver manager refused; DBErrorMessage says why
    DB_INVALID_HANDLE = -2,
    DB_TOO_MANY_HANDLES = -3,
    DB_BAD_ARGUMENT = -4,
    // No data source registered: its definition missing, unreadable or refused; DBErrorMessage says why.
    DB_NOT_INSTALLED = -5,
};

// Table kinds for DBTables, combinable.
enum { DB_TBL_TABLE = 1, DB_TBL_VIEW = 2, DB_TBL_SYSTEM = 4, DB_TBL_ALIAS = 8, DB_TBL_SYNONYM = 16 };

// A bound column's status after a fetch: the length of the value, or DB_NULL_DATA.
enum { DB_NULL_DATA = -1 };

// A connection handle (> 0), or a negative status. A connection string longer than the ODBC call
// takes, or one the driver reports it opened a database of under a name cut short, is refused.
int DBConnect(const char connectionString[]);
int DBDisconnect(int hdbc);
// The status of the last call, and the driver's text for it ("" after a success).
int DBError(void);
char *DBErrorMessage(void);

// Runs a query and keeps its statement open for fetching: a statement handle (> 0), or a
// negative status.
int DBActivateSQL(int hdbc, const char sqlStatement[]);
// Binds a column (from 1) as text into a buffer of maxLen bytes (the text and its NUL; a longer
// value is cut). A NULL value leaves the buffer empty. The format is accepted for compatibility
// and not used. status may be null.
int DBBindColChar(int hstmt, int column, long maxLen, char buffer[], long *status, const char format[]);
int DBBindColInt(int hstmt, int column, int *value, long *status);
// DB_SUCCESS with the bound buffers filled, DB_EOF after the last row, or a negative status.
int DBFetchNext(int hstmt);
// Closes the statement.
int DBDeactivateSQL(int hstmt);
// Runs a statement that returns no rows.
int DBImmediateSQL(int hdbc, const char sqlStatement[]);
// The data source's tables as a statement with the columns qualifier, owner, name, type and
// remarks. Empty or null patterns match everything; tableType is a set of DB_TBL_ bits.
int DBTables(int hdbc, const char qualifier[], const char owner[], const char tableName[], int tableType);

// As DBActivateSQL and DBImmediateSQL, with the statement's "?" placeholders bound, in order, to
// the given texts (the driver converts them to the columns' types). The number of values must
// match the placeholders.
int db_activate_with_params(int hdbc, const char sqlStatement[], const char *const values[], int count);
int db_immediate_with_params(int hdbc, const char sqlStatement[], const char *const values[], int count);

// Writes the name as a quoted identifier in the data source's own quoting (doubling any quote
// character inside it). DB_BAD_ARGUMENT when the name is empty, holds a control character or
// does not fit.
int db_quote_identifier(int hdbc, const char name[], char out[], int outSize);

// Registers the data source that a definition file describes, for the user running the program:
// the first line names the driver, every further line holds "key=value" attributes separated
// by ';' (one of them DSN=<name>). An existing data source of that name is replaced.
// The user's data sources live in odbc.ini in the program's settings folder unless the
// environment's ODBCINI names another file. A registration holds an exclusive lock on that file's
// name with ".lock" added, waiting for it at most 3 seconds. DB_NOT_INSTALLED, nothing registered
// and DBErrorMessage saying why, also when a line of the user's data sources or of what the
// definition would write there is longer than the 999 characters the ODBC library keeps of one,
// and when the file does not read back with the new source whole and its other sections as they
// were (a full disk cut the library's rewrite): the file is then put back byte for byte.
int db_install_data_source(const char definitionFile[]);
// Writes the definition (the text of a definition file) as the definition file, and registers it
// as db_install_data_source does, under the same lock. The file is replaced whole, never opened
// by name: a link or FIFO in its place is replaced, not followed.
int db_define_data_source(const char definitionFile[], const char definition[]);
