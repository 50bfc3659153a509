/*
 * Drives the link-activity tray icon, a traffic light. It installs the icon with the idle picture,
 * passes its tray callbacks to a menu-pick handler that can be registered later, and gives each
 * exchange its ending. Success pauses and then shows idle. Failure shows the error picture for the
 * pause, then idle.
 */
#include "link/semaforo.h"

#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/programa.h"

int icono_comunicaciones_barra_tareas = 0;

int Vexo_GEN_Presenta_iconos_comunicaciones_solo_semaforo(void)
{
    return WT_InstallSysTrayIcon(ICONO_REPOSO, NOMBRE_PROGRAMA, Hace_nada_con_el_icono_de_tareas,
                                 &icono_comunicaciones_barra_tareas);
}

namespace {
void (*menu_pick_handler)(int event, int data) = nullptr;
} // namespace

void link_icon_on_menu_pick(void (*handler)(int event, int data)) { menu_pick_handler = handler; }

int Hace_nada_con_el_icono_de_tareas(int, int event, int data)
{
    if (menu_pick_handler)
        menu_pick_handler(event, data);
    return 0;
}

void link_show_picture(const char *picture)
{
    WT_SetTrayIconAttr(icono_comunicaciones_barra_tareas, ATTR_TRAY_ICON_IMAGE, picture);
}

int link_end_success(void)
{
    Delay(kLinkPause);
    link_show_picture(ICONO_REPOSO);
    return 1;
}

int link_end_failure(int code)
{
    link_show_picture(ICONO_ERROR);
    Delay(kLinkPause);
    link_show_picture(ICONO_REPOSO);
    return code;
}
