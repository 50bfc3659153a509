/*
 * Tests the general helpers in services/utilidades: date strings and day-first conversion,
 * in-place text edits, right-aligned padding, the four-byte float decoding, date validation and
 * time_t conversion under a fixed time zone, disk space, directory creation, integer and text
 * registry values, and emptying a UI table. Tests that touch local time use the SpanishTime
 * fixture, which sets TZ before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/utilidades.h"

namespace {

// Copies the input into a writable 128-byte buffer so that helpers which edit in place can be fed
// string literals.
std::string applied(void (*f)(char[]), const char *in)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", in);
    f(buf);
    return buf;
}

// Today's date as the C library writes it day first, not as the function under test builds it.
std::string today_day_first()
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char text[16] = "";
    std::strftime(text, sizeof text, "%d-%m-%Y", &t);
    return text;
}

// The expected date is taken before and after the call, so the test still passes if the call runs
// across midnight.
TEST(Utilidades, DayFirstDateIsTodaysDate)
{
    const std::string before = today_day_first();
    char fecha[11];
    Vexo_Trae_Fecha_dd_mm_aaaa(fecha);
    const std::string after = today_day_first();
    // A call across midnight may give either day.
    EXPECT_TRUE(fecha == before || fecha == after) << fecha << " is neither " << before << " nor " << after;
}

// Each case swaps the first two fields, e.g. "12-16-2026" becomes "16-12-2026"; the year is left
// as it is.
TEST(Utilidades, DayFirstDateSwapsDayAndMonth)
{
    const struct {
        const char *month_first, *day_first;
    } cases[] = {{"12-16-2026", "16-12-2026"}, {"01-02-2003", "02-01-2003"}, {"10-31-1999", "31-10-1999"}};
    for (const auto &c : cases) {
        char fecha[11] = "";
        day_first_date(c.month_first, fecha);
        EXPECT_STREQ(c.day_first, fecha) << c.month_first;
    }
}

// Trimming removes trailing spaces only, so "ab\t" keeps its tab and " a b " keeps its leading
// space.
TEST(Utilidades, TextEdits)
{
    struct Case {
        void (*f)(char[]);
        const char *in, *out;
    } cases[] = {
        {Vexo_GEN_recortar_texto, "ab  ", "ab"},
        {Vexo_GEN_recortar_texto, "   ", " "}, // the first character is never examined
        {Vexo_GEN_recortar_texto, "", ""},
        {Vexo_GEN_recortar_texto, "ab\t", "ab\t"},
        {Vexo_GEN_recortar_texto, " a b ", " a b"},
        {Vexo_GEN_Cambia_Puntos_por_Comas, "1.234.5", "1,234,5"},
        {Vexo_GEN_Cambia_Puntos_por_Comas, "12", "12"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.out, applied(c.f, c.in)) << '"' << c.in << '"';

    // The named character is replaced by a space rather than removed, so the text keeps its
    // length.
    char fecha[] = "01/02/2024";
    Vexo_GEN_Quitar_caracter_a_texto("/", fecha);
    EXPECT_STREQ("01 02 2024", fecha);
}

// Trailing spaces are stripped first and the text is then right-aligned, e.g. "12 " at width 5
// becomes "   12". Text longer than the width is left untouched. Width 99 is accepted, but width
// 100 is refused.
TEST(Utilidades, PaddingRightAlignsAndRefusesWhatDoesNotFit)
{
    std::string long_text(120, 'x');
    struct Case {
        std::string in;
        int width;
        std::string out;
    } cases[] = {
        {"12 ", 5, "   12"},
        {"abcdef", 4, "abcdef"},
        {"ab  ", 2, "ab"},
        {"", 3, "   "},
        {"7", 99, std::string(98, ' ') + "7"},
        {"7 ", 100, "7 "},                     // width beyond the work buffer: left as it was
        {long_text + "  ", 130, long_text + "  "}, // text beyond it: left as it was
    };
    for (const Case &c : cases) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", c.in.c_str());
        Vexo_GEN_agregar_espacios(buf, c.width);
        EXPECT_EQ(c.out, buf) << '"' << c.in << "\" width " << c.width;
    }
}

// Every expected value is an exact binary fraction, so exact equality is used instead of a
// tolerance.
TEST(Utilidades, MicroFloat)
{
    struct Case {
        unsigned char b[4];
        double value;
    } cases[] = {
        {{0x00, 0x00, 0x80, 0x01}, 1.0},
        {{0x01, 0x00, 0xC0, 0x02}, -3.0},
        {{0x00, 0x00, 0x80, 0xFF}, 0.25},
        {{0x00, 0xFF, 0xFF, 0x00}, 0.9999847412109375},
        {{0x00, 0x00, 0x00, 0x7F}, 0.0},
        {{0xFF, 0x00, 0x80, 0x00}, -0.5}, // sign byte -1 is odd
        {{0x02, 0x00, 0x80, 0x00}, 0.5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value, Vexo_GEN_convierte_float_micro(c.b))
            << int(c.b[0]) << ' ' << int(c.b[1]) << ' ' << int(c.b[2]) << ' ' << int(c.b[3]);
}

// A zone with summer time, written as a rule so that it needs no zone database.
class SpanishTime : public testing::Test {
protected:
    // The old TZ is saved, including whether it was set at all, so that TearDown can restore the
    // process's zone exactly. tzset makes the C library read the new rule.
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        if (had_tz_)
            old_tz_ = tz;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    // A TZ that was absent is unset again rather than set to an empty string, which would mean UTC
    // instead.
    void TearDown() override
    {
        if (had_tz_)
            setenv("TZ", old_tz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool had_tz_ = false;
    std::string old_tz_;
};

// 0 means valid and -1 invalid. The rejected cases are 29 February in a non-leap year, 31 April,
// hour 24 and second 60.
TEST_F(SpanishTime, DateValidity)
{
    struct Case {
        int d, m, y, h, mi, s, result;
    } cases[] = {
        {29, 2, 2024, 12, 0, 0, 0},  {29, 2, 2023, 12, 0, 0, -1}, {31, 4, 2024, 12, 0, 0, -1},
        {1, 1, 2024, 24, 0, 0, -1},  {1, 1, 2024, 23, 59, 60, -1}, {15, 1, 2024, 12, 0, 0, 0}, // winter
        {15, 7, 2024, 12, 0, 0, 0},                                                             // summer
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.result, Vexo_GEN_Fecha_Correcta(c.d, c.m, c.y, c.h, c.mi, c.s))
            << c.d << '-' << c.m << '-' << c.y << ' ' << c.h << ':' << c.mi << ':' << c.s;
}

// 12:00 local time is 11:00 UTC in January at offset +1 and 10:00 UTC in July at offset +2. The
// weekday counts from Sunday as 0, so Monday 15 January 2024 gives 1.
TEST_F(SpanishTime, FieldsToCalendarTimeInBothSeasons)
{
    time_t t = 0;
    Vexo_GEN_fecha_a_time_t(15, 1, 2024, 12, 0, 0, &t);
    EXPECT_EQ(1705316400, t); // 11:00 UTC
    Vexo_GEN_fecha_a_time_t(15, 7, 2024, 12, 0, 0, &t);
    EXPECT_EQ(1721037600, t); // 10:00 UTC

    int d, m, y, h, mi, s, wd;
    Vexo_GEN_time_t_a_fecha(1705316400, &d, &m, &y, &h, &mi, &s, &wd);
    EXPECT_EQ((std::array<int, 7>{15, 1, 2024, 12, 0, 0, 1}), (std::array<int, 7>{d, m, y, h, mi, s, wd}));
}

// Day 32 of January rolls over to 1 February, and the normalised fields are written back along
// with weekday 4 (Thursday). Winter offset +1 makes 08:30 local equal to 07:30 UTC.
TEST_F(SpanishTime, CheckingConversionHandsBackNormalisedFields)
{
    int d = 32, m = 1, y = 2024, h = 8, mi = 30, s = 0, wd = -1;
    time_t t = 0;
    Vexo_GEN_fecha_a_time_t_comprobando(&d, &m, &y, &h, &mi, &s, &wd, &t);
    EXPECT_EQ((std::array<int, 7>{1, 2, 2024, 8, 30, 0, 4}), (std::array<int, 7>{d, m, y, h, mi, s, wd}));
    EXPECT_EQ(1706772600, t); // 07:30 UTC
}

// A path that cannot be queried returns a negative code and zeroes all three outputs rather than
// leaving -1 in them.
TEST(Utilidades, DiskSpace)
{
    double total = -1, libre = -1, porcentaje = -1;
    EXPECT_LT(Vexo_GEN_Espacio_Libre_HD("/no/such/disk", &total, &libre, &porcentaje), 0);
    EXPECT_EQ(0.0, total);
    EXPECT_EQ(0.0, libre);
    EXPECT_EQ(0.0, porcentaje);

    ASSERT_EQ(0, Vexo_GEN_Espacio_Libre_HD("/tmp", &total, &libre, &porcentaje));
    EXPECT_GT(total, 0.0);
    EXPECT_LE(libre, total);
    EXPECT_GE(porcentaje, 0.0);
    EXPECT_LE(porcentaje, 100.0);

    // A file system that reports no size at all.
    ASSERT_EQ(0, Vexo_GEN_Espacio_Libre_HD("/proc", &total, &libre, &porcentaje));
    // With a total of 0, the percentage is reported as 0.
    EXPECT_EQ(0.0, total);
    EXPECT_EQ(0.0, porcentaje);
}

TEST(Utilidades, MakesDirectory)
{
    std::string dir = std::string(wt_config_dir()) + "/made";
    EXPECT_EQ(0, Vexo_GEN_Crea_Directorio(dir.c_str()));
    // A second call on the same path returns -9 instead of succeeding again.
    EXPECT_EQ(-9, Vexo_GEN_Crea_Directorio(dir.c_str())); // exists already
}

TEST(Utilidades, RegistryNumbers)
{
    int valor = -1;
    // A missing key still zeroes the output value.
    EXPECT_EQ(WT_REG_KEY_MISSING, Vexo_GEN_Leer_int_REG("NUMEROS", "Nada", &valor));
    EXPECT_EQ(0, valor);

    EXPECT_EQ(0, Vexo_GEN_Escribir_int_REG("NUMEROS", "Siete", 7));
    EXPECT_EQ(WT_REG_WRONG_KIND, Vexo_GEN_Leer_int_REG("NUMEROS", "Siete", &valor));
    EXPECT_EQ(7, valor);
    valor = -1;
    // Once the NUMEROS key exists, a missing value reports WT_REG_NOT_READ instead of
    // WT_REG_KEY_MISSING.
    EXPECT_EQ(WT_REG_NOT_READ, Vexo_GEN_Leer_int_REG("NUMEROS", "Nada", &valor));
    EXPECT_EQ(0, valor);

    EXPECT_EQ(0, Vexo_GEN_Escribir_int_REG("NUMEROS", "Negativo", -2));
    Vexo_GEN_Leer_int_REG("NUMEROS", "Negativo", &valor);
    EXPECT_EQ(-2, valor);
}

TEST(Utilidades, RegistryTexts)
{
    char texto[REG_TEXT_SIZE];
    // 399 characters is the longest text read back whole. 400 characters is stored without
    // complaint but refused on read.
    std::string fits(399, 'a'), too_long(400, 'b');
    ASSERT_EQ(0, Vexo_GEN_Escribir_char_REG("TEXTOS", "Cabe", fits.c_str()));
    ASSERT_EQ(0, Vexo_GEN_Escribir_char_REG("TEXTOS", "Largo", too_long.c_str()));
    EXPECT_EQ(0, Vexo_GEN_Leer_char_REG("TEXTOS", "Cabe", texto));
    EXPECT_EQ(fits, texto);
    EXPECT_EQ(WT_REG_TOO_LONG, Vexo_GEN_Leer_char_REG("TEXTOS", "Largo", texto));
    // A refused read leaves an empty string in the caller's buffer.
    EXPECT_STREQ("", texto);
    EXPECT_EQ(WT_REG_VALUE_MISSING, Vexo_GEN_Leer_char_REG("TEXTOS", "Nada", texto));
    EXPECT_STREQ("", texto);
    EXPECT_EQ(WT_REG_KEY_MISSING, Vexo_GEN_Leer_char_REG("NO_EXISTE", "Nada", texto));

    // A subkey that cannot fit the key path is refused, never cut into another key's name.
    std::string subkey(300, 'k');
    EXPECT_EQ(WT_REG_KEY_NOT_OPENED, Vexo_GEN_Escribir_char_REG(subkey.c_str(), "V", "x"));
    EXPECT_EQ(WT_REG_KEY_NOT_OPENED, Vexo_GEN_Leer_char_REG(subkey.c_str(), "V", texto));
}

TEST(Utilidades, EmptiesATable)
{
    char arg0[] = "utilidades_test";
    char *argv[] = {arg0, nullptr};
    ASSERT_EQ(1, InitCVIRTEEx(1, argv));
    int panel = NewPanel(0, "table", 0, 0, 200, 300);
    int table = NewCtrl(panel, CTRL_TABLE, "", 10, 10);
    ASSERT_GE(InsertTableColumns(panel, table, -1, 3, VAL_CELL_NUMERIC, VAL_DOUBLE), 0);
    ASSERT_GE(InsertTableRows(panel, table, -1, 4), 0);
    DisplayPanel(panel);

    // Both rows and columns are removed, but the control itself stays on the panel and visible.
    Vexo_GEN_Borra_tabla(panel, table);
    int rows = -1, columns = -1;
    GetNumTableRows(panel, table, &rows);
    GetNumTableColumns(panel, table, &columns);
    EXPECT_EQ(0, rows);
    EXPECT_EQ(0, columns);
    EXPECT_EQ(1, ui_test_is_ctrl_visible(panel, table));
    DiscardPanel(panel);
}

} // namespace
