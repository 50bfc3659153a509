#pragma once
// The stored language number and the run-time engine's font values, as tests read and set them.
#include <string>

#include "platform/wintools/wintools.h"
#include "services/idioma.h"

inline const char *const kEngineFontValues[] = {"MessageBoxFontName", "AppFontName", "DialogFontName",
                                                "MenuFontName", "EditorFontName"};

// "<missing>" when the value cannot be read.
inline std::string read_setting(const char *key, const char *name)
{
    char value[301] = "";
    unsigned size = 0;
    if (WT_RegReadString(WT_KEY_HKLM, key, name, reinterpret_cast<unsigned char *>(value), sizeof value, &size) !=
        WT_REG_OK)
        return "<missing>";
    return value;
}

inline std::string stored_language()
{
    char path[64];
    language_key_path(path, sizeof path);
    return read_setting(path, LANGUAGE_VALUE_NAME);
}

inline void store_language_text(const char *text)
{
    char path[64];
    language_key_path(path, sizeof path);
    WT_RegWriteString(WT_KEY_HKLM, path, LANGUAGE_VALUE_NAME, text);
}

inline std::string font_value(const char *name)
{
    return read_setting(ENGINE_FONT_KEY, name);
}
