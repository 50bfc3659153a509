#include "services/ftp.h"

#include "platform/ini/inifile.h"
#include "platform/pwctrl/pwhash.h"
#include "platform/ui/userint.h"
#include "platform/utility/private_file.h"
#include "platform/utility/process.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/utilidades.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr int PATH_SIZE = 1024;
constexpr int SETTING_SIZE = 256;
constexpr int COMMANDS_SIZE = 2048;
constexpr int OUTPUT_SIZE = 8192;
// 7-Zip's listing of the members of the database's name: room for a few dozen of them.
constexpr int LISTING_SIZE = 16384;
// The most an Access database file can hold: a member above it is no database.
constexpr long long DATABASE_SIZE_MAX = 2147483648LL;
// 7-Zip's listing of a member's attributes: the Windows attributes in hexadecimal, and the Unix
// mode with its file type, as "ls -l" shows them.
constexpr size_t WINDOWS_BITS_DIGITS = 8;
constexpr size_t UNIX_MODE_LENGTH = 10;
// The name an upload has on the server until it is known to be whole: the archive's name and this.
const char TEMPORARY_SUFFIX[] = ".part";
// The name the server's copy has while the new one is renamed into place, on a server that
// refuses to rename onto a name it holds: the archive's name and this.
const char ASIDE_SUFFIX[] = ".previous";

const char TITLE[] = "FTP Service";
const char QUESTION[] = "Do you really want to use the FTP connection to upload/download your database?\n"
                        "If not sure, answer NO.";

struct FtpSettings {
    char host[SETTING_SIZE];
    char port[8];
    char user[SETTING_SIZE];
    char password[SETTING_SIZE];
};

bool has_control_or_quote(const char *text)
{
    for (const char *p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32 || *p == 127 || *p == '"')
            return true;
    return false;
}

// A name and a folder become arguments of the FTP client and of 7-Zip: an option, a way out of
// the program's folder, a line break or a character the client gives a meaning of its own (a
// leading '|' runs a command) must never get through, so only plain characters are taken.
bool plain_characters(const char *text, const char *extra)
{
    for (const char *p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool letter_or_digit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit && !strchr(" ._-", c) && !strchr(extra, c))
            return false;
    }
    return true;
}

bool valid_name(const char *name)
{
    size_t n = name ? strlen(name) : 0;
    return n >= FTP_NAME_MIN && n <= FTP_NAME_MAX && name[0] != '-' && !strstr(name, "..") &&
           plain_characters(name, "");
}

bool valid_folder(const char *folder)
{
    if (!folder)
        return false;
    size_t n = strlen(folder);
    return n <= FTP_NAME_MAX && folder[0] != '-' && folder[0] != '/' && !strstr(folder, "..") &&
           !strstr(folder, "/-") && plain_characters(folder, "/");
}

double time_limit()
{
    // The reader reports its numbers in the other byte order as of another kind, value and all;
    // a missing one reads 0.
    int seconds = 0;
    Vexo_GEN_Leer_int_REG(FTP_SETTINGS_SUBKEY, FTP_TIME_LIMIT_VALUE, &seconds);
    if (seconds <= 0)
        seconds = FTP_TIME_LIMIT_DEFAULT;
    return seconds;
}

// The client takes a host holding ':', '/' or '@' for an address to fetch, anonymously, from a
// port of its own and into the program's folder: a host is a plain name or numeric address,
// letters, digits, '.', '_' and '-' (never first).
bool valid_host(const char *host)
{
    return host[0] && host[0] != '-' && strchr(host, ' ') == nullptr && plain_characters(host, "");
}

bool valid_port(const char *port)
{
    if (!port[0] || strlen(port) > 5 || strspn(port, "0123456789") != strlen(port))
        return false;
    long n = strtol(port, nullptr, 10);
    return n >= 1 && n <= 65535;
}

void copy_setting(IniText ini, const char *item, char out[], size_t size, const char *fallback)
{
    char *value = nullptr;
    snprintf(out, size, "%s", fallback);
    if (Ini_GetStringCopy(ini, FTP_SETTINGS_SECTION, item, &value) > 0 && value) {
        if (strlen(value) < size)
            snprintf(out, size, "%s", value);
        pwhash_wipe(value, strlen(value));
        free(value);
    }
}

// The settings, or false (with the reason on standard error, never the password) when they
// cannot be used.
bool read_settings(FtpSettings *s)
{
    const char *folder = wt_config_dir();
    if (!folder) {
        fprintf(stderr, "FTP exchange not configured: no settings folder may be used\n");
        return false;
    }
    char path[PATH_SIZE];
    snprintf(path, sizeof path, "%s/%s", folder, FTP_SETTINGS_FILE);
    int privacy = file_is_private(path);
    if (privacy != 1) {
        fprintf(stderr, privacy < 0 ? "FTP exchange not configured: %s is missing\n"
                                    : "FTP settings not used: %s may be read by others than its owner\n",
                path);
        return false;
    }
    IniText ini = Ini_New(0);
    if (!ini || Ini_ReadFromFile(ini, path) < 0) {
        if (ini)
            Ini_Dispose(ini);
        fprintf(stderr, "FTP settings not used: %s cannot be read\n", path);
        return false;
    }
    copy_setting(ini, "Host", s->host, sizeof s->host, "");
    copy_setting(ini, "Port", s->port, sizeof s->port, "21");
    copy_setting(ini, "User", s->user, sizeof s->user, "");
    copy_setting(ini, "Password", s->password, sizeof s->password, "");
    Ini_Dispose(ini);
    // The client cannot be handed an empty user or password without asking for it.
    if (!valid_host(s->host) || !valid_port(s->port) || !s->user[0] || !s->password[0] ||
        has_control_or_quote(s->user) || strpbrk(s->password, "\r\n")) {
        fprintf(stderr, "FTP settings not used: host, port, user or password in %s not valid\n", path);
        return false;
    }
    return true;
}

// Appends text to the commands; false when it does not fit.
bool append(char commands[], const char *text)
{
    size_t used = strlen(commands), n = strlen(text);
    if (used + n >= COMMANDS_SIZE)
        return false;
    memcpy(commands + used, text, n + 1);
    return true;
}

// One word of a client command: blanks, quotes and backslashes escaped as the client reads them.
bool append_word(char commands[], const char *word)
{
    char one[3] = "";
    for (const char *p = word; *p; ++p) {
        bool special = *p == ' ' || *p == '\t' || *p == '"' || *p == '\\';
        one[0] = special ? '\\' : *p;
        one[1] = special ? *p : '\0';
        one[2] = '\0';
        if (!append(commands, one))
            return false;
    }
    return true;
}

bool append_command(char commands[], const char *verb, const char *argument, const char *second = nullptr)
{
    bool ok = append(commands, verb) && append(commands, " \"") && append(commands, argument) && append(commands, "\"");
    if (second)
        ok = ok && append(commands, " \"") && append(commands, second) && append(commands, "\"");
    return ok && append(commands, "\n");
}

bool join(char out[], const char *a, const char *b, const char *c)
{
    int n = c ? snprintf(out, PATH_SIZE, "%s/%s/%s", a, b, c) : snprintf(out, PATH_SIZE, "%s/%s", a, b);
    return n > 0 && n < PATH_SIZE;
}

// Runs the client on the commands, in the program's folder where the subdirectory of an "lcd"
// command lies; what it prints in output. Its exit status, or below 0 (said on standard error)
// when it did not run or was stopped.
int run_client(const FtpSettings &s, const char *programa, const char *commands, char output[], double timeLimit)
{
    // -n: no automatic login; -V: no display of the server's replies; -g: names are taken as
    // they are, never as patterns.
    const char *ftp_args[] = {"ftp", "-n", "-V", "-g", s.host, s.port, nullptr};
    int status = run_program_output(FTP_CLIENT_PATH, ftp_args, programa, commands, output, OUTPUT_SIZE, timeLimit);
    if (status < 0)
        fprintf(stderr, status == RUN_TIMED_OUT ? "FTP exchange stopped: the client took too long\n"
                                                : "FTP exchange not done: the client did not run\n");
    return status;
}

// How many times the client's output gives a size for the remote file, and the last size given:
// the client prints the answer to its "size" command as the name, a tab and the size, and
// nothing of that form when the file is missing.
int sizes_given(const char *output, const char *remote, long long *size)
{
    int seen = 0;
    size_t n = strlen(remote);
    *size = -1;
    for (const char *line = output; *line;) {
        const char *end = strchr(line, '\n');
        if (!end)
            end = line + strlen(line);
        if (static_cast<size_t>(end - line) > n + 1 && strncmp(line, remote, n) == 0 && line[n] == '\t') {
            ++seen;
            char *stop = nullptr;
            long long value = strtoll(line + n + 1, &stop, 10);
            *size = stop == end ? value : -1;
        }
        line = *end ? end + 1 : end;
    }
    return seen;
}

// True when the output shows the server holding the remote file, once, at exactly that size.
bool holds_exactly(const char *output, const char *remote, long long size)
{
    long long given = -1;
    return sizes_given(output, remote, &given) == 1 && given == size;
}

bool session(char commands[], const char *login, const char *body)
{
    snprintf(commands, COMMANDS_SIZE, "%s", login);
    // Sizes are answered only for binary transfers.
    return append(commands, "binary\n") && append(commands, body) && append(commands, "close\nquit\n");
}

// Runs one session of the body's commands; false when they do not fit or the client did not end
// by itself.
bool run_session(const FtpSettings &s, const char *programa, const char *login, const char *body, char output[],
                 double timeLimit)
{
    char commands[COMMANDS_SIZE];
    bool ran = session(commands, login, body) && run_client(s, programa, commands, output, timeLimit) >= 0;
    pwhash_wipe(commands, sizeof commands);
    return ran;
}

// True when the output shows the server holding the archive, whole, under its own name and no
// longer under the temporary one.
bool in_place(const char *output, const char *zip, const char *temporary, long long size)
{
    long long left = -1;
    return holds_exactly(output, zip, size) && sizes_given(output, temporary, &left) == 0;
}

// True when the output shows the server holding a file under the remote name.
bool holds(const char *output, const char *remote)
{
    long long size = -1;
    return sizes_given(output, remote, &size) == 1 && size >= 0;
}

// True when the output shows the server's copy moved aside and nothing under the archive's name.
bool only_aside(const char *output, const char *zip, const char *aside)
{
    long long held = -1;
    return sizes_given(output, zip, &held) == 0 && holds(output, aside);
}

// Puts the server's copy back under the archive's name from where it was moved aside, when the
// output shows it aside and nothing under that name. True once the server is seen to hold it
// there again.
bool put_back_aside(const FtpSettings &s, const char *programa, const char *login, const char *zip,
                    const char *aside, const char *output, double timeLimit)
{
    long long moved = -1;
    if (!only_aside(output, zip, aside))
        return false;
    sizes_given(output, aside, &moved);
    char body[COMMANDS_SIZE] = "", checked[OUTPUT_SIZE] = "";
    return append_command(body, "rename", aside, zip) && append_command(body, "size", zip) &&
           run_session(s, programa, login, body, checked, timeLimit) && holds_exactly(checked, zip, moved);
}

// Where the server's copy is once the new one was to take its place.
enum class Placement {
    replaced,  // the new copy is in place
    kept,      // the old copy is under the archive's name, the new one (may be) under the temporary
    aside,     // the old copy may be under the aside name, nothing under the archive's
    stranded,  // the old copy is under the aside name and could not be put back, nothing under the archive's
};

// Replaces the server's copy with the whole archive it holds under the temporary name, so that a
// copy of the archive's name is on the server at every step. The temporary copy is renamed over
// the server's first; a server that refuses a rename onto a name it holds gets its copy moved
// aside, the new one renamed into place and only then the old one removed; when that rename
// fails too, the old copy is put back. A session that ends before it tells where the copies are
// (between the two renames, say) is followed at once by one that looks, so that the old copy is
// put back while nothing stands under the archive's name.
Placement put_in_place(const FtpSettings &s, const char *programa, const char *login, const char *zip,
                       const char *temporary, const char *aside, long long size, double timeLimit)
{
    char body[COMMANDS_SIZE] = "", output[OUTPUT_SIZE] = "";
    bool ran = append_command(body, "rename", temporary, zip) && append_command(body, "size", zip) &&
               append_command(body, "size", temporary) && run_session(s, programa, login, body, output, timeLimit);
    if (ran && in_place(output, zip, temporary, size))
        return Placement::replaced;
    // Only a refused rename leaves the temporary copy whole where it was.
    if (!ran || !holds_exactly(output, temporary, size))
        return Placement::kept;

    // A copy left aside by an earlier run is removed only while the server's copy is there.
    body[0] = '\0';
    if (holds(output, zip) && !append_command(body, "delete", aside))
        return Placement::kept;
    if (!append_command(body, "rename", zip, aside) || !append_command(body, "rename", temporary, zip) ||
        !append_command(body, "size", zip) || !append_command(body, "size", temporary) ||
        !append_command(body, "size", aside))
        return Placement::kept;
    long long given = -1;
    const bool told = run_session(s, programa, login, body, output, timeLimit) &&
                      (sizes_given(output, zip, &given) > 0 || sizes_given(output, temporary, &given) > 0 ||
                       sizes_given(output, aside, &given) > 0);
    if (!told) {
        body[0] = '\0';
        if (!append_command(body, "size", zip) || !append_command(body, "size", temporary) ||
            !append_command(body, "size", aside) || !run_session(s, programa, login, body, output, timeLimit))
            return Placement::aside;
    }
    if (in_place(output, zip, temporary, size)) {
        long long moved = -1;
        body[0] = '\0';
        if (sizes_given(output, aside, &moved) == 1 && moved >= 0 && append_command(body, "delete", aside))
            run_session(s, programa, login, body, output, timeLimit);
        return Placement::replaced;
    }
    // The old copy is in its place again, or was never moved; otherwise it stays aside.
    if (holds(output, zip))
        return Placement::kept;
    if (!only_aside(output, zip, aside))
        return Placement::aside;
    return put_back_aside(s, programa, login, zip, aside, output, timeLimit) ? Placement::kept : Placement::stranded;
}

// Puts the archive on the server under a temporary name, and only once the server is seen to
// hold all of it there, replaces the server's copy with it. The client says nothing of a failed
// transfer in its exit status, so the server is asked for the size of what it stored; until
// then the server's copy is not touched, whatever happened to the transfer.
void upload(const FtpSettings &s, const char *programa, const char *login, const char *zip, const char *local,
            long long size, double timeLimit)
{
    char temporary[FTP_NAME_MAX + sizeof TEMPORARY_SUFFIX], aside[FTP_NAME_MAX + sizeof ASIDE_SUFFIX];
    snprintf(temporary, sizeof temporary, "%s%s", zip, TEMPORARY_SUFFIX);
    snprintf(aside, sizeof aside, "%s%s", zip, ASIDE_SUFFIX);
    char body[COMMANDS_SIZE] = "", output[OUTPUT_SIZE] = "";
    // A temporary copy left by an earlier failure is removed first and asked for, so that one
    // that could not be removed is seen and never passes for this one's. The server's copy and
    // one left aside by an earlier run are asked for, so that the copy is put back where the
    // earlier run could not.
    bool fits = append_command(body, "size", zip) && append_command(body, "size", aside) &&
                append_command(body, "delete", temporary) && append_command(body, "size", temporary) &&
                append_command(body, "put", local, temporary) && append_command(body, "size", temporary);
    const bool ran = fits && run_session(s, programa, login, body, output, timeLimit);
    const bool left_aside = ran && only_aside(output, zip, aside);
    const bool put_back = left_aside && put_back_aside(s, programa, login, zip, aside, output, timeLimit);
    if (!ran || !holds_exactly(output, temporary, size)) {
        if (!ran || holds(output, zip) || put_back)
            fprintf(stderr, "FTP upload failed: the server did not store the whole archive; its copy of %s is kept\n",
                    zip);
        else if (left_aside)
            fprintf(stderr,
                    "FTP upload failed: the server did not store the whole archive; its old copy of %s is %s, which "
                    "could not be put back under that name\n",
                    zip, aside);
        else
            fprintf(stderr, "FTP upload failed: the server did not store the whole archive; it showed no copy of %s\n",
                    zip);
        // What was stored of it goes, unless the server did not answer in time: then it would
        // only be waited for once more, and the next upload removes it first.
        body[0] = '\0';
        if (ran && append_command(body, "delete", temporary))
            run_session(s, programa, login, body, output, timeLimit);
        return;
    }
    switch (put_in_place(s, programa, login, zip, temporary, aside, size, timeLimit)) {
    case Placement::replaced:
        break;
    case Placement::kept:
        fprintf(stderr, "FTP upload incomplete: the archive is on the server as %s but may not be in place of %s\n",
                temporary, zip);
        break;
    case Placement::aside:
        fprintf(stderr,
                "FTP upload incomplete: on the server the old copy of %s may be %s and the new one %s; the next "
                "upload puts the old one back while nothing is under its name\n",
                zip, aside, temporary);
        break;
    case Placement::stranded:
        fprintf(stderr,
                "FTP upload incomplete: on the server the old copy of %s is %s, which could not be put back under "
                "that name, and the new one may be %s\n",
                zip, aside, temporary);
        break;
    }
}

// The value of a listing line "item = value" when the line holds that item, or null.
const char *listed_value(const char *line, const char *item)
{
    size_t n = strlen(item);
    return strncmp(line, item, n) == 0 && strncmp(line + n, " = ", 3) == 0 ? line + n + 3 : nullptr;
}

// The next word of the text, up to a blank or its end, taken off it with the blank.
std::string_view take_word(std::string_view &text)
{
    size_t end = std::min(text.find(' '), text.size());
    std::string_view word = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return word;
}

// A member's attributes as 7-Zip lists them: the Windows letters; the Windows attributes in
// hexadecimal where they hold bits that have no letter; from a Unix system, the mode as "ls -l"
// shows it, its first character the file type ('-' a regular file, '0' none given: permissions
// alone, as many tools write them, which unpack as a regular file). True unless they show a
// folder, another Unix type or a form not known.
bool regular_attributes(const char *attributes, size_t length)
{
    std::string_view rest(attributes, length);
    if (take_word(rest).find('D') != std::string_view::npos)
        return false;
    std::string_view word = take_word(rest);
    if (word.size() == WINDOWS_BITS_DIGITS && word.find_first_not_of("0123456789ABCDEF") == std::string_view::npos)
        word = take_word(rest);
    if (!rest.empty())
        return false;
    // No mode: a member from Windows.
    if (word.empty())
        return true;
    return word.size() == UNIX_MODE_LENGTH && (word[0] == '-' || word[0] == '0');
}

// Null when 7-Zip's technical listing (of the members of the database's name alone) shows one
// regular member of a size a database can have, its size then in size; otherwise why not.
const char *check_listing(const char *listing, long long *size)
{
    const char *members = strstr(listing, "\n----------\n");
    if (!members)
        return "the archive holds no regular file of that name";
    int count = 0;
    bool regular = true;
    *size = -1;
    for (const char *line = members + 12; *line;) {
        const char *end = strchr(line, '\n');
        if (!end)
            end = line + strlen(line);
        if (listed_value(line, "Path")) {
            ++count;
        } else if (const char *folder = listed_value(line, "Folder")) {
            regular = regular && *folder != '+';
        } else if (const char *attributes = listed_value(line, "Attributes")) {
            regular = regular && regular_attributes(attributes, static_cast<size_t>(end - attributes));
        } else if (const char *value = listed_value(line, "Size")) {
            char *stop = nullptr;
            long long n = strtoll(value, &stop, 10);
            *size = stop == end && stop != value ? n : -1;
        }
        line = *end ? end + 1 : end;
    }
    if (count == 0)
        return "the archive holds no regular file of that name";
    if (count > 1)
        return "the archive holds more than one file of that name";
    if (!regular)
        return "the archive's file of that name is not a regular file";
    if (*size < 0)
        return "the archive gives no size for its file of that name";
    if (*size == 0)
        return "the archive's file of that name is empty";
    if (*size > DATABASE_SIZE_MAX)
        return "the archive's file of that name is larger than 2 GiB, more than a database holds";
    return nullptr;
}

// Unpacks the file from the archive fetched and puts it in place of the database only once it is
// whole: the archive is listed first, and only one regular member of the file's name, of a size a
// database can have, is unpacked; 7-Zip writes it into a fresh private folder beside the
// database, and only a regular file of the file's name and of the listed size (no link, nothing
// from a folder of the archive) is renamed over it. Null, or why the database was kept.
const char *replace_from_archive(const char *folder, const char *archive, const char *name, const char *database,
                                 double timeLimit)
{
    if (regular_file_size(archive) <= 0)
        return "no archive arrived";
    char listing[LISTING_SIZE];
    const char *list_args[] = {"7za", "l", "-slt", "-spd", "--", archive, name, nullptr};
    if (run_program_output(ZIP_PROGRAM_PATH, list_args, nullptr, nullptr, listing, sizeof listing, timeLimit) != 0)
        return "7-Zip found the archive damaged or incomplete";
    if (strlen(listing) == sizeof listing - 1)
        return "the archive holds too many files of that name to list";
    long long listed = -1;
    if (const char *unfit = check_listing(listing, &listed))
        return unfit;
    char unpacked[PATH_SIZE], copy[PATH_SIZE];
    if (make_private_folder(folder, ".ftp-", unpacked, sizeof unpacked) != 0)
        return "no folder to unpack into";
    char output[PATH_SIZE + 2];
    snprintf(output, sizeof output, "-o%s", unpacked);
    const char *unzip_args[] = {"7za", "e", output, "-y", "-aoa", "-spd", "--", archive, name, nullptr};
    const char *reason = nullptr;
    if (run_program(ZIP_PROGRAM_PATH, unzip_args, nullptr, nullptr, 1, timeLimit) != 0)
        reason = "7-Zip found the archive damaged or incomplete";
    else if (!join(copy, unpacked, name, nullptr) || regular_file_size(copy) < 0)
        reason = "the archive holds no regular file of that name";
    else if (regular_file_size(copy) != listed)
        reason = "the unpacked file is not of the size the archive gives";
    // The database keeps the permissions it had (a new one is the user's alone), never the
    // archive's: a member may be stored unreadable or setuid.
    else if (take_permissions_of(copy, database, 0600) != 0)
        reason = "the new copy could not be given the database's permissions";
    else if (rename(copy, database) != 0)
        reason = "the new copy could not be put in its place";
    remove_folder_tree(unpacked);
    return reason;
}

} // namespace

int ftp_archive_name(const char *archivo, char zip[])
{
    if (!valid_name(archivo))
        return -1;
    size_t n = strlen(archivo);
    memcpy(zip, archivo, n - 3);
    memcpy(zip + n - 3, "zip", 4);
    // A name ending in "zip" is its own archive, which is removed before zipping; 7-Zip adds
    // ".zip" to a name without extension, so the archive sent would not be the one written.
    if (strcmp(zip, archivo) == 0 || !strchr(zip, '.'))
        return -1;
    return 0;
}

int Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(int subir, const char *archivo, const char *subdirectorio)
{
    char zip[FTP_NAME_MAX + 1];
    if (ftp_archive_name(archivo, zip) != 0 || !valid_folder(subdirectorio))
        return 0;
    // The commands go to the client on its standard input, never through a file; a script file of
    // that name in the folder would hold the password in the clear, so it goes.
    remove("script.ftp");
    char programa[PATH_SIZE];
    if (GetProjectDir(programa) != 0)
        return 0;

    int respuesta = GenericMessagePopup(TITLE, QUESTION, "Yes", "No", nullptr, nullptr, 0,
                                        VAL_GENERIC_POPUP_BTNS_CENTER, VAL_GENERIC_POPUP_BTN2, 2, 2);
    if (respuesta != VAL_GENERIC_POPUP_BTN1_ANSWER) {
        MessagePopup(TITLE, "FTP not used");
        return 0;
    }

    char carpeta[PATH_SIZE], local_archivo[PATH_SIZE], local_zip[PATH_SIZE];
    const char *sub = subdirectorio[0] ? subdirectorio : ".";
    if (!join(carpeta, programa, sub, nullptr) || !join(local_archivo, programa, sub, archivo) ||
        !join(local_zip, programa, sub, zip))
        return 0;

    FtpSettings ajustes;
    if (!read_settings(&ajustes)) {
        pwhash_wipe(&ajustes, sizeof ajustes);
        return 0;
    }

    // The commands reach the client through its standard input, so the password is never
    // written to a file.
    char entrada[COMMANDS_SIZE] = "";
    bool cabe = append(entrada, "user ") && append_word(entrada, ajustes.user) && append(entrada, " ") &&
                append_word(entrada, ajustes.password) && append(entrada, "\n");
    if (subdirectorio[0])
        cabe = cabe && append_command(entrada, "lcd", subdirectorio);

    // The client takes a local name as its own path ("./"), so that no name is read as a command.
    char local[FTP_NAME_MAX + 3];
    snprintf(local, sizeof local, "./%s", zip);
    const double limite = time_limit();
    // An archive left from an earlier run must never be sent or unpacked in place of this one's.
    remove(local_zip);
    bool seguir = cabe;
    if (subir) {
        const char *zip_args[] = {"7za", "a", "-tzip", "-y", "-spd", "--", local_zip, local_archivo, nullptr};
        int estado = run_program(ZIP_PROGRAM_PATH, zip_args, programa, nullptr, 1, limite);
        // Nothing reaches the server unless the archive to put is there.
        if (estado != 0) {
            fprintf(stderr, "FTP upload not done: 7-Zip failed (%d)\n", estado);
            seguir = false;
        } else if (regular_file_size(local_zip) <= 0) {
            fprintf(stderr, "FTP upload not done: 7-Zip wrote no archive %s\n", zip);
            seguir = false;
        }
        if (seguir)
            upload(ajustes, programa, entrada, zip, local, regular_file_size(local_zip), limite);
    } else {
        char comandos[COMMANDS_SIZE];
        snprintf(comandos, sizeof comandos, "%s", entrada);
        seguir = seguir && append_command(comandos, "get", zip, local) && append(comandos, "close\nquit\n");
        if (seguir) {
            char salida[OUTPUT_SIZE];
            int estado = run_client(ajustes, programa, comandos, salida, limite);
            if (estado > 0)
                fprintf(stderr, "FTP exchange failed: the client ended with %d\n", estado);
            seguir = estado == 0;
        }
        pwhash_wipe(comandos, sizeof comandos);
    }
    pwhash_wipe(entrada, sizeof entrada);
    pwhash_wipe(&ajustes, sizeof ajustes);

    if (!subir) {
        const char *motivo =
            !seguir ? "the archive was not fetched" : replace_from_archive(carpeta, local_zip, archivo, local_archivo, limite);
        if (motivo)
            fprintf(stderr, "FTP download not used, %s kept as it was: %s\n", archivo, motivo);
    }
    return 0;
}
