#pragma once
// What the tests of the library's serial exchanges share: a label table whose texts name their
// numbers ("[24]", so that no text holds another), the user-interface layer started once, and
// the link log read back, and the CRC of a frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "link/mensajes.h"
#include "link/modbus_rtu.h"
#include "link/modbus_transporte.h"
#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "services/idioma.h"

inline void use_numbered_labels()
{
    static std::string texts[LABEL_TABLE_MIN_SLOTS];
    static const char *table[LABEL_TABLE_MIN_SLOTS];
    for (int i = 0; i < LABEL_TABLE_MIN_SLOTS; ++i) {
        texts[i] = "[" + std::to_string(i) + "]";
        table[i] = texts[i].c_str();
    }
    etiqueta = table;
}

// Starts the user interface once, and sends the link-error texts to "comm.log" in a folder of
// the test's own (they are never shown while the display switch is 0).
inline void start_link_test_environment()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ui_test_record(1);
    static char *argv[] = {const_cast<char *>("link_test"), nullptr};
    InitCVIRTEEx(1, argv);
    use_numbered_labels();
    char folder[] = "/tmp/klv-link-XXXXXX";
    if (mkdtemp(folder) && chdir(folder) == 0)
        VEXO_Loggea_errores_comunicacion = 1;
}

// The link-error texts logged since the last call, one per line without the date and time.
inline std::string take_link_log()
{
    std::ifstream in(LINK_LOG_FILE);
    std::string line, texts;
    while (std::getline(in, line)) {
        // "DD-MM-YYYY HH:MM:SS text"
        texts += line.size() > 20 ? line.substr(20) : line;
        texts += '\n';
    }
    std::remove(LINK_LOG_FILE);
    return texts;
}

// The frame followed by its CRC, as it goes on the line.
inline std::vector<uint8_t> with_crc(std::vector<uint8_t> frame)
{
    const unsigned short crc = modbus_crc16(frame.data(), (int)frame.size());
    frame.push_back((uint8_t)(crc & 0xFF));
    frame.push_back((uint8_t)(crc >> 8));
    return frame;
}
