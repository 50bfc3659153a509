#pragma once
// The program's name: it names the settings key, is the tray icon's tooltip and the About box's
// name field, and forms the second half of link-error titles.
extern const char NOMBRE_PROGRAMA[];
