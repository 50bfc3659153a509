/*
 * Defines the program's fixed name, shared through its header.
 */
#include "services/programa.h"

const char NOMBRE_PROGRAMA[] = "KLV6401";
