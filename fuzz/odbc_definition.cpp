// Arbitrary bytes as a data-source definition file, through the reader that registers it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/sql/sqltoolkit.h"

namespace {

std::string definition;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    char folder[] = "/tmp/klv-fuzz-odbc-XXXXXX";
    if (!mkdtemp(folder))
        return 0;
    definition = std::string(folder) + "/definition.dsn";
    // The registered sources go to a file of this run's own.
    setenv("ODBCINI", (std::string(folder) + "/odbc.ini").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    FILE *f = std::fopen(definition.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    db_install_data_source(definition.c_str());
    return 0;
}
