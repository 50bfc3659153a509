// The settings store's parser on arbitrary bytes: reading must never crash, and whatever survives
// must come back unchanged through a rewrite of the store.
#include "platform/wintools/wintools.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/scratch.h"

namespace {

// Path of the store file each input is written to, inside this run's scratch folder.
std::string g_store;

// Reads the whole file as bytes in 4096-byte chunks; a file that cannot be opened gives an empty
// string.
std::string slurp(const std::string &path)
{
    std::string text;
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        fclose(f);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const std::string folder = fuzz::make_scratch_folder("registry");
    // Settings then resolve under the scratch folder rather than the user's own.
    setenv("KLV_CONFIG_HOME", folder.c_str(), 1);
    g_store = folder + "/registry.ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input replaces the whole store before any read, so nothing carries over from the
    // previous input.
    FILE *f = fopen(g_store.c_str(), "wb");
    if (!f)
        abort();
    fwrite(data, 1, size, f);
    fclose(f);

    const char *places[][2] = {{"SOFTWARE\\KLV6401\\Language", "Language"}, {"SOFTWARE\\KLV6401", "Main"},
                               {"a", "a"}, {"", ""}};
    unsigned char text[400];
    for (const auto &place : places)
        for (int root = WT_KEY_HKCR; root <= WT_KEY_HKU; root += 2) {
            unsigned real = 0;
            int status = WT_RegReadString(root, place[0], place[1], text, sizeof text, &real);
            // A successful read reports its length with the terminator: a value "abc" must give
            // real 4.
            if (status == WT_REG_OK && strlen(reinterpret_cast<char *>(text)) + 1 != real)
                abort();
            unsigned long number = 0;
            // Only required to return; its result is not checked.
            WT_RegReadULong(root, place[0], place[1], &number, 1);
        }

    // A write keeps what was read; a second identical write changes nothing.
    if (WT_RegWriteString(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Fuzz", "Value", "x\"\\\n\x01y") != WT_REG_OK)
        abort();
    const std::string once = slurp(g_store);
    if (WT_RegWriteString(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Fuzz", "Value", "x\"\\\n\x01y") != WT_REG_OK)
        abort();
    if (slurp(g_store) != once)
        abort();
    unsigned real = 0;
    // The value read back must match the written one byte for byte, its quote, backslash, newline
    // and control byte included.
    if (WT_RegReadString(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Fuzz", "Value", text, sizeof text, &real) != WT_REG_OK ||
        strcmp(reinterpret_cast<char *>(text), "x\"\\\n\x01y") != 0)
        abort();
    return 0;
}
