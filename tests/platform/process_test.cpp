/*
 * Runs /bin/sh through run_program and run_program_output and checks what is left afterwards. A
 * background child the shell started must end once the shell exits, and output is captured up to
 * the buffer's size with the exit status returned.
 */
#include "platform/utility/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Gone, or a zombie waiting for whoever adopted it to reap it.
bool has_ended(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return true;
    // The process name in stat sits in parentheses and may itself hold a ), so the last one is
    // found; the state letter stands two characters after it, Z for a zombie.
    size_t close = text.rfind(')');
    return close == std::string::npos || text.compare(close + 2, 1, "Z") == 0;
}

TEST(Process, BackgroundChildEndsWhenItsProgramExitsNormally)
{
    char folder[] = "/tmp/klv-process-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string pidFile = std::string(folder) + "/child";
    const char *argv[] = {"sh", "-c", "sleep 60 & echo $! > child", nullptr};
    // Without and with a time limit: the two ways the program's end is awaited.
    for (double limit : {0.0, 30.0}) {
        SCOPED_TRACE(limit);
        ASSERT_EQ(run_program("/bin/sh", argv, folder, nullptr, 1, limit), 0);
        pid_t child = 0;
        std::ifstream(pidFile) >> child;
        ASSERT_GT(child, 0);
        bool ended = false;
        // Poll every 10 ms, up to 300 times, for about 3 s in all; a child still running is then
        // killed so that no sleep outlives the test.
        for (int i = 0; i < 300 && !(ended = has_ended(child)); ++i)
            usleep(10000);
        EXPECT_TRUE(ended);
        if (!ended)
            kill(child, SIGKILL);
    }
    std::remove(pidFile.c_str());
    rmdir(folder);
}

TEST(Process, OutputIsKeptUpToItsSizeWithTheExitStatus)
{
    const char *argv[] = {"sh", "-c", "cat; echo said; exit 3", nullptr};
    char output[64];
    EXPECT_EQ(run_program_output("/bin/sh", argv, nullptr, "typed\n", output, sizeof output, 30), 3);
    EXPECT_STREQ(output, "typed\nsaid\n");
    char small[4];
    // A 4-byte buffer keeps three bytes and a terminating NUL, yet the status returned is still 3.
    EXPECT_EQ(run_program_output("/bin/sh", argv, nullptr, "typed\n", small, sizeof small, 30), 3);
    EXPECT_STREQ(small, "typ");
}

} // namespace
