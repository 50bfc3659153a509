#include "platform/ini/inifile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/fifo_in_place.h"

namespace {

struct Ini {
    explicit Ini(int sorting = 0) : h(Ini_New(sorting)) {}
    IniText h;
    ~Ini() { Ini_Dispose(h); }
    // A nonzero return records a fatal failure but returns only from this helper, so the calling
    // test goes on to its later checks.
    void read(const std::string &text) { ASSERT_EQ(ini_read_from_memory(h, text.data(), text.size()), 0); }
    std::string section(int n)
    {
        char *name = nullptr;
        return Ini_NthSectionName(h, n, &name) == 1 ? name : "<none>";
    }
    std::string get(const char *section, const char *key)
    {
        char *copy = nullptr;
        int r = Ini_GetStringCopy(h, section, key, &copy);
        // Only 1 means found. On any other result the copy pointer must still be null, and the
        // status comes back wrapped in angle brackets, "<0>" for a missing item.
        if (r != 1) {
            EXPECT_EQ(copy, nullptr);
            return "<" + std::to_string(r) + ">";
        }
        std::string s = copy;
        // The copy belongs to the caller and is released with free once it is taken into the
        // string.
        free(copy);
        return s;
    }
};

TEST(Ini, SectionsAndItemsInFileOrderWithValuesAsWritten)
{
    Ini ini;
    // Lines end in CR LF or LF alike. The leading bytes and the comment line before the first
    // header add no section. The half-quoted 0004 line shows that only a value quoted at both ends
    // loses its quotes.
    ini.read("\xEF\xBB\xBF; labels\r\n"
             "[Zulu]\r\n"
             "0000 = Menú\r\n"
             "0001=  Configuración  \r\n"
             "\t0002 =\t\"  quoted ; with = signs  \"\r\n"
             "0003 =\r\n"
             "0004 = \"half quoted\r\n"
             "# another comment\n"
             "[ Alpha ]\n"
             "a = 1 ; not a comment\n"
             "[]\n"
             "x = in the nameless section\n");
    ASSERT_EQ(Ini_NumberOfSections(ini.h), 3);
    EXPECT_EQ(ini.section(1), "Zulu");
    EXPECT_EQ(ini.section(2), "Alpha");
    // An empty header still makes a section, named by the empty string.
    EXPECT_EQ(ini.section(3), "");
    EXPECT_EQ(ini.section(0), "<none>");
    EXPECT_EQ(ini.section(4), "<none>");
    EXPECT_EQ(Ini_NumberOfItems(ini.h, "Zulu"), 5);
    EXPECT_EQ(ini.get("Zulu", "0000"), "Menú");
    EXPECT_EQ(ini.get("Zulu", "0001"), "Configuración");
    // Spaces around a value are trimmed, but inside quotes they are kept along with ; and =.
    EXPECT_EQ(ini.get("Zulu", "0002"), "  quoted ; with = signs  ");
    EXPECT_EQ(ini.get("Zulu", "0003"), "");
    EXPECT_EQ(ini.get("Zulu", "0004"), "\"half quoted");
    // Section and key lookups ignore case, and a ; after a value is part of the value, not a
    // comment.
    EXPECT_EQ(ini.get("alpha", "A"), "1 ; not a comment");
    EXPECT_EQ(ini.get("", "x"), "in the nameless section");
    EXPECT_EQ(ini.get("Zulu", "0005"), "<0>");
    EXPECT_EQ(ini.get("Missing", "0000"), "<0>");
    EXPECT_EQ(Ini_NumberOfItems(ini.h, "Missing"), 0);
}

TEST(Ini, MalformedLinesAreSkipped)
{
    Ini ini;
    // Lines with no =, with an empty key, or under a header that lacks its ] or has text after it
    // are dropped, and so is a key before any header.
    ini.read("key = before any section\n"
             "[Good]\n"
             "no equals sign here\n"
             " = no key\n"
             "k = first\n"
             "K = second\n"
             "[Broken\n"
             "lost = under a broken header\n"
             "[Other] trailing\n"
             "lost2 = 1\n"
             "[good]\n"
             "later = merged into the first Good\n"
             "[Last] ; a comment\n"
             "z = 26");  // no final line feed
    // Only Good and Last count: a later [good] merges into Good instead of adding a section, and a
    // ; comment after the ] still leaves a good header.
    ASSERT_EQ(Ini_NumberOfSections(ini.h), 2);
    EXPECT_EQ(ini.section(2), "Last");
    EXPECT_EQ(Ini_NumberOfItems(ini.h, "Good"), 2);
    // Of k and K the first is kept and the second is not counted, so Good holds just k and later.
    EXPECT_EQ(ini.get("Good", "k"), "first");
    EXPECT_EQ(ini.get("Good", "later"), "merged into the first Good");
    EXPECT_EQ(ini.get("Good", "lost"), "<0>");
    EXPECT_EQ(ini.get("Last", "z"), "26");
}

TEST(Ini, FilesAndSorting)
{
    // mkstemp replaces the trailing X characters and opens the file, so each run gets a path of
    // its own.
    char path[] = "/tmp/klv-ini-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    fputs("[b]\ny = 2\nx = 1\n[a]\nk = v\n", f);
    fclose(f);

    Ini inOrder;
    ASSERT_EQ(Ini_ReadFromFile(inOrder.h, path), 0);
    EXPECT_EQ(inOrder.section(1), "b");

    // With sorting 1, section a comes first even though b is first in the file, and values are
    // still found by name.
    IniText sorted = Ini_New(1);
    ASSERT_EQ(Ini_ReadFromFile(sorted, path), 0);
    char *name = nullptr;
    ASSERT_EQ(Ini_NthSectionName(sorted, 1, &name), 1);
    EXPECT_STREQ(name, "a");
    char *copy = nullptr;
    ASSERT_EQ(Ini_GetStringCopy(sorted, "b", "y", &copy), 1);
    EXPECT_STREQ(copy, "2");
    free(copy);
    Ini_Dispose(sorted);
    // From here the path is gone, so the same handle meets a missing file, a FIFO, then a folder;
    // the first two failed reads leave it with no sections.
    remove(path);

    Ini missing;
    EXPECT_EQ(Ini_ReadFromFile(missing.h, path), kIniFileNotFound);
    EXPECT_EQ(Ini_NumberOfSections(missing.h), 0);
    // A FIFO in the file's place reads as a missing file, without waiting for a writer.
    {
        FifoInPlace fifo(path);
        ASSERT_TRUE(fifo.made());
        EXPECT_EQ(Ini_ReadFromFile(missing.h, path), kIniFileNotFound);
        EXPECT_FALSE(fifo.held_someone()) << "the read waited at the FIFO";
        EXPECT_EQ(Ini_NumberOfSections(missing.h), 0);
    }
    // A folder is there but cannot be read.
    ASSERT_EQ(mkdir(path, 0700), 0);
    EXPECT_EQ(Ini_ReadFromFile(missing.h, path), kIniReadError);
    rmdir(path);
    // A null handle and a null out-pointer are both refused with a negative result.
    EXPECT_LT(Ini_ReadFromFile(nullptr, path), 0);
    EXPECT_LT(Ini_GetStringCopy(missing.h, "a", "b", nullptr), 0);
}

// Thousands of sections, every seventh named again further down in another case with an item of
// its own: each is found, and the second naming adds to the first, in file order and sorted.
TEST(Ini, ThousandsOfSectionsEachFoundAndMerged)
{
    constexpr int kSections = 10000;
    std::string text;
    for (int i = 0; i < kSections; i++)
        text += "[S" + std::to_string(i) + "]\n";
    // Every seventh section is named again in lower case with one item, so lookups must fold case
    // across thousands of names.
    for (int i = 0; i < kSections; i += 7)
        text += "[s" + std::to_string(i) + "]\n0000 = " + std::to_string(i) + "\n";
    for (int sorting : {0, 1}) {
        SCOPED_TRACE(sorting ? "sorted" : "in file order");
        Ini ini(sorting);
        ini.read(text);
        // The renamed headers merge, so the count stays at kSections in both orders, and each
        // merged section keeps its first, upper-case spelling.
        ASSERT_EQ(Ini_NumberOfSections(ini.h), kSections);
        for (int i = 0; i < kSections; i++) {
            const std::string name = "S" + std::to_string(i);
            ASSERT_EQ(Ini_NumberOfItems(ini.h, name.c_str()), i % 7 == 0 ? 1 : 0) << name;
            ASSERT_EQ(ini.get(name.c_str(), "0000"), i % 7 == 0 ? std::to_string(i) : "<0>") << name;
        }
        EXPECT_EQ(ini.section(1), "S0");
        for (int n = 2; n <= kSections; n++) {
            if (sorting) {
                // Sorted, each name is strictly below the next, which also shows that no name
                // appears twice.
                ASSERT_LT(ini.section(n - 1), ini.section(n)) << n;
            } else {
                ASSERT_EQ(ini.section(n), "S" + std::to_string(n - 1));
            }
        }
    }
}

// A file that opens but cannot be read is a read error, whatever the system names the failure:
// the loopback interface's speed is a regular file whose read fails with EINVAL, the number that
// also stands for a file that is no regular file.
TEST(Ini, AFileThatOpensButFailsToReadIsAReadError)
{
    const char path[] = "/sys/class/net/lo/speed";
    int fd = open(path, O_RDONLY);
    char byte = 0;
    // Probe the file first: errno is taken from a failed open, else from a failed one-byte read,
    // else 0.
    int error = fd < 0 ? errno : read(fd, &byte, 1) < 0 ? errno : 0;
    if (fd >= 0) {
        close(fd);
    }
    // Where the file is missing or reads without EINVAL, the test is skipped instead of failing.
    if (fd < 0 || error != EINVAL) {
        GTEST_SKIP() << path << " does not open and fail its read with EINVAL here";
    }
    Ini ini;
    EXPECT_EQ(Ini_ReadFromFile(ini.h, path), kIniReadError);
    EXPECT_EQ(Ini_NumberOfSections(ini.h), 0);
}

}  // namespace
