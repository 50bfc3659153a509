#include "services/ftp.h"

#include "platform/ini/inifile.h"
#include "platform/pwctrl/pwhash.h"
#include "platform/ui/userint.h"
#include "platform/utility/private_file.h"
#include "platform/utility/process.h"
#include "platform/utility/utility.h"
#include "platform/wintools/wintools.h"
#include "services/utilidades.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int PATH_SIZE = 1024;
constexpr int SETTING_SIZE = 256;
constexpr int COMMANDS_SIZE = 2048;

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

bool valid_host(const char *host)
{
    if (!host[0] || host[0] == '-')
        return false;
    for (const char *p = host; *p; ++p)
        if (static_cast<unsigned char>(*p) <= 32 || *p == 127)
            return false;
    return true;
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

// Unpacks the file from the archive fetched and puts it in place of the database only once it is
// whole: 7-Zip writes into a fresh private folder beside the database, and only a regular file of
// the file's name (no link, nothing from a folder of the archive) is renamed over it. Null, or
// why the database was kept.
const char *replace_from_archive(const char *folder, const char *archive, const char *name, const char *database,
                                 double timeLimit)
{
    if (regular_file_size(archive) <= 0)
        return "no archive arrived";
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
    // Commands no longer go through a file; one an earlier version left behind holds the
    // password and goes.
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
    char comandos[COMMANDS_SIZE] = "";
    bool cabe = append(comandos, "user ") && append_word(comandos, ajustes.user) && append(comandos, " ") &&
                append_word(comandos, ajustes.password) && append(comandos, "\n");
    if (subdirectorio[0])
        cabe = cabe && append_command(comandos, "lcd", subdirectorio);

    // The client takes a local name as its own path ("./"), so that no name is read as a command.
    char local[FTP_NAME_MAX + 3];
    snprintf(local, sizeof local, "./%s", zip);
    const double limite = time_limit();
    // An archive left from an earlier run must never be sent or unpacked in place of this one's.
    remove(local_zip);
    bool seguir = true;
    if (subir) {
        const char *zip_args[] = {"7za", "a", "-tzip", "-y", "-spd", "--", local_zip, local_archivo, nullptr};
        int estado = run_program(ZIP_PROGRAM_PATH, zip_args, programa, nullptr, 1, limite);
        // The server's copy is deleted before the put, so nothing reaches the server unless the
        // archive to put is there.
        if (estado != 0) {
            fprintf(stderr, "FTP upload not done: 7-Zip failed (%d)\n", estado);
            seguir = false;
        } else if (regular_file_size(local_zip) <= 0) {
            fprintf(stderr, "FTP upload not done: 7-Zip wrote no archive %s\n", zip);
            seguir = false;
        }
        cabe = cabe && append_command(comandos, "delete", zip) && append_command(comandos, "put", local, zip);
    } else {
        cabe = cabe && append_command(comandos, "get", zip, local);
    }
    cabe = cabe && append(comandos, "close\nquit\n");

    if (cabe && seguir) {
        // -n: no automatic login; -V: no display of the server's replies; -g: names are taken
        // as they are, never as patterns. The client works in the program's folder, where the
        // subdirectory of the "lcd" command lies.
        const char *ftp_args[] = {"ftp", "-n", "-V", "-g", ajustes.host, ajustes.port, nullptr};
        int estado = run_program(FTP_CLIENT_PATH, ftp_args, programa, comandos, 1, limite);
        if (estado < 0) {
            fprintf(stderr, estado == RUN_TIMED_OUT ? "FTP exchange stopped: the client took too long\n"
                                                    : "FTP exchange not done: the client did not run\n");
            seguir = false;
        } else if (estado != 0 && !subir) {
            fprintf(stderr, "FTP exchange failed: the client ended with %d\n", estado);
            seguir = false;
        }
    }
    pwhash_wipe(comandos, sizeof comandos);
    pwhash_wipe(&ajustes, sizeof ajustes);

    if (!subir) {
        const char *motivo = !cabe || !seguir ? "the archive was not fetched"
                                              : replace_from_archive(carpeta, local_zip, archivo, local_archivo, limite);
        if (motivo)
            fprintf(stderr, "FTP download not used, %s kept as it was: %s\n", archivo, motivo);
    }
    return 0;
}
