#pragma once
// A folder of the run's own for the files a fuzz target makes (a settings store and its lock, a
// definition file, the registered sources), removed with everything in it when the run ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz {

// Makes the folder, in memory where the system offers it so that the many small writes stay
// cheap, and has it removed at exit. Its path; the run stops when no folder can be made.
inline std::string make_scratch_folder(const char *target)
{
    static std::string folder;
    for (const char *base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/klv-fuzz-" + target + "-XXXXXX";
        if (mkdtemp(pattern.data())) {
            folder = pattern;
            break;
        }
    }
    if (folder.empty())
        abort();
    atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return folder;
}

} // namespace fuzz
