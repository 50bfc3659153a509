#pragma once
// Small dialogs built in code, each asking one value and waiting for it in a loop of its own:
// a whole number in a range, an instrument address and a port.

// The dialog in progress (one at a time): its panel, its entry control, its accept button and,
// for the number dialog, its bounds. 0 when none is open.
extern int Dialogo_Panel;
extern int Dialogo_Control;
extern int Dialogo_Boton_Aceptar;
extern int Dialogo_Minimo;
extern int Dialogo_Maximo;

enum { PUERTO_TCP = 99, PUERTOS_COM = 16 };

// 0 accepted (the number stored), -1 cancelled (the number set to 0). The bounds are signed and
// inclusive; panel_padre 0 makes a top-level dialog.
int Vexo_Seleccionar_Numero_Int_Generico(int valor_inicial, int *numero, const char *titulo, int minimo, int maximo,
                                         int panel_padre);
// Stores the accepted address (0 to 255).
void Vexo_Seleccionar_Identidad(unsigned char identidad_inicial, unsigned char *identidad);
// Stores the chosen port: 1 to 16, or 99 for the TCP link.
void Vexo_Seleccionar_Puerto(int *puerto);

int Aceptar_Numero_Int_Generico(int panel, int control, int event, void *callbackData, int eventData1,
                                int eventData2);
int Cancelar_Numero_Int_Generico(int panel, int control, int event, void *callbackData, int eventData1,
                                 int eventData2);
int Aceptar_Identidad(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int Aceptar_Puerto(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
