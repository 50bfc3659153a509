#pragma once
// The built-in Russian label table, used at start-up instead of the language file while
// VEXO_Idioma_RUSO is 1.

enum { RUSSIAN_TABLE_SLOTS = 500, RUSSIAN_TEXT_COUNT = 378 };
#define CYRILLIC_FONT "Arial CYR"

// Puts the built-in texts into the first RUSSIAN_TEXT_COUNT slots of a table of at least
// RUSSIAN_TABLE_SLOTS; the other slots are left as they are.
void fill_russian_labels(const char **table);
