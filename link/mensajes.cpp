#include "link/mensajes.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/ui/userint.h"
#include "platform/utility/private_file.h"
#include "platform/utility/utility.h"
#include "services/idioma.h"
#include "services/utilidades.h"

int VEXO_Loggea_errores_comunicacion = 0;
int VEXO_Visualiza_errores_comunicacion = 0;
int Mensaje_Cerrado = 0;
int message_popup_panel = 0;
int message_popup_button = 0;

namespace {

// Each pass of a popup's wait also rests this long, so that waiting does not spin a processor.
constexpr double kPassRest = 0.01;
constexpr int kCountdownPasses = 50;
constexpr int kMinTextWidth = 90;

// An empty label would be found in every text; it names no link error.
bool is_link_error_text(const char *text)
{
    if (!etiqueta)
        return false;
    for (int label : {LABEL_NO_ANSWER, LABEL_CRC_ERROR, LABEL_COM_PORT_ERROR, LABEL_PORT_WRITE_ERROR}) {
        const char *l = etiqueta[label];
        if (l && l[0] && std::strstr(text, l))
            return true;
    }
    return false;
}

void append_to_link_log(const char *text)
{
    char fecha[11];
    Vexo_Trae_Fecha_dd_mm_aaaa(fecha);
    // Date, time and the text cut to what the line holds; the text's own control bytes (line
    // feeds, carriage returns, escape sequences) become blanks, so that each text stays one line
    // of the log and a terminal showing the log draws only what the text says.
    char linea[LINK_LOG_LINE_SIZE];
    int cabecera = std::snprintf(linea, sizeof linea, "%s %s ", fecha, TimeStr());
    if (cabecera < 0 || cabecera >= LINK_LOG_LINE_SIZE - 2)
        cabecera = 0;
    std::snprintf(linea + cabecera, sizeof linea - cabecera - 1, "%s", text);
    for (char *c = linea + cabecera; *c; c++)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            *c = ' ';
    std::strcat(linea, "\n");
    append_private_entry(LINK_LOG_FILE, linea, std::strlen(linea));
}

void settle_events()
{
    ProcessSystemEvents();
    Timer();
    ProcessSystemEvents();
}

// The popup panel sized around its text, centred, with its button in the middle.
int build_message_panel(const char *title, const char *text, const char *button_label)
{
    int panel = NewPanel(0, title, VAL_AUTO_CENTER, VAL_AUTO_CENTER, 95, 300);
    if (panel < 0)
        return panel;
    int mensaje = NewCtrl(panel, CTRL_TEXT_MSG, "", 18, 20);
    SetCtrlVal(panel, mensaje, text);
    SetCtrlAttribute(panel, mensaje, ATTR_CTRL_700, 32);
    SetCtrlAttribute(panel, mensaje, ATTR_SIZE_TO_TEXT, 1);
    int boton = NewCtrl(panel, CTRL_COMMAND_BUTTON, button_label, 55, 0);
    SetCtrlAttribute(panel, boton, ATTR_WIDTH, 75);
    SetCtrlAttribute(panel, boton, ATTR_HEIGHT, 25);
    InstallCtrlCallback(panel, boton, valida_error_COM, nullptr);

    int ancho = 0;
    GetCtrlAttribute(panel, mensaje, ATTR_WIDTH, &ancho);
    if (ancho < kMinTextWidth)
        ancho = kMinTextWidth;
    int ancho_panel = ancho + 40;
    SetPanelAttribute(panel, ATTR_WIDTH, ancho_panel);
    SetCtrlAttribute(panel, boton, ATTR_LEFT, static_cast<int>(ancho_panel / 2 - 37.5));
    SetPanelAttribute(panel, ATTR_TOP, VAL_AUTO_CENTER);
    SetPanelAttribute(panel, ATTR_LEFT, VAL_AUTO_CENTER);

    message_popup_panel = panel;
    message_popup_button = boton;
    return panel;
}

void close_message_panel(int panel)
{
    RemovePopup(0);
    DiscardPanel(panel);
    message_popup_panel = message_popup_button = 0;
}

} // namespace

void Vexo_Visualiza_mensaje_de_error(const char *title, const char *text)
{
    settle_events();
    bool link_error = is_link_error_text(text);
    if (VEXO_Loggea_errores_comunicacion == 1 && link_error)
        append_to_link_log(text);
    if (VEXO_Visualiza_errores_comunicacion == 0) {
        SetMouseCursor(VAL_DEFAULT_CURSOR);
        if (link_error)
            return;
    }

    Mensaje_Cerrado = 0;
    int panel = build_message_panel(title, text, "OK");
    if (panel < 0)
        return;
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    InstallPopup(panel);

    double inicio = Timer(), transcurrido = 0.0;
    do {
        ProcessSystemEvents();
        if (Mensaje_Cerrado)
            inicio -= 3.0;
        else
            Delay(kPassRest);
        transcurrido = Timer() - inicio;
    } while (transcurrido < MESSAGE_POPUP_SECONDS);
    // A pressed button has removed and discarded the popup already.
    if (!Mensaje_Cerrado)
        close_message_panel(panel);
}

int Vexo_GEN_Visualiza_mensaje_de_AUTODESTRUCCION(const char *title, const char *text, const char *button_label,
                                                  double segundos, int cuenta_atras)
{
    settle_events();
    Mensaje_Cerrado = 0;
    int panel = build_message_panel(title, text, button_label);
    if (panel < 0)
        return 0;
    int boton = message_popup_button;
    SetMouseCursor(VAL_DEFAULT_CURSOR);
    InstallPopup(panel);

    double transcurrido = 0.0, inicio = Timer();
    int pasadas = 0;
    do {
        ProcessSystemEvents();
        if (cuenta_atras && pasadas++ == kCountdownPasses) {
            char rotulo[256];
            std::snprintf(rotulo, sizeof rotulo, "%s (%02d s)", button_label,
                          static_cast<int>(segundos - transcurrido));
            SetCtrlAttribute(panel, boton, ATTR_LABEL_TEXT, rotulo);
            pasadas = 0;
        }
        if (Mensaje_Cerrado)
            return -1;
        Delay(kPassRest);
        transcurrido = Timer() - inicio;
    } while (transcurrido < segundos);
    close_message_panel(panel);
    return 0;
}

int valida_error_COM(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    close_message_panel(panel);
    Mensaje_Cerrado = 1;
    return 0;
}
