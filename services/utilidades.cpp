/*
 * Gathers small helpers the program calls directly: date conversion and checking through the C
 * library's local-time functions, trimming, padding and character replacement in caller-owned
 * texts, disk-space figures, decoding of a four-byte number format, table clearing, and reading
 * and writing values under the program's settings key. The helpers share no state. Every settings
 * access builds its path with program_key_path and gives up when the path would not fit.
 */
#include "services/utilidades.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/programa.h"

void day_first_date(const char *month_first, char target[])
{
    char fecha[11];
    // Copies at most 10 characters into the 11-byte work buffer. The separator at position 2 stays
    // while the two digits on each side of it trade places.
    std::snprintf(fecha, sizeof fecha, "%s", month_first);
    // MM-DD-YYYY -> DD-MM-YYYY
    std::swap(fecha[0], fecha[3]);
    std::swap(fecha[1], fecha[4]);
    // All 11 bytes are copied, NUL included, even when the input was shorter.
    std::memcpy(target, fecha, sizeof fecha);
}

void Vexo_Trae_Fecha_dd_mm_aaaa(char target[]) { day_first_date(DateStr(), target); }

void Vexo_GEN_recortar_texto(char text[])
{
    size_t n = std::strlen(text);
    // Stops at n > 1, so a text of only blanks keeps one blank.
    while (n > 1 && text[n - 1] == ' ')
        text[--n] = '\0';
}

// The library decides whether summer time applies (-1): a fixed flag would move every moment of
// the other season by the daylight-saving offset.
static std::tm fields_to_tm(int day, int month, int year, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return t;
}

int Vexo_GEN_Fecha_Correcta(int day, int month, int year, int hour, int minute, int second)
{
    std::tm t = fields_to_tm(day, month, year, hour, minute, second);
    // mktime normalises out-of-range fields in t, and any field that changed shows the input named
    // no real moment. For example, day 30 of month 2 comes back as a day in March.
    std::mktime(&t);
    bool same = t.tm_mday == day && t.tm_mon == month - 1 && t.tm_year == year - 1900 && t.tm_hour == hour &&
                t.tm_min == minute && t.tm_sec == second;
    return same ? 0 : -1;
}

int Vexo_GEN_Espacio_Libre_HD(const char path[], double *total_mb, double *libre_mb, double *libre_porcentaje)
{
    *total_mb = 0.0;
    *libre_mb = 0.0;
    *libre_porcentaje = 0.0;
    // There are no drive letters here: the disk is the file system that holds the path itself.
    unsigned long long total = 0, libre = 0;
    int estado = GetDiskSpace(path, &total, &libre);
    // On failure the outputs keep the zeros set above.
    if (estado < 0)
        return estado;
    *total_mb = static_cast<double>(total) / 1024.0 / 1024.0;
    *libre_mb = static_cast<double>(libre) / 1024.0 / 1024.0;
    // A disk that reports no size has no meaningful free share.
    if (*total_mb > 0.0)
        *libre_porcentaje = 100.0 * *libre_mb / *total_mb;
    return 0;
}

void Vexo_GEN_time_t_a_fecha(time_t tiempo, int *day, int *month, int *year, int *hour, int *minute,
                             int *second, int *dia_semana)
{
    std::tm t{};
    localtime_r(&tiempo, &t);
    *day = t.tm_mday;
    *month = t.tm_mon + 1;
    *year = t.tm_year + 1900;
    *hour = t.tm_hour;
    *minute = t.tm_min;
    *second = t.tm_sec;
    *dia_semana = t.tm_wday;
}

void Vexo_GEN_fecha_a_time_t(int day, int month, int year, int hour, int minute, int second, time_t *tiempo)
{
    std::tm t = fields_to_tm(day, month, year, hour, minute, second);
    *tiempo = std::mktime(&t);
}

void Vexo_GEN_fecha_a_time_t_comprobando(int *day, int *month, int *year, int *hour, int *minute, int *second,
                                         int *dia_semana, time_t *tiempo)
{
    // Built the same way as in Vexo_GEN_fecha_a_time_t; the fields written back come from the
    // normalised t.
    std::tm t = fields_to_tm(*day, *month, *year, *hour, *minute, *second);
    *tiempo = std::mktime(&t);
    *day = t.tm_mday;
    *month = t.tm_mon + 1;
    *year = t.tm_year + 1900;
    *hour = t.tm_hour;
    *minute = t.tm_min;
    *second = t.tm_sec;
    *dia_semana = t.tm_wday;
}

void Vexo_GEN_agregar_espacios(char text[], int ancho)
{
    size_t n = std::strlen(text);
    size_t recortado = n;
    // The trimmed length is measured before anything changes, so a refused text stays as it was.
    while (recortado > 1 && text[recortado - 1] == ' ')
        recortado--;
    if (ancho >= PAD_BUFFER_SIZE || recortado >= PAD_BUFFER_SIZE)
        return;
    Vexo_GEN_recortar_texto(text);
    // A text already as wide as the width or wider is only trimmed.
    if (static_cast<int>(recortado) >= ancho)
        return;
    char relleno[PAD_BUFFER_SIZE];
    // Worked case: "ab  " at width 5 trims to length 2, so 3 blanks go in front, giving "   ab".
    // The destination must hold width + 1 bytes.
    int blancos = ancho - static_cast<int>(recortado);
    std::memset(relleno, ' ', blancos);
    std::memcpy(relleno + blancos, text, recortado + 1);
    std::memcpy(text, relleno, ancho + 1);
}

void Vexo_GEN_Cambia_Puntos_por_Comas(char text[])
{
    for (char *c = text; *c; c++)
        if (*c == '.')
            *c = ',';
}

int Vexo_GEN_Crea_Directorio(const char path[])
{
    return MakeDir(path);
}

double Vexo_GEN_convierte_float_micro(const unsigned char *bytes)
{
    double signo = (bytes[0] & 1) ? -1.0 : 1.0; // (-1) raised to the signed byte
    // Low byte first; mantissa/65536 lies in [0, 1).
    unsigned mantisa = bytes[1] + 256u * bytes[2];
    int exponente = static_cast<signed char>(bytes[3]);
    // For bytes {0, 0x00, 0x80, 1}, mantissa 32768 gives 0.5, and times 2 to the power 1 that is
    // 1.0. An odd first byte makes it -1.0.
    return signo * std::ldexp(mantisa / 65536.0, exponente);
}

void Vexo_GEN_Quitar_caracter_a_texto(const char caracter[], char text[])
{
    for (char *c = text; *c; c++)
        if (*c == caracter[0])
            *c = ' ';
}

void Vexo_GEN_Borra_tabla(int panel, int tabla)
{
    SetCtrlAttribute(panel, tabla, ATTR_VISIBLE, 0);
    DeleteTableColumns(panel, tabla, 1, -1);
    DeleteTableRows(panel, tabla, 1, -1);
    SetCtrlAttribute(panel, tabla, ATTR_VISIBLE, 1);
}

// False when the subkey does not fit: a cut path would name another key.
static bool program_key_path(const char subclave[], char path[REG_KEY_PATH_SIZE])
{
    int n = std::snprintf(path, REG_KEY_PATH_SIZE, "SOFTWARE\\%s\\%s", NOMBRE_PROGRAMA, subclave);
    // snprintf returns the length it needed, so a value of REG_KEY_PATH_SIZE or more means the
    // path was cut.
    return n >= 0 && n < REG_KEY_PATH_SIZE;
}

int Vexo_GEN_Leer_int_REG(const char subclave[], const char nombre[], int *valor)
{
    *valor = 0;
    char ruta[REG_KEY_PATH_SIZE];
    if (!program_key_path(subclave, ruta))
        return WT_REG_KEY_NOT_OPENED;
    unsigned long leido = 0;
    int estado = WT_RegReadULong(WT_KEY_HKLM, ruta, nombre, &leido, 1);
    *valor = static_cast<int>(static_cast<uint32_t>(leido));
    return estado;
}

int Vexo_GEN_Escribir_int_REG(const char subclave[], const char nombre[], int valor)
{
    char ruta[REG_KEY_PATH_SIZE];
    if (!program_key_path(subclave, ruta))
        return WT_REG_KEY_NOT_OPENED;
    // A negative int is stored as its 32-bit pattern: -1 becomes 4294967295.
    return WT_RegWriteULong(WT_KEY_HKLM, ruta, nombre, static_cast<uint32_t>(valor), 1);
}

int Vexo_GEN_Leer_char_REG(const char subclave[], const char nombre[], char text[])
{
    text[0] = '\0';
    char ruta[REG_KEY_PATH_SIZE];
    if (!program_key_path(subclave, ruta))
        return WT_REG_KEY_NOT_OPENED;
    unsigned tamanio = 0;
    int estado = WT_RegReadString(WT_KEY_HKLM, ruta, nombre, reinterpret_cast<unsigned char *>(text),
                                  REG_TEXT_SIZE, &tamanio);
    // Emptied again so the caller never sees what a failed read left in the buffer.
    if (estado != WT_REG_OK)
        text[0] = '\0';
    return estado;
}

int Vexo_GEN_Escribir_char_REG(const char subclave[], const char nombre[], const char text[])
{
    char ruta[REG_KEY_PATH_SIZE];
    if (!program_key_path(subclave, ruta))
        return WT_REG_KEY_NOT_OPENED;
    return WT_RegWriteString(WT_KEY_HKLM, ruta, nombre, text);
}
