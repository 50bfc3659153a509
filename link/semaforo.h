#pragma once
// The link-activity tray icon: a traffic light whose picture follows each exchange of the link.

// Pictures, loaded by their plain names (the tray layer finds them beside the program).
#define ICONO_REPOSO "trffc_a.ico"     // idle
#define ICONO_RESPUESTA "trffc_b.ico"  // reply read or awaited
#define ICONO_ENVIO "trffc_c.ico"      // request being written
#define ICONO_ERROR "trffc_d.ico"      // after a failure

// Handle of the link-activity icon; every exchange of the link changes its picture.
extern int icono_comunicaciones_barra_tareas;

// Installs the icon (idle picture, tooltip NOMBRE_PROGRAMA); returns the tray call's status.
int Vexo_GEN_Presenta_iconos_comunicaciones_solo_semaforo(void);
// The tray callback: the link-activity icon has no menu and ignores every click. The phone icon
// shares it: its menu's picks go to the handler given below (none until the modem gives one).
int Hace_nada_con_el_icono_de_tareas(int icon, int event, int data);
void link_icon_on_menu_pick(void (*handler)(int event, int data));

// The endings every exchange of the link shares.
// Shows a picture on the link-activity icon; a failed change is not reported.
void link_show_picture(const char *picture);
// Success: 0.15 s pause, idle picture, returns 1.
int link_end_success(void);
// Failure: error picture, 0.15 s pause, idle picture, returns code.
int link_end_failure(int code);
// The pause that ends every transaction and spaces consecutive requests on the link.
constexpr double kLinkPause = 0.15;
