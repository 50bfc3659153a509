/*
 * Gathers the handlers of every screen into one table that pairs each function with its name as
 * text, and gives that table to the UI layer. register_callback_table hands over the whole array
 * with its length. callback_table returns the same array and writes the length through its
 * argument, for code that walks the entries itself. The entries are grouped by screen under
 * headings only for reading, and nothing in this file depends on their order.
 */
#include "screens/callbacks.h"

#include "platform/ui/userint.h"
#include "screens/alarmas.h"
#include "screens/configuracion.h"
#include "screens/calidad.h"
#include "screens/harmonicos.h"
#include "screens/energias.h"
#include "screens/eventos.h"
#include "screens/exportar.h"
#include "screens/instantaneas.h"
#include "screens/maximos.h"
#include "screens/modulos.h"
#include "screens/principal.h"

#include <iterator>

namespace {

// Each entry names its function once: the name a resource file uses is the function's own.
#define CALLBACK(f) UiCallbackEntry(#f, f)

// CALLBACK stringizes its argument, so each entry's text is exactly the function's identifier and
// cannot drift from the pointer beside it. Renaming a handler also renames the text a resource
// file must use to reach it. A handler declared in a screen header but left out of this list gets
// no entry, and nothing here checks for duplicate names.
const UiCallbackEntry kCallbacks[] = {
    // Main panel.
    CALLBACK(panelCB),
    CALLBACK(Terminar_Programa),
    CALLBACK(KLV6400_Seleccionar_Puerto),
    CALLBACK(KLV6400_Cambia_Idioma_ESP),
    CALLBACK(KLV6400_Cambia_Idioma_ENG),
    CALLBACK(KLV6400_Cambia_Idioma_ALE),
    CALLBACK(KLV6400_Cambia_Idioma_POR),
    CALLBACK(KLV6400_Cambia_Idioma_ITA),
    CALLBACK(KLV6400_Pantalla_HELP),
    // About boxes of both families.
    CALLBACK(KLV6400_Terminar_Help),
    CALLBACK(KLV6400_Aceptar_Help),
    // Instantaneous values.
    CALLBACK(KLV6400_Toma_Datos),
    CALLBACK(KLV6400_Toma_Datos_Timer),
    CALLBACK(KLV6400_Terminar_Toma_Datos),
    // Power quality and waveforms.
    CALLBACK(KLV6400_Calidad),
    CALLBACK(KLV6400_Calidad_Visualizar_Timer),
    CALLBACK(KLV6400_Terminar_Visualizar_Calidad),
    CALLBACK(Abrir_Forma_Onda),
    CALLBACK(Graficar_Forma_Onda),
    CALLBACK(KLV6400_Terminar_Onda),
    // Harmonics table and graph.
    CALLBACK(KLV6400_Harmonicos),
    CALLBACK(KLV6400_Harmonicos_Visualizar_Timer),
    CALLBACK(KLV6400_Terminar_Harmonicos),
    CALLBACK(KLV6400_Harmonicos_Modo_Grafico),
    CALLBACK(KLV6400_Harmonicos_Modo_Grafico_Timer),
    CALLBACK(KLV6400_Terminar_Harmonicos_Grafico),
    // Status and versions.
    CALLBACK(KLV6400_Modulos),
    CALLBACK(KLV6400_Terminar_Modulos),
    CALLBACK(KLV6400_Modulos_Timer),
    CALLBACK(KLV6400_Versiones),
    CALLBACK(KLV6400_Terminar_Versiones),
    // Energies, tariffs and the tariff configuration.
    CALLBACK(KLV6400_Energias),
    CALLBACK(KLV6400_Actualizar_Energia_Timer),
    CALLBACK(KLV6400_Borrar_Contadores_Energia),
    CALLBACK(KLV6400_Borrar_Contadores_Horas),
    CALLBACK(KLV6400_Terminar_Energias),
    CALLBACK(KLV6400_Visualizar_Tarifas),
    CALLBACK(KLV6400_Tarifas_Visualizar_Timer),
    CALLBACK(KLV6400_Terminar_Tarifas),
    CALLBACK(KLV6400_Visualizar_Configuracion_Tarifas),
    CALLBACK(KLV6400_Validar_Configuracion_Tarifas),
    CALLBACK(KLV6400_Terminar_Configuracion_Tarifas),
    // Configuration, relay output and the instrument's clock.
    CALLBACK(KLV6400_Configuracion),
    CALLBACK(KLV6400_Terminar_Configuracion),
    CALLBACK(KLV6400_Validar_Configuracion),
    CALLBACK(KLV6400_Configurar_InOut),
    CALLBACK(KLV6400_Terminar_Config_Reles),
    CALLBACK(KLV6400_Validar_Config_Reles),
    CALLBACK(KLV6400_Config_Cambia_Estado_DO1),
    CALLBACK(KLV6400_Reset_Cont_Pulsos),
    CALLBACK(KLV6401_Configurar_FechaHora),
    CALLBACK(KLV6400_Config_Out_Modo),
    CALLBACK(KLV6400_ConfigRelesCambiaModo_DO1),
    CALLBACK(KLV6400_CambiaModoDI1),
    CALLBACK(KLV6400_CambiaModoDI2),
    // Event record and alarms.
    CALLBACK(KLV6400_Event_Record),
    CALLBACK(KLV6400_Event_Record_Timer),
    CALLBACK(KLV6400_Event_Record_Borrar),
    CALLBACK(KLV6400_Event_Record_Terminar),
    CALLBACK(KLV6400_ConfigAlarmas),
    CALLBACK(KLV6400_Alarmas_Timer),
    CALLBACK(KLV6400_Validar_Config_Alarmas),
    CALLBACK(KLV6400_Terminar_Config_Alarmas),
    // Events and the event-class histories.
    CALLBACK(KLV6400_Eventos),
    CALLBACK(KLV6400_Terminar_Eventos),
    CALLBACK(KLV6400_Eventos_OVV),
    CALLBACK(KLV6400_Eventos_UNDV),
    CALLBACK(KLV6400_Eventos_OVC),
    CALLBACK(KLV6400_Eventos_UNDC),
    CALLBACK(KLV6400_Eventos_OVW),
    CALLBACK(KLV6400_Eventos_UNDW),
    CALLBACK(KLV6400_Eventos_Descargar_OVV),
    CALLBACK(KLV6400_Eventos_Descargar_UNDV),
    CALLBACK(KLV6400_Eventos_Descargar_OVC),
    CALLBACK(KLV6400_Eventos_Descargar_UNDC),
    CALLBACK(KLV6400_Eventos_Descargar_OVW),
    CALLBACK(KLV6400_Eventos_Descargar_UNDW),
    CALLBACK(KLV6400_Eventos_Terminar_HISTORICO),
    CALLBACK(KLV6400_Borrar_Eventos),
    CALLBACK(KLV6400_Borrar_Historicos),
    CALLBACK(KLV6400_Eventos_SOE),
    CALLBACK(KLV6400_Eventos_SOE_Terminar),
    CALLBACK(KLV6400_Eventos_VSAG),
    CALLBACK(KLV6400_Eventos_VOFF),
    CALLBACK(KLV6400_Eventos_VSWELL),
    // Table exports.
    CALLBACK(KLV6400_Eventos_Exportar_OVV),
    CALLBACK(KLV6400_Eventos_Exportar_UNDV),
    CALLBACK(KLV6400_Eventos_Exportar_OVC),
    CALLBACK(KLV6400_Eventos_Exportar_UNDC),
    CALLBACK(KLV6400_Eventos_Exportar_OVW),
    CALLBACK(KLV6400_Eventos_Exportar_UNDW),
    CALLBACK(KLV6400_Eventos_Exportar_MAXMIN),
    CALLBACK(KLV6400_Eventos_Exportar_MAXDEMA),
    CALLBACK(KLV6400_Eventos_Exportar_ARMO),
    CALLBACK(KLV6400_Energias_Exportar),
    // Maxima and minima, maximum demand.
    CALLBACK(KLV6400_MaxMin),
    CALLBACK(KLV6400_Terminar_Max_Min),
    CALLBACK(KLV6400_MaxMin_Visualizar_Timer),
    CALLBACK(KLV6400_Reset_Max_Min),
    CALLBACK(KLV6400_MaxDemanda),
    CALLBACK(KLV6400_Terminar_Max_Demanda),
    CALLBACK(KLV6400_Actualizar_Max_Demanda_Timer),
    CALLBACK(KLV6400_Validar_Max_Demanda),
    CALLBACK(KLV6400_Reset_Max_Demanda),
};

#undef CALLBACK

}  // namespace

// The count is taken with std::size on the array itself, so adding or removing an entry needs no
// other change. count must point at a writable int, since it is written without a null check. The
// returned pointer refers to an array of static storage and stays valid for the whole run.
const UiCallbackEntry *callback_table(int *count)
{
    *count = static_cast<int>(std::size(kCallbacks));
    return kCallbacks;
}

void register_callback_table(void)
{
    // Passes the same array and the same std::size length as callback_table, so both views of the
    // table agree.
    ui_set_callback_table(kCallbacks, static_cast<int>(std::size(kCallbacks)));
}
