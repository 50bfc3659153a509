#pragma once
// The built-in Russian label table, used at start-up instead of the language file while
// VEXO_Idioma_RUSO is 1.

enum { RUSSIAN_TABLE_SLOTS = 500, RUSSIAN_TEXT_COUNT = 378 };
#define CYRILLIC_FONT "Arial CYR"

// The Russian table (also left in `etiqueta`), or null when the program must end: on the first
// run the font values are set to a Cyrillic font and a restart is asked for.
const char **russian_label_table(void);
