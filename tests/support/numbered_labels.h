#pragma once
// Starts the user interface and puts a label table in place whose slot n reads "L<n>", so that a
// test can tell which label a caption or message came from.
#include <string>
#include <vector>

#include "platform/ui/userint.h"
#include "services/idioma.h"

inline bool start_ui_with_numbered_labels()
{
    static std::vector<std::string> texts;
    static std::vector<const char *> slots;
    if (slots.empty()) {
        for (int i = 0; i < LABEL_TABLE_MIN_SLOTS; ++i)
            texts.push_back("L" + std::to_string(i));
        for (const std::string &t : texts)
            slots.push_back(t.c_str());
    }
    etiqueta = slots.data();
    return InitCVIRTEEx(0, nullptr) == 1;
}
