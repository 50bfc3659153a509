// The INI reader on arbitrary bytes: it must never crash, and whatever it holds afterwards must
// answer every question about itself.
#include "platform/ini/inifile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    for (int sorting = 0; sorting < 2; ++sorting) {
        IniText ini = Ini_New(sorting);
        if (!ini)
            return 0;
        if (ini_read_from_memory(ini, reinterpret_cast<const char *>(data), size) != 0)
            abort();
        int sections = Ini_NumberOfSections(ini);
        for (int i = 1; i <= sections; ++i) {
            char *name = nullptr;
            if (Ini_NthSectionName(ini, i, &name) != 1 || !name)
                abort();
            // A section named twice would have been merged: the name finds this section's items.
            int items = Ini_NumberOfItems(ini, name);
            if (items < 0)
                abort();
            char *value = nullptr;
            if (Ini_GetStringCopy(ini, name, "0000", &value) == 1) {
                if (strlen(value) > size)
                    abort();
                free(value);
            }
        }
        char *name = nullptr;
        if (Ini_NthSectionName(ini, sections + 1, &name) != 0)
            abort();
        Ini_Dispose(ini);
    }
    return 0;
}
