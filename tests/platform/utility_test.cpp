/*
 * Checks the utility and lock layer: Delay as measured by Timer under the test hook's scale, the
 * date and time texts against the system clock, file, folder and disk-space queries in a scratch
 * folder made by mkdtemp, and the owner and count rules of the recursive locks.
 */
#include "platform/locks/locks.h"
#include "platform/utility/utility.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Returns the seconds Timer measured around one Delay.
double timed(double seconds)
{
    double start = Timer();
    Delay(seconds);
    return Timer() - start;
}

// A pause lasts at least its time, and a busy machine may add to it: the upper bounds only tell
// it from one the hook left unscaled (or a negative one taken as its size).
TEST(Utility, DelayBlocksForItsTimeAndTheTestHookScalesIt)
{
    // Each case holds a scale, a pause, and the bounds its measured time must fall in. At scale
    // 0.1, a 1 s pause must take at least 0.1 s but less than the full 1 s an unscaled pause would
    // take. A pause of -1 s must end at once.
    const struct {
        double scale, pause, at_least, under;
    } cases[] = {
        {1.0, 0.15, 0.15, 0.65},  // the pause that ends every transaction, at real speed
        {0.1, 1.0, 0.1, 1.0},
        {0, 10.0, 0, 1.0},
        {1.0, -1.0, 0, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pause << " s scaled by " << c.scale);
        utility_set_delay_scale(c.scale);
        const double took = timed(c.pause);
        // The 0.999 factor allows for rounding between the two clocks.
        EXPECT_GE(took, c.at_least * 0.999);
        EXPECT_LT(took, c.under);
    }
    // Restores real-time pauses for the tests that follow.
    utility_set_delay_scale(1.0);
}

TEST(Utility, DateAndTimeTexts)
{
    int month, day, year, hours, minutes, seconds;
    ASSERT_EQ(CVI_GetSystemDate(&month, &day, &year), 0);
    ASSERT_EQ(CVI_GetSystemTime(&hours, &minutes, &seconds), 0);
    char expected[16];
    snprintf(expected, sizeof expected, "%02d-%02d-%04d", month, day, year);
    EXPECT_EQ(std::string(DateStr()), expected);
    // The seconds field may reach 60 to allow for a leap second.
    EXPECT_TRUE(std::regex_match(TimeStr(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << TimeStr();
    EXPECT_TRUE(hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60);
}

TEST(Utility, ProjectDirFilesAndFolders)
{
    char dir[MAX_PATHNAME_LEN];
    ASSERT_EQ(GetProjectDir(dir), 0);
    ASSERT_EQ(dir[0], '/');
    EXPECT_NE(dir[strlen(dir) - 1], '/');
    EXPECT_EQ(FileExists(dir, nullptr), 1);

    char folder[] = "/tmp/klv-utility-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/five";
    FILE *f = fopen(file.c_str(), "w");
    fputs("12345", f);
    fclose(f);
    long size = 0;
    EXPECT_EQ(FileExists(file.c_str(), &size), 1);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(FileExists((file + "x").c_str(), &size), 0);
    // A missing file gives 0 and sets the size to -1.
    EXPECT_EQ(size, -1);

    const std::string made = std::string(folder) + "/made";
    EXPECT_EQ(MakeDir(made.c_str()), 0);
    EXPECT_EQ(MakeDir(made.c_str()), kFileAlreadyExists);
    // MakeDir does not create missing parents.
    EXPECT_EQ(MakeDir((made + "/no/parent").c_str()), kFileNotFound);

    unsigned long long total = 0, free = 0;
    ASSERT_EQ(GetDiskSpace(folder, &total, &free), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    // A failed query sets both outputs to 0.
    EXPECT_LT(GetDiskSpace((made + "/missing").c_str(), &total, &free), 0);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(free, 0u);

    remove(file.c_str());
    rmdir(made.c_str());
    rmdir(folder);
}

TEST(Utility, LocksAreRecursiveAndOwnedByOneThread)
{
    int lock = 0;
    ASSERT_EQ(CmtNewLock("Vexo_Lock", 0, &lock), 0);
    EXPECT_EQ(CmtGetLock(lock), 0);
    EXPECT_EQ(CmtGetLock(lock), 0);
    int fromOtherThread = 0;
    // The lock is held twice by this thread. Another thread can neither release it nor discard it.
    std::thread([&] { fromOtherThread = CmtReleaseLock(lock); }).join();
    EXPECT_EQ(fromOtherThread, kCmtNotOwner);
    std::thread([&] { fromOtherThread = CmtDiscardLock(lock); }).join();
    EXPECT_EQ(fromOtherThread, kCmtLockInUse);
    EXPECT_EQ(CmtReleaseLock(lock), 0);
    // One release leaves a count of one, so discarding is still refused. The second release frees
    // the lock, and a third is refused as not owned.
    EXPECT_EQ(CmtDiscardLock(lock), kCmtLockInUse);
    EXPECT_EQ(CmtReleaseLock(lock), 0);
    EXPECT_EQ(CmtReleaseLock(lock), kCmtNotOwner);
    EXPECT_EQ(CmtDiscardLock(lock), 0);
    EXPECT_EQ(CmtGetLock(lock), kCmtInvalidLock);
}

}  // namespace
