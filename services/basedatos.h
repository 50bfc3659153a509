#pragma once
// Helpers over an ODBC data source: connecting (and creating the source when it is missing),
// filling list controls from a column, deleting rows, testing a condition, the next free number
// of a numbered column, testing for a table and letting the user pick one.
//
// Names of tables and columns are plain identifiers (letters, digits and underscores, not
// starting with a digit) or are quoted as identifiers of the data source. A row filter is the
// condition of a WHERE clause (empty: every row) whose values stand as "?" placeholders and are
// passed separately, in order; a filter holding a text literal (a ' quote), a ';' or a comment,
// or whose placeholders do not match the values, is refused before any statement runs.

// The connection on which the statement helpers run; the caller that connects stores the handle
// that Vexo_Comprobar_Conexion_dBase hands back.
extern int hdbc;

#define DSN_DEFINITION_FILE "distsupp.dsn"
// The ODBC driver that a newly defined data source uses: settings value "Driver" under
// SOFTWARE\<program>\ODBC, this name when it is not set.
#define ODBC_DRIVER_SUBKEY "ODBC"
#define ODBC_DRIVER_VALUE "Driver"
#define ODBC_DEFAULT_DRIVER "Microsoft Access Driver (*.mdb)"

enum {
    DB_TEXT_SIZE = 304,      // a text read from a column and its NUL
    DB_STATEMENT_SIZE = 300, // statements, connection strings and paths
    DB_TABLE_NAME_SIZE = 128,
};

// 0 connected (the handle, > 0, in *conexion); -1 not connected (told in a message).
int Vexo_Comprobar_Conexion_dBase(const char *nombre_dsn, int *conexion, const char *archivo, const char *directorio,
                                  int reconstruir);
// Appends the column's texts (blanks cut at the end), in the column's order, to the list control.
// The modifier is empty, DISTINCT, ALL or TOP n. The status of closing the statement, or the
// negative status of a refused name or a failed query.
int Vexo_GEN_Inserta_Descripciones(const char *modificador, const char *columna, int ancho, const char *tabla,
                                   const char *filtro, const char *const valores[], int num_valores, int panel,
                                   int lista);
// As above, each item taking the integer of the value column as its value.
int Vexo_GEN_Inserta_Descripciones_con_valor(const char *modificador, const char *columna, int ancho,
                                             const char *columna_valor, const char *tabla, const char *filtro,
                                             const char *const valores[], int num_valores, int panel, int lista);
// The status of the deletion (negative for a refused name or filter).
int Vexo_GEN_Borrar_elemento_de_dBase(const char *tabla, const char *filtro, const char *const valores[],
                                      int num_valores);
// -1 when a row meets the filter; 0 when none does, the query fails or the filter is refused.
int Vexo_GEN_Ver_condicion_en_dBase(const char *tabla, const char *filtro, const char *const valores[],
                                    int num_valores);
// The lowest positive number that the column does not hold below its highest value, else the
// highest + 1; 1 for an empty table, a failed query or a refused name.
int Vexo_GEN_trae_orden_siguiente(const char *columna, const char *tabla);
// 1 when the table can be queried, else 0.
int Vexo_GEN_Existe_tabla(const char *tabla);

// The table picker in progress: its panel, list and buttons (0 when none).
extern int Tabla_Panel;
extern int Tabla_Lista;
extern int Tabla_Boton_Aceptar;
extern int Tabla_Boton_Cancelar;

// Lets the user pick one of the tables whose names hold the inclusion text (empty: any) and not
// the exclusion text (empty: every name holds it). 0 chosen (its name in tabla, which holds
// DB_TABLE_NAME_SIZE bytes); 1 no table qualifies (no dialog); -1 cancelled or nothing selected.
int Vexo_GEN_Selecciona_Tabla_de_base_de_datos(int conexion, char *tabla, const char *excluir, const char *incluir);
