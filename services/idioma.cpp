#include "services/idioma.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/ini/inifile.h"
#include "platform/rs232/rs232.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/programa.h"
#include "services/ruso.h"

const char **etiqueta = nullptr;
int VEXO_Idioma_RUSO = 0;

int language_dialog_panel = 0;
int language_dialog_ring = 0;
int language_dialog_ok = 0;
int language_dialog_quit = 0;

namespace {

const char kLanguageFileName[] = "language.ini";
const char *const kFontValueNames[] = {"MessageBoxFontName", "AppFontName", "DialogFontName", "MenuFontName",
                                       "EditorFontName"};
enum { PATH_SIZE = MAX_PATHNAME_LEN, FONT_NAME_SIZE = 301, STORED_NUMBER_SIZE = 16, LANGUAGE_KEY_SIZE = 64 };

const char *test_folder = nullptr;

// English text -> the chosen language's; tables of earlier choices stay, so that no text handed
// out is ever freed.
using TextTable = std::map<std::string, std::string>;
std::list<TextTable> &text_tables()
{
    static std::list<TextTable> tables;
    return tables;
}
const TextTable *chosen_texts = nullptr;

void program_folder(char folder[PATH_SIZE])
{
    if (test_folder) {
        std::snprintf(folder, PATH_SIZE, "%s", test_folder);
        return;
    }
    if (GetProjectDir(folder) < 0)
        folder[0] = '\0';
}

void language_file_path(char path[PATH_SIZE])
{
    char folder[PATH_SIZE];
    program_folder(folder);
    std::snprintf(path, PATH_SIZE, "%s/%s", folder, kLanguageFileName);
}

bool language_file_exists()
{
    char path[PATH_SIZE];
    language_file_path(path);
    return FileExists(path, nullptr) == 1;
}

void report_file_not_found()
{
    char path[PATH_SIZE], text[PATH_SIZE + 32];
    language_file_path(path);
    std::snprintf(text, sizeof text, translated_format("File not found : %s"), path);
    report_language_error(text);
}

// The language file as the INI reader holds it; a file that cannot be read holds no sections,
// and *problem (when asked for) says why: the system's reason, or that it holds bytes no text has.
// *no_file is set when a FIFO, a device or the like stands in the file's place.
IniText open_language_file(std::string *problem = nullptr, bool *no_file = nullptr)
{
    char path[PATH_SIZE];
    language_file_path(path);
    IniText ini = Ini_New(0);
    if (!ini)
        return nullptr;
    std::string bytes;
    int error = read_regular_file_bytes(path, &bytes);
    const char *why = error                                    ? std::strerror(error)
                      : bytes.find('\0') != std::string::npos ? "not a text file"
                                                               : nullptr;
    if (!why)
        ini_read_from_memory(ini, bytes.data(), bytes.size());
    else if (problem)
        *problem = why;
    if (no_file)
        *no_file = error == EINVAL;
    return ini;
}

// False, once the reason has been shown, when the file is there but cannot be read: its sections
// would all seem missing, and a choice made among none would replace the stored one. What is
// there but is no file at all is told as a missing file.
bool language_file_readable()
{
    std::string problem;
    bool no_file = false;
    if (IniText ini = open_language_file(&problem, &no_file))
        Ini_Dispose(ini);
    if (problem.empty())
        return true;
    if (no_file) {
        report_file_not_found();
        return false;
    }
    char path[PATH_SIZE], text[PATH_SIZE + 160];
    language_file_path(path);
    std::snprintf(text, sizeof text, translated_format("Cannot read file : %s (%s)"), path, problem.c_str());
    report_language_error(text);
    return false;
}

std::string unescaped(const char *text)
{
    std::string out;
    for (const char *c = text; *c; c++) {
        if (c[0] == '\\' && c[1] == 'n') {
            out += '\n';
            c++;
        } else {
            out += *c;
        }
    }
    return out;
}

std::string text_item(IniText ini, const char *section, const char *key)
{
    char *text = nullptr;
    std::string out;
    if (Ini_GetStringCopy(ini, section, key, &text) == 1 && text)
        out = unescaped(text);
    std::free(text);
    return out;
}

// The table of section `language` and the locale it names: every section's text of an item
// maps to the chosen section's (the English section's first, so that a text that two languages
// share goes by its English item). Empty where the file or the section is missing, so that the
// program's texts stay as written.
TextTable read_text_table(int language, std::string &locale)
{
    char folder[PATH_SIZE], path[PATH_SIZE + 16];
    program_folder(folder);
    std::snprintf(path, sizeof path, "%s/%s", folder, TEXT_TABLE_FILE);
    TextTable table;
    IniText ini = Ini_New(0);
    if (!ini)
        return table;
    char *name = nullptr;
    if (Ini_ReadFromFile(ini, path) == 0 && Ini_NthSectionName(ini, language, &name) == 1) {
        std::string chosen = name;
        locale = text_item(ini, chosen.c_str(), "locale");
        std::vector<std::string> sources;
        if (Ini_NthSectionName(ini, TEXT_TABLE_ENGLISH_SECTION, &name) == 1)
            sources.push_back(name);
        for (int n = 1; Ini_NthSectionName(ini, n, &name) == 1; n++)
            if (n != TEXT_TABLE_ENGLISH_SECTION)
                sources.push_back(name);
        for (const std::string &section : sources)
            for (int i = 0;; i++) {
                char key[16];
                std::snprintf(key, sizeof key, "%04d", i);
                std::string source = text_item(ini, section.c_str(), key);
                if (source.empty())
                    break;
                std::string text = text_item(ini, chosen.c_str(), key);
                if (!text.empty())
                    table.emplace(source, text);
            }
    }
    Ini_Dispose(ini);
    return table;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits followed by "$" (an argument's position) at `at`: moved past and added to `taken`.
void take_position(const char *text, size_t &at, std::string &taken)
{
    size_t end = at;
    while (is_digit(text[end]))
        end++;
    if (end > at && text[end] == '$') {
        taken.append(text + at, end + 1 - at);
        at = end + 1;
    }
}

// A width or precision at `at`, moved past: one taken from the arguments is added to `taken` as
// `mark`, with its position.
void take_width(const char *text, size_t &at, std::string &taken, const char *mark)
{
    if (text[at] == '*') {
        taken += mark;
        take_position(text, ++at, taken);
    }
    while (is_digit(text[at]))
        at++;
}

// What each conversion of the text takes from the arguments, in order: its position, its widths
// and precisions taken from the arguments, its length modifier and its conversion character.
// False when one is a %n, which writes through its argument.
bool conversions_of(const char *text, std::vector<std::string> &out)
{
    for (size_t at = 0; text[at]; at++) {
        if (text[at] != '%')
            continue;
        if (text[at + 1] == '%') {
            at++;
            continue;
        }
        std::string taken;
        size_t i = at + 1;
        take_position(text, i, taken);
        while (text[i] && std::strchr("-+ #0'I", text[i]))
            i++;
        take_width(text, i, taken, "*");
        if (text[i] == '.')
            take_width(text, ++i, taken, ".*");
        while (text[i] && std::strchr("hlLqjzZt", text[i]))
            taken += text[i++];
        if (text[i] == 'n')
            return false;
        taken += text[i]; // a text that ends inside a conversion keeps its end as the character
        out.push_back(taken);
        if (!text[i])
            break;
        at = i;
    }
    return true;
}

void report_section_not_found()
{
    char path[PATH_SIZE], text[PATH_SIZE + 40];
    language_file_path(path);
    std::snprintf(text, sizeof text, translated_format("Language section not found at : %s"), path);
    report_language_error(text);
}

// The table of one section: every slot "NO DEF" until the first missing key. Null when memory
// runs out.
const char **build_table(IniText ini, const char *section)
{
    int items = Ini_NumberOfItems(ini, section);
    int slots = std::max(items, static_cast<int>(LABEL_TABLE_MIN_SLOTS));
    const char **table = new_label_table(slots);
    if (!table)
        return nullptr;
    for (int i = 0; i < slots; i++) {
        char key[16];
        std::snprintf(key, sizeof key, "%04d", i);
        char *text = nullptr;
        int found = Ini_GetStringCopy(ini, section, key, &text);
        if (found == 1) {
            table[i] = text;
            continue;
        }
        if (found < 0) { // the reader ran out of memory
            for (int j = 0; j < i; j++)
                std::free(const_cast<char *>(table[j]));
            std::free(table);
            return nullptr;
        }
        break;
    }
    return table;
}

enum LoadResult { LOADED, SECTION_MISSING, NO_MEMORY };

// The table of section `language`; null on failure, whose message has been shown and whose kind
// is in *result.
const char **load_section(int language, LoadResult *result)
{
    *result = NO_MEMORY;
    IniText ini = open_language_file();
    if (!ini) {
        report_language_error(translated("Not enough memory"));
        return nullptr;
    }
    char *section = nullptr;
    if (Ini_NthSectionName(ini, language, &section) != 1 || !section) {
        Ini_Dispose(ini);
        report_section_not_found();
        *result = SECTION_MISSING;
        return nullptr;
    }
    const char **built = build_table(ini, section);
    Ini_Dispose(ini);
    if (!built) {
        report_language_error(translated("Not enough memory"));
        return nullptr;
    }
    *result = LOADED;
    return built;
}

// True when the font values had to be cleared: the program must be restarted first.
bool font_check_clears_values()
{
    char font[FONT_NAME_SIZE];
    read_dialog_font(font);
    if (font[0] == '\0')
        return false;
    if (write_font_values(""))
        show_restart_request();
    else
        report_settings_not_saved();
    return true;
}

// The leading decimal number of a stored text (after blanks and a sign); 0 without digits.
int stored_number(const char *text)
{
    long n = std::strtol(text, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

// False when the store could not be written (a full disk); the failure has been reported.
bool store_language(int language)
{
    char path[LANGUAGE_KEY_SIZE], number[STORED_NUMBER_SIZE];
    language_key_path(path, sizeof path);
    std::snprintf(number, sizeof number, "%i", language);
    if (WT_RegWriteString(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME, number) == WT_REG_OK)
        return true;
    report_settings_not_saved();
    return false;
}

struct LanguageDialog {
    int panel, ring, ok, quit;
};

// Steps shared by both dialogs up to the filled ring, displayed.
LanguageDialog build_language_dialog(const char *title, const char *ok_label, const char *quit_label)
{
    char names[LANGUAGE_NAME_SLOTS][LANGUAGE_NAME_SIZE];
    int count = 0;
    Vexo_ObtenerIdiomas(names);
    Vexo_NumeroDeIdiomas(&count);

    // A window too narrow for its title would show it cut beside the title bar's buttons: it
    // grows to fit, and its controls stay in the middle.
    constexpr int kWidth = 220;
    int width = std::max(kWidth, ui_title_width(title));
    int shift = (width - kWidth) / 2;
    LanguageDialog d{};
    d.panel = NewPanel(0, title, VAL_AUTO_CENTER, VAL_AUTO_CENTER, 120, width);
    d.ring = NewCtrl(d.panel, CTRL_RING, "", 25, 35 + shift);
    d.ok = NewCtrl(d.panel, CTRL_COMMAND_BUTTON, ok_label, 80, 25 + shift);
    d.quit = NewCtrl(d.panel, CTRL_COMMAND_BUTTON, quit_label, 80, 120 + shift);
    SetCtrlAttribute(d.panel, d.ring, ATTR_WIDTH, 150);
    SetCtrlAttribute(d.panel, d.ok, ATTR_WIDTH, 75);
    SetCtrlAttribute(d.panel, d.quit, ATTR_WIDTH, 75);
    SetPanelAttribute(d.panel, ATTR_PANEL_600, 0);
    SetPanelAttribute(d.panel, ATTR_PANEL_599, 0);
    SetPanelAttribute(d.panel, ATTR_PANEL_601, 0);
    SetCtrlAttribute(d.panel, d.ring, ATTR_CTRL_700, 0);
    SetPanelAttribute(d.panel, ATTR_DEFAULT_CTRL, d.ok);
    // A window manager offers a close button and Alt+F4 on any titled window, whatever the panel
    // asks; those and Escape answer as the quit or cancel button does.
    SetPanelAttribute(d.panel, ATTR_CLOSE_CTRL, d.quit);
    DisplayPanel(d.panel);
    for (int i = 0; i < std::min(count, static_cast<int>(LANGUAGE_NAME_SLOTS)); i++)
        InsertListItem(d.panel, d.ring, -1, names[i], i + 1);
    language_dialog_panel = d.panel;
    language_dialog_ring = d.ring;
    language_dialog_ok = d.ok;
    language_dialog_quit = d.quit;
    return d;
}

const char *label_or_no_def(int number)
{
    return etiqueta ? etiqueta[number] : LABEL_NO_DEF;
}

struct Selector {
    int language;
    const char *title, *text;
};
const Selector kSelectors[] = {
    {1, "Advertencia!!!", "Reiniciar el programa para aplicar los cambios"},
    {2, "Warning!!!", "Please, Restart the software to apply the changes"},
    {3, "Warning!!!", "Bitte, Starten Sie die Software, um die Änderungen zu übernehmen"},
    {4, "Atenção!!!", "Por favor, Reinicie o software para aplicar as alterações"},
    {5, "Avvertenza!!!", "Per favore, Riavviare il software per applicare le modifiche"},
};

void change_language(const Selector &s)
{
    if (font_check_clears_values())
        return;
    if (!language_file_exists()) {
        report_file_not_found();
        return;
    }
    if (!language_file_readable())
        return;
    int unused = 0;
    Vexo_NumeroDeIdiomas(&unused);
    // A choice that was not stored would be gone at the restart the final message asks for.
    if (!store_language(s.language))
        return;
    LoadResult result = LOADED;
    const char **table = load_section(s.language, &result);
    if (result == SECTION_MISSING)
        return;
    // Short of memory the current table stays, but the stored number takes effect at the next
    // start all the same, as the final message says.
    if (table) {
        etiqueta = table;
        use_text_language(s.language);
    }
    MessagePopup(s.title, s.text);
}

} // namespace

const char *translated(const char *text)
{
    if (!text || !chosen_texts)
        return text;
    auto found = chosen_texts->find(text);
    return found == chosen_texts->end() ? text : found->second.c_str();
}

bool same_conversions(const char *format, const char *translation)
{
    std::vector<std::string> wanted, found;
    return format && translation && conversions_of(format, wanted) && conversions_of(translation, found) &&
           wanted == found;
}

const char *translated_format(const char *format)
{
    const char *text = translated(format);
    return text == format || same_conversions(format, text) ? text : format;
}

void use_text_language(int language)
{
    std::string locale;
    text_tables().push_back(read_text_table(language, locale));
    chosen_texts = &text_tables().back();
    ui_set_language(locale.c_str(), translated);
    // The serial layer fills some of its texts as formats.
    rs232_set_text_lookup(translated_format);
}

void language_key_path(char path[], unsigned size)
{
    std::snprintf(path, size, "SOFTWARE\\%s\\Language", NOMBRE_PROGRAMA);
}

void read_dialog_font(char font[301])
{
    unsigned size = 0;
    if (WT_RegReadString(WT_KEY_HKLM, ENGINE_FONT_KEY, "DialogFontName", reinterpret_cast<unsigned char *>(font),
                         FONT_NAME_SIZE, &size) != WT_REG_OK)
        font[0] = '\0';
}

bool write_font_values(const char *font)
{
    bool written = true;
    for (const char *name : kFontValueNames)
        written = WT_RegWriteString(WT_KEY_HKLM, ENGINE_FONT_KEY, name, font) == WT_REG_OK && written;
    return written;
}

void report_settings_not_saved(void)
{
    char text[PATH_SIZE + 48];
    if (const char *folder = wt_config_dir())
        std::snprintf(text, sizeof text, translated_format("Could not save the settings in %s"), folder);
    else
        std::snprintf(text, sizeof text, "%s", translated("Could not save the settings: no settings folder may be used"));
    report_language_error(text);
}

void show_restart_request(void)
{
    MessagePopup(translated("Restart"), translated("You must restart your software\nto apply language configuration"));
}

void report_language_error(const char *text)
{
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    MessagePopup(translated("Error"), text);
}

const char **new_label_table(int slots)
{
    auto table = static_cast<const char **>(std::malloc(sizeof(const char *) * static_cast<size_t>(slots)));
    if (table)
        std::fill(table, table + slots, LABEL_NO_DEF);
    return table;
}

void set_language_folder_for_tests(const char *folder)
{
    test_folder = folder;
}

int Vexo_NumeroDeIdiomas(int *count)
{
    IniText ini = open_language_file();
    *count = ini ? Ini_NumberOfSections(ini) : 0;
    if (ini)
        Ini_Dispose(ini);
    return 0;
}

int Vexo_ObtenerIdiomas(char names[LANGUAGE_NAME_SLOTS][LANGUAGE_NAME_SIZE])
{
    for (int i = 0; i < LANGUAGE_NAME_SLOTS; i++)
        names[i][0] = '\0';
    IniText ini = open_language_file();
    if (!ini)
        return 0;
    int count = std::min(Ini_NumberOfSections(ini), static_cast<int>(LANGUAGE_NAME_SLOTS));
    for (int i = 0; i < count; i++) {
        char *name = nullptr;
        if (Ini_NthSectionName(ini, i + 1, &name) == 1 && name)
            std::snprintf(names[i], LANGUAGE_NAME_SIZE, "%s", name);
    }
    Ini_Dispose(ini);
    return 0;
}

int Vexo_SeleccionarIdioma(int *language)
{
    LanguageDialog d = build_language_dialog("Idioma / Language", "OK", "Quit");
    InstallCtrlCallback(d.panel, d.ok, AceptarIdioma, nullptr);
    InstallCtrlCallback(d.panel, d.quit, Salir_de_Instalacion, nullptr);
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    DisplayPanel(d.panel);
    *language = RunUserInterface();
    return *language;
}

int AceptarIdioma(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int value = 0;
    GetCtrlVal(panel, language_dialog_ring, &value);
    DiscardPanel(panel);
    QuitUserInterface(value);
    return 0;
}

int Salir_de_Instalacion(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        QuitUserInterface(-1);
    return 0;
}

int Vexo_Modificar_Idioma_Seleccionado(void)
{
    LanguageDialog d = build_language_dialog(label_or_no_def(LABEL_LANGUAGE), label_or_no_def(LABEL_ACCEPT),
                                             label_or_no_def(LABEL_CANCEL));
    InstallPopup(d.panel);
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    int value = -1;
    for (;;) {
        int panel = 0, control = 0;
        int event = GetUserEvent(VAL_WAIT, &panel, &control);
        if (event < 0) // no event loop to wait in
            break;
        if (event != EVENT_COMMIT || panel != d.panel)
            continue;
        if (control == d.quit)
            break;
        if (control == d.ok) {
            GetCtrlVal(d.panel, d.ring, &value);
            break;
        }
    }
    RemovePopup(0);
    DiscardPanel(d.panel);
    return value;
}

// The built-in Russian table (also left in `etiqueta`), or null when the program must end: on the
// first run the font values are set to a Cyrillic font and a restart is asked for, since the
// Cyrillic texts need that font and it only takes effect after a restart.
static const char **russian_label_table(void)
{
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
        report_language_error(translated("Not enough memory"));
        return nullptr;
    }
    fill_russian_labels(table);
    etiqueta = table;
    return table;
}

const char **Vexo_AsignarIdioma(void)
{
    if (VEXO_Idioma_RUSO == 1)
        return russian_label_table();
    if (font_check_clears_values())
        return nullptr;
    if (!language_file_exists()) {
        report_file_not_found();
        return nullptr;
    }
    if (!language_file_readable())
        return nullptr;
    int count = 0;
    Vexo_NumeroDeIdiomas(&count);
    if (count == 0) {
        // Nothing to choose among: an empty dialog's OK would replace the stored choice.
        report_section_not_found();
        return nullptr;
    }

    char path[LANGUAGE_KEY_SIZE], stored[STORED_NUMBER_SIZE];
    language_key_path(path, sizeof path);
    unsigned size = 0;
    int status = WT_RegReadString(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME, reinterpret_cast<unsigned char *>(stored),
                                  sizeof stored, &size);
    int language = status == WT_REG_OK ? stored_number(stored) : 0;
    const bool ask = status != WT_REG_OK || language < 1 || language > count;
    // Quit, or a dialog whose loop could not run at all.
    if (ask && Vexo_SeleccionarIdioma(&language) < 0)
        return nullptr;
    // The texts take the language before the choice is stored, so that a failure to store it is
    // told in the language chosen.
    use_text_language(language);
    // Unstored, the choice still serves this run; the next start asks again.
    if (ask)
        store_language(language);

    LoadResult result = LOADED;
    const char **table = load_section(language, &result);
    if (!table)
        return nullptr;
    etiqueta = table;
    return table;
}

void KLV6400_Selecciona_Idioma_ESP(void) { change_language(kSelectors[0]); }
void KLV6400_Selecciona_Idioma_ENG(void) { change_language(kSelectors[1]); }
void KLV6400_Selecciona_Idioma_ALE(void) { change_language(kSelectors[2]); }
void KLV6400_Selecciona_Idioma_POR(void) { change_language(kSelectors[3]); }
void KLV6400_Selecciona_Idioma_ITA(void) { change_language(kSelectors[4]); }
void BXN9_Selecciona_Idioma_ESP(void) { change_language(kSelectors[0]); }
void BXN9_Selecciona_Idioma_ENG(void) { change_language(kSelectors[1]); }
void BXN9_Selecciona_Idioma_ALE(void) { change_language(kSelectors[2]); }
void BXN9_Selecciona_Idioma_POR(void) { change_language(kSelectors[3]); }
void BXN9_Selecciona_Idioma_ITA(void) { change_language(kSelectors[4]); }
