#include "platform/wintools/wintools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <pwd.h>
#include <sys/wait.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/fifo_in_place.h"

namespace {
int lengthened_ppoll(pollfd *fds, nfds_t count, const timespec *timeout, const sigset_t *mask);
}

// Takes the place of the C library's ppoll in this program, so that a test can make the lock
// wait's sleeps long and see what ends them.
extern "C" int ppoll(pollfd *fds, nfds_t count, const timespec *timeout, const sigset_t *mask)
{
    return lengthened_ppoll(fds, count, timeout, mask);
}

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
    std::sort(names.begin(), names.end());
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
    // The lock file that writes take stays for the next write.
    EXPECT_EQ(files_in_config_dir(), (std::vector<std::string>{"registry.ini", "registry.ini.lock"}));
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
    // Any value not found may stand on a line that did not read: it is unreadable, not missing.
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Absent").status, WT_REG_NOT_READ);
    EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Nowhere", "Absent").status, WT_REG_NOT_READ);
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
        const char *what;
        std::string line;
        bool keyLine;
    } cases[] = {
        {"key line without its closing quote", "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Language]", true},
        {"key line with an unknown escape", "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\q\"]", true},
        {"key line without its opening bracket", "\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Elsewhere\"]", true},
        {"key line with a comment after it", "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Elsewhere\"] ; note", true},
        {"value without its closing quote", "\"Language\" = sz \"2", false},
        {"value with an unknown escape", "\"Language\" = sz \"\\q\"", false},
        {"number too large", "\"Language\" = dword 99999999999", false},
        // Stray control bytes, wherever they stand, make a line that does not read; they never
        // end it.
        {"key line holding a NUL", "[\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Else\0where\"]"s, true},
        {"key line without its opening bracket holding a NUL",
         "\"HKLM\\\\SOFTWARE\\\\KLV6401\\\\Else\0where\"]"s, true},
        {"key line without its opening bracket, single backslashes", "\"HKLM\\SOFTWARE\\KLV6401\\Elsewhere\"]", true},
        {"value name holding a control byte", "\"Lang\x01uage\" = sz \"2\"", false},
        {"value holding a NUL", "\"Language\" = sz \"2\0\""s, false},
        {"value followed by a control byte", "\"Language\" = sz \"2\"\x1a", false},
        {"comment holding a NUL", "; note\0\"Language\" = sz \"2\""s, false},
        {"comment holding a form feed", "; note\f\"Language\" = sz \"2\"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = c.line + "\n";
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
        // Under a damaged key line the values belong to no key that reads (not to the key before
        // it) and stay unread, but kept; under a good key line the others still read.
        if (c.keyLine) {
            EXPECT_NE(once.find("\"Other\" = sz \"same key\"\n"), std::string::npos) << once;
            EXPECT_EQ(read_text("SOFTWARE\\KLV6401\\Language", "Other").status, WT_REG_NOT_READ);
        } else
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

// A store whose lines end with a lone carriage return, or with a carriage return and a line feed
// (saved so by an editor), reads as it was written and keeps its settings when another one is
// written.
TEST_F(Registry, WriteKeepsAStoreWithCarriageReturnLineEnds)
{
    const struct {
        const char *what, *ends[4];
    } cases[] = {
        {"lone carriage returns", {"\r", "\r", "\r", "\r"}},
        {"carriage returns and line feeds", {"\r\n", "\r\n", "\r\n", "\r\n"}},
        {"mixed", {"\r", "\r\n", "\n", "\r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_store("; Settings"s + c.ends[0] + "[\"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\KLV6401\\\\Tests\"]" + c.ends[1] +
                    "\"Kept\" = sz \"abc\"" + c.ends[2] + "\"N\" = dword 5" + c.ends[3]);
        EXPECT_EQ(read_text(kKey, "Kept").text, "abc");
        // No line is taken for damaged: a value never stored is missing.
        EXPECT_EQ(read_text(kKey, "Other").status, WT_REG_VALUE_MISSING);
        ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Other", "x"), WT_REG_OK);
        EXPECT_NE(read_store().find("abc"), std::string::npos) << read_store();
        EXPECT_EQ(read_text(kKey, "Kept").text, "abc");
        EXPECT_EQ(read_text(kKey, "Other").text, "x");
        unsigned long n = 0;
        EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, kKey, "N", &n, 0), WT_REG_OK);
        EXPECT_EQ(n, 5u);
        unlink(store_file().c_str());
    }
}

// Two copies of the program writing at once: every write of each is in the store afterwards.

TEST_F(Registry, TwoProgramsWritingAtOnceLoseNothing)
{
    constexpr int kEach = 100;
    auto name = [](int program, int i) { return "P" + std::to_string(program) + "_" + std::to_string(i); };
    pid_t programs[2];
    for (int p = 0; p < 2; ++p) {
        programs[p] = fork();
        ASSERT_GE(programs[p], 0);
        if (programs[p] == 0) {
            int failed = 0;
            for (int i = 0; i < kEach; ++i)
                failed += WT_RegWriteULong(WT_KEY_HKLM, kKey, name(p, i).c_str(), i, 0) != WT_REG_OK;
            _exit(failed == 0 ? 0 : 1);
        }
    }
    for (pid_t program : programs) {
        int status = -1;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported a failure";
    }
    int lost = 0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEach; ++i) {
            unsigned long n = 0;
            lost += WT_RegReadULong(WT_KEY_HKLM, kKey, name(p, i).c_str(), &n, 0) != WT_REG_OK || n != unsigned(i);
        }
    EXPECT_EQ(lost, 0);
}

// Another process holding the store's lock, as a second copy stopped in a debugger would, until
// it is released or half a minute has gone.
class LockHeldElsewhere {
public:
    LockHeldElsewhere()
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0)
            return;
        holder_ = fork();
        if (holder_ == 0) {
            close(ready[0]);
            close(release_[1]);
            int fd = open((std::string(wt_config_dir()) + "/registry.ini.lock").c_str(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || flock(fd, LOCK_EX) != 0)
                _exit(1);
            char byte = 'x';
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            pollfd released = {release_[0], POLLIN, 0};
            poll(&released, 1, 30000);
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char byte = 0;
        held_ = holder_ > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~LockHeldElsewhere() { release(); }
    LockHeldElsewhere(const LockHeldElsewhere &) = delete;
    LockHeldElsewhere &operator=(const LockHeldElsewhere &) = delete;
    bool held() const { return held_; }
    void release()
    {
        if (holder_ <= 0)
            return;
        close(release_[1]);
        waitpid(holder_, nullptr, 0);
        holder_ = -1;
    }

private:
    pid_t holder_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// A lock that another process keeps makes a write give up after a bounded wait, the store as it
// was and the caller told; reads do not wait for the lock at all.
TEST_F(Registry, ALockHeldElsewhereFailsTheWriteAndHoldsNoRead)
{
    ASSERT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "before"), WT_REG_OK);
    ASSERT_EQ(WT_RegWriteULong(WT_KEY_HKLM, kKey, "Number", 7, 0), WT_REG_OK);
    const std::string before = read_store();
    LockHeldElsewhere other;
    ASSERT_TRUE(other.held());
    EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "after"), WT_REG_NOT_WRITTEN);
    EXPECT_EQ(WT_RegRemoveValue(WT_KEY_HKLM, kKey, "Number"), WT_REG_NOT_WRITTEN);
    EXPECT_EQ(read_store(), before);
    Text text = read_text(kKey, "Text");
    EXPECT_EQ(text.status, WT_REG_OK);
    EXPECT_EQ(text.text, "before");
    unsigned long number = 0;
    EXPECT_EQ(WT_RegReadULong(WT_KEY_HKLM, kKey, "Number", &number, 0), WT_REG_OK);
    EXPECT_EQ(number, 7u);

    other.release();
    EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "after"), WT_REG_OK);
    EXPECT_EQ(read_text(kKey, "Text").text, "after");
}

// While on, every sleep of the program's ppoll lasts 5 s, longer than a write's wait for the lock,
// unless what it watches is ready first; the holder lets go of the lock as the first one starts.
struct LongSleeps {
    bool on = false;
    LockHeldElsewhere *holder = nullptr;
    int slept = 0, woken = 0;
} long_sleeps;

int lengthened_ppoll(pollfd *fds, nfds_t count, const timespec *timeout, const sigset_t *mask)
{
    const bool watched = long_sleeps.on;
    timespec wait = timeout ? *timeout : timespec{};
    if (watched) {
        ++long_sleeps.slept;
        if (LockHeldElsewhere *holder = std::exchange(long_sleeps.holder, nullptr))
            holder->release();
        wait = {5, 0};
    }
    const long ready = syscall(SYS_ppoll, fds, count, (timeout || watched) ? &wait : nullptr, mask, _NSIG / 8);
    if (watched && ready > 0)
        ++long_sleeps.woken;
    return static_cast<int>(ready);
}

class LongLockSleeps {
public:
    explicit LongLockSleeps(LockHeldElsewhere &holder) { long_sleeps = {true, &holder, 0, 0}; }
    ~LongLockSleeps() { long_sleeps = {}; }
    LongLockSleeps(const LongLockSleeps &) = delete;
    LongLockSleeps &operator=(const LongLockSleeps &) = delete;
};

int alarms_seen = 0;
extern "C" void count_alarm(int) { ++alarms_seen; }

// A SIGALRM handler of the program's own, installed for the guard's life and then put back.
class OwnAlarmHandler {
public:
    OwnAlarmHandler()
    {
        struct sigaction own{};
        own.sa_handler = count_alarm;
        sigemptyset(&own.sa_mask);
        // Without SA_RESTART, an alarm that reached a wait in the lock would end it early.
        own.sa_flags = 0;
        sigaction(SIGALRM, &own, &previous_);
        alarms_seen = 0;
    }
    ~OwnAlarmHandler() { sigaction(SIGALRM, &previous_, nullptr); }
    OwnAlarmHandler(const OwnAlarmHandler &) = delete;
    OwnAlarmHandler &operator=(const OwnAlarmHandler &) = delete;

private:
    struct sigaction previous_{};
};

// The write's bounded wait for the lock takes no signal of the program's: a SIGALRM handler the
// program has installed is still its handler afterwards and was never called, and the write fails
// as it does with any lock held past the wait.
TEST_F(Registry, TheLockWaitLeavesTheProgramsAlarmSignalAlone)
{
    OwnAlarmHandler own;
    LockHeldElsewhere other;
    ASSERT_TRUE(other.held());
    EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "held"), WT_REG_NOT_WRITTEN);
    struct sigaction now{};
    ASSERT_EQ(sigaction(SIGALRM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, count_alarm);
    EXPECT_EQ(alarms_seen, 0);
    other.release();
    EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "free"), WT_REG_OK);
    EXPECT_EQ(alarms_seen, 0);
}

// A write that waits for the lock sleeps on the report of the lock file's close, the moment a
// holder lets go: with every sleep of the wait made longer than the whole wait (see ppoll above),
// only that report wakes it. The holder lets go as the wait goes to sleep.
TEST_F(Registry, TheLockWaitWakesOnTheHoldersClose)
{
    LockHeldElsewhere other;
    ASSERT_TRUE(other.held());
    {
        LongLockSleeps sleeps(other);
        EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "woken"), WT_REG_OK);
        EXPECT_EQ(long_sleeps.slept, 1);
        EXPECT_EQ(long_sleeps.woken, 1) << "the wait slept through the holder's close";
    }
    EXPECT_EQ(read_text(kKey, "Text").text, "woken");
}

// A FIFO in the store's place is no store: reads and writes come back at once, none waiting for
// the FIFO's other end, and the FIFO stays.
TEST_F(Registry, AFifoInTheStoresPlaceHoldsNoReadAndNoWrite)
{
    FifoInPlace fifo(store_file());
    ASSERT_TRUE(fifo.made());
    Text text = read_text(kKey, "Text");
    unsigned long number = 0;
    int number_status = WT_RegReadULong(WT_KEY_HKLM, kKey, "Number", &number, 0);
    int write_status = WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "x");
    EXPECT_FALSE(fifo.held_someone()) << "the store was waited for at the FIFO";
    EXPECT_EQ(text.status, WT_REG_KEY_NOT_OPENED);
    EXPECT_EQ(number_status, WT_REG_KEY_NOT_OPENED);
    EXPECT_EQ(write_status, WT_REG_KEY_NOT_OPENED);
    struct stat st;
    ASSERT_EQ(lstat(store_file().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Sets or unsets environment variables for the life of a test, and puts them back.
class Environment {
public:
    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
    }
    void set(const char *name, const char *value)
    {
        const char *old = getenv(name);
        saved_.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    struct Saved {
        std::string name, value;
        bool had;
    };
    std::vector<Saved> saved_;
};

// The settings folder comes from HOME, else from the user's entry in the password database; one
// that another user owns, or that others may write to, is refused with a message and not used.
TEST(SettingsFolder, IsTheUsersOwnAndNoOneElseCanWriteToIt)
{
    const std::string base = std::string(wt_config_dir()) + "/folders";
    ASSERT_EQ(mkdir(base.c_str(), 0700), 0);
    auto folder = [&](const std::string &name, mode_t mode) {
        std::string path = base + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
        return path;
    };
    // Only root can hand a folder to another user; anyone else finds one in the root folder.
    std::string foreign = "/";
    if (geteuid() == 0) {
        foreign = folder("foreign", 0700);
        ASSERT_EQ(chown(foreign.c_str(), 12345, 12345), 0);
    }
    const std::string home = folder("home", 0700);
    ASSERT_EQ(mkdir((home + "/.config").c_str(), 0700), 0);
    const std::string openHome = folder("open home", 0700);
    ASSERT_EQ(mkdir((openHome + "/.config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((openHome + "/.config/klv6401").c_str(), 0700), 0);
    ASSERT_EQ(chmod((openHome + "/.config/klv6401").c_str(), 0777), 0);

    const struct {
        const char *what;
        std::string own, home;  // the settings folder named, else HOME ("" unsets it)
        std::string expected;   // "" when refused
    } cases[] = {
        {"another user's folder", foreign, "", ""},
        {"another user's folder that anyone may write to", geteuid() == 0 ? folder("foreign open", 0777) : "/tmp",
         "", ""},
        {"a folder anyone may write to", folder("open", 0777), "", ""},
        {"a folder the group may write to", folder("group", 0770), "", ""},
        {"the user's own folder", folder("own", 0700), "", base + "/own"},
        {"under HOME", "", home, home + "/.config/klv6401"},
        {"under HOME, but anyone may write to it", "", openHome, ""},
    };
    if (geteuid() == 0) {
        ASSERT_EQ(chown((base + "/foreign open").c_str(), 12345, 12345), 0);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Environment env;
        env.set("KLV_CONFIG_HOME", c.own.empty() ? nullptr : c.own.c_str());
        env.set("XDG_CONFIG_HOME", nullptr);
        env.set("HOME", c.home.empty() ? nullptr : c.home.c_str());
        testing::internal::CaptureStderr();
        const char *dir = wt_config_dir();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(dir ? dir : "", c.expected);
        if (c.expected.empty()) {
            const std::string refused = c.own.empty() ? c.home + "/.config/klv6401" : c.own;
            EXPECT_NE(said.find(refused), std::string::npos) << said;
            EXPECT_EQ(WT_RegWriteString(WT_KEY_HKLM, kKey, "Text", "x"), WT_REG_KEY_NOT_OPENED);
            unsigned char buf[8];
            EXPECT_EQ(WT_RegReadString(WT_KEY_HKLM, kKey, "Text", buf, sizeof buf, nullptr), WT_REG_KEY_NOT_OPENED);
            struct stat st;
            EXPECT_NE(stat((refused + "/registry.ini").c_str(), &st), 0);
        } else {
            struct stat st;
            ASSERT_EQ(stat(c.expected.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u);
        }
    }

    // Without HOME, the folder is the one under the home folder of the user's entry.
    const passwd *entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    const std::string config = std::string(entry->pw_dir) + "/.config", expected = config + "/klv6401";
    struct stat st;
    const bool hadConfig = stat(config.c_str(), &st) == 0, hadFolder = stat(expected.c_str(), &st) == 0;
    {
        Environment env;
        env.set("KLV_CONFIG_HOME", nullptr);
        env.set("XDG_CONFIG_HOME", nullptr);
        env.set("HOME", nullptr);
        const char *dir = wt_config_dir();
        EXPECT_EQ(dir ? dir : "", expected);
    }
    // Leave the person's home as it was.
    if (!hadFolder)
        rmdir(expected.c_str());
    if (!hadConfig)
        rmdir(config.c_str());
}

}  // namespace
