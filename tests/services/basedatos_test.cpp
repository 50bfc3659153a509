#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sql/sqltoolkit.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "services/basedatos.h"
#include "services/idioma.h"
#include "services/utilidades.h"
#include "tests/support/fifo_in_place.h"
#include "tests/support/files_cannot_grow.h"
#include "tests/support/loop_steps.h"
#include "tests/support/numbered_labels.h"

namespace {

std::string folder;     // holds the database file
std::string definition; // the data-source definition beside the program

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<missing>";
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path) << text;
}

int count_rows(const char *sql)
{
    int h = DBActivateSQL(hdbc, sql);
    int n = 0;
    DBBindColInt(h, 1, &n, nullptr);
    DBFetchNext(h);
    DBDeactivateSQL(h);
    return n;
}

class Database : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(start_ui_with_numbered_labels());

        char tmpl[] = "/tmp/klv-db-XXXXXX";
        folder = mkdtemp(tmpl);
        char program[1024];
        GetProjectDir(program);
        definition = std::string(program) + "/" + DSN_DEFINITION_FILE;
        std::remove(definition.c_str());
        Vexo_GEN_Escribir_char_REG(ODBC_DRIVER_SUBKEY, ODBC_DRIVER_VALUE, "SQLite3");

        // The first connection defines the data source.
        int handle = 0;
        ASSERT_EQ(Vexo_Comprobar_Conexion_dBase("klvtest", &handle, "test.db", folder.c_str(), 0), 0);
        ASSERT_GT(handle, 0);
        hdbc = handle;
    }
    static void TearDownTestSuite()
    {
        DBDisconnect(hdbc);
        std::remove(definition.c_str());
        for (const char *file : {"/test.db", "/other.db", ""})
            std::remove((folder + file).c_str());
    }
    void SetUp() override
    {
        ui_test_record(1);
        DBImmediateSQL(hdbc, "DROP TABLE IF EXISTS items");
        ASSERT_EQ(DBImmediateSQL(hdbc, "CREATE TABLE items (id INTEGER, name TEXT)"), DB_SUCCESS) << DBErrorMessage();
    }
    static void insert_ids(std::initializer_list<int> ids)
    {
        for (int id : ids) {
            std::string v = std::to_string(id);
            const char *values[] = {v.c_str()};
            ASSERT_EQ(db_immediate_with_params(hdbc, "INSERT INTO items (id, name) VALUES (?, 'x')", values, 1),
                      DB_SUCCESS);
        }
    }
};

TEST_F(Database, DefinitionFileAndConnectingAgain)
{
    std::string expected = "SQLite3\nDSN=klvtest;DLG=2\nFIL=MS Access\nDBQ=" + folder + "/test.db\nDefaultDir=" + folder +
                           "\nDescription=DSN for SQL Toolkit\nPWD=\nUID=admin\n";
    EXPECT_EQ(read_file(definition), expected);
    // The source is defined now: connecting again needs no new definition.
    std::remove(definition.c_str());
    int handle = 0;
    EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvtest", &handle, "test.db", folder.c_str(), 0), 0);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(read_file(definition), "<missing>");
    DBDisconnect(handle);
    EXPECT_EQ(ui_test_popup_count(), 0);
}

TEST_F(Database, ReleasedHandlesStayInvalid)
{
    insert_ids({1, 2});
    int id = 0;
    int stale = DBActivateSQL(hdbc, "SELECT id FROM items WHERE id = 1");
    ASSERT_GT(stale, 0);
    ASSERT_EQ(DBDeactivateSQL(stale), DB_SUCCESS);
    // Another query opened after it must not be reachable through the released handle.
    int current = DBActivateSQL(hdbc, "SELECT id FROM items WHERE id = 2");
    ASSERT_GT(current, 0);
    EXPECT_NE(current, stale);
    EXPECT_EQ(DBBindColInt(stale, 1, &id, nullptr), DB_INVALID_HANDLE);
    EXPECT_EQ(DBFetchNext(stale), DB_INVALID_HANDLE);
    EXPECT_EQ(DBDeactivateSQL(stale), DB_INVALID_HANDLE);
    ASSERT_EQ(DBBindColInt(current, 1, &id, nullptr), DB_SUCCESS);
    ASSERT_EQ(DBFetchNext(current), DB_SUCCESS);
    EXPECT_EQ(id, 2);
    DBDeactivateSQL(current);

    // The same for a connection: a new one does not answer to the closed one's handle.
    int closed = 0, open = 0;
    ASSERT_EQ(Vexo_Comprobar_Conexion_dBase("klvtest", &closed, "test.db", folder.c_str(), 0), 0);
    ASSERT_EQ(DBDisconnect(closed), DB_SUCCESS);
    ASSERT_EQ(Vexo_Comprobar_Conexion_dBase("klvtest", &open, "test.db", folder.c_str(), 0), 0);
    EXPECT_NE(open, closed);
    EXPECT_EQ(DBActivateSQL(closed, "SELECT id FROM items"), DB_INVALID_HANDLE);
    EXPECT_EQ(DBDisconnect(closed), DB_INVALID_HANDLE);
    EXPECT_EQ(DBDisconnect(open), DB_SUCCESS);
}

TEST_F(Database, UnreachableSourceWithDefinitionPresent)
{
    const std::string broken = "NoSuchDriver\nDSN=klvbroken;DLG=2\nDBQ=/nowhere/x.db\n";
    write_file(definition, broken);
    ui_test_queue_popup_answer(1);
    int handle = 7;
    EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvbroken", &handle, "other.db", folder.c_str(), 0), -1);
    EXPECT_LE(handle, 0);
    EXPECT_EQ(read_file(definition), broken);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_STREQ(ui_test_popup_title(0), "L21");
    EXPECT_STREQ(ui_test_popup_message(0), "L163");

    // Rebuilding writes the definition anew and reaches the source.
    EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvbroken", &handle, "other.db", folder.c_str(), 1), 0);
    EXPECT_GT(handle, 0);
    EXPECT_NE(read_file(definition).find("DSN=klvbroken;DLG=2\n"), std::string::npos);
    EXPECT_EQ(read_file(definition).rfind("SQLite3\n", 0), 0u);
    DBDisconnect(handle);
    EXPECT_EQ(ui_test_popup_count(), 1);
}

// A FIFO in the definition's place is no definition: it is not waited at, and the source is not
// reached, as without one.
TEST_F(Database, AFifoInTheDefinitionsPlaceIsNotWaitedAt)
{
    std::remove(definition.c_str());
    FifoInPlace fifo(definition);
    ASSERT_TRUE(fifo.made());
    ui_test_queue_popup_answer(1);
    int handle = 7;
    EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvfifo", &handle, "other.db", folder.c_str(), 0), -1);
    EXPECT_FALSE(fifo.held_someone()) << "the definition was waited for at the FIFO";
    EXPECT_LE(handle, 0);
    EXPECT_EQ(ui_test_popup_count(), 1);
}

TEST_F(Database, SourceNamesThatCouldChangeTheDefinitionAreRefused)
{
    std::remove(definition.c_str());
    for (const char *name : {"a;b", "a=b", "a{b", "a}b", "a[b", "a]b", "a\nb", ""}) {
        ui_test_queue_popup_answer(1);
        int handle = 0;
        EXPECT_EQ(Vexo_Comprobar_Conexion_dBase(name, &handle, "x.db", folder.c_str(), 1), -1) << name;
    }
    EXPECT_EQ(read_file(definition), "<missing>");
}

// Paths and names fit the helpers' buffers of DB_STATEMENT_SIZE bytes; one that does not is
// refused before the definition is written, and leaves nothing that stands in a later call's way.
TEST_F(Database, PathsTooLongForTheirBuffersAreRefusedAndLeaveNothingBehind)
{
    std::remove(definition.c_str());
    const std::string sources = read_file(getenv("ODBCINI"));
    const std::string longFolder = folder + "/" + std::string(1000, 'd');
    const struct {
        const char *what;
        std::string file, directory;
    } cases[] = {
        {"a long folder", "long.db", longFolder},
        {"a long file name", std::string(1000, 'f') + ".db", folder},
        {"folder and file too long together", std::string(200, 'f'), folder + "/" + std::string(120, 'd')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui_test_queue_popup_answer(1);
        int handle = 7;
        EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvlong", &handle, c.file.c_str(), c.directory.c_str(), 1), -1);
        EXPECT_EQ(read_file(definition), "<missing>");
    }
    EXPECT_EQ(read_file(getenv("ODBCINI")), sources);
    ASSERT_EQ(ui_test_popup_count(), 3);
    EXPECT_STREQ(ui_test_popup_message(2), "L163");

    // A definition of that length left by an earlier run is no definition to register, and is
    // written anew for a path that fits.
    write_file(definition,
               "SQLite3\nDSN=klvlong;DLG=2\nDBQ=" + longFolder + "/long.db\nDefaultDir=" + longFolder + "\n");
    int handle = 0;
    EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvlong", &handle, "long.db", folder.c_str(), 1), 0);
    EXPECT_GT(handle, 0);
    EXPECT_NE(read_file(definition).find("DBQ=" + folder + "/long.db\n"), std::string::npos);
    DBDisconnect(handle);
    std::remove((folder + "/long.db").c_str());
    EXPECT_EQ(ui_test_popup_count(), 3);
}

// The regular files anywhere under the folder.
std::vector<std::string> files_under(const std::string &where)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(where))
        if (entry.is_regular_file())
            found.push_back(entry.path().string());
    return found;
}

// The driver new data sources use, put back to the suite's own when the guard ends.
class DriverSetting {
public:
    explicit DriverSetting(const char *driver)
    {
        Vexo_GEN_Escribir_char_REG(ODBC_DRIVER_SUBKEY, ODBC_DRIVER_VALUE, driver);
    }
    ~DriverSetting() { Vexo_GEN_Escribir_char_REG(ODBC_DRIVER_SUBKEY, ODBC_DRIVER_VALUE, "SQLite3"); }
    DriverSetting(const DriverSetting &) = delete;
    DriverSetting &operator=(const DriverSetting &) = delete;
};

// Paths each within their bound, with the driver named by the path of its library, make a
// connection string of over a thousand characters; the driver itself keeps only about four
// thousand. The data lands in the database named, or the connection is refused: never in some
// other file.
TEST_F(Database, ALongConnectionStringReachesTheNamedDatabaseOrNone)
{
#ifndef SQLITE3_ODBC_DRIVER
    GTEST_SKIP() << "the SQLite3 ODBC driver's library was not found";
#else
    DriverSetting driver(SQLITE3_ODBC_DRIVER);
    std::remove(definition.c_str());
    const std::string top = folder + "/long";
    const std::string defined = top + "/" + std::string(150, 'd') + "/" + std::string(294 - top.size() - 152, 'e');
    const std::string deep = top + "/" + std::string(150, 'a');
    const std::string beyondTheDriver = deep + "/" + std::string(299 - deep.size(), 'f');
    std::filesystem::create_directories(defined);
    std::filesystem::create_directories(deep);
    const struct {
        const char *what;
        std::string database;
        std::function<int()> connect;
    } cases[] = {
        {"a definition of the longest paths", defined + "/l.db",
         [&] {
             int handle = 0;
             return Vexo_Comprobar_Conexion_dBase("klvlongpath", &handle, "l.db", defined.c_str(), 1) == 0 ? handle
                                                                                                          : -1;
         }},
        {"a connection string longer than the driver keeps", beyondTheDriver,
         [&] {
             const std::string text = "DRIVER={SQLite3};Description=" + std::string(3850, 'x') + ";Database=";
             return DBConnect((text + beyondTheDriver).c_str());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.database.size(), 298u);
        const int handle = c.connect();
        if (handle > 0) {
            EXPECT_EQ(DBImmediateSQL(handle, "CREATE TABLE placed (id INTEGER)"), DB_SUCCESS) << DBErrorMessage();
            DBDisconnect(handle);
        }
        // A driver may make an empty file of the name it opened before the connection is refused.
        std::vector<std::string> holding;
        for (const std::string &file : files_under(top)) {
            if (std::filesystem::file_size(file) > 0)
                holding.push_back(file);
            std::remove(file.c_str());
        }
        EXPECT_EQ(holding, handle > 0 ? std::vector<std::string>{c.database} : std::vector<std::string>{});
    }
    std::filesystem::remove_all(top);
#endif
}

// A line of the user's data sources longer than the ODBC library keeps would be cut once the
// library rewrites the file for a new source: the source is not defined, the file is kept as it
// stands and the failure says why. A line the library keeps whole is kept through a definition.
TEST_F(Database, ALineTheOdbcLibraryWouldCutDefinesNothing)
{
    const std::string sources = getenv("ODBCINI");
    const std::string before = read_file(sources);
    const struct {
        size_t length;
        bool defined;
    } cases[] = {{999, true}, {1000, false}, {5000, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        std::remove(definition.c_str());
        const std::string userLine = "Description=" + std::string(c.length - 12, 'u');
        const std::string edited = before + "[byhand]\nDriver=SQLite3\n" + userLine + "\n";
        write_file(sources, edited);
        ui_test_clear_popups();
        ui_test_queue_popup_answer(1);
        int handle = 0;
        const std::string name = "klvcut" + std::to_string(c.length);
        EXPECT_EQ(Vexo_Comprobar_Conexion_dBase(name.c_str(), &handle, "cut.db", folder.c_str(), 0),
                  c.defined ? 0 : -1);
        const std::string after = read_file(sources);
        if (c.defined) {
            EXPECT_NE(after.find("\n" + userLine + "\n"), std::string::npos);
            EXPECT_NE(after.find("[" + name + "]\n"), std::string::npos);
            DBDisconnect(handle);
        } else {
            EXPECT_TRUE(after == edited) << "the file of data sources was changed";
            EXPECT_EQ(ui_test_popup_count(), 1);
            EXPECT_NE(std::string(DBErrorMessage()).find("longer than"), std::string::npos) << DBErrorMessage();
        }
    }
    write_file(sources, before);
    std::remove((folder + "/cut.db").c_str());
}

// The names in the folder.
std::vector<std::string> names_in(const std::string &where)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(where))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A disk that takes only part of the rewritten data sources: the file is put back byte for byte as
// it was, the user's own way of writing it included, nothing is defined and the failure names the
// file and the reason, whether the cut would have taken part of the new source or of the user's,
// or the disk has no room even for the copy the put-back needs.
TEST_F(Database, ADefinitionTheDiskCutsLeavesTheSourcesAsTheyWere)
{
    const std::string sources = getenv("ODBCINI");
    const std::string where = std::filesystem::path(sources).parent_path().string();
    const std::string before = read_file(sources);
    // The library writes comments and blanks away, and a key without a value as "key=".
    const std::string shrinks = before + "; the user's own\n[byhand]\nDriver = SQLite3\nDatabase = " + folder +
                                "/mine.db\nDescription = " + std::string(200, 'u') + "\n";
    std::string grows = before + "[byhand]\nDriver=SQLite3\n";
    for (int i = 0; i < 40; ++i)
        grows += "Option" + std::to_string(i) + "\n";
    const struct {
        const char *what, *name;
        std::string edited;
        size_t room;
    } cases[] = {{"the new source cut", "klvsqueezed", shrinks, shrinks.size() + 8},
                 {"the user's sources cut", "klvsqueezed2", grows, grows.size() + 8},
                 {"no room for a copy", "klvsqueezed3", shrinks, before.size() + 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string &edited = c.edited;
        write_file(sources, edited);
        std::remove(definition.c_str());
        const std::vector<std::string> names = names_in(where);
        ui_test_clear_popups();
        ui_test_queue_popup_answer(1);
        int handle = 0, result = 0;
        {
            FilesCannotGrow limit(c.room);
            result = Vexo_Comprobar_Conexion_dBase(c.name, &handle, "squeezed.db", folder.c_str(), 1);
        }
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(read_file(sources) == edited) << read_file(sources);
        const std::string message = DBErrorMessage();
        EXPECT_NE(message.find(sources), std::string::npos) << message;
        EXPECT_NE(message.find(strerror(EFBIG)), std::string::npos) << message;
        EXPECT_EQ(names_in(where), names);
        EXPECT_EQ(ui_test_popup_count(), 1);
        if (result == 0)
            DBDisconnect(handle);
    }
    write_file(sources, before);
    std::remove((folder + "/squeezed.db").c_str());
}

// A definer killed before its definition was renamed into place leaves its private folder beside
// the definition: the next definition clears it away, but not the folder of a definer at work,
// which holds its folder locked.
TEST_F(Database, ADeadDefinersFolderIsClearedAndALiveOnesKept)
{
    const std::string program = std::filesystem::path(definition).parent_path().string();
    std::string dead = program + "/.definition-XXXXXX", live = dead;
    ASSERT_TRUE(mkdtemp(dead.data()));
    write_file(dead + "/" + DSN_DEFINITION_FILE, "SQLite3\nDSN=klvdead\n");
    ASSERT_TRUE(mkdtemp(live.data()));
    const int held = open(live.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    int handle = 0;
    EXPECT_EQ(Vexo_Comprobar_Conexion_dBase("klvafterdead", &handle, "afterdead.db", folder.c_str(), 1), 0);
    DBDisconnect(handle);
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
    close(held);
    std::filesystem::remove_all(dead);
    std::filesystem::remove_all(live);
    std::remove((folder + "/afterdead.db").c_str());
}

TEST_F(Database, NextFreeNumber)
{
    struct Case {
        std::initializer_list<int> ids;
        int next;
    } cases[] = {{{}, 1}, {{2, 3}, 1}, {{1, 2, 5}, 3}, {{1, 2, 3}, 4}, {{3, 1, 2, 2}, 4},
                 // Numbers below 1 take no place.
                 {{-5, 0, 1, 2}, 3}, {{-5}, 1}};
    for (const auto &c : cases) {
        DBImmediateSQL(hdbc, "DELETE FROM items");
        insert_ids(c.ids);
        EXPECT_EQ(Vexo_GEN_trae_orden_siguiente("id", "items"), c.next);
    }
    EXPECT_EQ(Vexo_GEN_trae_orden_siguiente("id", "missing_table"), 1);
}

TEST_F(Database, ConditionDeleteAndTableTest)
{
    insert_ids({1, 2, 3});
    const char *one[] = {"2"}, *none[] = {"9"};
    EXPECT_EQ(Vexo_GEN_Ver_condicion_en_dBase("items", "id = ?", one, 1), -1);
    EXPECT_EQ(Vexo_GEN_Ver_condicion_en_dBase("items", "id = ?", none, 1), 0);
    EXPECT_EQ(Vexo_GEN_Ver_condicion_en_dBase("items", "", nullptr, 0), -1);
    EXPECT_EQ(Vexo_GEN_Borrar_elemento_de_dBase("items", "id = ?", one, 1), DB_SUCCESS);
    EXPECT_EQ(count_rows("SELECT COUNT(*) FROM items"), 2);
    EXPECT_EQ(Vexo_GEN_Ver_condicion_en_dBase("items", "id = ?", one, 1), 0);

    EXPECT_EQ(Vexo_GEN_Existe_tabla("items"), 1);
    EXPECT_EQ(Vexo_GEN_Existe_tabla("missing_table"), 0);
    // A name that is no plain identifier is quoted, never run as SQL.
    ASSERT_EQ(DBImmediateSQL(hdbc, "CREATE TABLE IF NOT EXISTS \"odd name\" (id INTEGER)"), DB_SUCCESS);
    EXPECT_EQ(Vexo_GEN_Existe_tabla("odd name"), 1);
    EXPECT_EQ(Vexo_GEN_Existe_tabla("items; DROP TABLE items"), 0);
    EXPECT_EQ(Vexo_GEN_Existe_tabla("items\"; DROP TABLE items; --"), 0);
    EXPECT_EQ(Vexo_GEN_Existe_tabla("items"), 1);
}

TEST_F(Database, FiltersAndModifiersThatBreakTheRulesAreRefused)
{
    insert_ids({1, 2});
    const char *one[] = {"1"};
    struct Case {
        const char *filter;
        int count;
    } refused[] = {{"name = 'x'", 0}, {"id = 1; DROP TABLE items", 0}, {"id = ? -- all", 1},
                   {"id = ? /* x */", 1}, {"id = ?", 0}, {"id = ? OR id = ?", 1}, {"id = 1\nOR 1", 0}};
    for (const auto &c : refused) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(Vexo_GEN_Borrar_elemento_de_dBase("items", c.filter, one, c.count), DB_BAD_ARGUMENT);
        EXPECT_EQ(Vexo_GEN_Ver_condicion_en_dBase("items", c.filter, one, c.count), 0);
    }
    EXPECT_EQ(count_rows("SELECT COUNT(*) FROM items"), 2);

    int panel = NewPanel(0, "list", 0, 0, 200, 200);
    int list = NewCtrl(panel, CTRL_LIST_BOX, "", 10, 10);
    for (const char *modifier : {"DISTINCT; DROP TABLE items", "TOP", "TOP x", "name,"})
        EXPECT_EQ(Vexo_GEN_Inserta_Descripciones(modifier, "name", 20, "items", "", nullptr, 0, panel, list),
                  DB_BAD_ARGUMENT)
            << modifier;
    for (int width : {0, static_cast<int>(DB_TEXT_SIZE)})
        EXPECT_EQ(Vexo_GEN_Inserta_Descripciones("", "name", width, "items", "", nullptr, 0, panel, list),
                  DB_BAD_ARGUMENT);
    int items = -1;
    GetNumListItems(panel, list, &items);
    EXPECT_EQ(items, 0);
    DiscardPanel(panel);
}

TEST_F(Database, ListsTakeTrimmedTextsInOrderWithTheirValues)
{
    DBImmediateSQL(hdbc, "INSERT INTO items VALUES (30, 'pear   '), (10, 'apple  '), (20, NULL), (40, 'apple')");
    int panel = NewPanel(0, "list", 0, 0, 200, 200);
    int list = NewCtrl(panel, CTRL_LIST_BOX, "", 10, 10);
    const char *above[] = {"15"};
    EXPECT_EQ(Vexo_GEN_Inserta_Descripciones_con_valor("", "name", 20, "id", "items", "id > ?", above, 1, panel, list),
              DB_SUCCESS);
    struct Item {
        const char *label;
        int value;
    } expected[] = {{"", 20}, {"apple", 40}, {"pear", 30}};
    int count = 0;
    GetNumListItems(panel, list, &count);
    ASSERT_EQ(count, 3);
    for (int i = 0; i < count; ++i) {
        char label[64];
        double value = 0;
        GetLabelFromIndex(panel, list, i, label);
        GetValueFromIndex(panel, list, i, &value);
        EXPECT_STREQ(label, expected[i].label);
        EXPECT_EQ(value, expected[i].value);
    }
    ClearListCtrl(panel, list);
    // DISTINCT sees "apple" and "apple  " as different texts; both show trimmed.
    EXPECT_EQ(Vexo_GEN_Inserta_Descripciones("DISTINCT", "name", 3, "items", "", nullptr, 0, panel, list), DB_SUCCESS);
    GetNumListItems(panel, list, &count);
    EXPECT_EQ(count, 4);
    char label[64];
    GetLabelFromIndex(panel, list, 3, label);
    EXPECT_STREQ(label, "pea"); // cut to the column width
    DiscardPanel(panel);
}

TEST_F(Database, TablePicker)
{
    for (const char *t : {"alpha", "alpha_sys", "beta"}) {
        std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + t + " (id INTEGER)";
        ASSERT_EQ(DBImmediateSQL(hdbc, sql.c_str()), DB_SUCCESS);
    }
    char chosen[DB_TABLE_NAME_SIZE] = "stale";
    int panels = ui_test_panel_count();
    // No qualifying table, or an empty exclusion text: no dialog.
    EXPECT_EQ(Vexo_GEN_Selecciona_Tabla_de_base_de_datos(hdbc, chosen, "zzz", "nothing"), 1);
    EXPECT_EQ(Vexo_GEN_Selecciona_Tabla_de_base_de_datos(hdbc, chosen, "", "alpha"), 1);
    EXPECT_EQ(ui_test_panel_count(), panels);
    EXPECT_STREQ(chosen, "");

    std::vector<std::string> offered;
    {
        LoopSteps run({[&] {
            int n = 0;
            GetNumListItems(Tabla_Panel, Tabla_Lista, &n);
            for (int i = 0; i < n; ++i) {
                char name[DB_TABLE_NAME_SIZE];
                GetLabelFromIndex(Tabla_Panel, Tabla_Lista, i, name);
                offered.push_back(name);
            }
            SetCtrlIndex(Tabla_Panel, Tabla_Lista, 0);
            ui_test_commit(Tabla_Panel, Tabla_Boton_Aceptar);
        }});
        EXPECT_EQ(Vexo_GEN_Selecciona_Tabla_de_base_de_datos(hdbc, chosen, "sys", "alp"), 0);
    }
    EXPECT_EQ(offered, std::vector<std::string>{"alpha"});
    EXPECT_STREQ(chosen, "alpha");
    {
        LoopSteps run({[] { ui_test_commit(Tabla_Panel, Tabla_Boton_Cancelar); }});
        EXPECT_EQ(Vexo_GEN_Selecciona_Tabla_de_base_de_datos(hdbc, chosen, "sys", ""), -1);
    }
    EXPECT_STREQ(chosen, "");
    EXPECT_EQ(ui_test_panel_count(), panels);
}

// Two copies of the program defining data sources at once, beside a source the user defined:
// each copy runs as this test program again, in the part below that only a copy runs.
constexpr int kSourcesEach = 6;
const char *const kDefinerVariable = "BASEDATOS_TEST_DEFINER";

std::string source_name(int program, int i)
{
    return "klvP" + std::to_string(program) + "_" + std::to_string(i);
}

// The sections of a file of data sources, each as its lines of attributes.
std::map<std::string, std::vector<std::string>> sections_of(const std::string &text)
{
    std::map<std::string, std::vector<std::string>> sections;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line))
        if (line.size() > 1 && line.front() == '[' && line.back() == ']')
            sections[section = line.substr(1, line.size() - 2)];
        else if (!line.empty())
            sections[section].push_back(line);
    return sections;
}

TEST(DatabasePrograms, TwoDefiningAtOnceLoseNothing)
{
    if (const char *program = getenv(kDefinerVariable)) {
        int failed = !start_ui_with_numbered_labels();
        Vexo_GEN_Escribir_char_REG(ODBC_DRIVER_SUBKEY, ODBC_DRIVER_VALUE, "SQLite3");
        for (int i = 0; i < kSourcesEach; ++i) {
            int handle = 0;
            std::string name = source_name(atoi(program), i);
            failed += Vexo_Comprobar_Conexion_dBase(name.c_str(), &handle, (name + ".db").c_str(),
                                                    getenv("BASEDATOS_TEST_FOLDER"), 1) != 0;
            DBDisconnect(handle);
        }
        std::_Exit(failed == 0 ? 0 : 1);
    }
    char tmpl[] = "/tmp/klv-db-XXXXXX";
    const std::string where = mkdtemp(tmpl);
    const std::string sources = where + "/odbc.ini";
    const std::string own = "[mine]\nDriver=SQLite3\nDatabase=" + where + "/mine.db\nDescription=the user's own\n";
    write_file(sources, own);

    // Each copy keeps its data sources in this folder's file, whatever this program keeps its own in.
    std::vector<std::string> environment;
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "ODBCINI=", 8) != 0)
            environment.push_back(*e);
    environment.push_back("ODBCINI=" + sources);
    environment.push_back("BASEDATOS_TEST_FOLDER=" + where);
    pid_t programs[2];
    for (int p = 0; p < 2; ++p) {
        std::vector<std::string> env = environment;
        env.push_back(std::string(kDefinerVariable) + "=" + std::to_string(p));
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        char self[] = "/proc/self/exe", filter[] = "--gtest_filter=DatabasePrograms.TwoDefiningAtOnceLoseNothing";
        char *argv[] = {self, filter, nullptr};
        programs[p] = fork();
        ASSERT_GE(programs[p], 0);
        if (programs[p] == 0) {
            dup2(open("/dev/null", O_WRONLY), 1); // the copies' own test report says nothing here
            execve(self, argv, envp.data());
            _exit(99);
        }
    }
    for (pid_t program : programs) {
        int status = -1;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a definition reported a failure";
    }
    const std::string text = read_file(sources);
    EXPECT_EQ(text.rfind(own, 0), 0u) << text;
    auto sections = sections_of(text);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kSourcesEach; ++i) {
            const std::string name = source_name(p, i);
            const auto &lines = sections[name];
            EXPECT_NE(std::find(lines.begin(), lines.end(), "Driver=SQLite3"), lines.end()) << name;
            EXPECT_NE(std::find(lines.begin(), lines.end(), "Database=" + where + "/" + name + ".db"), lines.end())
                << name;
        }
    std::filesystem::remove_all(where);
    char program[1024];
    GetProjectDir(program);
    std::remove((std::string(program) + "/" + DSN_DEFINITION_FILE).c_str());
}

} // namespace
