#pragma once
// The one table through which the resource files' callback names resolve. It must be registered
// before any panel is loaded.
#include "platform/ui/userint.h"

void register_callback_table(void);
// The table itself, and its length in *count.
const UiCallbackEntry *callback_table(int *count);
