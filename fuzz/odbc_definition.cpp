// Arbitrary bytes as a data-source definition file, through the reader that registers it. Each
// input registers into an empty file of sources, so that what earlier inputs registered neither
// slows it nor changes what it finds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "fuzz/scratch.h"
#include "platform/sql/sqltoolkit.h"

namespace {

std::string definition, sources;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const std::string folder = fuzz::make_scratch_folder("odbc");
    definition = folder + "/definition.dsn";
    // The registered sources go to a file of this run's own.
    sources = folder + "/odbc.ini";
    setenv("ODBCINI", sources.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    unlink(sources.c_str());
    FILE *f = std::fopen(definition.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    db_install_data_source(definition.c_str());
    return 0;
}
