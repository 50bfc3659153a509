#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/ini/inifile.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/idioma.h"
#include "services/ruso.h"
#include "tests/services/inside_loop.h"
#include "tests/support/fifo_in_place.h"
#include "tests/support/files_cannot_grow.h"
#include "tests/services/language_settings.h"

namespace {

struct Popup {
    std::string title, message;
    bool operator==(const Popup &) const = default;
};
std::vector<Popup> popups_shown()
{
    std::vector<Popup> all;
    for (int i = 0; i < ui_test_popup_count(); i++)
        all.push_back({ui_test_popup_title(i), ui_test_popup_message(i)});
    return all;
}
void PrintTo(const Popup &p, std::ostream *os) { *os << '"' << p.title << "\" / \"" << p.message << '"'; }

class Idioma : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char arg0[] = "idioma_test";
        char *argv[] = {arg0, nullptr};
        ASSERT_EQ(1, InitCVIRTEEx(1, argv));
    }

    void SetUp() override
    {
        folder_ = std::string(wt_config_dir()) + "/lang";
        MakeDir(folder_.c_str());
        std::remove(file().c_str());
        set_language_folder_for_tests(folder_.c_str());
        char path[64];
        language_key_path(path, sizeof path);
        WT_RegRemoveValue(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME);
        for (const char *name : kEngineFontValues)
            WT_RegRemoveValue(WT_KEY_HKLM, ENGINE_FONT_KEY, name);
        etiqueta = nullptr;
        ui_test_record(1);
    }
    void TearDown() override { set_language_folder_for_tests(nullptr); }

    std::string file() const { return folder_ + "/language.ini"; }

    // Sections "Lang<n>" whose key "0000" reads "<n>-0" ... up to `keys` keys.
    void write_languages(int sections, int keys = 3)
    {
        std::string text;
        for (int s = 1; s <= sections; s++) {
            text += "[Lang" + std::to_string(s) + "]\n";
            for (int k = 0; k < keys; k++) {
                char line[64];
                std::snprintf(line, sizeof line, "%04d = %d-%d\n", k, s, k);
                text += line;
            }
        }
        write_file(text);
    }
    void write_file(const std::string &text)
    {
        FILE *f = std::fopen(file().c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }

    // Start-up with the dialog answered by choosing `choice` (0: Quit), if it shows; the choice
    // is taken with OK, or with Return.
    const char **start_answering(int choice, bool *dialog_shown = nullptr, bool by_return = false)
    {
        std::string title;
        std::vector<std::string> items;
        // Any other loop that runs first (an error popup's) must not take the answer: the action
        // waits for the dialog this call builds, a panel of a handle not seen before.
        const int earlier_dialog = language_dialog_panel;
        InsideLoop user(InsideLoop::Repeating{}, [&] {
            int panel = language_dialog_panel;
            if (panel == earlier_dialog || !ui_test_panel_exists(panel))
                return true;
            char text[128] = "";
            ui_test_title(panel, text, sizeof text);
            title = text;
            int count = 0;
            GetNumListItems(panel, language_dialog_ring, &count);
            for (int i = 0; i < count; i++) {
                char label[128] = "";
                GetLabelFromIndex(panel, language_dialog_ring, i, label);
                items.push_back(label);
            }
            if (choice == 0) {
                ui_test_commit(panel, language_dialog_quit);
            } else {
                ui_test_commit_value(panel, language_dialog_ring, choice);
                if (by_return)
                    ui_test_press_return(panel);
                else
                    ui_test_commit(panel, language_dialog_ok);
            }
            return false;
        }, 0.05);
        const char **table = Vexo_AsignarIdioma();
        if (dialog_shown)
            *dialog_shown = !title.empty();
        if (!title.empty()) {
            EXPECT_EQ("Idioma / Language", title);
            dialog_items_ = items;
        }
        return table;
    }

    std::string folder_;
    std::vector<std::string> dialog_items_;
};

TEST_F(Idioma, DialogAsksWhenNoValidNumberIsStored)
{
    struct Case {
        const char *stored; // null: no value at all
    } cases[] = {{nullptr}, {"0"}, {"abc"}, {""}, {"4"}, {"-2"}, {"1234567890123456789"}};
    for (const Case &c : cases) {
        SetUp();
        write_languages(3);
        if (c.stored)
            store_language_text(c.stored);
        bool shown = false;
        const char **table = start_answering(2, &shown);
        const char *what = c.stored ? c.stored : "<none>";
        EXPECT_TRUE(shown) << what;
        ASSERT_NE(nullptr, table) << what;
        EXPECT_EQ(table, etiqueta);
        EXPECT_STREQ("2-0", table[0]) << what;
        EXPECT_EQ("2", stored_language()) << what;
        EXPECT_EQ((std::vector<std::string>{"Lang1", "Lang2", "Lang3"}), dialog_items_);
        EXPECT_EQ(0, ui_test_panel_exists(language_dialog_panel)) << "OK discards the dialog";
    }
}

// The title bar shows the whole title beside the window's own buttons.
TEST_F(Idioma, DialogTitleFitsItsWindow)
{
    write_languages(2);
    std::vector<UiTestShownText> title;
    InsideLoop user([&] {
        ui_test_shown_texts(language_dialog_panel, 0, title);
        ui_test_commit(language_dialog_panel, language_dialog_quit);
    });
    EXPECT_EQ(nullptr, Vexo_AsignarIdioma());
    ASSERT_EQ(1u, title.size());
    EXPECT_EQ("Idioma / Language", title[0].text);
    EXPECT_LE(title[0].needed, title[0].room) << "lacks " << title[0].needed - title[0].room << " px";
}

TEST_F(Idioma, ValidStoredNumberIsUsedAsItIs)
{
    write_languages(3);
    store_language_text(" 3 ");
    bool shown = true;
    const char **table = start_answering(0, &shown);
    EXPECT_FALSE(shown);
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("3-2", table[2]);
    EXPECT_EQ(" 3 ", stored_language()) << "not written back";
    EXPECT_TRUE(popups_shown().empty());
}

TEST_F(Idioma, ReturnTakesTheDialogsChoice)
{
    write_languages(3);
    bool shown = false;
    ASSERT_NE(nullptr, start_answering(3, &shown, true));
    EXPECT_TRUE(shown);
    EXPECT_EQ("3", stored_language());
}

TEST_F(Idioma, QuitEndsStartUpSilentlyAndStoresNothing)
{
    write_languages(2);
    bool shown = false;
    EXPECT_EQ(nullptr, start_answering(0, &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ("<missing>", stored_language());
    EXPECT_TRUE(popups_shown().empty());
    EXPECT_EQ(nullptr, etiqueta);
}

TEST_F(Idioma, TableFillsUpToTheFirstMissingKey)
{
    std::string text = "[Gaps]\n";
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        char line[32];
        std::snprintf(line, sizeof line, "%04d=text %d\n", k, k);
        text += line;
    }
    text += "[Empty]\n";
    write_file(text);

    store_language_text("1");
    const char **table = Vexo_AsignarIdioma();
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("text 0", table[0]);
    EXPECT_STREQ("text 9", table[9]);
    for (int slot : {10, 11, 445, LABEL_TABLE_MIN_SLOTS - 1})
        EXPECT_STREQ(LABEL_NO_DEF, table[slot]) << slot;

    store_language_text("2");
    table = Vexo_AsignarIdioma();
    ASSERT_NE(nullptr, table);
    for (int slot = 0; slot < LABEL_TABLE_MIN_SLOTS; slot++)
        ASSERT_STREQ(LABEL_NO_DEF, table[slot]) << slot;
}

TEST_F(Idioma, LargeSectionGetsATableOfItsOwnSize)
{
    write_languages(1, 600);
    store_language_text("1");
    const char **table = Vexo_AsignarIdioma();
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("1-599", table[599]);
}

// A FIFO in the language file's place is no language file: start-up and a language change say
// it is not found, as they do for a missing one, without waiting for a writer.
TEST_F(Idioma, MissingFileEndsStartUp)
{
    for (bool fifo_in_place : {false, true}) {
        SCOPED_TRACE(fifo_in_place ? "a FIFO" : "no file");
        SetUp();
        std::unique_ptr<FifoInPlace> fifo;
        if (fifo_in_place) {
            fifo = std::make_unique<FifoInPlace>(file());
            ASSERT_TRUE(fifo->made());
        }
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(nullptr, Vexo_AsignarIdioma());
        ui_test_queue_popup_answer(1);
        KLV6400_Selecciona_Idioma_ESP();
        if (fifo) {
            EXPECT_FALSE(fifo->held_someone()) << "the language file was waited for at the FIFO";
        }
        const Popup not_found{"Error", "File not found : " + file()};
        EXPECT_EQ((std::vector<Popup>{not_found, not_found}), popups_shown());
        EXPECT_EQ(nullptr, etiqueta);
    }
}

// A language file that is there but cannot be read ends start-up with its path and the reason,
// and neither start-up nor a language change touches the stored choice.
TEST_F(Idioma, UnreadableFileLeavesTheStoredLanguage)
{
    const struct {
        const char *what;
        int make; // 0 bytes that are no text, 1 a folder in its place, 2 no read permission
        std::string reason;
    } cases[] = {
        {"binary", 0, "not a text file"},
        {"a folder", 1, std::strerror(EISDIR)},
        {"no read permission", 2, std::strerror(EACCES)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.make == 2 && geteuid() == 0)
            continue; // root reads it all the same
        SetUp();
        write_languages(3);
        if (c.make == 0) {
            FILE *f = std::fopen(file().c_str(), "ab");
            ASSERT_NE(nullptr, f);
            const char binary[] = {'\0', '\x7f', 'E', 'L', 'F', '\n', '\0', '\x01'};
            std::fwrite(binary, 1, sizeof binary, f);
            std::fclose(f);
        } else if (c.make == 1) {
            std::remove(file().c_str());
            ASSERT_EQ(0, MakeDir(file().c_str()));
        } else {
            ASSERT_EQ(0, chmod(file().c_str(), 0));
        }
        store_language_text("2");
        const Popup unreadable{"Error", "Cannot read file : " + file() + " (" + c.reason + ")"};
        ui_test_queue_popup_answer(1);
        bool shown = true;
        EXPECT_EQ(nullptr, start_answering(1, &shown));
        EXPECT_FALSE(shown);
        EXPECT_EQ(std::vector<Popup>{unreadable}, popups_shown());
        EXPECT_EQ("2", stored_language());

        ui_test_clear_popups();
        ui_test_queue_popup_answer(1);
        KLV6400_Selecciona_Idioma_ESP();
        EXPECT_EQ(std::vector<Popup>{unreadable}, popups_shown());
        EXPECT_EQ("2", stored_language());
        EXPECT_EQ(nullptr, etiqueta);
        std::remove(file().c_str());
    }
}

// A file that reads but holds no language offers nothing to choose: start-up says so and ends,
// and no number takes the place of the stored choice.
TEST_F(Idioma, FileWithoutSectionsLeavesTheStoredLanguage)
{
    for (const char *text : {"", "; a comment only\n", "0000 = text outside any section\n"}) {
        SCOPED_TRACE(std::string("language.ini: \"") + text + "\"");
        SetUp();
        write_file(text);
        store_language_text("2");
        ui_test_queue_popup_answer(1);
        bool shown = true;
        EXPECT_EQ(nullptr, start_answering(1, &shown));
        EXPECT_FALSE(shown);
        EXPECT_EQ((std::vector<Popup>{{"Error", "Language section not found at : " + file()}}), popups_shown());
        EXPECT_EQ("2", stored_language());
    }
}

TEST_F(Idioma, SetDialogFontIsClearedAndRestartAsked)
{
    write_languages(2);
    store_language_text("1");
    WT_RegWriteString(WT_KEY_HKLM, ENGINE_FONT_KEY, "DialogFontName", "Some Font");
    WT_RegWriteString(WT_KEY_HKLM, ENGINE_FONT_KEY, "AppFontName", "Other");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(nullptr, Vexo_AsignarIdioma());
    const Popup restart{"Restart", "You must restart your software\nto apply language configuration"};
    EXPECT_EQ(std::vector<Popup>{restart}, popups_shown());
    for (const char *name : kEngineFontValues)
        EXPECT_EQ("", font_value(name)) << name;

    // The next start goes on normally.
    ui_test_clear_popups();
    ASSERT_NE(nullptr, Vexo_AsignarIdioma());
    EXPECT_STREQ("1-0", etiqueta[0]);
    EXPECT_TRUE(popups_shown().empty());

    // A language change is stopped the same way, leaving number and table as they were.
    WT_RegWriteString(WT_KEY_HKLM, ENGINE_FONT_KEY, "DialogFontName", "Some Font");
    const char **before = etiqueta;
    ui_test_clear_popups();
    ui_test_queue_popup_answer(1);
    KLV6400_Selecciona_Idioma_ENG();
    EXPECT_EQ(std::vector<Popup>{restart}, popups_shown());
    EXPECT_EQ("1", stored_language());
    EXPECT_EQ(before, etiqueta);
    EXPECT_EQ("", font_value("DialogFontName"));
}

TEST_F(Idioma, SelectorsStoreTheirNumberAndAskForARestart)
{
    struct Case {
        void (*select)(void);
        int language;
        Popup message;
    } cases[] = {
        {KLV6400_Selecciona_Idioma_ESP, 1, {"Advertencia!!!", "Reiniciar el programa para aplicar los cambios"}},
        {KLV6400_Selecciona_Idioma_ENG, 2, {"Warning!!!", "Please, Restart the software to apply the changes"}},
        {KLV6400_Selecciona_Idioma_ALE, 3,
         {"Warning!!!", "Bitte, Starten Sie die Software, um die Änderungen zu übernehmen"}},
        {KLV6400_Selecciona_Idioma_POR, 4,
         {"Atenção!!!", "Por favor, Reinicie o software para aplicar as alterações"}},
        {KLV6400_Selecciona_Idioma_ITA, 5,
         {"Avvertenza!!!", "Per favore, Riavviare il software per applicare le modifiche"}},
        {BXN9_Selecciona_Idioma_ESP, 1, {"Advertencia!!!", "Reiniciar el programa para aplicar los cambios"}},
        {BXN9_Selecciona_Idioma_ENG, 2, {"Warning!!!", "Please, Restart the software to apply the changes"}},
        {BXN9_Selecciona_Idioma_ALE, 3,
         {"Warning!!!", "Bitte, Starten Sie die Software, um die Änderungen zu übernehmen"}},
        {BXN9_Selecciona_Idioma_POR, 4, {"Atenção!!!", "Por favor, Reinicie o software para aplicar as alterações"}},
        {BXN9_Selecciona_Idioma_ITA, 5,
         {"Avvertenza!!!", "Per favore, Riavviare il software per applicare le modifiche"}},
    };
    write_languages(5);
    for (const Case &c : cases) {
        ui_test_clear_popups();
        ui_test_queue_popup_answer(1);
        c.select();
        EXPECT_EQ(std::vector<Popup>{c.message}, popups_shown()) << c.language;
        EXPECT_EQ(std::to_string(c.language), stored_language());
        ASSERT_NE(nullptr, etiqueta);
        EXPECT_EQ(std::to_string(c.language) + "-1", etiqueta[1]);
    }
}

TEST_F(Idioma, SelectorFailures)
{
    // No file: nothing is stored.
    ui_test_queue_popup_answer(1);
    KLV6400_Selecciona_Idioma_POR();
    EXPECT_EQ((std::vector<Popup>{{"Error", "File not found : " + file()}}), popups_shown());
    EXPECT_EQ("<missing>", stored_language());

    // Missing section: the number is stored all the same and the table stays.
    write_languages(3);
    store_language_text("2");
    ASSERT_NE(nullptr, Vexo_AsignarIdioma());
    const char **before = etiqueta;
    ui_test_clear_popups();
    ui_test_queue_popup_answer(1);
    KLV6400_Selecciona_Idioma_ITA();
    EXPECT_EQ((std::vector<Popup>{{"Error", "Language section not found at : " + file()}}), popups_shown());
    EXPECT_EQ("5", stored_language());
    EXPECT_EQ(before, etiqueta);

    // ... so the next start asks again.
    bool shown = false;
    ASSERT_NE(nullptr, start_answering(3, &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ("3", stored_language());
}

// A store that cannot be written (a full disk) is reported, and nothing claims that a restart
// would bring a change that was never saved.
TEST_F(Idioma, UnsavedSettingsAreReportedNotPromised)
{
    const Popup unsaved{"Error", std::string("Could not save the settings in ") + wt_config_dir()};
    write_languages(5);
    store_language_text("2");
    ASSERT_NE(nullptr, Vexo_AsignarIdioma());
    const char **before = etiqueta;
    {
        FilesCannotGrow full;
        ui_test_queue_popup_answer(1);
        KLV6400_Selecciona_Idioma_ITA();
    }
    EXPECT_EQ(std::vector<Popup>{unsaved}, popups_shown());
    EXPECT_EQ("2", stored_language());
    EXPECT_EQ(before, etiqueta);

    // The font values that could not be cleared: no restart request either.
    WT_RegWriteString(WT_KEY_HKLM, ENGINE_FONT_KEY, "DialogFontName", "Some Font");
    ui_test_clear_popups();
    {
        FilesCannotGrow full;
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(nullptr, Vexo_AsignarIdioma());
    }
    EXPECT_EQ(std::vector<Popup>{unsaved}, popups_shown());
    EXPECT_EQ("Some Font", font_value("DialogFontName"));
    WT_RegRemoveValue(WT_KEY_HKLM, ENGINE_FONT_KEY, "DialogFontName");

    // A language picked at start-up serves this run though it could not be stored.
    char path[64];
    language_key_path(path, sizeof path);
    WT_RegRemoveValue(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME);
    ui_test_clear_popups();
    const char **table = nullptr;
    bool shown = false;
    {
        FilesCannotGrow full;
        ui_test_queue_popup_answer(1);
        table = start_answering(3, &shown);
    }
    EXPECT_TRUE(shown);
    ASSERT_NE(nullptr, table);
    EXPECT_STREQ("3-0", table[0]);
    EXPECT_EQ(std::vector<Popup>{unsaved}, popups_shown());
    EXPECT_EQ("<missing>", stored_language());
}

TEST_F(Idioma, SectionNamesAreCutToTheListLimits)
{
    std::string long_name(120, 'n');
    std::string text = "[" + long_name + "]\n0000=long\n";
    for (int s = 2; s <= 22; s++)
        text += "[S" + std::to_string(s) + "]\n0000=" + std::to_string(s) + "\n";
    write_file(text);

    int count = 0;
    EXPECT_EQ(0, Vexo_NumeroDeIdiomas(&count));
    EXPECT_EQ(22, count);
    char names[LANGUAGE_NAME_SLOTS][LANGUAGE_NAME_SIZE];
    EXPECT_EQ(0, Vexo_ObtenerIdiomas(names));
    EXPECT_EQ(long_name.substr(0, 99), names[0]);
    EXPECT_STREQ("S20", names[19]);

    // The dialog offers the first 20; a stored number beyond them is still a valid section.
    store_language_text("21");
    bool shown = true;
    ASSERT_NE(nullptr, start_answering(0, &shown));
    EXPECT_FALSE(shown);
    EXPECT_STREQ("21", etiqueta[0]);

    store_language_text("23");
    ASSERT_NE(nullptr, start_answering(20, &shown));
    EXPECT_TRUE(shown);
    EXPECT_EQ(20u, dialog_items_.size());
}

TEST_F(Idioma, PopupVariantAnswersWithoutStoring)
{
    write_languages(3, 400);
    store_language_text("1");
    ASSERT_NE(nullptr, Vexo_AsignarIdioma());
    // The window manager's close of its window and Escape answer as its cancel button does.
    struct Case {
        const char *how;
        std::function<int(int panel)> answer;
        int result;
    } cases[] = {
        {"accept", [](int panel) { return ui_test_commit(panel, language_dialog_ok); }, 3},
        {"cancel", [](int panel) { return ui_test_commit(panel, language_dialog_quit); }, -1},
        {"window's close", ui_test_close_window, -1},
        {"Escape", ui_test_press_escape, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        std::string title, ok, cancel;
        int answered = 0;
        bool answering = false, stillAsking = false;
        InsideLoop user(InsideLoop::Repeating{}, [&] {
            int panel = language_dialog_panel;
            if (answering) {
                // Only while the dialog still asks after its answer.
                stillAsking = true;
                ui_test_commit(panel, language_dialog_quit);
                return false;
            }
            answering = true;
            char text[64] = "";
            ui_test_title(panel, text, sizeof text);
            title = text;
            ui_test_label(panel, language_dialog_ok, text, sizeof text);
            ok = text;
            ui_test_label(panel, language_dialog_quit, text, sizeof text);
            cancel = text;
            EXPECT_EQ(1, ui_test_is_modal(panel));
            ui_test_commit_value(panel, language_dialog_ring, 3);
            answered = c.answer(panel);
            return true;
        }, 0.05);
        EXPECT_EQ(c.result, Vexo_Modificar_Idioma_Seleccionado());
        EXPECT_EQ(1, answered);
        EXPECT_FALSE(stillAsking);
        EXPECT_EQ(0, ui_test_panel_exists(language_dialog_panel));
        EXPECT_EQ("1-341", title);
        EXPECT_EQ("1-10", ok);
        EXPECT_EQ("1-86", cancel);
    }
    EXPECT_EQ("1", stored_language());
}

TEST_F(Idioma, ShippedLanguageFileHasEveryLabelInEverySection)
{
    set_language_folder_for_tests(nullptr);
    int count = 0;
    Vexo_NumeroDeIdiomas(&count);
    ASSERT_EQ(5, count);
    for (int language = 1; language <= count; language++) {
        store_language_text(std::to_string(language).c_str());
        const char **table = Vexo_AsignarIdioma();
        ASSERT_NE(nullptr, table) << language;
        for (int label = 0; label <= LABEL_HIGHEST_READ; label++)
            ASSERT_STRNE(LABEL_NO_DEF, table[label]) << "section " << language << " label " << label;
    }
    EXPECT_TRUE(popups_shown().empty());
}

// A text table of the test's own beside the test's language file while it lives; then none,
// and the program's texts as written.
class OwnTextTable {
public:
    OwnTextTable(const std::string &folder, const std::string &text) : path_(folder + "/" TEXT_TABLE_FILE)
    {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~OwnTextTable()
    {
        std::remove(path_.c_str());
        use_text_language(0);
    }
    OwnTextTable(const OwnTextTable &) = delete;
    OwnTextTable &operator=(const OwnTextTable &) = delete;

private:
    std::string path_;
};

// A translation fills a message's format only where it takes the arguments the English text
// takes, the same conversions in the same order and never a %n; any other would read arguments
// that were never given (and a %n would write through one), so the English text is used.
TEST_F(Idioma, FormatTextsTakeATranslationOnlyWithTheEnglishConversions)
{
    std::string thirty;
    for (int i = 0; i < 30; i++)
        thirty += "%s";
    const struct {
        const char *what, *english;
        std::string translation;
        bool used;
    } cases[] = {
        {"the same conversion", "Saved in %s", "Enregistré dans %s", true},
        {"the same, with a width, a precision and a literal percent", "%s at %d%%", "%-12.5s à %3d %%", true},
        {"none on either side", "Nothing was sent.", "Rien n'a été envoyé.", true},
        {"an extra conversion", "Cannot read %s", "Lecture de %s impossible (%s)", false},
        {"thirty of them and a %n", "Could not save in %s", thirty + "%n", false},
        {"a missing conversion", "Read %d of %s", "Lu %d", false},
        {"a reordered pair", "%s: %d values", "%d valeurs : %s", false},
        {"another conversion", "Port %s", "Port %d", false},
        {"a %n", "Folder %s", "Dossier %s%n", false},
        {"a width taken from the arguments", "Name %s", "Nom %*s", false},
        {"a length modifier", "Path %s", "Chemin %ls", false},
        {"an argument by its position", "File %s", "Fichier %1$s", false},
        {"a lone percent at the end", "Table %s", "Tableau %s %", false},
    };
    std::string french = "[Fran\xc3\xa7" "ais]\n", english = "[English]\n";
    for (size_t i = 0; i < std::size(cases); i++) {
        char key[8];
        std::snprintf(key, sizeof key, "%04zu", i);
        french += std::string(key) + " = " + cases[i].translation + "\n";
        english += std::string(key) + " = " + cases[i].english + "\n";
    }
    OwnTextTable table(folder_, french + english);
    use_text_language(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.translation, translated(c.english)) << "the table holds the translation";
        EXPECT_EQ(c.used ? c.translation : std::string(c.english), translated_format(c.english));
    }
}

// The settings message of a table whose translation holds thirty conversions and a %n.
TEST_F(Idioma, MessagesWithAnUnfitTranslationShowTheEnglishText)
{
    std::string thirty;
    for (int i = 0; i < 30; i++)
        thirty += "%s";
    OwnTextTable table(folder_, "[Fran\xc3\xa7" "ais]\n0000 = Impossible d'enregistrer les r\xc3\xa9glages dans " +
                                    thirty + "%n\n0001 = Erreur\n[English]\n0000 = Could not save the settings in "
                                    "%s\n0001 = Error\n");
    use_text_language(1);
    report_settings_not_saved();
    const Popup english{"Erreur", std::string("Could not save the settings in ") + wt_config_dir()};
    EXPECT_EQ(std::vector<Popup>{english}, popups_shown());
}

// A FIFO in the text table's place reads as no table, without waiting for a writer: the
// program's texts go back to their English words, as they do when the table is missing.
TEST_F(Idioma, ATextTableThatIsNoFileReadsAsAMissingOne)
{
    OwnTextTable table(folder_, "[Fran\xc3\xa7" "ais]\n0000 = Erreur\n[English]\n0000 = Error\n");
    use_text_language(1);
    ASSERT_STREQ("Erreur", translated("Error"));
    const std::string path = folder_ + "/" TEXT_TABLE_FILE;
    ASSERT_EQ(0, std::remove(path.c_str()));
    FifoInPlace fifo(path);
    ASSERT_TRUE(fifo.made());
    use_text_language(1);
    EXPECT_FALSE(fifo.held_someone()) << "the text table was waited for at the FIFO";
    EXPECT_STREQ("Error", translated("Error"));
}

// The formats of the program's messages are filled by the same arguments in every language: a
// translation that dropped or added a conversion would print garbage or read past them, and the
// program shows the English text in its place.
TEST_F(Idioma, ShippedTextTableWordsEveryTextInEveryLanguageWithItsConversions)
{
    char folder[MAX_PATHNAME_LEN] = "";
    ASSERT_EQ(0, GetProjectDir(folder));
    IniText ini = Ini_New(0);
    ASSERT_EQ(0, Ini_ReadFromFile(ini, (std::string(folder) + "/" TEXT_TABLE_FILE).c_str()));
    ASSERT_EQ(5, Ini_NumberOfSections(ini));
    auto item = [&](int section, int i) {
        char *name = nullptr, *text = nullptr, key[8];
        Ini_NthSectionName(ini, section, &name);
        std::snprintf(key, sizeof key, "%04d", i);
        std::string out = Ini_GetStringCopy(ini, name, key, &text) == 1 ? text : "";
        std::free(text);
        return out;
    };
    int items = 0;
    for (; !item(TEXT_TABLE_ENGLISH_SECTION, items).empty(); items++)
        for (int section = 1; section <= 5; section++) {
            std::string text = item(section, items);
            EXPECT_FALSE(text.empty()) << "section " << section << " item " << items;
            EXPECT_TRUE(same_conversions(item(TEXT_TABLE_ENGLISH_SECTION, items).c_str(), text.c_str()))
                << "section " << section << " item " << items << ": " << text;
        }
    EXPECT_GT(items, 0);
    for (int section = 1; section <= 5; section++)
        EXPECT_TRUE(item(section, items).empty()) << "section " << section << " has more items than English";
    Ini_Dispose(ini);
}

} // namespace
