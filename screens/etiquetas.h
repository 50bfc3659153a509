#pragma once
// Caption fillers: each overwrites the visible texts of one panel family with texts of the label
// table, so that a panel freshly loaded shows the chosen language. A filler only sets attributes;
// it reads nothing back, keeps no state and ignores the results of its calls.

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
void put_captions(int panel, const char **etiqueta, const Caption *captions, int count, int room);

void KLV6400_Poner_Etiquetas_PRINCIPAL(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_TOMADATOS(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_ENERGIAS(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_Energia_COSTES(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_MAXMIN(int panel, const char **etiqueta);

// Fillers that no screen calls: the library keeps them for the panels of both families.
void KLV6400_Poner_Etiquetas_CALIDAD(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_CONFIGURACION(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_Config_RELES(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_DEMANDA(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_Energias_CO2(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_HARMONICOS(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_MODULOS(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_TOMADATOS(int panel, const char **etiqueta);
void KLV6400_Poner_Etiquetas_VERSION(int panel, const char **etiqueta);

void BXN9_Poner_Etiquetas_PRINCIPAL(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_CALIDAD(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_CONFIGURACION(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_Config_RELES(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_DEMANDA(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_ENERGIAS(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_Energias_TARIFAS(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_Energia_COSTES(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_Energias_CO2(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_HARMONICOS(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_Harmonicos_HARMGRAPH(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_MAXMIN(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_MODULOS(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_VERSION(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK1(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK5(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK6(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK7(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK9(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK11(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK12(int panel, const char **etiqueta);
void BXN9_Poner_Etiquetas_XK13(int panel, const char **etiqueta);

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
