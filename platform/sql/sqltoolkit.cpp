#include "platform/sql/sqltoolkit.h"

#include "platform/locks/file_lock.h"
#include "platform/utility/private_file.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"

#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MAX_CONNECTIONS = 16;
constexpr int MAX_STATEMENTS = 64;
constexpr int MAX_BINDINGS = 32;
constexpr int MAX_PARAMS = 32;
constexpr int LINE_SIZE = 1024;

struct Binding {
    int column = 0;
    char *text = nullptr; // null for an integer column
    int *number = nullptr;
    long maxLen = 0;
    long *status = nullptr;
    SQLLEN indicator = 0;
};

struct Statement {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    int number = 0; // the handle the caller holds
    int connection = 0;
    int binding_count = 0;
    Binding bindings[MAX_BINDINGS];
};

SQLHENV environment = SQL_NULL_HENV;
struct Connection {
    SQLHDBC handle = SQL_NULL_HDBC;
    int number = 0;
};
Connection connections[MAX_CONNECTIONS + 1];
Statement statements[MAX_STATEMENTS + 1];
// A handle is never handed out twice in a run, so that a caller's stale handle fails instead of
// reaching whatever took its slot.
int lastConnectionNumber = 0;
int lastStatementNumber = 0;

int lastStatus = DB_SUCCESS;
char lastMessage[LINE_SIZE] = "";

// The driver manager keeps what it read of the data-source files for about 20 seconds, a miss
// included, so a source registered while the program runs could not be reached by name at once.
// Sources this process registered are therefore reached through their own attributes.
constexpr int MAX_REGISTERED = 8;
struct Registered {
    std::string dsn;
    std::string attributes; // "DRIVER={...};key=value;..."
};
Registered registered[MAX_REGISTERED];

int finish(int status, const char *message = "")
{
    lastStatus = status < 0 ? status : DB_SUCCESS;
    if (message != lastMessage)
        snprintf(lastMessage, sizeof lastMessage, "%s", message);
    return status;
}

// Keeps the driver's first diagnostic as the error text.
int odbc_failure(SQLSMALLINT kind, SQLHANDLE handle)
{
    SQLCHAR state[6] = "";
    SQLCHAR text[LINE_SIZE - 16] = "";
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (handle != SQL_NULL_HANDLE &&
        SQL_SUCCEEDED(SQLGetDiagRec(kind, handle, 1, state, &native, text, sizeof text, &length)))
        snprintf(lastMessage, sizeof lastMessage, "[%s] %s", reinterpret_cast<char *>(state),
                 reinterpret_cast<char *>(text));
    else
        snprintf(lastMessage, sizeof lastMessage, "ODBC call failed");
    return finish(DB_ODBC_ERROR, lastMessage);
}

// The program's data sources are its own settings: unless the environment names a file, the
// driver manager keeps the user's data sources beside the program's other settings, so that
// tests and separate installations never share them.
void point_user_data_sources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (getenv("ODBCINI"))
        return;
    const char *folder = wt_config_dir();
    if (!folder)  // refused: the driver manager keeps to its own default places
        return;
    char path[LINE_SIZE];
    snprintf(path, sizeof path, "%s/odbc.ini", folder);
    setenv("ODBCINI", path, 1);
}

bool ensure_environment()
{
    if (environment != SQL_NULL_HENV)
        return true;
    point_user_data_sources();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment))) {
        environment = SQL_NULL_HENV;
        return false;
    }
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return true;
}

Connection *connection_slot(int hdbc)
{
    for (int i = 1; hdbc > 0 && i <= MAX_CONNECTIONS; ++i)
        if (connections[i].number == hdbc && connections[i].handle != SQL_NULL_HDBC)
            return &connections[i];
    return nullptr;
}

SQLHDBC connection_of(int hdbc)
{
    Connection *c = connection_slot(hdbc);
    return c ? c->handle : SQL_NULL_HDBC;
}

Statement *statement_of(int hstmt)
{
    for (int i = 1; hstmt > 0 && i <= MAX_STATEMENTS; ++i)
        if (statements[i].number == hstmt && statements[i].handle != SQL_NULL_HSTMT)
            return &statements[i];
    return nullptr;
}

void release_statement(Statement *s)
{
    SQLFreeHandle(SQL_HANDLE_STMT, s->handle);
    *s = Statement{};
}

void release_statement(int hstmt)
{
    if (Statement *s = statement_of(hstmt))
        release_statement(s);
}

// A new statement on the connection: its handle (> 0), or a negative status.
int new_statement(int hdbc)
{
    SQLHDBC dbc = connection_of(hdbc);
    if (dbc == SQL_NULL_HDBC)
        return finish(DB_INVALID_HANDLE, "invalid connection handle");
    if (lastStatementNumber == INT_MAX)
        return finish(DB_TOO_MANY_HANDLES, "no statement handles left in this run");
    for (int i = 1; i <= MAX_STATEMENTS; ++i) {
        if (statements[i].handle != SQL_NULL_HSTMT)
            continue;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statements[i].handle))) {
            statements[i].handle = SQL_NULL_HSTMT;
            return odbc_failure(SQL_HANDLE_DBC, dbc);
        }
        statements[i].connection = hdbc;
        statements[i].number = ++lastStatementNumber;
        return statements[i].number;
    }
    return finish(DB_TOO_MANY_HANDLES, "too many open statements");
}

bool ran(SQLRETURN r)
{
    return SQL_SUCCEEDED(r) || r == SQL_NO_DATA;
}

// Runs the statement, with its placeholders bound to the texts when there are any; the open
// statement's handle, or a negative status (the statement then closed).
int execute(int hdbc, const char *sql, const char *const values[], int count)
{
    if (!sql || count < 0 || count > MAX_PARAMS || (count > 0 && !values))
        return finish(DB_BAD_ARGUMENT, "invalid statement or parameters");
    int h = new_statement(hdbc);
    if (h < 0)
        return h;
    SQLHSTMT stmt = statement_of(h)->handle;
    SQLCHAR *text = reinterpret_cast<SQLCHAR *>(const_cast<char *>(sql));
    SQLRETURN r;
    if (count == 0) {
        r = SQLExecDirect(stmt, text, SQL_NTS);
    } else {
        SQLLEN lengths[MAX_PARAMS];
        SQLSMALLINT expected = -1;
        if (!SQL_SUCCEEDED(SQLPrepare(stmt, text, SQL_NTS))) {
            odbc_failure(SQL_HANDLE_STMT, stmt);
            release_statement(h);
            return lastStatus;
        }
        if (SQL_SUCCEEDED(SQLNumParams(stmt, &expected)) && expected != count) {
            release_statement(h);
            return finish(DB_BAD_ARGUMENT, "the values do not match the statement's placeholders");
        }
        for (int i = 0; i < count; ++i) {
            if (!values[i]) {
                release_statement(h);
                return finish(DB_BAD_ARGUMENT, "missing parameter value");
            }
            lengths[i] = SQL_NTS;
            SQLULEN size = strlen(values[i]) ? strlen(values[i]) : 1;
            if (!SQL_SUCCEEDED(SQLBindParameter(stmt, i + 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0,
                                                const_cast<char *>(values[i]), 0, &lengths[i]))) {
                odbc_failure(SQL_HANDLE_STMT, stmt);
                release_statement(h);
                return lastStatus;
            }
        }
        r = SQLExecute(stmt);
        // The bound lengths live on this stack only.
        SQLFreeStmt(stmt, SQL_RESET_PARAMS);
    }
    if (!ran(r)) {
        odbc_failure(SQL_HANDLE_STMT, stmt);
        release_statement(h);
        return lastStatus;
    }
    finish(DB_SUCCESS);
    return h;
}

int bind(int hstmt, int column, char *text, long maxLen, int *number, long *status)
{
    Statement *s = statement_of(hstmt);
    if (!s)
        return finish(DB_INVALID_HANDLE, "invalid statement handle");
    if (column < 1 || (text && maxLen < 1) || (!text && !number))
        return finish(DB_BAD_ARGUMENT, "invalid column binding");
    // Binding a column again replaces its earlier binding.
    int slot = 0;
    while (slot < s->binding_count && s->bindings[slot].column != column)
        ++slot;
    if (slot == MAX_BINDINGS)
        return finish(DB_TOO_MANY_HANDLES, "too many bound columns");
    Binding &b = s->bindings[slot];
    b = Binding{column, text, number, maxLen, status, 0};
    SQLRETURN r = text ? SQLBindCol(s->handle, column, SQL_C_CHAR, text, maxLen, &b.indicator)
                       : SQLBindCol(s->handle, column, SQL_C_SLONG, number, 0, &b.indicator);
    if (!SQL_SUCCEEDED(r)) {
        b = Binding{};
        return odbc_failure(SQL_HANDLE_STMT, s->handle);
    }
    if (slot == s->binding_count)
        ++s->binding_count;
    if (text)
        text[0] = '\0';
    return finish(DB_SUCCESS);
}

// The connection string to hand the driver manager: for a source registered by this process, its
// attributes in place of "DSN=<name>", the caller's other options kept.
std::string resolve_connection(const char *in)
{
    const char *dsnStart = nullptr;
    for (const char *p = in; *p; p = strchr(p, ';') ? strchr(p, ';') + 1 : p + strlen(p)) {
        while (*p == ' ')
            ++p;
        if (strncasecmp(p, "DSN=", 4) == 0) {
            dsnStart = p;
            break;
        }
    }
    if (!dsnStart)
        return in;
    const char *name = dsnStart + 4;
    const std::string dsn(name, strcspn(name, ";"));
    for (const Registered &r : registered)
        if (!r.dsn.empty() && r.dsn == dsn)
            return std::string(in, dsnStart) + r.attributes + (name + dsn.size());
    return in;
}

void remember_registration(const char *dsn, const char *driver, char attributes[][LINE_SIZE], int count)
{
    Registered *slot = nullptr;
    for (Registered &r : registered)
        if (r.dsn == dsn || (!slot && r.dsn.empty()))
            slot = &r;
    if (!slot)
        slot = &registered[0];
    slot->dsn = dsn;
    // Braces let the driver's name hold any character; a closing brace inside is doubled.
    slot->attributes = "DRIVER={";
    for (const char *p = driver; *p; ++p)
        slot->attributes += *p == '}' ? "}}" : std::string(1, *p);
    slot->attributes += '}';
    for (int i = 0; i < count; ++i)
        slot->attributes += std::string(";") + attributes[i];
}

// The value of the key in a connection string ("" when it has none), for the attributes the
// helpers write, whose values hold no ';'.
std::string connection_value(const std::string &text, const char *key)
{
    const size_t keyLength = strlen(key);
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find(';', start), text.size());
        if (end - start > keyLength && text[start + keyLength] == '=' &&
            strncasecmp(text.c_str() + start, key, keyLength) == 0)
            return text.substr(start + keyLength + 1, end - start - keyLength - 1);
        start = end + 1;
    }
    return "";
}

// Whether the driver reports a database it opened by a name cut short of the one it was given,
// as a driver does that keeps only so much of a connection string: the data would go to another
// file.
bool database_name_cut(const std::string &given, const std::string &completed)
{
    for (const char *key : {"Database", "DBQ"}) {
        const std::string asked = connection_value(given, key), opened = connection_value(completed, key);
        if (!opened.empty() && opened.size() < asked.size() && asked.compare(0, opened.size(), opened) == 0)
            return true;
    }
    return false;
}

void trim_line_end(char *line)
{
    size_t n = strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
        line[--n] = '\0';
}

} // namespace

int DBConnect(const char connectionString[])
{
    if (!connectionString)
        return finish(DB_BAD_ARGUMENT, "no connection string");
    if (!ensure_environment())
        return finish(DB_ODBC_ERROR, "the ODBC environment could not be created");
    int slot = 1;
    while (slot <= MAX_CONNECTIONS && connections[slot].handle != SQL_NULL_HDBC)
        ++slot;
    if (slot > MAX_CONNECTIONS)
        return finish(DB_TOO_MANY_HANDLES, "too many open connections");
    if (lastConnectionNumber == INT_MAX)
        return finish(DB_TOO_MANY_HANDLES, "no connection handles left in this run");
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &dbc)))
        return odbc_failure(SQL_HANDLE_ENV, environment);
    std::string resolved = resolve_connection(connectionString);
    // The call takes the string's length, and the completed string's room, as a SQLSMALLINT.
    if (resolved.size() > SHRT_MAX) {
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return finish(DB_BAD_ARGUMENT, "the connection string is longer than an ODBC connection takes");
    }
    std::string completed(SHRT_MAX, '\0');
    SQLSMALLINT length = 0;
    SQLRETURN r =
        SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR *>(resolved.data()),
                         static_cast<SQLSMALLINT>(resolved.size()), reinterpret_cast<SQLCHAR *>(completed.data()),
                         SHRT_MAX, &length, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        odbc_failure(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return lastStatus;
    }
    completed.resize(strnlen(completed.c_str(), completed.size()));
    if (database_name_cut(resolved, completed)) {
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        return finish(DB_BAD_ARGUMENT, "the connection string is longer than the driver takes whole");
    }
    connections[slot] = Connection{dbc, ++lastConnectionNumber};
    finish(DB_SUCCESS);
    return connections[slot].number;
}

int DBDisconnect(int hdbc)
{
    Connection *c = connection_slot(hdbc);
    if (!c)
        return finish(DB_INVALID_HANDLE, "invalid connection handle");
    for (int i = 1; i <= MAX_STATEMENTS; ++i)
        if (statements[i].handle != SQL_NULL_HSTMT && statements[i].connection == hdbc)
            release_statement(&statements[i]);
    SQLDisconnect(c->handle);
    SQLFreeHandle(SQL_HANDLE_DBC, c->handle);
    *c = Connection{};
    return finish(DB_SUCCESS);
}

int DBError(void)
{
    return lastStatus;
}

char *DBErrorMessage(void)
{
    return lastMessage;
}

int DBActivateSQL(int hdbc, const char sqlStatement[])
{
    return execute(hdbc, sqlStatement, nullptr, 0);
}

int db_activate_with_params(int hdbc, const char sqlStatement[], const char *const values[], int count)
{
    return execute(hdbc, sqlStatement, values, count);
}

int DBImmediateSQL(int hdbc, const char sqlStatement[])
{
    return db_immediate_with_params(hdbc, sqlStatement, nullptr, 0);
}

int db_immediate_with_params(int hdbc, const char sqlStatement[], const char *const values[], int count)
{
    int h = execute(hdbc, sqlStatement, values, count);
    if (h < 0)
        return h;
    release_statement(h);
    return finish(DB_SUCCESS);
}

int DBBindColChar(int hstmt, int column, long maxLen, char buffer[], long *status, const char format[])
{
    (void)format;
    if (!buffer)
        return finish(DB_BAD_ARGUMENT, "no buffer");
    return bind(hstmt, column, buffer, maxLen, nullptr, status);
}

int DBBindColInt(int hstmt, int column, int *value, long *status)
{
    return bind(hstmt, column, nullptr, 0, value, status);
}

int DBFetchNext(int hstmt)
{
    Statement *s = statement_of(hstmt);
    if (!s)
        return finish(DB_INVALID_HANDLE, "invalid statement handle");
    SQLRETURN r = SQLFetch(s->handle);
    if (r == SQL_NO_DATA)
        return finish(DB_EOF);
    if (!SQL_SUCCEEDED(r))
        return odbc_failure(SQL_HANDLE_STMT, s->handle);
    for (int i = 0; i < s->binding_count; ++i) {
        Binding &b = s->bindings[i];
        bool isNull = b.indicator == SQL_NULL_DATA;
        if (isNull && b.text)
            b.text[0] = '\0';
        if (isNull && b.number)
            *b.number = 0;
        if (b.status)
            *b.status = isNull ? static_cast<long>(DB_NULL_DATA) : static_cast<long>(b.indicator);
    }
    return finish(DB_SUCCESS);
}

int DBDeactivateSQL(int hstmt)
{
    Statement *s = statement_of(hstmt);
    if (!s)
        return finish(DB_INVALID_HANDLE, "invalid statement handle");
    SQLCloseCursor(s->handle);
    release_statement(s);
    return finish(DB_SUCCESS);
}

int DBTables(int hdbc, const char qualifier[], const char owner[], const char tableName[], int tableType)
{
    int h = new_statement(hdbc);
    if (h < 0)
        return h;
    static const struct {
        int bit;
        const char *name;
    } kinds[] = {{DB_TBL_TABLE, "TABLE"}, {DB_TBL_VIEW, "VIEW"}, {DB_TBL_SYSTEM, "SYSTEM TABLE"},
                 {DB_TBL_ALIAS, "ALIAS"}, {DB_TBL_SYNONYM, "SYNONYM"}};
    char types[80] = "";
    for (const auto &k : kinds) {
        if (!(tableType & k.bit))
            continue;
        if (types[0])
            strcat(types, ",");
        strcat(types, k.name);
    }
    auto pattern = [](const char *p) {
        return p && p[0] ? reinterpret_cast<SQLCHAR *>(const_cast<char *>(p)) : nullptr;
    };
    auto length = [](const char *p) -> SQLSMALLINT { return p && p[0] ? SQL_NTS : 0; };
    SQLCHAR all[] = "%";
    SQLCHAR *name = pattern(tableName) ? pattern(tableName) : all;
    SQLHSTMT stmt = statement_of(h)->handle;
    SQLRETURN r = SQLTables(stmt, pattern(qualifier), length(qualifier), pattern(owner),
                            length(owner), name, SQL_NTS, types[0] ? reinterpret_cast<SQLCHAR *>(types) : nullptr,
                            types[0] ? SQL_NTS : 0);
    if (!SQL_SUCCEEDED(r)) {
        odbc_failure(SQL_HANDLE_STMT, stmt);
        release_statement(h);
        return lastStatus;
    }
    finish(DB_SUCCESS);
    return h;
}

int db_quote_identifier(int hdbc, const char name[], char out[], int outSize)
{
    SQLHDBC dbc = connection_of(hdbc);
    if (dbc == SQL_NULL_HDBC)
        return finish(DB_INVALID_HANDLE, "invalid connection handle");
    if (!name || !name[0] || !out || outSize < 3)
        return finish(DB_BAD_ARGUMENT, "invalid identifier");
    char quote[8] = "";
    SQLSMALLINT length = 0;
    // A driver that reports no quoting character gets the standard one.
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length)) || quote[0] == ' ' ||
        quote[0] == '\0')
        strcpy(quote, "\"");
    const char q = quote[0];
    int n = 0;
    out[n++] = q;
    for (const char *p = name; *p; ++p) {
        if (static_cast<unsigned char>(*p) < 32 || *p == 127)
            return finish(DB_BAD_ARGUMENT, "identifier holds a control character");
        int need = *p == q ? 2 : 1;
        if (n + need + 2 > outSize)
            return finish(DB_BAD_ARGUMENT, "identifier too long");
        out[n++] = *p;
        if (*p == q)
            out[n++] = q;
    }
    out[n++] = q;
    out[n] = '\0';
    return finish(DB_SUCCESS);
}

namespace {

// The ODBC installer library keeps this much of a line of the data-source files and reads the
// rest on as a line of its own; a value longer than its buffer it even reads past that buffer.
constexpr size_t INI_LINE_KEPT = 999;

// The user's data sources: the file the environment names (ours, unless it named another).
const char *user_sources_file()
{
    point_user_data_sources();
    return getenv("ODBCINI");
}

// DB_SUCCESS when the installer library can rewrite the user's data sources without cutting any
// of their lines (a missing file holds none); else the refusal, saying why.
int check_sources_lines(const char *sources)
{
    int error = 0;
    FILE *f = open_regular_file(sources, &error);
    if (!f) {
        if (error == ENOENT)
            return DB_SUCCESS;
        snprintf(lastMessage, sizeof lastMessage, "%s cannot be read: %s", sources, strerror(error));
        return finish(DB_NOT_INSTALLED, lastMessage);
    }
    size_t length = 0;
    for (int c; length <= INI_LINE_KEPT && (c = getc(f)) != EOF;)
        length = c == '\n' ? 0 : length + 1;
    fclose(f);
    if (length <= INI_LINE_KEPT)
        return DB_SUCCESS;
    snprintf(lastMessage, sizeof lastMessage,
             "%s holds a line longer than the %zu characters the ODBC library keeps of a line, which a new data "
             "source would cut: nothing was defined",
             sources, INI_LINE_KEPT);
    return finish(DB_NOT_INSTALLED, lastMessage);
}

std::string folder_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

constexpr char DEFINER_FOLDER_PREFIX[] = ".definition-";

// Removes the folders that definers killed on their way left beside the definition: a definer
// holds its folder locked while it lives (the lock ends with its process), so a folder that can
// be locked has no one writing in it.
void clear_dead_definers(const std::string &folder)
{
    DIR *d = opendir(folder.c_str());
    if (!d)
        return;
    const size_t prefix = strlen(DEFINER_FOLDER_PREFIX);
    while (const dirent *entry = readdir(d)) {
        // As make_private_folder names them: the prefix and six characters.
        if (strncmp(entry->d_name, DEFINER_FOLDER_PREFIX, prefix) != 0 || strlen(entry->d_name) != prefix + 6)
            continue;
        const std::string path = folder + "/" + entry->d_name;
        int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            remove_folder_tree(path.c_str());
        close(fd);
    }
    closedir(d);
}

// The definition written as the file at the path and open for reading, or null. It is written in
// a new private folder beside the path, where nothing else can stand under its name, synced and
// renamed into place whole: nothing at the path is followed or waited at, and no reader finds it
// half written, nor a crash an empty file.
FILE *place_definition(const char *path, const char *definition)
{
    const std::string target = path;
    const std::string folder = folder_of(target);
    clear_dead_definers(folder);
    char own[MAX_PATHNAME_LEN];
    if (make_private_folder(folder.c_str(), DEFINER_FOLDER_PREFIX, own, sizeof own) != 0)
        return nullptr;
    const int held = open(own, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string partial = std::string(own) + "/" + target.substr(target.rfind('/') + 1);
    FILE *f = held >= 0 && flock(held, LOCK_EX | LOCK_NB) == 0 ? fopen(partial.c_str(), "w+") : nullptr;
    const bool placed = f && fputs(definition, f) >= 0 && fflush(f) == 0 && fsync(fileno(f)) == 0 &&
                        rename(partial.c_str(), path) == 0;
    if (placed)
        sync_folder(folder.c_str());
    remove_folder_tree(own);
    if (held >= 0)
        close(held);
    if (f && !placed) {
        fclose(f);
        f = nullptr;
    }
    if (f)
        rewind(f);
    return f;
}

// A copy of the text beside the file at the path, synced, with that file's permissions, so that a
// rename puts it back as it was: its name, or "" with the reason in *error.
std::string keep_copy(const std::string &path, const std::string &text, int *error)
{
    std::string name = write_synced_beside(path.c_str(), "kept-", text, error);
    struct stat info;
    if (!name.empty() && stat(path.c_str(), &info) == 0 && chmod(name.c_str(), info.st_mode & 07777) != 0) {
        *error = errno;
        unlink(name.c_str());
        name.clear();
    }
    return name;
}

// A section of a file of data sources as the installer library reads it: its name and its
// "key=value" entries, without blanks around either part and without comment lines.
struct SourcesSection {
    std::string name;
    std::vector<std::string> entries;
    bool operator==(const SourcesSection &) const = default;
};

std::string without_blanks(const std::string &text)
{
    const size_t start = text.find_first_not_of(" \t\r");
    return start == std::string::npos ? "" : text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

std::string entry_as_read(const std::string &line)
{
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return without_blanks(line) + "=";
    return without_blanks(line.substr(0, equals)) + "=" + without_blanks(line.substr(equals + 1));
}

std::vector<SourcesSection> sections_as_read(const std::string &text)
{
    std::vector<SourcesSection> sections;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = without_blanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[')
            sections.push_back({without_blanks(line.substr(1, line.find(']') - 1)), {}});
        else if (sections.empty())
            sections.push_back({"", {entry_as_read(line)}});
        else
            sections.back().entries.push_back(entry_as_read(line));
    }
    return sections;
}

// Whether the rewritten data sources hold every section they held before, but the replaced
// source's, as it was and in its place, and the new source with each of its entries.
bool rewritten_whole(const std::string &before, const std::string &after, const char *dsn,
                     const std::vector<std::string> &entries)
{
    std::vector<SourcesSection> was = sections_as_read(before), is = sections_as_read(after);
    auto isSource = [dsn](const SourcesSection &s) { return strcasecmp(s.name.c_str(), dsn) == 0; };
    const auto source = std::find_if(is.rbegin(), is.rend(), isSource);
    if (source == is.rend())
        return false;
    for (const std::string &entry : entries)
        if (std::find(source->entries.begin(), source->entries.end(), entry_as_read(entry)) == source->entries.end())
            return false;
    std::erase_if(was, isSource);
    std::erase_if(is, isSource);
    return was == is;
}

// Writes the data source into the user's data sources through the installer library. The library
// rewrites the file in place for each entry and tells a write that a full disk cut as done, so
// the file is read back: unless it holds the new source whole and every other section as it was,
// it is put back byte for byte from a copy kept beside it, which a rename puts back without
// needing room on the disk, and the failure names the file and why.
int write_source(const char *sources, const char *dsn, const char *driver, char attributes[][LINE_SIZE], int count)
{
    std::string before;
    int error = read_regular_file_bytes(sources, &before);
    if (error != 0 && error != ENOENT) {
        snprintf(lastMessage, sizeof lastMessage, "%s cannot be read: %s", sources, strerror(error));
        return finish(DB_NOT_INSTALLED, lastMessage);
    }
    const bool existed = error == 0;
    // The library writes through a link in the file's place; the copy goes beside the file itself.
    char real[PATH_MAX];
    const std::string file = existed && realpath(sources, real) ? real : sources;
    std::string kept;
    if (existed && (kept = keep_copy(file, before, &error)).empty()) {
        snprintf(lastMessage, sizeof lastMessage,
                 "%s cannot be kept aside while it is rewritten (%s): nothing was defined", sources, strerror(error));
        return finish(DB_NOT_INSTALLED, lastMessage);
    }
    std::vector<std::string> entries = {std::string("Driver=") + driver};
    for (int i = 0; i < count; ++i)
        entries.push_back(attributes[i]);

    SQLSetConfigMode(ODBC_USER_DSN);
    bool ok = SQLWriteDSNToIni(dsn, driver);
    for (int i = 0; ok && i < count; ++i) {
        char key[LINE_SIZE];
        size_t keyLength = strcspn(attributes[i], "=");
        snprintf(key, sizeof key, "%.*s", static_cast<int>(keyLength), attributes[i]);
        ok = SQLWritePrivateProfileString(dsn, key, attributes[i] + keyLength + 1, "odbc.ini");
    }
    SQLSetConfigMode(ODBC_BOTH_DSN);
    std::string after;
    if (ok && read_regular_file_bytes(file.c_str(), &after) == 0 && rewritten_whole(before, after, dsn, entries)) {
        if (existed)
            unlink(kept.c_str());
        return DB_SUCCESS;
    }

    const bool putBack = existed ? rename(kept.c_str(), file.c_str()) == 0
                                 : unlink(realpath(sources, real) ? real : sources) == 0 || errno == ENOENT;
    const int putBackError = errno;
    sync_folder(folder_of(file).c_str());
    // Why the rewrite did not come out whole: the library does not say, but writing as much beside
    // the file shows what the disk does to a write of that size.
    std::string why = "the ODBC library refused to write it";
    if (ok) {
        size_t size = before.size() + strlen(dsn) + 4;
        for (const std::string &entry : entries)
            size += entry.size() + 1;
        const std::string probe = write_synced_beside(file.c_str(), "kept-", std::string(size, '\n'), &error);
        if (!probe.empty())
            unlink(probe.c_str());
        why = probe.empty() ? strerror(error) : "it did not read back as written";
    }
    std::string message = std::string(sources) + " could not take the new data source whole (" + why + "): ";
    if (putBack)
        message += "it is as it was and nothing was defined";
    else
        message += std::string("putting it back as it was failed (") + strerror(putBackError) + ")" +
                   (existed ? "; what it held is in " + kept : "");
    return finish(DB_NOT_INSTALLED, message.c_str());
}

// Registers the data source that the open definition describes.
int register_definition(FILE *f, const char *sources)
{
    constexpr int MAX_ATTRIBUTES = 32;
    char driver[LINE_SIZE] = "";
    char attributes[MAX_ATTRIBUTES][LINE_SIZE];
    int count = 0;
    char dsn[LINE_SIZE] = "";
    const char *dbq = nullptr;
    bool hasDatabase = false;
    char line[LINE_SIZE];
    bool first = true;
    while (fgets(line, sizeof line, f)) {
        // The rest of a line longer than the buffer would be read on as a line of its own.
        if (!strchr(line, '\n') && ungetc(getc(f), f) != EOF)
            return finish(DB_NOT_INSTALLED, "the data-source definition holds a line too long to read");
        trim_line_end(line);
        if (first) {
            snprintf(driver, sizeof driver, "%s", line);
            first = false;
            continue;
        }
        for (char *save = nullptr, *part = strtok_r(line, ";", &save); part; part = strtok_r(nullptr, ";", &save)) {
            if (!strchr(part, '=') || count == MAX_ATTRIBUTES - 1)
                continue;
            // DLG is an option of the connection string, not an attribute of the source.
            if (strncmp(part, "DSN=", 4) == 0)
                snprintf(dsn, sizeof dsn, "%s", part + 4);
            else if (strncmp(part, "DLG=", 4) != 0)
                snprintf(attributes[count++], LINE_SIZE, "%s", part);
            hasDatabase = hasDatabase || strncmp(part, "Database=", 9) == 0;
            if (strncmp(part, "DBQ=", 4) == 0)
                dbq = attributes[count - 1] + 4;
        }
    }
    if (!driver[0] || !dsn[0] || strpbrk(dsn, "[]"))
        return finish(DB_NOT_INSTALLED, "the definition names no driver or no valid data-source name");
    // Drivers on this system name the database file "Database" where the desktop drivers say
    // "DBQ"; giving both lets either kind open it.
    if (dbq && !hasDatabase)
        snprintf(attributes[count++], LINE_SIZE, "Database=%s", dbq);
    // Each becomes a line of odbc.ini: "[name]", "Driver=..." and the attributes as they stand.
    bool fits = strlen(dsn) + 2 <= INI_LINE_KEPT && strlen("Driver=") + strlen(driver) <= INI_LINE_KEPT;
    for (int i = 0; fits && i < count; ++i)
        fits = strlen(attributes[i]) <= INI_LINE_KEPT;
    if (!fits)
        return finish(DB_NOT_INSTALLED, "the definition holds a text longer than the ODBC library keeps of a line");

    if (write_source(sources, dsn, driver, attributes, count) != DB_SUCCESS)
        return lastStatus;
    remember_registration(dsn, driver, attributes, count);
    return finish(DB_SUCCESS);
}

// The installer library rewrites the user's data sources whole for each attribute it writes: the
// whole registration, and the definition file with it, holds the lock that every registration
// takes, so that two programs registering at once lose nothing of each other's.
int install(const char *definitionFile, const char *definition)
{
    if (!definitionFile)
        return finish(DB_NOT_INSTALLED, "the data-source definition file cannot be read");
    const char *sources = user_sources_file();
    if (!sources)
        return finish(DB_NOT_INSTALLED, "no file is set for the user's data sources");
    FileLock lock((std::string(sources) + ".lock").c_str());
    if (lock.status() == kFileLockBusy)
        return finish(DB_NOT_INSTALLED, "another program kept the data sources locked");
    if (lock.status() != kFileLockHeld)
        return finish(DB_NOT_INSTALLED, "the lock of the data sources cannot be had");
    if (check_sources_lines(sources) != DB_SUCCESS)
        return lastStatus;
    // Not waiting at a FIFO in the file's place, nor reading anything but a regular file.
    int error = 0;
    FILE *f = definition ? place_definition(definitionFile, definition) : open_regular_file(definitionFile, &error);
    if (!f)
        return finish(DB_NOT_INSTALLED, definition ? "the data-source definition file cannot be written"
                                                   : "the data-source definition file cannot be read");
    int status = register_definition(f, sources);
    fclose(f);
    return status;
}

} // namespace

int db_install_data_source(const char definitionFile[])
{
    return install(definitionFile, nullptr);
}

int db_define_data_source(const char definitionFile[], const char definition[])
{
    if (!definition)
        return finish(DB_BAD_ARGUMENT, "no definition");
    return install(definitionFile, definition);
}
