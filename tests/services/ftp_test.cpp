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

extern char **environ;

namespace fs = std::filesystem;

namespace {

const char kUser[] = "klv user";
// Blanks, a quote and a backslash: the client must get them exactly.
const char kPassword[] = "pa ss\\w\"rd 7";

// A real FTP server on loopback that notes every login in a file.
const char kServer[] = R"(
import os, sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, user, password, log, portfile = sys.argv[1:6]
logging.basicConfig(level=logging.ERROR)
auth = DummyAuthorizer()
auth.add_user(user, password, root, perm='elradfmw')
class Handler(FTPHandler):
    def on_login(self, name):
        with open(log, 'a') as f: f.write('login ' + name + '\n')
    def on_login_failed(self, name, password):
        with open(log, 'a') as f: f.write('failed ' + name + '\n')
Handler.authorizer = auth
server = FTPServer(('127.0.0.1', 0), Handler)
with open(portfile + '.tmp', 'w') as f: f.write(str(server.address[1]))
os.rename(portfile + '.tmp', portfile)
server.serve_forever()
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

class Ftp : public testing::Test {
protected:
    static inline fs::path base, server_root, login_log, program, sub, settings;
    static inline std::string sub_name;
    static inline pid_t server = -1;

    static void SetUpTestSuite()
    {
        ASSERT_EQ(InitCVIRTEEx(0, nullptr), 1);
        char tmpl[] = "/tmp/klv-ftp-XXXXXX";
        base = mkdtemp(tmpl);
        server_root = base / "server";
        fs::create_directory(server_root);
        login_log = base / "logins";
        fs::path portFile = base / "port";
        std::string script = kServer;
        const char *argv[] = {"python3", "-c", script.c_str(), server_root.c_str(), kUser, kPassword,
                              login_log.c_str(), portFile.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&server, "/usr/bin/python3", nullptr, nullptr, const_cast<char **>(argv), environ), 0);
        for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
            usleep(10000);
        std::string port = read_file(portFile);
        ASSERT_NE(port, "<missing>") << "FTP server did not start";

        settings = fs::path(wt_config_dir()) / FTP_SETTINGS_FILE;
        write_file(settings, "[FTP]\nHost = 127.0.0.1\nPort = " + port + "\nUser = " + kUser + "\nPassword = \"" +
                                 kPassword + "\"\n");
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
        if (c.zip)
            EXPECT_STREQ(zip, c.zip);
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
        ui_test_queue_popup_answer(1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(0, "whole.mdb", sub_name.c_str()), 0);
        std::string said = testing::internal::GetCapturedStderr();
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
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, "base.mdb", sub_name.c_str()), 0);
    ASSERT_EQ(ui_test_popup_count(), 1);
    EXPECT_EQ(ui_test_popup_kind(0), UI_TEST_GENERIC_POPUP);
    EXPECT_STREQ(ui_test_popup_title(0), "FTP Service");
    EXPECT_STREQ(ui_test_popup_message(0),
                 "Do you really want to use the FTP connection to upload/download your database?\n"
                 "If not sure, answer NO.");
    EXPECT_EQ(login_count(), 1);
    ASSERT_TRUE(fs::exists(server_root / "base.zip"));
    EXPECT_EQ(unzip_member(server_root / "base.zip", "base.mdb"), "the database\n");
    EXPECT_FALSE(fs::exists("script.ftp"));

    // The download replaces the local copy with the server's.
    write_file(sub / "base.mdb", "changed locally\n");
    fs::remove(sub / "base.zip");
    ui_test_queue_popup_answer(1);
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(0, "base.mdb", sub_name.c_str()), 0);
    EXPECT_EQ(login_count(), 2);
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

// A server that takes deletions but refuses the new archive (its storage full): its one copy
// must still be there, and the failure said.
TEST_F(Ftp, RefusedUploadKeepsTheServersCopy)
{
    const char *refusing = R"(
import os, sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
root, portfile = sys.argv[1:3]
auth = DummyAuthorizer()
auth.add_user('u', 'p', root, perm='elradfmw')
class Full(FTPHandler):
    def ftp_STOR(self, file, mode='w'):
        self.respond('552 Exceeded storage allocation.')
Full.authorizer = auth
server = FTPServer(('127.0.0.1', 0), Full)
with open(portfile + '.tmp', 'w') as f: f.write(str(server.address[1]))
os.rename(portfile + '.tmp', portfile)
server.serve_forever()
)";
    fs::path root = base / "full", portFile = base / "full-port";
    fs::create_directories(root);
    pid_t full = -1;
    const char *argv[] = {"python3", "-c", refusing, root.c_str(), portFile.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&full, "/usr/bin/python3", nullptr, nullptr, const_cast<char **>(argv), environ), 0);
    for (int i = 0; i < 500 && !fs::exists(portFile); ++i)
        usleep(10000);
    std::string saved = read_file(settings);
    write_file(settings, "[FTP]\nHost = 127.0.0.1\nPort = " + read_file(portFile) + "\nUser = u\nPassword = p\n");
    write_file(sub / "full.mdb", "local\n");
    write_file(root / "full.zip", "the server's only copy\n");

    ui_test_queue_popup_answer(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(1, "full.mdb", sub_name.c_str()), 0);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(root / "full.zip"), "the server's only copy\n");
    EXPECT_NE(said.find("FTP"), std::string::npos) << "the failure is not said";

    write_file(settings, saved);
    kill(full, SIGTERM);
    waitpid(full, nullptr, 0);
    fs::remove(sub / "full.mdb");
    fs::remove(sub / "full.zip");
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
