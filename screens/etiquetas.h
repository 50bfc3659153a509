#pragma once
// Caption fillers: each overwrites the visible texts of one panel family with texts of the label
// table, so that a panel freshly loaded shows the chosen language. A filler only sets attributes;
// it reads nothing back, keeps no state and ignores the results of its calls.
#include "screens/controles.h"

// Where one caption goes.
enum CaptionTarget {
    CAPTION_TITLE,      // the panel title
    CAPTION_LABEL,      // the control's label
    CAPTION_VALUE,      // the control's value (a text control shows it)
    CAPTION_ON_TEXT,    // the "on" state text of a two-state switch
    CAPTION_OFF_TEXT,   // its "off" state text
    CAPTION_COLUMN,     // a table's column label (index: the column)
    CAPTION_ROW,        // a table's row label (index: the row)
    CAPTION_RING_ITEM,  // a ring's item (index: the item, number: its value)
    CAPTION_MENU_ITEM,  // a menu item of the panel's menu bar (control: the item)
};

// The text of label `label` formed with `format` (one %s for the label, then an optional %d for
// `number`).
struct Caption {
    CaptionTarget target;
    int control;
    int index;
    int label;
    const char *format;
    int number;
};

// Room of a formatted caption: longer texts are cut to one byte less than this.
constexpr int kCaptionRoom = 112;
constexpr int kWideCaptionRoom = 304;

// Sets every caption of the list on the panel, in order.
void put_captions(int panel, const char **labels, const Caption *captions, int count, int room);

void KLV6400_Poner_Etiquetas_PRINCIPAL(int panel, const char **labels);
void BXN9_Poner_Etiquetas_TOMADATOS(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_ENERGIAS(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_Energia_COSTES(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_MAXMIN(int panel, const char **labels);

// Fillers that no screen calls: the library keeps them for the panels of both families.
void KLV6400_Poner_Etiquetas_CALIDAD(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_CONFIGURACION(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_Config_RELES(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_DEMANDA(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_Energias_CO2(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_HARMONICOS(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_MODULOS(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_TOMADATOS(int panel, const char **labels);
void KLV6400_Poner_Etiquetas_VERSION(int panel, const char **labels);

void BXN9_Poner_Etiquetas_PRINCIPAL(int panel, const char **labels);
void BXN9_Poner_Etiquetas_CALIDAD(int panel, const char **labels);
void BXN9_Poner_Etiquetas_CONFIGURACION(int panel, const char **labels);
void BXN9_Poner_Etiquetas_Config_RELES(int panel, const char **labels);
void BXN9_Poner_Etiquetas_DEMANDA(int panel, const char **labels);
void BXN9_Poner_Etiquetas_ENERGIAS(int panel, const char **labels);
void BXN9_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **labels);
void BXN9_Poner_Etiquetas_Energia_COSTES(int panel, const char **labels);
void BXN9_Poner_Etiquetas_Energias_CO2(int panel, const char **labels);
void BXN9_Poner_Etiquetas_HARMONICOS(int panel, const char **labels);
void BXN9_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **labels);
void BXN9_Poner_Etiquetas_MAXMIN(int panel, const char **labels);
void BXN9_Poner_Etiquetas_MODULOS(int panel, const char **labels);
void BXN9_Poner_Etiquetas_VERSION(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK1(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK5(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK6(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK7(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK9(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK11(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK12(int panel, const char **labels);
void BXN9_Poner_Etiquetas_XK13(int panel, const char **labels);

// Panels keep the resource file's texts where no label says the same thing; where one does, these
// captions put it on, after the panel's own filler, so that each panel reads in one language.
void put_shared_captions(const char *file, int resource, int panel);

// Panels of the fillers, by resource number.
enum {
    // KLV6400.uir
    PANEL_CALIDAD = 1,
    PANEL_CONFIG_TARIFAS = 2,
    PANEL_CONFIGURACION = 3,
    PANEL_MAX_DEMANDA = 4,
    PANEL_ENERGIAS = 5,
    PANEL_EVENT_RECORD = 6,
    PANEL_HARMONICOS_GRAFICO = 8,
    PANEL_HARMONICOS = 9,
    PANEL_ACERCA_DE = 10,
    PANEL_MAXMIN = 21,
    PANEL_MODULOS = 22,
    PANEL_INOUT = 24,
    PANEL_PRINCIPAL = 25,
    PANEL_ALARMAS = 26,
    PANEL_TARIFAS = 27,
    PANEL_TOMA_DATOS = 28,
    PANEL_VERSIONES = 29,
    PANEL_ENERGIAS_CO2 = 30,
    // BXN9.uir
    BXN9_PANEL_PRINCIPAL = 1,
    BXN9_PANEL_CALIDAD = 2,
    BXN9_PANEL_CONFIGURACION = 3,
    BXN9_PANEL_CONFIG_RELES = 4,
    BXN9_PANEL_DEMANDA = 5,
    BXN9_PANEL_ENERGIAS = 6,
    BXN9_PANEL_TARIFAS = 7,
    BXN9_PANEL_COSTES = 8,
    BXN9_PANEL_CO2 = 9,
    BXN9_PANEL_HARMONICOS = 10,
    BXN9_PANEL_HARMGRAPH = 11,
    BXN9_PANEL_MAXMIN = 12,
    BXN9_PANEL_MODULOS = 13,
    BXN9_PANEL_VERSION = 14,
    BXN9_PANEL_XK1 = 15,
    BXN9_PANEL_XK5 = 16,
    BXN9_PANEL_XK6 = 17,
    BXN9_PANEL_XK7 = 18,
    BXN9_PANEL_XK9 = 19,
    BXN9_PANEL_XK11 = 20,
    BXN9_PANEL_XK12 = 21,
    BXN9_PANEL_XK13 = 22,
    BXN9_PANEL_ACERCA_DE = 23,
};
#define KLV6400_UIR "KLV6400.uir"
#define BXN9_UIR "BXN9.uir"

// Controls of the panels that only the caption fillers fill. The KLV6400 file's CO2 panel:
#define ENERGIAS_CO2_CONTROLS(X) X(ENERGIAS_CO2_TEXTO, 50, Text)
enum { ENERGIAS_CO2_CONTROLS(CONTROL_NAME) };
// The BXN9 file's panels; its main panel's are in screens/principal.h and its quality panel's
// headings in screens/calidad.h, which share the KLV6400 numbers. The three communication
// modules (XK11, XK12, XK13) hold their TCP port under one number.
#define BXN9_DEMANDA_CONTROLS(X)        \
    X(BXN9_DEMANDA_ACTUAL, 21, Text)    \
    X(BXN9_DEMANDA_ANTERIOR, 22, Text)  \
    X(BXN9_DEMANDA_MAXIMETRO, 27, Text) \
    X(BXN9_DEMANDA_MODO, 28, Ring)
#define BXN9_ENERGIAS_CONTROLS(X)              \
    X(BXN9_ENERGIAS_TEXTO_CONSUMIDA, 32, Text) \
    X(BXN9_ENERGIAS_TEXTO_GENERADA, 34, Text)  \
    X(BXN9_ENERGIAS_BORRAR_HORAS, 2, Button)   \
    X(BXN9_ENERGIAS_BORRAR_ENERGIA, 3, Button) \
    X(BXN9_ENERGIAS_TARIFAS, 30, Button)
#define BXN9_TARIFAS_CONTROLS(X)    \
    X(BXN9_TARIFAS_TABLA, 5, Table)
#define BXN9_CO2_CONTROLS(X)   \
    X(BXN9_CO2_TEXTO, 2, Text)
#define BXN9_HARMONICOS_CONTROLS(X)    \
    X(BXN9_HARMONICOS_TABLA, 5, Table)
#define BXN9_XK1_CONTROLS(X)           \
    X(BXN9_XK1_FECHA, 11, Text)        \
    X(BXN9_XK1_HORA, 15, Text)         \
    X(BXN9_XK1_INTERVALO, 16, Numeric)
#define BXN9_XK5_CONTROLS(X)     \
    X(BXN9_XK5_MODO_1, 5, Ring)  \
    X(BXN9_XK5_MODO_2, 11, Ring)
#define BXN9_XK6_CONTROLS(X)               \
    X(BXN9_XK6_ENTRADA_1, 4, Ring)         \
    X(BXN9_XK6_ENTRADA_2, 3, Ring)         \
    X(BXN9_XK6_PULSOS_1, 12, Numeric)      \
    X(BXN9_XK6_PULSOS_2, 11, Numeric)      \
    X(BXN9_XK6_PULSOS_AJUSTE, 25, Numeric)
#define BXN9_XK7_CONTROLS(X)               \
    X(BXN9_XK7_ENTRADA_1, 14, Ring)        \
    X(BXN9_XK7_ENTRADA_2, 11, Ring)        \
    X(BXN9_XK7_ENTRADA_3, 8, Ring)         \
    X(BXN9_XK7_ENTRADA_4, 5, Ring)         \
    X(BXN9_XK7_PULSOS_1, 13, Numeric)      \
    X(BXN9_XK7_PULSOS_2, 10, Numeric)      \
    X(BXN9_XK7_PULSOS_3, 7, Numeric)       \
    X(BXN9_XK7_PULSOS_4, 4, Numeric)       \
    X(BXN9_XK7_ESTADO_1, 12, Led)          \
    X(BXN9_XK7_ESTADO_2, 9, Led)           \
    X(BXN9_XK7_ESTADO_3, 6, Led)           \
    X(BXN9_XK7_ESTADO_4, 3, Led)           \
    X(BXN9_XK7_PULSOS_AJUSTE, 15, Numeric)
#define BXN9_XK9_CONTROLS(X)     \
    X(BXN9_XK9_ENTRADA, 4, Ring) \
    X(BXN9_XK9_ESTADO, 6, Led)
#define BXN9_XK_COMUNICACIONES_CONTROLS(X) \
    X(BXN9_XK_TCP_PUERTO, 5, Numeric)
#define BXN9_XK11_CONTROLS(X)              \
    X(BXN9_XK11_TIPO_CONEXION, 29, Switch) \
    X(BXN9_XK11_PASARELA, 27, String)      \
    X(BXN9_XK11_IP, 23, String)            \
    X(BXN9_XK11_MASCARA, 19, String)
#define BXN9_XK12_CONTROLS(X)               \
    X(BXN9_XK12_TIPO_CONEXION, 13, Switch)  \
    X(BXN9_XK12_MODO, 17, Ring)             \
    X(BXN9_XK12_MODO_IO1, 16, Ring)         \
    X(BXN9_XK12_TIEMPO_ESPERA, 15, Numeric)
#define BXN9_XK13_CONTROLS(X)                 \
    X(BXN9_XK13_TIPO_CONEXION, 10, Switch)    \
    X(BXN9_XK13_GPRS_MODO, 7, Ring)           \
    X(BXN9_XK13_GPRS_TIPO_CONEXION, 8, Ring)  \
    X(BXN9_XK13_APN, 22, String)              \
    X(BXN9_XK13_APN_USUARIO, 21, String)      \
    X(BXN9_XK13_TELEFONO_1, 13, String)       \
    X(BXN9_XK13_TELEFONO_2, 12, String)       \
    X(BXN9_XK13_TELEFONO_3, 11, String)       \
    X(BXN9_XK13_PIN, 23, String)              \
    X(BXN9_XK13_INTERVALO_ENVIO, 20, Numeric) \
    X(BXN9_XK13_DNS_PRIMARIO, 19, String)     \
    X(BXN9_XK13_DNS_SECUNDARIO, 18, String)   \
    X(BXN9_XK13_COBERTURA, 17, Numeric)       \
    X(BXN9_XK13_OPERADOR, 16, String)         \
    X(BXN9_XK13_RECONEXION, 15, Numeric)      \
    X(BXN9_XK13_PASSWORD, 14, String)
enum { BXN9_DEMANDA_CONTROLS(CONTROL_NAME) };
enum { BXN9_ENERGIAS_CONTROLS(CONTROL_NAME) };
enum { BXN9_TARIFAS_CONTROLS(CONTROL_NAME) };
enum { BXN9_CO2_CONTROLS(CONTROL_NAME) };
enum { BXN9_HARMONICOS_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK1_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK5_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK6_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK7_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK9_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK_COMUNICACIONES_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK11_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK12_CONTROLS(CONTROL_NAME) };
enum { BXN9_XK13_CONTROLS(CONTROL_NAME) };
