#include "screens/callbacks.h"

#include "platform/ui/userint.h"
#include "screens/instantaneas.h"
#include "screens/principal.h"

#include <iterator>

namespace {

// The main panel's buttons of the screens this build does not hold yet: they do nothing until
// their screens replace these entries.
int screen_not_built_yet(int, int, int, void *, int, int) { return 0; }

const UiCallbackEntry kCallbacks[] = {
    // Main panel.
    {"panelCB", panelCB},
    {"Terminar_Programa", Terminar_Programa},
    {"KLV6400_Seleccionar_Puerto", KLV6400_Seleccionar_Puerto},
    {"KLV6400_Cambia_Idioma_ESP", KLV6400_Cambia_Idioma_ESP},
    {"KLV6400_Cambia_Idioma_ENG", KLV6400_Cambia_Idioma_ENG},
    {"KLV6400_Cambia_Idioma_ALE", KLV6400_Cambia_Idioma_ALE},
    {"KLV6400_Cambia_Idioma_POR", KLV6400_Cambia_Idioma_POR},
    {"KLV6400_Cambia_Idioma_ITA", KLV6400_Cambia_Idioma_ITA},
    {"KLV6400_Pantalla_HELP", KLV6400_Pantalla_HELP},
    // About boxes of both families.
    {"KLV6400_Terminar_Help", KLV6400_Terminar_Help},
    // Instantaneous values.
    {"KLV6400_Toma_Datos", KLV6400_Toma_Datos},
    {"KLV6400_Toma_Datos_Timer", KLV6400_Toma_Datos_Timer},
    {"KLV6400_Terminar_Toma_Datos", KLV6400_Terminar_Toma_Datos},
    // Screens still to come.
    {"KLV6400_Energias", screen_not_built_yet},
    {"KLV6400_Calidad", screen_not_built_yet},
    {"KLV6400_Harmonicos", screen_not_built_yet},
    {"KLV6400_MaxMin", screen_not_built_yet},
    {"KLV6400_MaxDemanda", screen_not_built_yet},
    {"KLV6400_Configuracion", screen_not_built_yet},
    {"KLV6400_Modulos", screen_not_built_yet},
};

}  // namespace

const UiCallbackEntry *callback_table(int *count)
{
    *count = static_cast<int>(std::size(kCallbacks));
    return kCallbacks;
}

void register_callback_table(void)
{
    ui_set_callback_table(kCallbacks, static_cast<int>(std::size(kCallbacks)));
}
