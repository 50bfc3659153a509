/*
 * Runs the password popups and keeps the stored password in the settings store. Each public
 * operation first asks read_stored whether a value exists, then calls ask, which builds the panel
 * through BuildPASSWORD, adds one to three entries, waits for the ending control and copies the
 * typed texts into a Typed record. The caller checks them with matches or writes a new hash with
 * store, then wipes the record. The panel and control handles sit in the Password_* globals only
 * while a dialog is open and are reset to 0 afterwards. A stored value starting with '$' is
 * checked as a hash, and one made only of digits and minus signs is compared with
 * password_legacy_form's output.
 */
#include "services/password.h"

#include "platform/pwctrl/pwctrl.h"
#include "platform/pwctrl/pwhash.h"
#include "platform/ui/userint.h"
#include "platform/wintools/wintools.h"
#include "services/idioma.h"
#include "services/programa.h"

#include <cstdio>
#include <cstring>

int Password_Panel = 0;
int Password_Boton_Aceptar = 0;
int Password_Boton_Cancelar = 0;
int Password_Entrada[3] = {0, 0, 0};

namespace {

// Room for PASSWORD_MAX_CHARS characters and the NUL.
constexpr int TYPED_SIZE = PASSWORD_MAX_CHARS + 1;
// Each character becomes at most four characters in the earlier form. Index 0 of 127 gives "127",
// and -128 at index 98 gives "-226", so 99 characters need 396 bytes plus the NUL.
constexpr int LEGACY_SIZE = 4 * PASSWORD_MAX_CHARS + 1;

// What the user typed into a dialog's entries; wiped once used.
struct Typed {
    char entry[3][TYPED_SIZE];
    bool cancelled;
};

void key_path(char path[], size_t size)
{
    snprintf(path, size, "SOFTWARE\\%s", NOMBRE_PROGRAMA);
}

// Only a value never stored (or emptied by a removal) means "no password"; one that is there but
// cannot be read (too long, a damaged line in the store) stands for a password nobody can match.
enum class Stored { None, Set, Unreadable };

// A successful read of an empty text counts as no password, which is how a removal (an empty
// write) reads back. Any status other than a missing key or value gives Unreadable, with the
// buffer emptied.
Stored read_stored(char stored[PASSWORD_STORED_SIZE])
{
    char key[128];
    key_path(key, sizeof key);
    unsigned size = 0;
    stored[0] = '\0';
    int status = WT_RegReadString(WT_KEY_HKLM, key, PASSWORD_VALUE_NAME, reinterpret_cast<unsigned char *>(stored),
                                  PASSWORD_STORED_SIZE, &size);
    if (status == WT_REG_OK)
        return stored[0] ? Stored::Set : Stored::None;
    stored[0] = '\0';
    return status == WT_REG_VALUE_MISSING || status == WT_REG_KEY_MISSING ? Stored::None : Stored::Unreadable;
}

bool write_stored(const char *text)
{
    char key[128];
    key_path(key, sizeof key);
    return WT_RegWriteString(WT_KEY_HKLM, key, PASSWORD_VALUE_NAME, text) >= 0;
}

// The empty text is not in the earlier form. Otherwise every character must be a digit or '-', the
// only characters password_legacy_form produces.
bool is_legacy(const char *stored)
{
    return stored[0] && strspn(stored, "0123456789-") == strlen(stored);
}

// The hash is wiped whether making or writing it failed; false on either failure.
bool store(const char *password)
{
    char hash[PWHASH_TEXT_SIZE];
    bool ok = pwhash_make(password, hash, sizeof hash) == 0 && write_stored(hash);
    pwhash_wipe(hash, sizeof hash);
    return ok;
}

// A match against the earlier stored form replaces it with a hash at once.
bool matches(const char *typed)
{
    char stored[PASSWORD_STORED_SIZE];
    if (read_stored(stored) != Stored::Set)
        return false;
    // A value starting with '$' goes to pwhash_check as a hash. A value that is neither that nor
    // all digits and minus signs matches nothing.
    if (stored[0] == '$')
        return pwhash_check(stored, typed);
    if (!is_legacy(stored))
        return false;
    char legacy[LEGACY_SIZE];
    password_legacy_form(typed, legacy);
    bool same = pwhash_equal_texts(legacy, stored);
    pwhash_wipe(legacy, sizeof legacy);
    // The answer is the comparison's alone, whether or not the hash replacing the earlier form was
    // written.
    if (same)
        store(typed);
    return same;
}

void show_wrong_password()
{
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    MessagePopup(etiqueta[LABEL_ERROR], etiqueta[LABEL_WRONG_PASSWORD]);
}

// Builds the dialog with its entries (labels in order, 1 to 3 of them), waits for the ending
// control or the cancel button and hands back what was typed. The check and the removal end
// with Enter in their one entry, never with the commit the entry makes when it loses the focus
// (as it does to a press of cancel, before the button acts on its release); the others with
// the accept button.
void ask(const int labels[], int count, Typed *typed)
{
    memset(typed, 0, sizeof *typed);
    // Stays cancelled until an ending control is seen, so a failed build or a failed event wait
    // reports a cancel.
    typed->cancelled = true;
    SetMouseCursor(VAL_BUSY_CURSOR);
    int panel = BuildPASSWORD(0);
    if (panel < 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        return;
    }
    static const int tops[3] = {30, 80, 130};
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
        // The loop stops at the first entry that could not be made or sized, leaving ok false and
        // the dialog unshown.
        Password_Entrada[i] = PasswordCtrl_Create(panel, etiqueta[labels[i]], tops[i], 30);
        ok = Password_Entrada[i] > 0 && SetCtrlAttribute(panel, Password_Entrada[i], ATTR_WIDTH, 100) >= 0;
    }
    bool single = count == 1;
    // With one entry the accept button is removed and its handle cleared, so Enter in the entry is
    // the only ending besides cancel.
    if (ok && single) {
        ok = DiscardCtrl(panel, Password_Boton_Aceptar) >= 0;
        Password_Boton_Aceptar = 0;
    }
    // The height is 30 plus 50 per entry: 80 for the check, 180 for the change.
    ok = ok && SetPanelAttribute(panel, ATTR_HEIGHT, 30 + 50 * count) >= 0 &&
         SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER) >= 0 &&
         SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER) >= 0 && InstallPopup(panel) >= 0;
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    if (ok) {
        SetActiveCtrl(panel, Password_Entrada[0]);
        int ending = single ? Password_Entrada[0] : Password_Boton_Aceptar;
        int p = 0, c = 0;
        for (;;) {
            if (GetUserEvent(VAL_WAIT, &p, &c) < 0)
                break;
            // Skips the commit a lost focus makes, so a press of cancel, which takes the focus
            // first, is not read as Enter.
            if (p == panel && c == ending && single && ui_last_user_event_cause() == UI_COMMIT_FOCUS_LOST)
                continue;
            if (p == panel && (c == Password_Boton_Cancelar || c == ending)) {
                typed->cancelled = c == Password_Boton_Cancelar;
                break;
            }
        }
        // Read even on cancel, since every caller wipes the whole record either way.
        for (int i = 0; i < count; ++i)
            PasswordCtrl_GetAttribute(panel, Password_Entrada[i], ATTR_PASSWORD_VAL, typed->entry[i]);
        // A press of cancel that came with the Enter still cancels.
        if (single && !typed->cancelled && GetUserEvent(VAL_NO_WAIT, &p, &c) == EVENT_COMMIT && p == panel &&
            c == Password_Boton_Cancelar)
            typed->cancelled = true;
        RemovePopup(0);
    }
    DiscardPanel(panel);
    // BuildPASSWORD set these; clearing them marks that no dialog is in progress.
    Password_Panel = Password_Boton_Aceptar = Password_Boton_Cancelar = 0;
    memset(Password_Entrada, 0, sizeof Password_Entrada);
}

const int CHECK_LABELS[] = {LABEL_PASSWORD};
const int NEW_LABELS[] = {LABEL_PASSWORD, LABEL_REPEAT_PASSWORD};
const int CHANGE_LABELS[] = {LABEL_PASSWORD, LABEL_NEW_PASSWORD, LABEL_REPEAT_PASSWORD};

// The check and the removal share their dialog: 1 matching, 0 wrong (told), -1 cancelled.
int ask_and_check()
{
    Typed typed;
    ask(CHECK_LABELS, 1, &typed);
    int result = -1;
    if (!typed.cancelled) {
        SetMouseCursor(VAL_BUSY_CURSOR);
        result = matches(typed.entry[0]) ? 1 : 0;
        SetMouseCursor(VAL_DEFAULT_CURSOR);
    }
    // Wiped before the wrong-password popup, so the typed text is not kept while that popup waits.
    pwhash_wipe(&typed, sizeof typed);
    if (result == 0)
        show_wrong_password();
    return result;
}

} // namespace

void password_legacy_form(const char *password, char out[])
{
    out[0] = '\0';
    // Only the first 99 characters count.
    size_t n = strnlen(password, PASSWORD_MAX_CHARS);
    char *end = out;
    // Walks the password backwards, writing each signed character value minus its index as at
    // least three digits. For "ab": 98-1 gives "097", then 97-0 gives "097", so the result is
    // "097097".
    for (size_t i = n; i-- > 0;)
        end += snprintf(end, 5, "%03d", static_cast<signed char>(password[i]) - static_cast<int>(i));
}

int BuildPASSWORD(int panel_padre)
{
    int panel = NewPanel(panel_padre, etiqueta[LABEL_PASSWORD], 31, 119, 300, 300);
    if (panel < 0)
        return panel;
    int status = 0;
    // Keeps the first negative status and passes each result through. A failed NewCtrl therefore
    // leaves its negative value in the button handle until the discard below clears it.
    auto step = [&status](int result) {
        if (status >= 0 && result < 0)
            status = result;
        return result;
    };
    step(SetPanelAttribute(panel, ATTR_CAN_MINIMIZE, 0));
    step(SetPanelAttribute(panel, ATTR_CAN_MAXIMIZE, 0));
    Password_Boton_Aceptar = step(NewCtrl(panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_ACCEPT], 70, 200));
    Password_Boton_Cancelar = step(NewCtrl(panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_EXIT], 25, 200));
    const int buttons[] = {Password_Boton_Aceptar, Password_Boton_Cancelar};
    for (int button : buttons) {
        if (status < 0)
            break;
        step(SetCtrlAttribute(panel, button, ATTR_WIDTH, 75));
        step(SetCtrlAttribute(panel, button, ATTR_HEIGHT, 30));
    }
    if (status >= 0)
        step(SetPanelAttribute(panel, ATTR_CLOSE_CTRL, Password_Boton_Cancelar));

    int ajuste = 0;
    // Scaling runs only when the system reports an adjustment other than -1 or 0.
    if (status >= 0 && GetSystemAttribute(ATTR_RESOLUTION_ADJUSTMENT, &ajuste) >= 0 && ajuste != -1 && ajuste != 0) {
        int alto = 0, ancho = 0;
        step(GetScreenSize(&alto, &ancho));
        // Worked case: a height of 1144 with adjustment 50 gives v = 0.01 × (1144/572 − 1) × 50 +
        // 1 = 1.5, so the 300-high panel becomes 450.
        float v = 0.01f * (static_cast<float>(alto) / 572.0f - 1.0f) * static_cast<float>(ajuste) + 1.0f;
        float h = 0.01f * (static_cast<float>(ancho) / 800.0f - 1.0f) * static_cast<float>(ajuste) + 1.0f;
        step(SetPanelAttribute(panel, ATTR_SCALE_CONTENTS_ON_RESIZE, 1));
        step(SetPanelAttribute(panel, ATTR_HEIGHT, static_cast<int>(300 * v)));
        step(SetPanelAttribute(panel, ATTR_WIDTH, static_cast<int>(300 * h)));
        step(SetPanelAttribute(panel, ATTR_TOP, static_cast<int>(31 * v)));
        step(SetPanelAttribute(panel, ATTR_LEFT, static_cast<int>(119 * h)));
    }
    // The panel is recentred after scaling, and content scaling is switched off so the height ask
    // sets later leaves the controls' size alone.
    if (status >= 0) {
        step(SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER));
        step(SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER));
        step(SetPanelAttribute(panel, ATTR_SCALE_CONTENTS_ON_RESIZE, 0));
    }
    if (status < 0) {
        DiscardPanel(panel);
        Password_Boton_Aceptar = Password_Boton_Cancelar = 0;
        return status;
    }
    Password_Panel = panel;
    return panel;
}

int Vexo_GEN_Existe_Password(void)
{
    char stored[PASSWORD_STORED_SIZE];
    // Unreadable counts as set, so every operation then acts as if a password exists that nothing
    // matches.
    return read_stored(stored) != Stored::None ? 1 : 0;
}

int Vexo_GEN_Verificar_Password(void)
{
    if (!Vexo_GEN_Existe_Password())
        return 0;
    // Wrong and cancelled both give -1; only the wrong case has shown a message.
    return ask_and_check() == 1 ? 0 : -1;
}

int Vexo_GEN_Eliminar_Password(void)
{
    if (!Vexo_GEN_Existe_Password())
        return 0;
    if (ask_and_check() != 1)
        return -1;
    // An empty value is what read_stored reports as no password.
    return write_stored("") ? 1 : -1;
}

int Vexo_GEN_Annadir_Password(void)
{
    if (Vexo_GEN_Existe_Password())
        return -1;
    Typed typed;
    ask(NEW_LABELS, 2, &typed);
    int result = 0;
    if (!typed.cancelled) {
        // An empty entry or a mismatch shows the wrong-password message and leaves the result at
        // 0.
        if (!typed.entry[0][0] || !typed.entry[1][0] || strcmp(typed.entry[0], typed.entry[1]) != 0) {
            show_wrong_password();
        } else {
            SetMouseCursor(VAL_BUSY_CURSOR);
            result = store(typed.entry[0]) ? 1 : 0;
            SetMouseCursor(VAL_DEFAULT_CURSOR);
        }
    }
    pwhash_wipe(&typed, sizeof typed);
    return result;
}

int Vexo_GEN_Modificar_Password(void)
{
    if (!Vexo_GEN_Existe_Password())
        return 0;
    Typed typed;
    ask(CHANGE_LABELS, 3, &typed);
    int result = -1;
    if (!typed.cancelled) {
        const char *actual = typed.entry[0], *nueva = typed.entry[1], *repetida = typed.entry[2];
        SetMouseCursor(VAL_BUSY_CURSOR);
        // The new entries are compared before the current password is checked. A legacy match
        // inside matches may rewrite the store just before store(nueva) replaces it.
        bool ok = nueva[0] && repetida[0] && strcmp(nueva, repetida) == 0 && matches(actual);
        if (ok)
            result = store(nueva) ? 1 : -1;
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        if (!ok)
            show_wrong_password();
    }
    pwhash_wipe(&typed, sizeof typed);
    return result;
}
