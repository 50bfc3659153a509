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

#include <csignal>
#include <sys/resource.h>

// While it lives, no file can grow by a byte, as on a full disk: the store's write itself fails
// (unlike permission bits, this holds for root too).
class FilesCannotGrow {
public:
    FilesCannotGrow()
    {
        previous_signal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit none = previous_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FilesCannotGrow()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previous_signal_);
    }
    FilesCannotGrow(const FilesCannotGrow &) = delete;
    FilesCannotGrow &operator=(const FilesCannotGrow &) = delete;

private:
    rlimit previous_{};
    void (*previous_signal_)(int) = SIG_DFL;
};
