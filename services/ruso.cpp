#include "services/ruso.h"

#include "services/idioma.h"
#include "services/russian_texts.h"

const char **russian_label_table(void)
{
    // The Cyrillic texts need the Cyrillic font, which only takes effect after a restart.
    char font[301];
    read_dialog_font(font);
    if (font[0] == '\0') {
        if (write_font_values(CYRILLIC_FONT))
            show_restart_request();
        else
            report_settings_not_saved();
        return nullptr;
    }
    const char **table = new_label_table(RUSSIAN_TABLE_SLOTS);
    if (!table) {
        report_language_error("Not enough memory");
        return nullptr;
    }
    for (int i = 0; i < RUSSIAN_TEXT_COUNT; i++)
        table[i] = kRussianLabels[i];
    etiqueta = table;
    return table;
}
