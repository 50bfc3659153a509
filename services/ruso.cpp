/*
 * Copies the built-in Russian texts into a caller's label table.
 */
#include "services/ruso.h"

#include "services/russian_texts.h"

void fill_russian_labels(const char **table)
{
    for (int i = 0; i < RUSSIAN_TEXT_COUNT; i++)
        table[i] = kRussianLabels[i];
}
