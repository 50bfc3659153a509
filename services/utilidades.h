#pragma once
// Small general utilities of the library: dates, texts, disk space, the micro float, tables,
// folders, and numbers and texts under the program's own settings key
// (SOFTWARE\<program>\<subkey>).
#include <ctime>

enum {
    REG_KEY_PATH_SIZE = 304, // "SOFTWARE\<program>\<subkey>" and its NUL
    REG_TEXT_SIZE = 400,     // a stored text and its NUL
    PAD_BUFFER_SIZE = 100,   // padding works on texts and widths of at most 99 characters
};

// Today as "DD-MM-YYYY" (the destination holds at least 11 bytes).
void Vexo_Trae_Fecha_dd_mm_aaaa(char target[]);
// The clock's month-first date (MM-DD-YYYY, as DateStr gives it) day first, into target (11 bytes).
void day_first_date(const char *month_first, char target[]);
// Writes NUL over trailing blanks (character 32 only); the first character always stays.
void Vexo_GEN_recortar_texto(char text[]);
// 0 when the six fields name a real local date and time, -1 otherwise.
int Vexo_GEN_Fecha_Correcta(int day, int month, int year, int hour, int minute, int second);
// Size and free space of the disk that holds the path; 0, or the disk query's negative status
// with the three outputs at 0.0.
int Vexo_GEN_Espacio_Libre_HD(const char path[], double *total_mb, double *libre_mb, double *libre_porcentaje);
// Local time fields of a calendar time (weekday 0 = Sunday).
void Vexo_GEN_time_t_a_fecha(time_t tiempo, int *day, int *month, int *year, int *hour, int *minute,
                             int *second, int *dia_semana);
// Local fields to calendar time; -1 when the platform cannot represent them.
void Vexo_GEN_fecha_a_time_t(int day, int month, int year, int hour, int minute, int second, time_t *tiempo);
// As above, then hands the normalised fields back (31 April becomes 1 May) with the weekday.
void Vexo_GEN_fecha_a_time_t_comprobando(int *day, int *month, int *year, int *hour, int *minute, int *second,
                                         int *dia_semana, time_t *tiempo);
// Trims the text, then right-aligns it with leading blanks to the width. A width or trimmed text
// over 99 characters is refused and the text left untouched.
void Vexo_GEN_agregar_espacios(char text[], int ancho);
void Vexo_GEN_Cambia_Puntos_por_Comas(char text[]);
// The platform's MakeDir status.
int Vexo_GEN_Crea_Directorio(const char path[]);
// Sign byte, 16-bit mantissa (low byte first), signed power-of-two exponent.
double Vexo_GEN_convierte_float_micro(const unsigned char *bytes);
// Replaces every occurrence of the first character of `caracter` in the text by a blank.
void Vexo_GEN_Quitar_caracter_a_texto(const char caracter[], char text[]);
// Deletes every column and row of a table control, hidden meanwhile.
void Vexo_GEN_Borra_tabla(int panel, int tabla);

// Numbers are stored as plain 32-bit values; reading asks for the big-endian kind, so a number
// this library wrote reads back with status -14 and the number in *valor (0 when nothing could
// be read).
int Vexo_GEN_Leer_int_REG(const char subclave[], const char nombre[], int *valor);
int Vexo_GEN_Escribir_int_REG(const char subclave[], const char nombre[], int valor);
// The destination holds REG_TEXT_SIZE bytes; it is left empty on every failure.
int Vexo_GEN_Leer_char_REG(const char subclave[], const char nombre[], char text[]);
int Vexo_GEN_Escribir_char_REG(const char subclave[], const char nombre[], const char text[]);
