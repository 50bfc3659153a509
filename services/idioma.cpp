#include "services/idioma.h"

const char **etiqueta = nullptr;
int VEXO_Idioma_RUSO = 0;
