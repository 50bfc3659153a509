#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/ui/ui_test_hooks.h"
#include "platform/ui/userint.h"
#include "platform/utility/process.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/ftp.h"
#include "services/utilidades.h"
#include "tests/support/fifo_in_place.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

const char kUser[] = "klv user";
// Blanks, a quote and a backslash: the client must get them exactly.
const char kPassword[] = "pa ss\\w\"rd 7";

// A real FTP server on loopback for one user, serving a folder through the class Handler that
// the text between the two parts defines. Once it listens it writes its port number to a file.
const char kServerStart[] = R"(
import errno, logging, os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, portfile, log = sys.argv[1:6]
logging.basicConfig(level=logging.ERROR)
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm='elradfmw')
)";
const char kServerEnd[] = R"(
Handler.authorizer = auth
server = FTPServer(('127.0.0.1', 0), Handler)
with open(portfile + '.tmp', 'w') as f: f.write(str(server.address[1]))
os.rename(portfile + '.tmp', portfile)
server.serve_forever()
)";
// The suite's own server notes every login in the log file.
const char kLoggingHandler[] = R"(
class Handler(FTPHandler):
    def on_login(self, name):
        with open(log, 'a') as f: f.write('login ' + name + '\n')
    def on_login_failed(self, name, password):
        with open(log, 'a') as f: f.write('failed ' + name + '\n')
)";

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return in ? s.str() : "<missing>";
}

void write_file(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The server's process, and its port in port; -1 when it did not start.
pid_t start_server(const std::string &handler, const fs::path &root, const char *user, const char *password,
                   const fs::path &log, std::string &port)
{
    std::string script = kServerStart + handler + kServerEnd;
    fs::path portFile = root.string() + "-port";
    fs::create_directories(root);
    fs::remove(portFile);
    pid_t pid = -1;
    const char *argv[] = {"python3", "-c", script.c_str(), root.c_str(), user, password, portFile.c_str(),
                          log.c_str(), nullptr};
    if (posix_spawn(&pid, "/usr/bin/python3", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return -1;
    for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
        usleep(10000);
    port = read_file(portFile);
    return port == "<missing>" ? -1 : pid;
}

// The settings file taken out of its place for the guard's life, and put back as it was.
class SettingsAside {
public:
    SettingsAside() : path_(fs::path(wt_config_dir()) / FTP_SETTINGS_FILE), bytes_(read_file(path_))
    {
        fs::remove(path_);
    }
    ~SettingsAside()
    {
        fs::remove(path_);
        write_file(path_, bytes_);
        chmod(path_.c_str(), 0600);
    }
    SettingsAside(const SettingsAside &) = delete;
    SettingsAside &operator=(const SettingsAside &) = delete;

private:
    fs::path path_;
    std::string bytes_;
};

class Ftp : public testing::Test {
protected:
    static inline fs::path base, server_root, login_log, program, sub, settings;
    static inline std::string sub_name, saved_settings, server_port;
    static inline pid_t server = -1;

    static void SetUpTestSuite()
    {
        ASSERT_EQ(InitCVIRTEEx(0, nullptr), 1);
        char tmpl[] = "/tmp/klv-ftp-XXXXXX";
        base = mkdtemp(tmpl);
        server_root = base / "server";
        fs::create_directory(server_root);
        login_log = base / "logins";
        server = start_server(kLoggingHandler, server_root, kUser, kPassword, login_log, server_port);
        ASSERT_GT(server, 0) << "FTP server did not start";

        settings = fs::path(wt_config_dir()) / FTP_SETTINGS_FILE;
        write_file(settings, "[FTP]\nHost = 127.0.0.1\nPort = " + server_port + "\nUser = " + kUser +
                                 "\nPassword = \"" + kPassword + "\"\n");
        chmod(settings.c_str(), 0600);

        char dir[1024];
        GetProjectDir(dir);
        program = dir;
        sub_name = "ftp-test-" + std::to_string(getpid());
        sub = program / sub_name;
        fs::create_directory(sub);
    }
    static void TearDownTestSuite()
    {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        fs::remove_all(sub);
        fs::remove_all(base);
    }
    void SetUp() override
    {
        ui_test_record(1);
        fs::remove(login_log);
        chmod(settings.c_str(), 0600);
    }
    static int login_count()
    {
        std::string log = read_file(login_log);
        return log == "<missing>" ? 0 : static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
    // Files that could have picked up the password: the current folder, the program's folder,
    // the exchange's folder and the settings folder (but for the settings file itself).
    static std::vector<std::string> files_holding_password()
    {
        std::vector<std::string> found;
        auto scan = [&](const fs::path &dir, bool recursive) {
            std::error_code ec;
            auto look = [&](const fs::directory_entry &e) {
                if (e.is_regular_file() && e.path() != settings && e.file_size() < (1 << 20) &&
                    read_file(e.path()).find(kPassword) != std::string::npos)
                    found.push_back(e.path());
            };
            if (recursive)
                for (auto &e : fs::recursive_directory_iterator(dir, ec))
                    look(e);
            else
                for (auto &e : fs::directory_iterator(dir, ec))
                    look(e);
        };
        scan(fs::current_path(), false);
        scan(program, false);
        scan(sub, true);
        scan(wt_config_dir(), true);
        scan(server_root, true);
        return found;
    }
    // A second server, for user "u" with password "p"; the settings point at it until
    // stop_other_server.
    static pid_t start_other_server(const std::string &handler, const fs::path &root)
    {
        std::string port;
        pid_t pid = start_server(handler, root, "u", "p", base / "other-log", port);
        if (pid < 0)
            return -1;
        saved_settings = read_file(settings);
        write_file(settings, "[FTP]\nHost = 127.0.0.1\nPort = " + port + "\nUser = u\nPassword = p\n");
        return pid;
    }
    static void stop_other_server(pid_t pid)
    {
        write_file(settings, saved_settings);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    // Uploads (1) or downloads (0) the file of the test's folder, the question answered yes; what
    // standard error said meanwhile.
    static std::string exchange_saying(int upload, const char *name)
    {
        ui_test_queue_popup_answer(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(upload, name, sub_name.c_str()), 0);
        return testing::internal::GetCapturedStderr();
    }
    static std::vector<fs::path> file_names(const fs::path &folder)
    {
        std::vector<fs::path> names;
        for (auto &e : fs::directory_iterator(folder))
            names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string unzip_member(const fs::path &archive, const char *member)
    {
        fs::path out = base / "check";
        fs::remove_all(out);
        fs::create_directory(out);
        std::string o = "-o" + out.string();
        const char *argv[] = {"7za", "e", o.c_str(), "-y", "--", archive.c_str(), member, nullptr};
        run_program(ZIP_PROGRAM_PATH, argv, nullptr, nullptr, 1);
        return read_file(out / member);
    }
};

TEST_F(Ftp, ArchiveNames)
{
    // Null: refused, since the archive would be the file itself, or 7-Zip would add ".zip" to
    // a name without extension.
    struct Case {
        const char *name, *zip;
    } cases[] = {{"base.mdb", "base.zip"}, {"base.accdb", "base.aczip"}, {"My base_2-b.mdb", "My base_2-b.zip"},
                 {".mdb", ".zip"}, {"data.zip", nullptr}, {"backupzip", nullptr}, {"abc", nullptr},
                 {"abcdef", nullptr}, {"ab.cd", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char zip[FTP_NAME_MAX + 1];
        ASSERT_EQ(ftp_archive_name(c.name, zip), c.zip ? 0 : -1);
        if (c.zip) {
            EXPECT_STREQ(zip, c.zip);
        }
    }
}

TEST_F(Ftp, RefusedNamesKeepTheFileAndTheServerCopy)
{
    for (std::string name : {"data.zip", "backupzip", "abc", "abcdef"}) {
        SCOPED_TRACE(name);
        std::string zip = name.substr(0, name.size() - 3) + "zip";
        write_file(sub / name, "the user's file\n");
        write_file(server_root / zip, "the server's copy\n");
        ui_test_clear_popups();
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, name.c_str(), sub_name.c_str()), 0);
        EXPECT_EQ(ui_test_popup_count(), 0);
        EXPECT_EQ(read_file(sub / name), "the user's file\n");
        EXPECT_EQ(read_file(server_root / zip), "the server's copy\n");
        fs::remove(sub / name);
        fs::remove(sub / (zip + ".zip"));
        fs::remove(server_root / zip);
    }
    ui_test_clear_popups();
    EXPECT_EQ(login_count(), 0);
}

TEST_F(Ftp, DownloadThatIsNotWholeKeepsTheDatabase)
{
    // Data that compresses, as a database does: 7-Zip then opens an archive cut short and
    // writes out what it holds of the member.
    std::string database(300000, ' ');
    std::mt19937 random(7);
    for (char &c : database)
        c = static_cast<char>('a' + random() % 8);
    fs::path stage = base / "stage", links = base / "links";
    fs::create_directories(stage);
    fs::create_directories(links);
    auto zip = [](const fs::path &folder, const char *extra) {
        fs::path archive = folder / "out.zip";
        fs::remove(archive);
        const char *argv[] = {"7za", "a", "-tzip", "-y", extra, "--", archive.c_str(), "whole.mdb", nullptr};
        EXPECT_EQ(run_program(ZIP_PROGRAM_PATH, argv, folder.c_str(), nullptr, 1), 0);
        return read_file(archive);
    };
    // The server's version is another database of the same size.
    write_file(stage / "whole.mdb", std::string(database.rbegin(), database.rend()));
    std::string good = zip(stage, "-bd");
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x5A;
    fs::create_symlink("../victim.txt", links / "whole.mdb");
    std::string outside = zip(links, "-snl");
    fs::remove(links / "whole.mdb");
    fs::create_symlink("victim.txt", links / "whole.mdb");
    std::string inside = zip(links, "-snl");

    struct Case {
        const char *what;
        std::string archive;
    } cases[] = {{"cut at half", good.substr(0, good.size() / 2)},
                 {"one byte flipped", flipped},
                 {"member a link out of the folder", outside},
                 {"member a link inside the folder", inside}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(sub / "whole.mdb", database);
        write_file(server_root / "whole.zip", c.archive);
        std::vector<fs::path> before;
        for (auto &e : fs::directory_iterator(sub))
            before.push_back(e.path());
        std::string said = exchange_saying(0, "whole.mdb");
        EXPECT_TRUE(read_file(sub / "whole.mdb") == database) << "the database was changed";
        EXPECT_NE(said.find("whole.mdb kept"), std::string::npos) << said;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(sub / "whole.mdb")));
        // Nothing is left beside it but the archive fetched.
        fs::remove(sub / "whole.zip");
        std::vector<fs::path> after;
        for (auto &e : fs::directory_iterator(sub))
            after.push_back(e.path());
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
    EXPECT_EQ(login_count(), 4);
    fs::remove(sub / "whole.mdb");
    fs::remove(server_root / "whole.zip");
}

TEST_F(Ftp, UploadThenDownloadBringsTheFileBack)
{
    write_file("script.ftp", std::string("USER x\n") + kPassword + "\n");
    write_file(sub / "base.mdb", "the database\n");
    write_file(server_root / "base.zip", "an older archive\n");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, "base.mdb", sub_name.c_str()), 0);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_GENERIC_POPUP);
    EXPECT_STREQ(ui_test_popup_title(0), "FTP Service");
    EXPECT_STREQ(ui_test_popup_message(0),
                 "Do you really want to use the FTP connection to upload/download your database?\n"
                 "If not sure, answer NO.");
    // One session puts it under a temporary name, the next puts it in place of the older one.
    EXPECT_EQ(login_count(), 2);
    ASSERT_TRUE(fs::exists(server_root / "base.zip"));
    EXPECT_EQ(unzip_member(server_root / "base.zip", "base.mdb"), "the database\n");
    EXPECT_EQ(file_names(server_root), std::vector<fs::path>{"base.zip"});
    EXPECT_FALSE(fs::exists("script.ftp"));

    // The download replaces the local copy with the server's.
    write_file(sub / "base.mdb", "changed locally\n");
    fs::remove(sub / "base.zip");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(0, "base.mdb", sub_name.c_str()), 0);
    EXPECT_EQ(login_count(), 3);
    EXPECT_EQ(read_file(sub / "base.mdb"), "the database\n");
    EXPECT_FALSE(fs::exists("script.ftp"));
    EXPECT_EQ(files_holding_password(), std::vector<std::string>{});
}

TEST_F(Ftp, FileInTheProgramFolderItself)
{
    std::string name = "ftp-" + std::to_string(getpid()) + ".mdb";
    std::string zip = name.substr(0, name.size() - 3) + "zip";
    write_file(program / name, "top level\n");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, name.c_str(), ""), 0);
    fs::remove(program / name);
    fs::remove(program / zip);
    EXPECT_EQ(unzip_member(server_root / zip, name.c_str()), "top level\n");
}

TEST_F(Ftp, FailedDownloadLeavesNoStaleArchiveToUnzip)
{
    // A stale local archive holds another copy; the server has none.
    write_file(sub / "gone.mdb", "stale copy\n");
    std::string zip = (sub / "gone.zip").string(), file = (sub / "gone.mdb").string();
    const char *argv[] = {"7za", "a", "-tzip", "-y", "--", zip.c_str(), file.c_str(), nullptr};
    ASSERT_EQ(run_program(ZIP_PROGRAM_PATH, argv, nullptr, nullptr, 1), 0);
    write_file(sub / "gone.mdb", "current\n");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(0, "gone.mdb", sub_name.c_str()), 0);
    EXPECT_EQ(login_count(), 1);
    EXPECT_FALSE(fs::exists(sub / "gone.zip"));
    EXPECT_EQ(read_file(sub / "gone.mdb"), "current\n");
}

TEST_F(Ftp, AnythingButYesRunsNothing)
{
    // 2 is "No" (also what Enter and Escape answer), 0 closes the window.
    for (int answer : {2, 0}) {
        ui_test_clear_popups();
        write_file("script.ftp", "left over\n");
        write_file(sub / "no.mdb", "x");
        ui_test_queue_popup_answer(answer);
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, "no.mdb", sub_name.c_str()), 0);
        ASSERT_EQ(ui_test_popup_count(), 2);
        EXPECT_EQ(ui_test_popup_kind(1), UI_TEST_MESSAGE_POPUP);
        EXPECT_STREQ(ui_test_popup_title(1), "FTP Service");
        EXPECT_STREQ(ui_test_popup_message(1), "FTP not used");
        EXPECT_FALSE(fs::exists("script.ftp"));
        EXPECT_FALSE(fs::exists(sub / "no.zip"));
    }
    EXPECT_EQ(login_count(), 0);
}

TEST_F(Ftp, UnsafeNamesFoldersAndSettingsAreRefused)
{
    write_file(sub / "-x.mdb", "x");
    struct Case {
        const char *name, *folder;
    } refused[] = {{"-x.mdb", ""}, {"ab", ""}, {"a/b.mdb", ""}, {"..", ""}, {"a\nb.mdb", ""},
                   {"a\"b.mdb", ""}, {"ok.mdb", "/tmp"}, {"ok.mdb", "../x"}, {"ok.mdb", "a/../.."},
                   {"ok.mdb", "-o"}, {nullptr, ""}, {"ok.mdb", nullptr},
                   // Characters the client or a shell reads: a leading '|' makes the client run a command.
                   {"|x.mdb", ""}, {"|touch X.mdb", ""}, {"a|b.mdb", ""}, {"a;b.mdb", ""}, {"a$b.mdb", ""},
                   {"a*b.mdb", ""}, {"a!b.mdb", ""}, {"a\\b.mdb", ""}, {"caf\xc3\xa9.mdb", ""}, {"a\tb.mdb", ""},
                   {"ok.mdb", "a|b"}, {"ok.mdb", "|x"}, {"ok.mdb", "a/-o"}, {"ok.mdb", "a;b"}};
    for (const auto &c : refused) {
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, c.name, c.folder), 0);
    }
    EXPECT_EQ(ui_test_popup_count(), 0); // refused before the question
    EXPECT_FALSE(fs::exists(sub / "-x.zip"));

    // Settings that others may read are not used.
    write_file(sub / "ok.mdb", "x");
    chmod(settings.c_str(), 0640);
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, "ok.mdb", sub_name.c_str()), 0);
    EXPECT_EQ(login_count(), 0);
    EXPECT_FALSE(fs::exists(server_root / "ok.zip"));

    // A FIFO in the settings' place is no settings file: the exchange says they are missing, as
    // it does when there is none, without waiting for a writer.
    SettingsAside aside;
    FifoInPlace fifo(settings);
    ASSERT_TRUE(fifo.made());
    std::string said = exchange_saying(1, "ok.mdb");
    EXPECT_FALSE(fifo.held_someone()) << "the settings were waited for at the FIFO";
    EXPECT_EQ(said, "FTP exchange not configured: " + settings.string() + " is missing\n");
    EXPECT_EQ(login_count(), 0);
}

// The client takes a host holding ':', '/' or '@' for an address to fetch, anonymously and from a
// port of its own, into the program's folder: such a host, or one holding a blank, is no setting,
// and nothing runs.
TEST_F(Ftp, HostThatIsNotAPlainNameCountsAsMissing)
{
    SettingsAside aside;
    const std::string port = "\nPort = " + server_port + "\nUser = " + kUser + "\nPassword = \"" + kPassword + "\"\n";
    const std::string refused = "FTP settings not used: host, port, user or password in " + settings.string() +
                                " not valid\n";
    // Null: no Host item at all, what every other case must read as.
    const char *hosts[] = {nullptr,      "127.0.0.1:",          "ftp://127.0.0.1:",
                           "127.0.0.1/", "anonymous@127.0.0.1", "127.0.0 .1"};
    write_file(server_root / "fetched.zip", "not to be fetched\n");
    write_file(sub / "fetched.mdb", "local\n");
    for (const char *host : hosts) {
        // The addresses point at the suite's server, its port and a file it holds.
        std::string value = host ? host : "";
        if (host && value.back() == ':')
            value += server_port + "/fetched.zip";
        else if (host && value.back() == '/')
            value += "fetched.zip";
        SCOPED_TRACE(value);
        fs::remove(login_log);
        write_file(settings, "[FTP]\n" + (host ? "Host = " + value : std::string()) + port);
        chmod(settings.c_str(), 0600);
        ui_test_queue_popup_answer(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(0, "fetched.mdb", sub_name.c_str()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), refused);
        EXPECT_EQ(login_count(), 0);
        EXPECT_FALSE(fs::exists(program / "fetched.zip"));
    }
    fs::remove(server_root / "fetched.zip");
    fs::remove(sub / "fetched.mdb");
    fs::remove(program / "fetched.zip");
}

TEST_F(Ftp, FailedArchiveSendsNothing)
{
    // The server holds a newer archive than the stale one left here, and the file to send is missing.
    write_file(sub / "fresh.mdb", "stale\n");
    std::string zip = (sub / "fresh.zip").string(), file = (sub / "fresh.mdb").string();
    const char *argv[] = {"7za", "a", "-tzip", "-y", "--", zip.c_str(), file.c_str(), nullptr};
    ASSERT_EQ(run_program(ZIP_PROGRAM_PATH, argv, nullptr, nullptr, 1), 0);
    fs::copy_file(zip, server_root / "fresh.zip", fs::copy_options::overwrite_existing);
    write_file(server_root / "fresh.zip", "newer on the server");
    fs::remove(sub / "fresh.mdb");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, "fresh.mdb", sub_name.c_str()), 0);
    EXPECT_EQ(login_count(), 0);
    EXPECT_EQ(read_file(server_root / "fresh.zip"), "newer on the server");
    fs::remove(server_root / "fresh.zip");
    fs::remove(sub / "fresh.zip");
}

// A server that refuses every upload, its storage full.
const char kRefusingStorage[] = R"(
class Handler(FTPHandler):
    def ftp_STOR(self, file, mode='w'):
        self.respond('552 Exceeded storage allocation.')
)";
// A server that refuses to rename onto a name it holds.
const char kNoRenameOntoAName[] = R"(
class Handler(FTPHandler):
    def ftp_RNTO(self, path):
        if self.fs.lexists(path):
            self._rnfr = None
            self.respond('553 Destination exists.')
            return
        return FTPHandler.ftp_RNTO(self, path)
)";

// Servers that take deletions but not the whole new archive: one refuses it (its storage full),
// one's disk fills up halfway through it. Their one copy must still be there, nothing else left
// beside it, and the failure said.
TEST_F(Ftp, RefusedUploadKeepsTheServersCopy)
{
    const char *filling = R"(
class Filling:
    def __init__(self, f): self.f, self.left = f, 1000
    def write(self, data):
        if len(data) > self.left:
            self.f.write(data[:self.left]); self.left = 0
            raise OSError(errno.ENOSPC, 'No space left on device')
        self.left -= len(data); return self.f.write(data)
    def __getattr__(self, name): return getattr(self.f, name)
class FullDisk(AbstractedFS):
    def open(self, filename, mode):
        f = AbstractedFS.open(self, filename, mode)
        return Filling(f) if 'w' in mode else f
class Handler(FTPHandler):
    abstracted_fs = FullDisk
)";
    // Data that does not compress, so that the archive is well above what the disk takes.
    std::string database(20000, ' ');
    std::mt19937 random(11);
    for (char &c : database)
        c = static_cast<char>(random());
    for (const char *handler : {kRefusingStorage, filling}) {
        SCOPED_TRACE(handler);
        fs::path root = base / "full";
        fs::remove_all(root);
        pid_t full = start_other_server(handler, root);
        ASSERT_GT(full, 0);
        write_file(sub / "full.mdb", database);
        write_file(root / "full.zip", "the server's only copy\n");

        std::string said = exchange_saying(1, "full.mdb");
        EXPECT_EQ(read_file(root / "full.zip"), "the server's only copy\n");
        EXPECT_NE(said.find("FTP"), std::string::npos) << "the failure is not said";
        EXPECT_EQ(file_names(root), std::vector<fs::path>{"full.zip"});

        stop_other_server(full);
        fs::remove(sub / "full.mdb");
        fs::remove(sub / "full.zip");
    }
}

// Servers that take the whole archive under its temporary name but not every rename: one refuses
// them all, one refuses a rename onto a name it already holds, one refuses renaming the temporary
// copy (so that a copy moved aside has to be put back). Each keeps a copy of the archive's name,
// the new one only where it could be put in place.
TEST_F(Ftp, UploadToAServerThatRefusesRenamesKeepsItsCopy)
{
    struct Case {
        const char *what, *handler;
        bool replaced;
    } cases[] = {{"every rename refused", R"(
class Handler(FTPHandler):
    def ftp_RNTO(self, path):
        self._rnfr = None
        self.respond('553 Renaming is not allowed.')
)",
                  false},
                 {"no rename onto an existing name", kNoRenameOntoAName, true},
                 {"the temporary copy cannot be renamed", R"(
class Handler(FTPHandler):
    def ftp_RNTO(self, path):
        if self._rnfr and self._rnfr.endswith('.part'):
            self._rnfr = None
            self.respond('553 Not allowed.')
            return
        return FTPHandler.ftp_RNTO(self, path)
)",
                  false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::path root = base / "renames";
        fs::remove_all(root);
        pid_t other = start_other_server(c.handler, root);
        ASSERT_GT(other, 0);
        write_file(sub / "moved.mdb", "the new database\n");
        write_file(root / "moved.zip", "the server's only copy\n");

        std::string said = exchange_saying(1, "moved.mdb");
        if (c.replaced) {
            EXPECT_EQ(unzip_member(root / "moved.zip", "moved.mdb"), "the new database\n");
            EXPECT_EQ(file_names(root), std::vector<fs::path>{"moved.zip"});
            EXPECT_EQ(said, "");
        } else {
            EXPECT_EQ(read_file(root / "moved.zip"), "the server's only copy\n");
            // The new archive stays under its temporary name, as the message says.
            EXPECT_EQ(file_names(root), (std::vector<fs::path>{"moved.zip", "moved.zip.part"}));
            EXPECT_NE(said.find("FTP upload incomplete"), std::string::npos) << said;
        }

        stop_other_server(other);
        fs::remove(sub / "moved.mdb");
        fs::remove(sub / "moved.zip");
    }
}

// A server that refuses to rename its copy back from where an upload moved it aside.
const char kNoPutBack[] = R"(
class NoPutBack(Handler):
    def ftp_RNTO(self, path):
        if self._rnfr and self._rnfr.endswith('.previous'):
            self._rnfr = None
            self.respond('550 Not allowed.')
            return
        return super().ftp_RNTO(path)
Handler = NoPutBack
)";

// On a server that refuses to rename onto a name it holds, a session that ends once the server's
// copy is moved aside and before the new one takes its name: the same upload puts the old copy
// back under its name at once, or, where the server refuses that, says where both copies are and
// never that the old one is kept.
TEST_F(Ftp, SessionEndedBetweenTheRenamesPutsTheOldCopyBackAtOnce)
{
    // The first rename of the new copy once the old one is aside ends the session.
    const std::string cutting = std::string(kNoRenameOntoAName) + R"(
cuts = [1]
class Cutting(Handler):
    def ftp_RNFR(self, path):
        if cuts[0] and path.endswith('.part') and self.fs.lexists(path[:-len('.part')] + '.previous'):
            cuts[0] = 0
            self.close()
            return
        return FTPHandler.ftp_RNFR(self, path)
Handler = Cutting
)";
    for (bool put_back : {true, false}) {
        SCOPED_TRACE(put_back ? "put back" : "put-back refused");
        fs::path root = base / "cut";
        fs::remove_all(root);
        pid_t other = start_other_server(put_back ? cutting : cutting + kNoPutBack, root);
        ASSERT_GT(other, 0);
        write_file(sub / "cut.mdb", "the new database\n");
        write_file(root / "cut.zip", "the server's only copy\n");
        std::string said = exchange_saying(1, "cut.mdb");
        stop_other_server(other);
        EXPECT_NE(said.find("cut.zip.part"), std::string::npos) << said;
        if (put_back) {
            EXPECT_EQ(file_names(root), (std::vector<fs::path>{"cut.zip", "cut.zip.part"}));
            EXPECT_EQ(read_file(root / "cut.zip"), "the server's only copy\n");
        } else {
            EXPECT_EQ(file_names(root), (std::vector<fs::path>{"cut.zip.part", "cut.zip.previous"}));
            EXPECT_EQ(read_file(root / "cut.zip.previous"), "the server's only copy\n");
            EXPECT_NE(said.find("cut.zip.previous"), std::string::npos) << said;
            EXPECT_EQ(said.find("kept"), std::string::npos) << said;
        }
        fs::remove(sub / "cut.mdb");
        fs::remove(sub / "cut.zip");
    }
}

// An upload whose archive the server does not store says what became of the server's copy: put
// back from where an earlier upload left it aside, left there where the server refuses that, or
// none at all; "kept" only when a copy stands under the archive's name.
TEST_F(Ftp, RefusedUploadTellsWhereTheOldCopyIs)
{
    struct Case {
        const char *what;
        std::string handler;
        bool aside;
        std::vector<fs::path> after;
        bool kept;
    } cases[] = {
        {"put back", kRefusingStorage, true, {"aside.zip"}, true},
        {"put-back refused", std::string(kRefusingStorage) + kNoPutBack, true, {"aside.zip.previous"}, false},
        {"no copy on the server", kRefusingStorage, false, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::path root = base / "aside";
        fs::remove_all(root);
        pid_t other = start_other_server(c.handler, root);
        ASSERT_GT(other, 0);
        write_file(sub / "aside.mdb", "the new database\n");
        if (c.aside)
            write_file(root / "aside.zip.previous", "the server's only copy\n");
        std::string said = exchange_saying(1, "aside.mdb");
        stop_other_server(other);
        EXPECT_EQ(file_names(root), c.after);
        if (c.aside) {
            EXPECT_EQ(read_file(root / c.after.front()), "the server's only copy\n");
        }
        EXPECT_NE(said.find("FTP upload failed"), std::string::npos) << said;
        EXPECT_EQ(said.find("kept") != std::string::npos, c.kept) << said;
        if (c.aside && !c.kept) {
            EXPECT_NE(said.find("aside.zip.previous"), std::string::npos) << said;
        }
        fs::remove(sub / "aside.mdb");
        fs::remove(sub / "aside.zip");
    }
}

// Writes archives that 7-Zip takes as intact but whose database member must not replace the
// database: arguments the archive, the member's name and the kind.
const char kUnfitArchive[] = R"(
import struct, sys, warnings, zipfile, zlib
out, name, kind = sys.argv[1:4]
def member(z, data, mode, system=3):
    i = zipfile.ZipInfo(name)
    i.create_system, i.external_attr = system, mode
    z.writestr(i, data)
if kind == 'huge':
    # One byte above 2 GiB of zeros, deflated in a few megabytes: one flushed piece of zeros
    # decodes to zeros wherever it is repeated.
    size, piece = 2**31 + 1, 1 << 24
    zeros = bytes(piece)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    first = c.compress(zeros) + c.flush(zlib.Z_SYNC_FLUSH)
    again = c.compress(zeros) + c.flush(zlib.Z_SYNC_FLUSH)
    whole, rest = divmod(size, piece)
    data = first + again * (whole - 1) + c.compress(bytes(rest)) + c.flush()
    crc = 0
    for _ in range(whole):
        crc = zlib.crc32(zeros, crc)
    crc = zlib.crc32(bytes(rest), crc)
    n = name.encode()
    common = struct.pack('<HHHHHIIIH', 20, 0, 8, 0, 0x21, crc, len(data), size, len(n))
    local = b'PK\x03\x04' + common + b'\0\0' + n
    central = (b'PK\x01\x02' + struct.pack('<H', 0x031e) + common +
               struct.pack('<HHHHII', 0, 0, 0, 0, 0o100644 << 16, 0) + n)
    end = b'PK\x05\x06' + struct.pack('<HHHHIIH', 0, 0, 1, 1, len(central), len(local) + len(data), 0)
    open(out, 'wb').write(local + data + central + end)
else:
    warnings.simplefilter('ignore')
    with zipfile.ZipFile(out, 'w') as z:
        if kind == 'empty':
            member(z, b'', 0o100644 << 16)
        elif kind == 'fifo':
            member(z, b'the bytes of a FIFO\n', 0o010644 << 16)
        elif kind == 'double':
            member(z, b'the first copy\n', 0o100644 << 16)
            member(z, b'the second copy\n', 0o100644 << 16)
        elif kind == 'windows':
            member(z, b'made on Windows\n', 0x20, 0)
        elif kind == 'windows, more bits':
            member(z, b'made on Windows, more bits\n', 0x01800020, 0)
        elif kind == 'no file type':
            member(z, b'no file type\n', 0o600 << 16)
        else:
            types = {'folder': 0o040755, 'link': 0o120777, 'character device': 0o020644,
                     'block device': 0o060644, 'socket': 0o140644, 'unknown type': 0o170644}
            member(z, b'not a regular file\n', types[kind] << 16)
)";

TEST_F(Ftp, DownloadTakesOnlyOneRegularMemberOfAFittingSize)
{
    // Null: the member is taken.
    struct Case {
        const char *kind, *reason, *taken;
    } cases[] = {{"huge", "larger than", nullptr},
                 {"empty", "empty", nullptr},
                 {"fifo", "not a regular file", nullptr},
                 {"double", "more than one", nullptr},
                 {"folder", "not a regular file", nullptr},
                 {"link", "not a regular file", nullptr},
                 {"character device", "not a regular file", nullptr},
                 {"block device", "not a regular file", nullptr},
                 {"socket", "not a regular file", nullptr},
                 {"unknown type", "not a regular file", nullptr},
                 {"windows", nullptr, "made on Windows\n"},
                 // Unknown Windows bits, which 7-Zip lists in hexadecimal where a Unix mode would go.
                 {"windows, more bits", nullptr, "made on Windows, more bits\n"},
                 // As Python's zipfile and other tools write a member's permissions; Info-ZIP and
                 // 7-Zip unpack it as a regular file.
                 {"no file type", nullptr, "no file type\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        fs::path archive = server_root / "unfit.zip";
        const char *argv[] = {"python3", "-c", kUnfitArchive, archive.c_str(), "unfit.mdb", c.kind, nullptr};
        ASSERT_EQ(run_program("/usr/bin/python3", argv, nullptr, nullptr, 1), 0);
        write_file(sub / "unfit.mdb", "the local database\n");

        std::string said = exchange_saying(0, "unfit.mdb");
        // A database put in place of the local one may be the huge member: it is not read then.
        std::string now = fs::file_size(sub / "unfit.mdb") < 4096 ? read_file(sub / "unfit.mdb") : "<large>";
        if (c.reason) {
            EXPECT_EQ(now, "the local database\n");
            EXPECT_NE(said.find("FTP download not used, unfit.mdb kept as it was: "), std::string::npos) << said;
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        } else {
            EXPECT_EQ(now, c.taken);
            EXPECT_EQ(said, "");
        }
        fs::remove(archive);
        fs::remove(sub / "unfit.zip");
    }
    fs::remove(sub / "unfit.mdb");
}

TEST_F(Ftp, DownloadedDatabaseKeepsThePermissionsOfTheOneItReplaces)
{
    fs::path stage = base / "modes";
    fs::create_directories(stage);
    struct Case {
        unsigned member; // as stored in the archive
        int database;    // the local database's, -1 for none
        unsigned expected;
    } cases[] = {{0000, 0640, 0640}, {04777, 0600, 0600}, {0644, -1, 0600}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.member);
        write_file(stage / "mode.mdb", "the server's database\n");
        chmod((stage / "mode.mdb").c_str(), c.member);
        fs::path archive = server_root / "mode.zip";
        fs::remove(archive);
        const char *argv[] = {"7za", "a", "-tzip", "-y", "--", archive.c_str(), "mode.mdb", nullptr};
        ASSERT_EQ(run_program(ZIP_PROGRAM_PATH, argv, stage.c_str(), nullptr, 1), 0);
        fs::remove(sub / "mode.mdb");
        if (c.database >= 0) {
            write_file(sub / "mode.mdb", "local\n");
            chmod((sub / "mode.mdb").c_str(), static_cast<mode_t>(c.database));
        }
        ui_test_queue_popup_answer(1);
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(0, "mode.mdb", sub_name.c_str()), 0);
        EXPECT_EQ(read_file(sub / "mode.mdb"), "the server's database\n");
        struct stat info {};
        ASSERT_EQ(stat((sub / "mode.mdb").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.expected);
        fs::remove(stage / "mode.mdb");
    }
    fs::remove(sub / "mode.mdb");
    fs::remove(sub / "mode.zip");
    fs::remove(server_root / "mode.zip");
}

TEST_F(Ftp, ServerThatNeverAnswersEndsTheExchangeAtTheTimeLimit)
{
    // A listener that never accepts: the client connects and waits for a greeting that never comes.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    getsockname(silent, reinterpret_cast<sockaddr *>(&a), &len);
    std::string saved = read_file(settings);
    write_file(settings, "[FTP]\nHost = 127.0.0.1\nPort = " + std::to_string(ntohs(a.sin_port)) +
                             "\nUser = u\nPassword = p\n");
    ASSERT_EQ(Vexo_GEN_Escribir_int_REG(FTP_SETTINGS_SUBKEY, FTP_TIME_LIMIT_VALUE, 1), 0);

    write_file(sub / "quiet.mdb", "local\n");
    for (int upload : {1, 0}) {
        ui_test_queue_popup_answer(1);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(upload, "quiet.mdb", sub_name.c_str()), 0);
        // Far below the minute after which the client would give up by itself.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    EXPECT_EQ(read_file(sub / "quiet.mdb"), "local\n");

    close(silent);
    write_file(settings, saved);
    Vexo_GEN_Escribir_int_REG(FTP_SETTINGS_SUBKEY, FTP_TIME_LIMIT_VALUE, 0);
    fs::remove(sub / "quiet.mdb");
    fs::remove(sub / "quiet.zip");
}

} // namespace
