#pragma once
// The popup through which the library's link protocols report failures and events, the link log,
// and a self-closing message with an optional countdown.

// Link-error texts (those holding the text of label 22, 23, 24 or 25) go to "comm.log" only while
// this is exactly 1.
extern int VEXO_Loggea_errores_comunicacion;
// While 0, link-error texts are not shown.
extern int VEXO_Visualiza_errores_comunicacion;
// Set when the user pressed a message popup's button; cleared when a popup is built.
extern int Mensaje_Cerrado;

enum { LINK_LOG_LINE_SIZE = 300 };
#define LINK_LOG_FILE "comm.log"
#define MESSAGE_POPUP_SECONDS 2.0

// Shows the text for 2 seconds (or until "OK") in a modal popup; link-error texts are logged and
// shown only as the two switches say.
void Vexo_Visualiza_mensaje_de_error(const char *title, const char *text);
// Shows the text until the time runs out (0) or the user presses the button (-1). With the
// countdown on, the button's label shows the whole seconds left.
int Vexo_GEN_Visualiza_mensaje_de_AUTODESTRUCCION(const char *title, const char *text, const char *button_label,
                                                  double segundos, int cuenta_atras);
// The button callback of both popups.
int valida_error_COM(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// The panel and button of the message popup on screen, 0 when none is.
extern int message_popup_panel, message_popup_button;
