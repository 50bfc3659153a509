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
    {"KLV6400_Aceptar_Help", KLV6400_Aceptar_Help},
    // Instantaneous values.
    {"KLV6400_Toma_Datos", KLV6400_Toma_Datos},
    {"KLV6400_Toma_Datos_Timer", KLV6400_Toma_Datos_Timer},
    {"KLV6400_Terminar_Toma_Datos", KLV6400_Terminar_Toma_Datos},
    // Power quality and waveforms.
    {"KLV6400_Calidad", KLV6400_Calidad},
    {"KLV6400_Calidad_Visualizar_Timer", KLV6400_Calidad_Visualizar_Timer},
    {"KLV6400_Terminar_Visualizar_Calidad", KLV6400_Terminar_Visualizar_Calidad},
    {"Abrir_Forma_Onda", Abrir_Forma_Onda},
    {"Graficar_Forma_Onda", Graficar_Forma_Onda},
    {"KLV6400_Terminar_Onda", KLV6400_Terminar_Onda},
    // Harmonics table and graph.
    {"KLV6400_Harmonicos", KLV6400_Harmonicos},
    {"KLV6400_Harmonicos_Visualizar_Timer", KLV6400_Harmonicos_Visualizar_Timer},
    {"KLV6400_Terminar_Harmonicos", KLV6400_Terminar_Harmonicos},
    {"KLV6400_Harmonicos_Modo_Grafico", KLV6400_Harmonicos_Modo_Grafico},
    {"KLV6400_Harmonicos_Modo_Grafico_Timer", KLV6400_Harmonicos_Modo_Grafico_Timer},
    {"KLV6400_Terminar_Harmonicos_Grafico", KLV6400_Terminar_Harmonicos_Grafico},
    // Status and versions.
    {"KLV6400_Modulos", KLV6400_Modulos},
    {"KLV6400_Terminar_Modulos", KLV6400_Terminar_Modulos},
    {"KLV6400_Modulos_Timer", KLV6400_Modulos_Timer},
    {"KLV6400_Versiones", KLV6400_Versiones},
    {"KLV6400_Terminar_Versiones", KLV6400_Terminar_Versiones},
    // Energies, tariffs and the tariff configuration.
    {"KLV6400_Energias", KLV6400_Energias},
    {"KLV6400_Actualizar_Energia_Timer", KLV6400_Actualizar_Energia_Timer},
    {"KLV6400_Borrar_Contadores_Energia", KLV6400_Borrar_Contadores_Energia},
    {"KLV6400_Borrar_Contadores_Horas", KLV6400_Borrar_Contadores_Horas},
    {"KLV6400_Terminar_Energias", KLV6400_Terminar_Energias},
    {"KLV6400_Visualizar_Tarifas", KLV6400_Visualizar_Tarifas},
    {"KLV6400_Tarifas_Visualizar_Timer", KLV6400_Tarifas_Visualizar_Timer},
    {"KLV6400_Terminar_Tarifas", KLV6400_Terminar_Tarifas},
    {"KLV6400_Visualizar_Configuracion_Tarifas", KLV6400_Visualizar_Configuracion_Tarifas},
    {"KLV6400_Validar_Configuracion_Tarifas", KLV6400_Validar_Configuracion_Tarifas},
    {"KLV6400_Terminar_Configuracion_Tarifas", KLV6400_Terminar_Configuracion_Tarifas},
    // Configuration, relay output and the instrument's clock.
    {"KLV6400_Configuracion", KLV6400_Configuracion},
    {"KLV6400_Terminar_Configuracion", KLV6400_Terminar_Configuracion},
    {"KLV6400_Validar_Configuracion", KLV6400_Validar_Configuracion},
    {"KLV6400_Configurar_InOut", KLV6400_Configurar_InOut},
    {"KLV6400_Terminar_Config_Reles", KLV6400_Terminar_Config_Reles},
    {"KLV6400_Validar_Config_Reles", KLV6400_Validar_Config_Reles},
    {"KLV6400_Config_Cambia_Estado_DO1", KLV6400_Config_Cambia_Estado_DO1},
    {"KLV6400_Reset_Cont_Pulsos", KLV6400_Reset_Cont_Pulsos},
    {"KLV6401_Configurar_FechaHora", KLV6401_Configurar_FechaHora},
    {"KLV6400_Config_Out_Modo", KLV6400_Config_Out_Modo},
    {"KLV6400_ConfigRelesCambiaModo_DO1", KLV6400_ConfigRelesCambiaModo_DO1},
    {"KLV6400_CambiaModoDI1", KLV6400_CambiaModoDI1},
    {"KLV6400_CambiaModoDI2", KLV6400_CambiaModoDI2},
    // Event record and alarms.
    {"KLV6400_Event_Record", KLV6400_Event_Record},
    {"KLV6400_Event_Record_Timer", KLV6400_Event_Record_Timer},
    {"KLV6400_Event_Record_Borrar", KLV6400_Event_Record_Borrar},
    {"KLV6400_Event_Record_Terminar", KLV6400_Event_Record_Terminar},
    {"KLV6400_ConfigAlarmas", KLV6400_ConfigAlarmas},
    {"KLV6400_Alarmas_Timer", KLV6400_Alarmas_Timer},
    {"KLV6400_Validar_Config_Alarmas", KLV6400_Validar_Config_Alarmas},
    {"KLV6400_Terminar_Config_Alarmas", KLV6400_Terminar_Config_Alarmas},
    // Events and the event-class histories.
    {"KLV6400_Eventos", KLV6400_Eventos},
    {"KLV6400_Terminar_Eventos", KLV6400_Terminar_Eventos},
    {"KLV6400_Eventos_OVV", KLV6400_Eventos_OVV},
    {"KLV6400_Eventos_UNDV", KLV6400_Eventos_UNDV},
    {"KLV6400_Eventos_OVC", KLV6400_Eventos_OVC},
    {"KLV6400_Eventos_UNDC", KLV6400_Eventos_UNDC},
    {"KLV6400_Eventos_OVW", KLV6400_Eventos_OVW},
    {"KLV6400_Eventos_UNDW", KLV6400_Eventos_UNDW},
    {"KLV6400_Eventos_Descargar_OVV", KLV6400_Eventos_Descargar_OVV},
    {"KLV6400_Eventos_Descargar_UNDV", KLV6400_Eventos_Descargar_UNDV},
    {"KLV6400_Eventos_Descargar_OVC", KLV6400_Eventos_Descargar_OVC},
    {"KLV6400_Eventos_Descargar_UNDC", KLV6400_Eventos_Descargar_UNDC},
    {"KLV6400_Eventos_Descargar_OVW", KLV6400_Eventos_Descargar_OVW},
    {"KLV6400_Eventos_Descargar_UNDW", KLV6400_Eventos_Descargar_UNDW},
    {"KLV6400_Eventos_Terminar_HISTORICO", KLV6400_Eventos_Terminar_HISTORICO},
    {"KLV6400_Borrar_Eventos", KLV6400_Borrar_Eventos},
    {"KLV6400_Borrar_Historicos", KLV6400_Borrar_Historicos},
    {"KLV6400_Eventos_SOE", KLV6400_Eventos_SOE},
    {"KLV6400_Eventos_SOE_Terminar", KLV6400_Eventos_SOE_Terminar},
    {"KLV6400_Eventos_VSAG", KLV6400_Eventos_VSAG},
    {"KLV6400_Eventos_VOFF", KLV6400_Eventos_VOFF},
    {"KLV6400_Eventos_VSWELL", KLV6400_Eventos_VSWELL},
    // Table exports.
    {"KLV6400_Eventos_Exportar_OVV", KLV6400_Eventos_Exportar_OVV},
    {"KLV6400_Eventos_Exportar_UNDV", KLV6400_Eventos_Exportar_UNDV},
    {"KLV6400_Eventos_Exportar_OVC", KLV6400_Eventos_Exportar_OVC},
    {"KLV6400_Eventos_Exportar_UNDC", KLV6400_Eventos_Exportar_UNDC},
    {"KLV6400_Eventos_Exportar_OVW", KLV6400_Eventos_Exportar_OVW},
    {"KLV6400_Eventos_Exportar_UNDW", KLV6400_Eventos_Exportar_UNDW},
    {"KLV6400_Eventos_Exportar_MAXMIN", KLV6400_Eventos_Exportar_MAXMIN},
    {"KLV6400_Eventos_Exportar_MAXDEMA", KLV6400_Eventos_Exportar_MAXDEMA},
    {"KLV6400_Eventos_Exportar_ARMO", KLV6400_Eventos_Exportar_ARMO},
    {"KLV6400_Energias_Exportar", KLV6400_Energias_Exportar},
    // Maxima and minima, maximum demand.
    {"KLV6400_MaxMin", KLV6400_MaxMin},
    {"KLV6400_Terminar_Max_Min", KLV6400_Terminar_Max_Min},
    {"KLV6400_MaxMin_Visualizar_Timer", KLV6400_MaxMin_Visualizar_Timer},
    {"KLV6400_Reset_Max_Min", KLV6400_Reset_Max_Min},
    {"KLV6400_MaxDemanda", KLV6400_MaxDemanda},
    {"KLV6400_Terminar_Max_Demanda", KLV6400_Terminar_Max_Demanda},
    {"KLV6400_Actualizar_Max_Demanda_Timer", KLV6400_Actualizar_Max_Demanda_Timer},
    {"KLV6400_Validar_Max_Demanda", KLV6400_Validar_Max_Demanda},
    {"KLV6400_Reset_Max_Demanda", KLV6400_Reset_Max_Demanda},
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
