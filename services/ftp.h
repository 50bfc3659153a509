#pragma once
// Sending a database file to the maker's FTP server, zipped, or fetching it back.
//
// The server, the user and the password are settings: section [FTP] of ftp.ini in the program's
// settings folder, items Host, Port (21 when missing), User and Password. The file is used only
// while no one but its owner can read it. A Host that is not a plain host name or numeric address
// (letters, digits, '.', '_' and '-') counts as missing.

#define FTP_SETTINGS_FILE "ftp.ini"
#define FTP_SETTINGS_SECTION "FTP"

// The programs run: the system's FTP client and 7-Zip. 7-Zip's own binary is run, not the shell
// script the package installs in front of it.
#define FTP_CLIENT_PATH "/usr/bin/tnftp"
#define ZIP_PROGRAM_PATH "/usr/lib/p7zip/7za"

// How long each program may run, in seconds: the number FTP_TIME_LIMIT_VALUE under
// SOFTWARE\<program>\FTP_SETTINGS_SUBKEY of the settings store, FTP_TIME_LIMIT_DEFAULT when it
// is not set (or not above 0). A program still running then is ended and the exchange stops.
#define FTP_SETTINGS_SUBKEY "FTP"
#define FTP_TIME_LIMIT_VALUE "ProgramTimeLimit"

enum {
    FTP_NAME_MIN = 3,   // the archive name replaces the last three characters
    FTP_NAME_MAX = 100, // file names and subdirectories
    FTP_TIME_LIMIT_DEFAULT = 120,
};

// Upload (1) or download (0) of the file, after the user's confirmation. The file lies in the
// subdirectory (may be empty) of the program's folder; its archive is the name with the last
// three characters replaced by "zip". A name holds letters, digits, blanks, '.', '_' and '-'
// (never first); a subdirectory the same, in parts separated by '/'. A name or subdirectory
// that breaks the rules is refused before anything runs, and so is a name whose archive name
// would be the name itself or would have no extension. An upload sends nothing unless 7-Zip has
// written the archive, puts it on the server as the archive name and ".part", and replaces the
// server's copy with it only once the server holds all of it, so that a copy of the archive's
// name stays on the server throughout; otherwise the server's copy, where it has one, is kept
// and standard error says so. The one gap: a server that refuses to rename onto a name it holds
// has its copy renamed to the archive name and ".previous" while the new one takes its name; when
// the session ends between the two renames, a new one renames the old copy back at once while
// nothing is under the archive name. Where the server refuses that too, the old copy stays there,
// standard error says where both copies are, and the next upload tries again to put it back. A
// download replaces the file only with a whole copy, a regular file, unpacked from an intact
// archive that holds one regular member of the file's name, of 1 byte to 2 GiB, with the
// permissions of the file it replaces (owner-only when there was none); otherwise the file is
// kept as it was and standard error says why. Always 0.
int Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(int subir, const char *archivo, const char *subdirectorio);

// The archive name of a file name ("base.mdb" -> "base.zip"); the destination holds
// FTP_NAME_MAX + 1 bytes. 0, or -1 for a name that is not valid or is refused as above.
int ftp_archive_name(const char *archivo, char zip[]);
