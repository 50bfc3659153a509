#pragma once
// The dial-up modem call: Hayes AT dialogue on a serial port, with a small modal panel that shows
// its progress, an inactivity timer that hangs up, and a phone icon in the tray with a hang-up
// item. The call outlives the exchanges that use it: they remember which number, port and baud
// rate it belongs to, dial only when no call is up, and hang up when one of the three changes.

// Process-wide modem state, shared with the serial exchanges of the link.
extern int Modem_Conectado;          // 1 while a call is up (set when dialling starts)
extern char Telefono_Anterior[20];   // number of the current call; emptied by the hang-up
extern int Puerto_Anterior;          // serial port of the current call; the hang-up closes it
extern int Velocidad_Anterior;       // baud rate of the current call
extern int Modem_Cancelado;          // the dial-up panel's button was pressed

// Handle of the phone tray icon (installed only by Vexo_GEN_Presenta_iconos_comunicaciones).
extern int icono_modem_barra_tareas;
// Relay-client mode: no phone icon, and the JBus exchange hands its requests to another PC.
// 0; nothing in the program turns it on.
extern int VEXO_CLIENTE;

// Print each request and reply of the library's serial exchanges (and the modem's answers) to
// standard output, in decimal or in hexadecimal (both may be on, decimal first). 0; nothing in
// the program turns them on.
extern int Traza_Decimal;
extern int Traza_Hexadecimal;

// Results of Vexo_Conectar_con_modem below zero.
enum {
    MODEM_CANCELLED = -1,
    MODEM_NOT_FOUND = -2,   // no "OK" to the initialisation
    MODEM_TIMEOUT = -3,     // no result after dialling
    MODEM_BUSY = -4,
    MODEM_NO_ANSWER = -5,
    MODEM_NO_DIALTONE = -6,
    MODEM_NO_CARRIER = -7,
    MODEM_ERROR = -8,       // "ERROR", or a number that holds other than dial characters
};

// Initialises the modem on the open port and dials the number, showing the dial-up panel: the
// connection speed the modem reported (0 when it gave none), or one of the causes above. Every
// failure is shown on the panel for up to 5 s and then hung up. Only digits, * # + , the letters
// P T W and blanks are dialled; any other character refuses the number before anything is sent.
int Vexo_Conectar_con_modem(int port, const char *phone);
// Ends the call by closing its port (no command goes to the modem); idle phone picture.
void Vexo_Colgar_Modem(void);
int Vexo_Estado_del_Modem(void);
// (Re)starts the inactivity timer: the call is hung up 180 s from now.
void Resetea_inactividad_modem(void);
int deshabilita_timer_inactividad_modem(int panel, int control, int event, void *callbackData, int eventData1,
                                        int eventData2);
int cancelar_modem_conectado(int panel, int control, int event, void *callbackData, int eventData1,
                             int eventData2);
// Keeps a failed dial's panel up for 5 s (or until its button is pressed), then hangs up.
void retardo_de_salida(void);

// Installs the link-activity icon and, unless VEXO_CLIENTE is on, the phone icon with its menu
// (exit, a separator, hang up), whose hang-up item (3) the shared tray callback then hands to the
// modem. The status of the last tray call (VEXO_CLIENTE when it is on).
int Vexo_GEN_Presenta_iconos_comunicaciones(void);

// The dial-up panel while it is up (0 otherwise), its status text and its button; the hidden
// panel of the inactivity timer and the timer (0 until the first restart).
extern int modem_dial_panel;
extern int modem_dial_status;
extern int modem_dial_button;
extern int modem_inactivity_panel;
extern int modem_inactivity_timer;
