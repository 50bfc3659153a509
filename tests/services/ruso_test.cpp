/*
 * Checks the Russian language path of Vexo_AsignarIdioma in two calls. The first call, made while
 * no font is set, writes CYRILLIC_FONT to every engine font value, raises one restart popup and
 * returns no table. The second call raises no popup and returns the built-in `etiqueta` table. It
 * also checks that the table's first RUSSIAN_TEXT_COUNT slots hold translations and that the
 * remaining slots up to RUSSIAN_TABLE_SLOTS hold LABEL_NO_DEF.
 */
#include <gtest/gtest.h>

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/wintools/wintools.h"
#include "services/idioma.h"
#include "services/ruso.h"
#include "tests/services/language_settings.h"

namespace {

TEST(Ruso, FirstStartSetsTheCyrillicFontThenTheBuiltInTableServes)
{
    char arg0[] = "ruso_test";
    char *argv[] = {arg0, nullptr};
    ASSERT_EQ(1, InitCVIRTEEx(1, argv));
    ui_test_record(1);
    // No language file anywhere near: the built-in path never looks for one.
    set_language_folder_for_tests("/nonexistent");
    VEXO_Idioma_RUSO = 1;

    // The answer is queued before the call because the first call raises a popup that waits for
    // one.
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(nullptr, Vexo_AsignarIdioma());
    for (const char *name : kEngineFontValues)
        EXPECT_EQ(CYRILLIC_FONT, font_value(name)) << name;
    ASSERT_EQ(1, ui_test_popup_count());
    EXPECT_STREQ("Restart", ui_test_popup_title(0));
    EXPECT_STREQ("You must restart your software\nto apply language configuration", ui_test_popup_message(0));

    // Popups from the first call are cleared so that the zero count below covers only the second
    // call.
    ui_test_clear_popups();
    const char **table = Vexo_AsignarIdioma();
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(table, etiqueta);
    EXPECT_EQ(0, ui_test_popup_count());
    struct Case {
        int label;
        const char *text;
    } cases[] = {
        {LABEL_CONFIGURATION, "Конфигурация"}, {LABEL_NO_ANSWER, "Нет ответа"}, {LABEL_CRC_ERROR, "Ошибка в CRC"},
        {LABEL_LANGUAGE, "Язык"},              {LABEL_SEARCH_DATABASE, "Искать базу данных"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.text, table[c.label]) << c.label;
    for (int label = 0; label < RUSSIAN_TEXT_COUNT; label++)
        EXPECT_STRNE(LABEL_NO_DEF, table[label]) << label;
    for (int label = RUSSIAN_TEXT_COUNT; label < RUSSIAN_TABLE_SLOTS; label++)
        EXPECT_STREQ(LABEL_NO_DEF, table[label]) << label;

    // The stored language number is neither read nor written on this path.
    EXPECT_EQ("<missing>", stored_language());
    // The global switch and the folder override are reset so that later tests in the same process
    // see the default language.
    VEXO_Idioma_RUSO = 0;
    set_language_folder_for_tests(nullptr);
}

} // namespace
