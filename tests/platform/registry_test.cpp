#include "platform/wintools/wintools.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;

const char *const kKey = "SOFTWARE\\KLV6401\\Tests";

std::string store_file() { return std::string(wt_config_dir()) + "/registry.ini"; }

void write_store(const std::string &text) { std::ofstream(store_file(), std::ios::binary) << text; }

std::string read_store()
{
    std::ifstream in(store_file(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> files_in_config_dir()
{
    std::vector<std::string> names;
    DIR *d = opendir(wt_config_dir());
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

struct Text {
    int status;
    std::string text;
    unsigned size;
};

Text read_text(const char *key, const char *name, unsigned bufferSize = 400)
{
    std::vector<unsigned char> buf(bufferSize + 1, 'x');
    unsigned size = 12345;
    int status = WT_RegReadString(WT_KEY_HKLM, key, name, buf.data(), bufferSize, &size);
    return {status, reinterpret_cast<char *>(buf.data()), size};
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override { unlink(store_file().c_str()); }
};

TEST_F(Registry, KindsAndStatusCodes)
{
    // Nothing stored yet: every key is missing.
    EXPECT_EQ(read_text(kKey, "Text").status, WT_REG_KEY_MISSING);

    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "abc"), WT_REG_OK);
    ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, kKey, "Number", 7, 1), WT_REG_OK);
    // A big-endian number can come only from the store file itself.
    write_store(read_store() + "\"BigEndian\" = dword_be 9\n");

    struct Case { const char *key, *name; int text; const char *expect_text; int number_be; int number_plain;
                  unsigned long expect_number; } cases[] = {
        {kKey, "Text", WT_REG_OK, "abc", WT_REG_WRONG_KIND, WT_REG_WRONG_KIND, 0},
        {kKey, "Number", WT_REG_WRONG_KIND, "", WT_REG_WRONG_KIND, WT_REG_OK, 7},
        {kKey, "BigEndian", WT_REG_WRONG_KIND, "", WT_REG_OK, WT_REG_WRONG_KIND, 9},
        {kKey, "Missing", WT_REG_VALUE_MISSING, "", WT_REG_NOT_READ, WT_REG_NOT_READ, 0},
        {"SOFTWARE\\KLV6401\\Other", "Text", WT_REG_KEY_MISSING, "", WT_REG_KEY_MISSING, WT_REG_KEY_MISSING, 0},
        // A key that holds only subkeys exists.
        {"SOFTWARE\\KLV6401", "Text", WT_REG_VALUE_MISSING, "", WT_REG_NOT_READ, WT_REG_NOT_READ, 0},
        // Key paths and value names ignore case, and stray backslashes.
        {"software\\klv6401\\\\TESTS\\", "text", WT_REG_OK, "abc", WT_REG_WRONG_KIND, WT_REG_WRONG_KIND, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.name);
        Text t = read_text(c.key, c.name);
        EXPECT_EQ(t.status, c.text);
        EXPECT_EQ(t.text, c.expect_text);
        unsigned long n = 99;
        EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, c.key, c.name, &n, 1), c.number_be);
        EXPECT_EQ(n, c.expect_number);
        n = 99;
        EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, c.key, c.name, &n, 0), c.number_plain);
        EXPECT_EQ(n, c.expect_number);
    }
    // Each root has its own tree; an unknown root is never opened.
    unsigned char buf[8];
    EXPECT_EQ(WT_RegReadString(WT_KEY_HKCU, kKey, "Text", buf, sizeof buf, nullptr), WT_REG_KEY_MISSING);
    EXPECT_EQ(WT_RegReadString(99, kKey, "Text", buf, sizeof buf, nullptr), WT_REG_KEY_NOT_OPENED);
    EXPECT_EQ(WT_RegWriteString(99, kKey, "Text", "x"), WT_REG_KEY_NOT_OPENED);

    // A rewrite replaces kind and value, keeping the first spelling of the name.
    ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, kKey, "TEXT", 4294967295UL, 0), WT_REG_OK);
    unsigned long n = 0;
    EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, kKey, "Text", &n, 0), WT_REG_OK);
    EXPECT_EQ(n, 4294967295UL);
    EXPECT_NE(read_store().find("\"Text\" = dword 4294967295"), std::string::npos);
    EXPECT_EQ(WT_RegWriteULong(WT_KEY_HKLM, kKey, "Text", 4294967296UL, 0), WT_REG_NOT_WRITTEN);

    EXPECT_EQ(WT_RegRemoveValue(WT_KEY_HKLM, kKey, "Number"), WT_REG_OK);
    EXPECT_EQ(WT_RegRemoveValue(WT_KEY_HKLM, kKey, "Number"), WT_REG_VALUE_MISSING);
    EXPECT_EQ(read_text(kKey, "Number").status, WT_REG_VALUE_MISSING);
}

TEST_F(Registry, TextLengthLimitIsTheBufferWithItsNul)
{
    const std::string fits(399, 'a'), tooLong(400, 'b');
    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Fits", fits.c_str()), WT_REG_OK);
    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "TooLong", tooLong.c_str()), WT_REG_OK);
    Text t = read_text(kKey, "Fits");
    EXPECT_EQ(t.status, WT_REG_OK);
    EXPECT_EQ(t.text, fits);
    EXPECT_EQ(t.size, 400u);
    t = read_text(kKey, "TooLong");
    EXPECT_EQ(t.status, WT_REG_TOO_LONG);
    EXPECT_EQ(t.text, "");
    EXPECT_EQ(t.size, 401u);
}

TEST_F(Registry, TextsOfAnyBytesSurviveTheFile)
{
    const std::string odd = "quote \" backslash \\ line\nfeed\r tab\t bell\x07 del\x7f Niño ] [ = ;";
    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, "SOFTWARE\\K \"odd\" ]", "na\"me = x", odd.c_str()), WT_REG_OK);
    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "", "default value"), WT_REG_OK);
    EXPECT_EQ(read_text("SOFTWARE\\K \"odd\" ]", "na\"me = x").text, odd);
    EXPECT_EQ(read_text(kKey, "").text, "default value");
}

TEST_F(Registry, WritesReplaceTheFileWholeAndLeaveNoTemporaryFile)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, kKey, ("V" + std::to_string(i)).c_str(), i, 1), WT_REG_OK);
    EXPECT_EQ(files_in_config_dir(), std::vector<std::string>{"registry.ini"});
    struct stat st;
    ASSERT_EQ(stat(store_file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);  // the store may hold a password hash: the owner's only

    // A store that cannot be read is neither read nor overwritten.
    unlink(store_file().c_str());
    ASSERT_EQ(mkdir(store_file().c_str(), 0700), 0);
    EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "x"), WT_REG_KEY_NOT_OPENED);
    EXPECT_EQ(read_text(kKey, "Text").status, WT_REG_KEY_NOT_OPENED);
    rmdir(store_file().c_str());
}

TEST_F(Registry, DamagedStoreKeepsWhatStillReads)
{
    write_store(("\xEF\xBB\xBF[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\\\\Language\"]\r\n"
                           "garbage line\n"
                           "\"Language\" = sz \"2\"\r\n"
                           "\"Broken\" = sz \"no closing quote\n"
                           "\"Huge\" = dword 4294967296\n"
                           "\"Kind\" = qword 1\n"
                           "\"Esc\" = sz \"bad \\q escape\"\n"
                           "\"Nul\" = sz \"\\x00\"\n"
                           "\"Trailing\" = dword 1 2\n"
                           "[\"HKEY_NOWHERE\\\\X\"]\n"
                           "\"Lost\" = sz \"under a bad key\"\n"
                           "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\GSM\"]\n"
                           "\"Extra_timeout\" = dword 3\n"
                           "\"Extra_timeout\" = dword 4\n"
                           "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Language\"]\n"
                           "\"Later\" = sz \"merged\"\n"
                           "\0\xff\xfe binary tail [\"\n"s));
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Language").text, "2");
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Later").text, "merged");
    for (const char *name : {"Broken", "Huge", "Kind", "Esc", "Nul", "Trailing"})
        EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", name).status, WT_REG_NOT_READ) << name;
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Absent").status, WT_REG_VALUE_MISSING);
    unsigned long n = 0;
    EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\GSM", "Extra_timeout", &n, 0), WT_REG_OK);
    EXPECT_EQ(n, 3u);

    // The next write keeps every value that read, and every line that did not as it stood.
    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Language", "Language", "3"), WT_REG_OK);
    const std::string rewritten = read_store();
    for (const std::string &line : {"garbage line\n"s, "\"Broken\" = sz \"no closing quote\n"s,
                                   "\"Huge\" = dword 4294967296\n"s, "\"Esc\" = sz \"bad \\q escape\"\n"s,
                                   "[\"HKEY_NOWHERE\\\\X\"]\n\"Lost\" = sz \"under a bad key\"\n"s,
                                   "\0\xff\xfe binary tail [\"\n"s})
        EXPECT_NE(rewritten.find(line), std::string::npos) << line;
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Language").text, "3");
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Later").text, "merged");
    EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\GSM", "Extra_timeout", &n, 0), WT_REG_OK);
    EXPECT_EQ(n, 3u);
}

// One damaged line of each kind, among other keys: an unrelated write keeps every other setting
// and puts the damaged line back as it stood, and a second write changes nothing more.
TEST_F(Registry, ADamagedLineNeverCostsAnotherSetting)
{
    const struct {
        const char *what, *line;
    } cases[] = {
        {"key line without its closing quote", "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Language]"},
        {"key line with an unknown escape", "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\q\"]"},
        {"value without its closing quote", "\"Language\" = sz \"2"},
        {"value with an unknown escape", "\"Language\" = sz \"\\q\""},
        {"number too large", "\"Language\" = dword 99999999999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = std::string(c.line) + "\n";
        write_store("[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Before\"]\n\"Kept\" = sz \"before\"\n"
                   "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Language\"]\n" +
                   damaged +
                   "\"Other\" = sz \"same key\"\n"
                   "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\GSM\"]\n\"Extra_timeout\" = dword 7\n"
                   "\"Name\" = sz \"after\"\n");
        ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Unrelated", "N", 1, 0), WT_REG_OK);
        const std::string once = read_store();
        EXPECT_NE(once.find(damaged), std::string::npos) << once;
        EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Before", "Kept").text, "before");
        EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\GSM", "Name").text, "after");
        unsigned long n = 0;
        EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\GSM", "Extra_timeout", &n, 0), WT_REG_OK);
        EXPECT_EQ(n, 7u);
        // Under a damaged key line the values cannot be told apart from it and stay unread, but
        // kept; under a good key line the others still read.
        if (c.line[0] == '[')
            EXPECT_NE(once.find("\"Other\" = sz \"same key\"\n"), std::string::npos) << once;
        else
            EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Other").text, "same key");
        EXPECT_NE(read_text("SOFTWARE\\KLV6401\\Language", "Language").status, WT_REG_OK);

        // Writing the value the damaged line held adds a good line and keeps the damaged one.
        ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Language", "Language", "3"), WT_REG_OK);
        EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Language").text, "3");
        EXPECT_NE(read_store().find(damaged), std::string::npos);
        ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Unrelated", "N", 1, 0), WT_REG_OK);
        const std::string twice = read_store();
        ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, "SOFTWARE\\KLV6401\\Unrelated", "N", 1, 0), WT_REG_OK);
        EXPECT_EQ(read_store(), twice);
    }
}

}  // namespace
