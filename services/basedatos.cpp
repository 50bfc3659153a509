/*
 * Builds SQL statements from checked table, column and filter texts and runs them on the shared
 * connection hdbc, binding the caller's values to the filter's "?" placeholders. Each statement
 * helper passes names through sql_name and filters through where_clause first, and refuses the
 * call before any statement runs: DB_BAD_ARGUMENT, or 0 or 1 where the result carries no error
 * code. Vexo_Comprobar_Conexion_dBase tries the named data source, then registers a saved
 * definition, then writes and registers a new one. The table picker keeps its handles in the
 * Tabla_ globals only while its panel is open.
 */
#include "services/basedatos.h"

#include "platform/sql/sqltoolkit.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"
#include "services/utilidades.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Used by every statement helper; the table picker instead lists tables on the connection its
// caller passes.
int hdbc = 0;
int Tabla_Panel = 0;
int Tabla_Lista = 0;
int Tabla_Boton_Aceptar = 0;
int Tabla_Boton_Cancelar = 0;

namespace {

constexpr int NAME_SIZE = 130; // a quoted name of up to 127 characters
constexpr int PATH_SIZE = 1024;

// A letter or underscore first, then only letters, digits and underscores: "Tabla_1" is plain,
// while "1Tabla" and "Mi tabla" go to quoting; null or empty is not plain.
bool plain_identifier(const char *name)
{
    if (!name || !(isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (const char *p = name; *p; ++p)
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '_')
            return false;
    return true;
}

// The name as it goes into a statement: as it is when plain, else quoted by the data source's
// rules; false when it cannot be used.
bool sql_name(const char *name, char out[NAME_SIZE])
{
    // The length bound holds before quoting, so a name of 128 characters or more is refused even
    // when it could be quoted.
    if (!name || strlen(name) >= DB_TABLE_NAME_SIZE)
        return false;
    if (plain_identifier(name)) {
        snprintf(out, NAME_SIZE, "%s", name);
        return true;
    }
    // Quoting is done by the connection hdbc, so it must be set before any helper with a non-plain
    // name runs.
    return db_quote_identifier(hdbc, name, out, NAME_SIZE) == DB_SUCCESS;
}

// " WHERE <filter>", or "" for an empty filter; false when the filter breaks the rules.
bool where_clause(const char *filter, int count, char out[DB_STATEMENT_SIZE])
{
    // Emptied first, so a refused filter or an empty one leaves no stale text behind.
    out[0] = '\0';
    if (count < 0)
        return false;
    // An empty filter takes no values, so any count but 0 refuses it.
    if (!filter || !filter[0])
        return count == 0;
    int placeholders = 0;
    for (const char *p = filter; *p; ++p) {
        // Rejecting quotes, semicolons and control characters keeps text literals and further
        // statements out of the filter; values can enter only through placeholders.
        if (static_cast<unsigned char>(*p) < 32 || *p == '\'' || *p == ';')
            return false;
        if ((p[0] == '-' && p[1] == '-') || (p[0] == '/' && p[1] == '*') || (p[0] == '*' && p[1] == '/'))
            return false;
        // Every '?' counts: "Id = ? AND Nombre = ?" needs a count of exactly 2.
        placeholders += *p == '?';
    }
    if (placeholders != count)
        return false;
    // A filter too long for the buffer is refused rather than cut.
    int n = snprintf(out, DB_STATEMENT_SIZE, " WHERE %s", filter);
    return n > 0 && n < DB_STATEMENT_SIZE;
}

// Equality of the first n characters, case aside (the end of a text counts as a character).
bool same_text(const char *a, const char *b, size_t n)
{
    // With n one past the word's length, the NUL is compared too: same_text("distinct",
    // "DISTINCT", 9) matches, "DISTINCTROW" fails at its ninth character.
    for (size_t i = 0; i < n; ++i) {
        if (toupper(static_cast<unsigned char>(a[i])) != toupper(static_cast<unsigned char>(b[i])))
            return false;
        if (!a[i])
            return true;
    }
    return true;
}

// The modifier with a blank behind it ("" when empty); false when it is none of the allowed ones.
bool select_modifier(const char *modifier, char out[32])
{
    out[0] = '\0';
    if (!modifier || !modifier[0])
        return true;
    if (same_text(modifier, "DISTINCT", 9) || same_text(modifier, "ALL", 4)) {
        snprintf(out, 32, "%s ", modifier);
        return true;
    }
    // Here n is 4 and the word has 4 characters, so only the "TOP " prefix must match; the digits
    // are checked next.
    if (!same_text(modifier, "TOP ", 4))
        return false;
    const char *digits = modifier + 4;
    size_t n = strlen(digits);
    // One to nine digits: "TOP 10" becomes "TOP 10 ", while "TOP ", "TOP -1" and "TOP 1x" are
    // refused.
    if (n == 0 || n > 9 || strspn(digits, "0123456789") != n)
        return false;
    snprintf(out, 32, "%s ", modifier);
    return true;
}

// A negative count means a formatting error; a count filling the buffer means the text was cut.
bool fits(int n)
{
    return n > 0 && n < DB_STATEMENT_SIZE;
}

int fill_list(const char *modifier, const char *column, int width, const char *valueColumn, const char *table,
              const char *filter, const char *const values[], int count, int panel, int list)
{
    char mod[32], col[NAME_SIZE], valCol[NAME_SIZE], tab[NAME_SIZE], where[DB_STATEMENT_SIZE],
        sql[DB_STATEMENT_SIZE];
    // Binding reads width + 1 bytes into text, so width may be at most DB_TEXT_SIZE - 1, which is
    // 303.
    if (width < 1 || width >= DB_TEXT_SIZE || !select_modifier(modifier, mod) || !sql_name(column, col) ||
        (valueColumn && !sql_name(valueColumn, valCol)) || !sql_name(table, tab) ||
        !where_clause(filter, count, where))
        return DB_BAD_ARGUMENT;
    // The rows come back sorted by the text column, which sets the order of the list items.
    int n = valueColumn ? snprintf(sql, sizeof sql, "SELECT %s%s, %s FROM %s%s ORDER BY %s", mod, col, valCol, tab,
                                   where, col)
                        : snprintf(sql, sizeof sql, "SELECT %s%s FROM %s%s ORDER BY %s", mod, col, tab, where, col);
    if (!fits(n))
        return DB_BAD_ARGUMENT;

    int statement = db_activate_with_params(hdbc, sql, values, count);
    if (statement <= 0)
        return statement;
    char text[DB_TEXT_SIZE] = "";
    int value = 0;
    long status = 0;
    // Width 40 reads up to 40 characters into 41 bytes, the last holding the NUL.
    DBBindColChar(statement, 1, width + 1, text, &status, "");
    if (valueColumn)
        DBBindColInt(statement, 2, &value, &status);
    while (DBFetchNext(statement) == DB_SUCCESS) {
        Vexo_GEN_recortar_texto(text);
        // Index -1 appends, so items follow the fetch order; without a value column every item's
        // value is 0.
        InsertListItem(panel, list, -1, text, valueColumn ? value : 0);
        text[0] = '\0';
    }
    // The result is the status of closing the statement, not a count of rows.
    return DBDeactivateSQL(statement);
}

void show_connect_failure()
{
    // Each failure path after SetMouseCursor(VAL_BUSY_CURSOR) comes through here, so the busy
    // cursor never outlives a failed connection.
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    MessagePopup(etiqueta[LABEL_ERROR], etiqueta[LABEL_DATABASE_CONNECT_ERROR]);
}

bool has_line_break(const char *text)
{
    return strpbrk(text, "\r\n") != nullptr;
}

// A data-source name goes into connection strings and the definition file.
bool valid_source_name(const char *name)
{
    // These characters would split the "DSN=...;" connection strings or the line-based definition;
    // at under 200 characters, "DSN=<name>;DLG=2" stays within DB_STATEMENT_SIZE.
    return name && name[0] && strlen(name) < 200 && !strpbrk(name, ";={}[]\r\n");
}

// Positive means connected; the same value lands in *conexion, so a failure leaves the failed
// handle there too.
int connect(const char *format, const char *dsn, int *conexion)
{
    char text[DB_STATEMENT_SIZE];
    snprintf(text, sizeof text, format, dsn);
    *conexion = DBConnect(text);
    return *conexion;
}

// The definition of the data source, as its installer step reads it, in a buffer with room for
// each of its texts at its bound.
constexpr int DEFINITION_SIZE = REG_TEXT_SIZE + 4 * DB_STATEMENT_SIZE;
void format_definition(char out[DEFINITION_SIZE], const char *driver, const char *dsn, const char *database,
                       const char *directorio)
{
    // The driver line comes first and each later field sits on its own line, which holds because
    // every text was checked for line breaks.
    snprintf(out, DEFINITION_SIZE,
             "%s\nDSN=%s;DLG=2\nFIL=MS Access\nDBQ=%s\nDefaultDir=%s\nDescription=DSN for SQL Toolkit\nPWD=\n"
             "UID=admin\n",
             driver, dsn, database, directorio);
}

} // namespace

int Vexo_Comprobar_Conexion_dBase(const char *nombre_dsn, int *conexion, const char *archivo, const char *directorio,
                                  int reconstruir)
{
    char programa[PATH_SIZE], definicion[DB_STATEMENT_SIZE], base[DB_STATEMENT_SIZE];
    // The definition file lives in the program's directory, not in the database's.
    GetProjectDir(programa);
    // Every text that reaches a connection string or the definition is checked, and both paths
    // must fit DB_STATEMENT_SIZE.
    if (!valid_source_name(nombre_dsn) || !archivo || !directorio || has_line_break(archivo) ||
        has_line_break(directorio) || strchr(archivo, ';') || strchr(directorio, ';') ||
        !fits(snprintf(definicion, sizeof definicion, "%s/%s", programa, DSN_DEFINITION_FILE)) ||
        !fits(snprintf(base, sizeof base, "%s/%s", directorio, archivo))) {
        show_connect_failure();
        return -1;
    }
    SetMouseCursor(VAL_BUSY_CURSOR);

    // First attempt: the source as it is already registered.
    if (connect("DSN=%s;DLG=2", nombre_dsn, conexion) > 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        return 0;
    }
    // The first installer step registers the definition an earlier run left.
    bool existe = FileExists(definicion, nullptr) == 1;
    if (existe)
        db_install_data_source(definicion);
    if (connect("DSN=%s;DLG=2", nombre_dsn, conexion) > 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        return 0;
    }
    // A saved definition that still does not connect is final unless reconstruir is nonzero; with
    // no saved file a new definition is always tried.
    if (existe && reconstruir == 0) {
        show_connect_failure();
        return -1;
    }

    char driver[REG_TEXT_SIZE];
    // A missing setting, or one with a line break, falls back to ODBC_DEFAULT_DRIVER.
    Vexo_GEN_Leer_char_REG(ODBC_DRIVER_SUBKEY, ODBC_DRIVER_VALUE, driver);
    if (!driver[0] || has_line_break(driver))
        snprintf(driver, sizeof driver, "%s", ODBC_DEFAULT_DRIVER);
    // A definition that was not registered leaves its reason in DBErrorMessage, which connecting
    // to the source it did not define would replace.
    char texto[DEFINITION_SIZE];
    format_definition(texto, driver, nombre_dsn, base, directorio);
    // The last attempt runs only when registering the new definition succeeded.
    if (db_define_data_source(definicion, texto) == DB_SUCCESS && connect("DSN=%s", nombre_dsn, conexion) > 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        return 0;
    }
    show_connect_failure();
    return -1;
}

int Vexo_GEN_Inserta_Descripciones(const char *modificador, const char *columna, int ancho, const char *tabla,
                                   const char *filtro, const char *const valores[], int num_valores, int panel,
                                   int lista)
{
    return fill_list(modificador, columna, ancho, nullptr, tabla, filtro, valores, num_valores, panel, lista);
}

int Vexo_GEN_Inserta_Descripciones_con_valor(const char *modificador, const char *columna, int ancho,
                                             const char *columna_valor, const char *tabla, const char *filtro,
                                             const char *const valores[], int num_valores, int panel, int lista)
{
    // A null value column is refused here rather than listing the texts without values.
    if (!columna_valor)
        return DB_BAD_ARGUMENT;
    return fill_list(modificador, columna, ancho, columna_valor, tabla, filtro, valores, num_valores, panel, lista);
}

int Vexo_GEN_Borrar_elemento_de_dBase(const char *tabla, const char *filtro, const char *const valores[],
                                      int num_valores)
{
    char tab[NAME_SIZE], where[DB_STATEMENT_SIZE], sql[DB_STATEMENT_SIZE];
    if (!sql_name(tabla, tab) || !where_clause(filtro, num_valores, where) ||
        !fits(snprintf(sql, sizeof sql, "DELETE FROM %s%s", tab, where)))
        return DB_BAD_ARGUMENT;
    // With an empty filter the statement has no WHERE clause, so every row of the table is
    // deleted.
    return db_immediate_with_params(hdbc, sql, valores, num_valores);
}

int Vexo_GEN_Ver_condicion_en_dBase(const char *tabla, const char *filtro, const char *const valores[],
                                    int num_valores)
{
    char tab[NAME_SIZE], where[DB_STATEMENT_SIZE], sql[DB_STATEMENT_SIZE];
    if (!sql_name(tabla, tab) || !where_clause(filtro, num_valores, where) ||
        !fits(snprintf(sql, sizeof sql, "SELECT * FROM %s%s", tab, where)))
        return 0;
    int statement = db_activate_with_params(hdbc, sql, valores, num_valores);
    if (statement <= 0)
        return 0;
    // One fetched row settles it; the rest are not read.
    int result = DBFetchNext(statement) == DB_SUCCESS ? -1 : 0;
    DBDeactivateSQL(statement);
    return result;
}

// The values are scanned in ascending order: 1, 2, 2, 4 gives 3 (after 1 and 2 the repeat is
// skipped and 4 leaves a gap); 2, 3 gives 1; 1, 2, 3 gives 4.
int Vexo_GEN_trae_orden_siguiente(const char *columna, const char *tabla)
{
    char col[NAME_SIZE], tab[NAME_SIZE], sql[DB_STATEMENT_SIZE];
    if (!sql_name(columna, col) || !sql_name(tabla, tab) ||
        !fits(snprintf(sql, sizeof sql, "SELECT %s FROM %s ORDER BY %s ASC", col, tab, col)))
        return 1;
    int statement = DBActivateSQL(hdbc, sql);
    if (statement <= 0)
        return 1;
    int value = 0;
    long status = 0;
    DBBindColInt(statement, 1, &value, &status);
    // Zero, negative, empty and repeated values take no positive number: they are passed over.
    int previous = 0;
    int next = 0;
    // The scan stops at the first gap.
    while (next == 0 && DBFetchNext(statement) == DB_SUCCESS) {
        // Null values, and values not above the last counted one, are skipped.
        if (status == DB_NULL_DATA || value <= previous)
            continue;
        if (value > previous + 1)
            next = previous + 1;
        else
            previous = value;
    }
    DBDeactivateSQL(statement);
    return next ? next : previous + 1;
}

int Vexo_GEN_Existe_tabla(const char *tabla)
{
    char tab[NAME_SIZE], sql[DB_STATEMENT_SIZE];
    if (!sql_name(tabla, tab) || !fits(snprintf(sql, sizeof sql, "SELECT * FROM %s", tab)))
        return 0;
    // The table counts as existing when the query can be activated; no row is fetched.
    int statement = DBActivateSQL(hdbc, sql);
    DBDeactivateSQL(statement);
    return statement > 0 ? 1 : 0;
}

namespace {

void forget_picker()
{
    Tabla_Panel = Tabla_Lista = Tabla_Boton_Aceptar = Tabla_Boton_Cancelar = 0;
}

// The picker's panel, displayed: its handle, or a negative code.
int build_picker()
{
    // A fixed 200 by 300 panel holds the list, 260 wide, and two 75 by 30 buttons side by side at
    // top 150.
    int panel = NewPanel(0, etiqueta[LABEL_SEARCH_DATABASE], 0, 0, 200, 300);
    if (panel < 0)
        return panel;
    int list = NewCtrl(panel, CTRL_LIST_BOX, "", 20, 20);
    int accept = NewCtrl(panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_ACCEPT], 150, 110);
    int cancel = NewCtrl(panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_CANCEL], 150, 205);
    // Every attribute call must succeed; once one fails, the calls after it are skipped.
    bool ok = list > 0 && accept > 0 && cancel > 0 && SetCtrlAttribute(panel, list, ATTR_WIDTH, 260) >= 0 &&
              SetPanelAttribute(panel, ATTR_CAN_MINIMIZE, 0) >= 0 && SetPanelAttribute(panel, ATTR_CAN_MAXIMIZE, 0) >= 0 &&
              SetPanelAttribute(panel, ATTR_CLOSE_ITEM_VISIBLE, 0) >= 0 &&
              SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER) >= 0 &&
              SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER) >= 0;
    const int buttons[] = {accept, cancel};
    for (int b : buttons)
        ok = ok && SetCtrlAttribute(panel, b, ATTR_WIDTH, 75) >= 0 && SetCtrlAttribute(panel, b, ATTR_HEIGHT, 30) >= 0;
    ok = ok && DisplayPanel(panel) >= 0;
    // A half-built panel is discarded, and the Tabla_ globals stay as they were.
    if (!ok) {
        DiscardPanel(panel);
        return UIE_INVALID_PANEL;
    }
    Tabla_Panel = panel;
    Tabla_Lista = list;
    Tabla_Boton_Aceptar = accept;
    Tabla_Boton_Cancelar = cancel;
    return panel;
}

} // namespace

int Vexo_GEN_Selecciona_Tabla_de_base_de_datos(int conexion, char *tabla, const char *excluir, const char *incluir)
{
    // Emptied first, so every result but 0 leaves tabla empty.
    tabla[0] = '\0';
    // Null texts are taken as empty ones, with the effects the header gives for empty texts.
    const char *exclusion = excluir ? excluir : "";
    const char *inclusion = incluir ? incluir : "";
    int statement = DBTables(conexion, "", "", "", DB_TBL_TABLE);
    if (statement <= 0)
        return 1;
    char qualifier[DB_TABLE_NAME_SIZE], owner[DB_TABLE_NAME_SIZE], name[DB_TABLE_NAME_SIZE], type[DB_TABLE_NAME_SIZE];
    long status = 0;
    DBBindColChar(statement, 1, sizeof qualifier, qualifier, &status, "");
    DBBindColChar(statement, 2, sizeof owner, owner, &status, "");
    DBBindColChar(statement, 3, sizeof name, name, &status, "");
    DBBindColChar(statement, 4, sizeof type, type, &status, "");
    int panel = 0;
    while (DBFetchNext(statement) == DB_SUCCESS) {
        // Only rows of type "TABLE" are listed, which leaves out views and system tables.
        if (strcmp(type, "TABLE") != 0 || strstr(name, exclusion) || !strstr(name, inclusion))
            continue;
        // The panel is built on the first name that qualifies, so no dialog appears when none
        // does; if building fails the result is 1.
        if (panel == 0 && (panel = build_picker()) < 0)
            break;
        InsertListItem(panel, Tabla_Lista, -1, name, 0);
    }
    DBDeactivateSQL(statement);
    if (panel <= 0)
        return 1;

    int p = 0, c = 0;
    // Events on other panels or controls are taken and ignored until OK or Cancel on the picker;
    // an event error counts as Cancel.
    do {
        if (GetUserEvent(VAL_WAIT, &p, &c) < 0) {
            c = Tabla_Boton_Cancelar;
            break;
        }
    } while (p != panel || (c != Tabla_Boton_Aceptar && c != Tabla_Boton_Cancelar));

    int result = -1;
    int index = -1;
    // OK with nothing selected (index -1) gives -1; name is reused to hold the chosen label.
    if (c == Tabla_Boton_Aceptar && GetCtrlIndex(panel, Tabla_Lista, &index) >= 0 && index >= 0 &&
        GetLabelFromIndex(panel, Tabla_Lista, index, name) >= 0) {
        snprintf(tabla, DB_TABLE_NAME_SIZE, "%s", name);
        result = 0;
    }
    // The panel is discarded and the globals zeroed on every path that opened it.
    DiscardPanel(panel);
    forget_picker();
    return result;
}
