/*
 * Builds small dialogs in code, each asking for one value and then blocking in its own
 * RunUserInterface loop until a callback ends it. new_dialog makes the shared panel and its accept
 * button, and new_number_entry adds the integer entry; each public function adds its own parts and
 * then runs the loop. Each accept callback reads the entry through the file-level globals, checks
 * the value, discards the panel and clears the globals. It then passes the value to
 * QuitUserInterface, which becomes RunUserInterface's return value. The globals describe one
 * dialog at a time, so dialogs must not be nested.
 */
#include "services/dialogos.h"

#include "platform/ui/userint.h"
#include "services/idioma.h"

#include <cstdio>

int Dialogo_Panel = 0;
int Dialogo_Control = 0;
int Dialogo_Boton_Aceptar = 0;
int Dialogo_Minimo = 0;
int Dialogo_Maximo = 0;

namespace {

// Cancelling is told apart from the number itself, so that every number in the range can be
// accepted.
bool Numero_Cancelado = false;

void forget_dialog()
{
    // Only the handles are cleared; the bounds stay as they are, because only the number dialog
    // sets and reads them.
    Dialogo_Panel = Dialogo_Control = Dialogo_Boton_Aceptar = 0;
}

// The panel every dialog shares: 120 by 150, centred, neither minimised nor maximised, with its
// accept button; the entry control is added by the caller. The panel, or a negative code.
int new_dialog(int parent, const char *title, bool closeBox)
{
    int panel = NewPanel(parent, title, 0, 0, 120, 150);
    if (panel < 0)
        return panel;
    int accept = NewCtrl(panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_ACCEPT], 80, 35);
    // Any failed setting discards the panel. A failed NewCtrl keeps its own error code, and every
    // other failure reports UIE_INVALID_VALUE.
    if (accept < 0 || SetCtrlAttribute(panel, accept, ATTR_WIDTH, 75) < 0 ||
        SetPanelAttribute(panel, ATTR_CAN_MINIMIZE, 0) < 0 || SetPanelAttribute(panel, ATTR_CAN_MAXIMIZE, 0) < 0 ||
        SetPanelAttribute(panel, ATTR_CLOSE_ITEM_VISIBLE, closeBox ? 1 : 0) < 0 ||
        SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER) < 0 ||
        SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER) < 0) {
        DiscardPanel(panel);
        return accept < 0 ? accept : UIE_INVALID_VALUE;
    }
    // The handles are recorded only once the panel is complete, so a failed build leaves the
    // globals untouched.
    Dialogo_Panel = panel;
    Dialogo_Boton_Aceptar = accept;
    return panel;
}

// The whole-number entry of the number and address dialogs; committing it accepts too.
int new_number_entry(int panel, int initial, CtrlCallbackPtr accept)
{
    int entry = NewCtrl(panel, CTRL_NUMERIC, "", 25, 35);
    if (entry < 0)
        return entry;
    int status = SetCtrlAttribute(panel, entry, ATTR_DATA_TYPE, VAL_INTEGER);
    // The control's bounds span the whole int range so that it never clamps a value itself; the
    // range check is left to each accept callback.
    const int settings[][2] = {{ATTR_WIDTH, 75},
                               {ATTR_MIN_VALUE, -2147483647 - 1},
                               {ATTR_MAX_VALUE, 2147483647},
                               {ATTR_CTRL_737, 0},
                               {ATTR_CTRL_710, 1},
                               {ATTR_CTRL_734, 64}};
    // Once status turns negative, the remaining settings are skipped and the first failure code is
    // returned.
    for (const auto &s : settings)
        if (status >= 0)
            status = SetCtrlAttribute(panel, entry, s[0], s[1]);
    if (status >= 0)
        status = SetCtrlVal(panel, entry, initial);
    if (status >= 0)
        status = InstallCtrlCallback(panel, entry, accept, nullptr);
    // The accept button and the entry's own commit share one callback, so pressing the button or
    // committing the entry both accept.
    if (status >= 0)
        status = InstallCtrlCallback(panel, Dialogo_Boton_Aceptar, accept, nullptr);
    if (status < 0)
        return status;
    Dialogo_Control = entry;
    return entry;
}

} // namespace

int Vexo_Seleccionar_Numero_Int_Generico(int valor_inicial, int *numero, const char *titulo, int minimo, int maximo,
                                         int panel_padre)
{
    Dialogo_Minimo = minimo;
    Dialogo_Maximo = maximo;
    // The dialog starts as cancelled, so a build that fails, or any ending other than acceptance,
    // reports -1 with the number set to 0.
    Numero_Cancelado = true;
    int valor = 0;
    int panel = new_dialog(panel_padre, titulo ? titulo : "", true);
    if (panel > 0) {
        // This hidden button is made the panel's close control, so closing the window commits it
        // and runs Cancelar_Numero_Int_Generico.
        int cancel = NewCtrl(panel, CTRL_COMMAND_BUTTON, etiqueta[LABEL_EXIT], 90, 50);
        bool ok = cancel > 0 && new_number_entry(panel, valor_inicial, Aceptar_Numero_Int_Generico) > 0 &&
                  SetCtrlAttribute(panel, cancel, ATTR_VISIBLE, 0) >= 0 &&
                  InstallCtrlCallback(panel, cancel, Cancelar_Numero_Int_Generico, nullptr) >= 0 &&
                  SetPanelAttribute(panel, ATTR_CLOSE_CTRL, cancel) >= 0 && InstallPopup(panel) >= 0;
        if (ok) {
            // InstallPopup makes the panel modal. The loop returns whatever value a callback
            // passes to QuitUserInterface.
            valor = RunUserInterface();
        } else {
            DiscardPanel(panel);
            forget_dialog();
        }
    }
    if (Numero_Cancelado) {
        *numero = 0;
        return -1;
    }
    *numero = valor;
    return 0;
}

int Aceptar_Numero_Int_Generico(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2)
{
    (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
    if (event != EVENT_COMMIT)
        return 0;
    int valor = 0;
    GetCtrlVal(panel, Dialogo_Control, &valor);
    // Both bounds are inclusive: with 1 and 10, entering 12 keeps the dialog open with focus back
    // on the entry, while 10 is accepted.
    if (valor < Dialogo_Minimo || valor > Dialogo_Maximo) {
        SetActiveCtrl(panel, Dialogo_Control);
        return 0;
    }
    // The flag is cleared before the loop is ended, so the caller sees acceptance once
    // RunUserInterface returns.
    Numero_Cancelado = false;
    RemovePopup(0);
    DiscardPanel(panel);
    forget_dialog();
    QuitUserInterface(valor);
    return 0;
}

int Cancelar_Numero_Int_Generico(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2)
{
    (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
    if (event != EVENT_COMMIT)
        return 0;
    Numero_Cancelado = true;
    RemovePopup(0);
    DiscardPanel(panel);
    forget_dialog();
    QuitUserInterface(0);
    return 0;
}

void Vexo_Seleccionar_Identidad(unsigned char identidad_inicial, unsigned char *identidad)
{
    // There is no close box and no cancel button, so this dialog ends only by accepting a value.
    // If the build fails, the stored address is left unchanged.
    int panel = new_dialog(0, etiqueta[LABEL_IDENTITY], false);
    if (panel < 0)
        return;
    if (new_number_entry(panel, identidad_inicial, Aceptar_Identidad) < 0 || DisplayPanel(panel) < 0) {
        DiscardPanel(panel);
        forget_dialog();
        return;
    }
    *identidad = static_cast<unsigned char>(RunUserInterface());
}

int Aceptar_Identidad(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
    if (event != EVENT_COMMIT)
        return 0;
    int valor = 0;
    GetCtrlVal(panel, Dialogo_Control, &valor);
    // Only 0 to 255 is accepted, so the caller's cast to unsigned char loses nothing. For example,
    // 300 keeps the dialog open.
    if (valor < 0 || valor > 255) {
        SetActiveCtrl(panel, Dialogo_Control);
        return 0;
    }
    DiscardPanel(panel);
    forget_dialog();
    QuitUserInterface(valor & 0xff);
    return 0;
}

void Vexo_Seleccionar_Puerto(int *puerto)
{
    int panel = new_dialog(0, etiqueta[LABEL_PORT], false);
    if (panel < 0)
        return;
    // Each ring item carries its port as its value: "COM 1" to "COM 16" give 1 to 16, and TCP/IP
    // gives PUERTO_TCP. Index 0 preselects COM 1.
    int ring = NewCtrl(panel, CTRL_RING, "", 25, 35);
    int status = ring;
    if (status >= 0)
        status = SetCtrlAttribute(panel, ring, ATTR_DATA_TYPE, VAL_INTEGER);
    if (status >= 0)
        status = SetCtrlAttribute(panel, ring, ATTR_WIDTH, 75);
    if (status >= 0)
        status = SetCtrlAttribute(panel, ring, ATTR_CTRL_700, 0);
    for (int n = 1; n <= PUERTOS_COM && status >= 0; ++n) {
        char item[8];
        // Eight bytes hold the longest item, "COM 16", which is six characters plus the
        // terminator.
        snprintf(item, sizeof item, "COM %d", n);
        status = InsertListItem(panel, ring, -1, item, n);
    }
    if (status >= 0)
        status = InsertListItem(panel, ring, -1, "TCP/IP", PUERTO_TCP);
    if (status >= 0)
        status = SetCtrlIndex(panel, ring, 0);
    if (status >= 0)
        status = InstallCtrlCallback(panel, Dialogo_Boton_Aceptar, Aceptar_Puerto, nullptr);
    if (status >= 0)
        status = DisplayPanel(panel);
    if (status < 0) {
        DiscardPanel(panel);
        forget_dialog();
        return;
    }
    // The ring is stored by hand here, since new_number_entry is not used, and Aceptar_Puerto
    // reads the ring through this global.
    Dialogo_Control = ring;
    *puerto = RunUserInterface();
}

int Aceptar_Puerto(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    (void)control, (void)callbackData, (void)eventData1, (void)eventData2;
    if (event != EVENT_COMMIT)
        return 0;
    int valor = 0;
    // No range check is needed, because every value in the ring is a port that was inserted above.
    GetCtrlVal(panel, Dialogo_Control, &valor);
    DiscardPanel(panel);
    forget_dialog();
    QuitUserInterface(valor);
    return 0;
}
