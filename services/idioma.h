#pragma once
// The label table and the choice of language.
//
// Every text a user reads on the captioned panels, in the confirmation questions and in the
// link-error messages comes from `etiqueta`, indexed by a fixed label number. The table is built
// at start-up from one section of the language file (the section number is kept in the settings
// store) and built anew when the user picks a language from the menu.

// The label table: at least LABEL_TABLE_MIN_SLOTS slots, every one a text ("NO DEF" where the
// language file gave none). Null until the first table is built; tables are never freed.
extern const char **etiqueta;

// 1 selects the built-in Russian table at start-up instead of the language file. Nothing in the
// program sets it.
extern int VEXO_Idioma_RUSO;

enum {
    LABEL_TABLE_MIN_SLOTS = 500,
    LANGUAGE_NAME_SLOTS = 20,
    LANGUAGE_NAME_SIZE = 100,
};
#define LABEL_NO_DEF "NO DEF"

// Label numbers the program reads, by meaning.
enum {
    LABEL_CONFIGURATION = 1,
    LABEL_DATA_CAPTURE = 2,
    LABEL_EXIT = 5,
    LABEL_IDENTITY = 7, // the instrument's slave address
    LABEL_TYPE = 8,
    LABEL_ACCEPT = 10,
    LABEL_VOLTAGE = 12,
    LABEL_CURRENT = 13,
    LABEL_FREQUENCY = 14,
    LABEL_ENERGY = 15, // also the title of the clear questions
    LABEL_PORT = 17,
    LABEL_INFORMATION = 18, // also the About box's title
    LABEL_ERROR = 21,
    LABEL_COM_PORT_ERROR = 22,
    LABEL_PORT_WRITE_ERROR = 23,
    LABEL_NO_ANSWER = 24,
    LABEL_CRC_ERROR = 25,
    LABEL_VALUE = 11,
    LABEL_CLOCK = 44,
    LABEL_DATE = 45,
    LABEL_TIME = 46,
    LABEL_CLOSE = 65,
    LABEL_EXPORT = 67,
    LABEL_STOP = 69,
    LABEL_INSTRUMENT = 70,
    LABEL_PULSES = 72,
    LABEL_INPUT = 73,
    LABEL_OUTPUT = 74,
    LABEL_ALARMS = 77,
    LABEL_RESET_COUNTERS_QUESTION = 85,
    LABEL_CANCEL = 86,
    LABEL_PHASE = 88,
    LABEL_TARIFFS = 92,
    LABEL_CO2_EMISSIONS = 97,
    LABEL_SLIDING_WINDOW = 104,
    LABEL_FIXED_WINDOW = 105,
    LABEL_WAVEFORM = 108,
    LABEL_GRAPH = 109,
    LABEL_EVENTS = 124,
    LABEL_EVENT_RECORD = 125,
    LABEL_DOWNLOAD = 127,
    LABEL_MODEM = 138,
    LABEL_TIMEOUT_ERROR = 139,
    LABEL_MODEM_NOT_FOUND = 140,
    LABEL_SEARCHING_MODEM = 141,
    LABEL_MODEM_FOUND = 142,
    LABEL_DIALLING = 143,
    LABEL_CONNECTING = 144,
    LABEL_NUMBER_BUSY = 145,
    LABEL_NO_ANSWER_FROM_MODEM = 146,
    LABEL_NO_DIAL_TONE = 147,
    LABEL_NO_CARRIER = 148,
    LABEL_CANNOT_CONNECT_MODEM = 149,
    LABEL_CONTINUE_QUESTION = 151,
    LABEL_DATABASE_CONNECT_ERROR = 163,
    LABEL_TOTAL = 166,
    LABEL_PASSWORD = 211,
    LABEL_REPEAT_PASSWORD = 212,
    LABEL_NEW_PASSWORD = 213,
    LABEL_WRONG_PASSWORD = 214,
    LABEL_RECORDED = 218, // the event records
    LABEL_HANG_UP = 224,
    LABEL_BAUDS = 225,
    LABEL_SPEED_NOT_POSSIBLE = 226,
    LABEL_MODEL = 231,
    LABEL_INTERVAL = 237,
    LABEL_VALIDATE = 247,
    LABEL_MAXIMA_MINIMA = 250,
    LABEL_MAXIMETER = 252,
    LABEL_RESET = 253,
    LABEL_PRESENT = 258,   // the current period
    LABEL_TIME_ZONE = 259, // tariff time band
    LABEL_MONTH = 270,
    LABEL_TCP_SERVER_REGISTER_ERROR = 272,
    LABEL_TCP_SERVER_CONNECT_ERROR = 273,
    LABEL_TCP_CLIENT_CONNECTED = 274,
    LABEL_TCP_CLIENT_DISCONNECTED = 275,
    LABEL_TCP_SERVER_DISCONNECTED = 276,
    LABEL_SERVER = 277,
    LABEL_ENTER_SERVER_IP = 280,
    LABEL_CLIENT = 282,
    LABEL_STATE = 300,
    LABEL_OPEN = 301, // a relay's state
    LABEL_CLOSED = 302,
    LABEL_ON = 303,
    LABEL_OFF = 304,
    LABEL_MAXIMUM_DEMAND = 319,
    LABEL_PREVIOUS = 320,
    LABEL_EXPORT_TO_EXCEL = 329,
    LABEL_LANGUAGE = 341,
    LABEL_SEARCH_DATABASE = 367,
    // From here on the texts exist only in the language file.
    LABEL_SERVER_CLIENT_SWITCH = 381, // XK11, XK12 and XK13 panels
    LABEL_TCP_PORT = 393,
    LABEL_HOUR_COUNTER = 394,
    LABEL_ENERGY_PANEL_TEXT = 400, // control 25; BXN9 control 32
    LABEL_QUALITY = 402,
    LABEL_HARMONICS = 403,
    LABEL_MODULES = 404,
    LABEL_VERSIONS = 405,
    LABEL_MODE = 406,
    LABEL_QUALITY_CONTROL17_TEXT = 407,
    LABEL_QUALITY_CONTROL16_TEXT = 408,
    LABEL_QUALITY_CONTROL19_TEXT = 409,
    LABEL_BXN9_ENERGY_PANEL_TEXT = 410, // control 34; choice 2 of the XK6, XK7, XK9 input rings
    LABEL_XK11_CONTROL23_IP = 411,      // formed with "IP %s"
    LABEL_XK11_CONTROL27_IP = 412,      // formed with "IP %s"
    LABEL_XK11_CONTROL19 = 413,
    LABEL_XK12_RING17_ITEM0 = 414, // items 1 and 2 follow
    LABEL_XK12_CONTROL15 = 417,
    LABEL_XK13_CONTROL22 = 418,
    LABEL_XK13_CONTROL21 = 419,
    LABEL_XK13_CONTROLS_13_12_11 = 420, // formed with "%s #1", "%s #2", "%s #3"
    LABEL_XK13_CONTROL23 = 421,         // then controls 20, 19, 18, 17, 16, 15 up to 427
    LABEL_TARIFF_COST_CHOICE = 428,     // formed with "%s 1" and "%s 2"
    LABEL_TARIFF_COST_RING115 = 429,    // one label per ring, down to ring 104 at 440
    LABEL_TARIFF_COST_RING104 = 440,
    LABEL_TARIFF_COST_PANEL_TEXT = 441, // control 116
    LABEL_ENERGY_PANEL_TEXT2 = 442,     // control 27
    LABEL_QUALITY_CONTROL22 = 443,
    LABEL_QUALITY_CONTROL21 = 444,
    LABEL_MODULES_VOLTS_AMPS = 445, // formed with "%s (V)" and "%s (A)"
    LABEL_HIGHEST_READ = 445,
};

// Start-up: font check, language file, stored language number or the language dialog. The new
// table (also left in `etiqueta`), or null when the program must end.
const char **Vexo_AsignarIdioma(void);

// Menu language changes to sections 1 to 5; each ends asking for a restart.
void KLV6400_Selecciona_Idioma_ESP(void);
void KLV6400_Selecciona_Idioma_ENG(void);
void KLV6400_Selecciona_Idioma_ALE(void);
void KLV6400_Selecciona_Idioma_POR(void);
void KLV6400_Selecciona_Idioma_ITA(void);
void BXN9_Selecciona_Idioma_ESP(void);
void BXN9_Selecciona_Idioma_ENG(void);
void BXN9_Selecciona_Idioma_ALE(void);
void BXN9_Selecciona_Idioma_POR(void);
void BXN9_Selecciona_Idioma_ITA(void);

// 0; the number of sections of the language file in *count.
int Vexo_NumeroDeIdiomas(int *count);
// 0; the names of sections 1, 2, ... in slots 0, 1, ... (at most 20, cut to 99 characters).
int Vexo_ObtenerIdiomas(char names[LANGUAGE_NAME_SLOTS][LANGUAGE_NAME_SIZE]);
// The start-up language dialog: the chosen section number, or -1 for Quit (also in *language).
int Vexo_SeleccionarIdioma(int *language);
int AceptarIdioma(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int Salir_de_Instalacion(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
// The panel and controls of the language dialog last built (the start-up dialog's callbacks read
// its ring; for the popup variant, quit is the cancel button).
extern int language_dialog_panel, language_dialog_ring, language_dialog_ok, language_dialog_quit;
// The language dialog as a modal popup over the running program: the chosen section number, or
// -1 for cancel. Stores nothing.
int Vexo_Modificar_Idioma_Seleccionado(void);

// The settings key of the stored language number ("SOFTWARE\<program>\Language"), and its value.
#define LANGUAGE_VALUE_NAME "Language"
void language_key_path(char path[], unsigned size);

// The run-time engine's font values: a set dialog font means they must be cleared and the program
// restarted. The dialog font, "" when the value is missing (buffer of 301 bytes).
#define ENGINE_FONT_KEY "SOFTWARE\\National Instruments\\CVI Run-Time Engine\\cvirte"
void read_dialog_font(char font[301]);
// Writes the text to the five font values, in their fixed order; false when one was not written.
bool write_font_values(const char *font);
// "Error" popup: the settings store could not be written (a full disk), so a restart would not
// bring the change.
void report_settings_not_saved(void);
void show_restart_request(void);
// "Error" popup with the default cursor back.
void report_language_error(const char *text);
// A table of `slots` texts, each "NO DEF"; null when memory runs out.
const char **new_label_table(int slots);

// The program's own texts (those of the resource files and of its own messages) in the chosen
// language, from the text table beside the language file ("texts.ini": one section per language
// in the language file's order, items numbered as there, an item's "\n" a line break, and the
// locale of Qt's translations under "locale"). The chosen language's text of the item whose text
// in some section (the English one first) is `text`; `text` itself where the table has none or no
// language is chosen yet. Each text lasts to the end of the program.
const char *translated(const char *text);
// The chosen language's text of a message's format (a text given to snprintf with arguments):
// its translation only where that takes the arguments `format` takes (see same_conversions), else
// `format` itself, for which the caller's arguments were written.
const char *translated_format(const char *format);
// True when `translation` takes the same arguments as `format`: the same conversions in the same
// order, each with the same conversion character, length modifier, widths or precisions taken
// from the arguments and argument positions, and neither holds a %n. Flags, and widths and
// precisions written as digits, may differ; "%%" is no conversion.
bool same_conversions(const char *format, const char *translation);
// Makes section `language` of the text table the one `translated` reads, and tells the user
// interface (Qt's own texts, the resource files' texts of panels loaded from now on) and the
// serial ports' layer (its failures' texts).
void use_text_language(int language);
#define TEXT_TABLE_FILE "texts.ini"
#define TEXT_TABLE_ENGLISH_SECTION 2

// Tests point the language file at a folder of their own; null returns to the program's folder.
void set_language_folder_for_tests(const char *folder);
