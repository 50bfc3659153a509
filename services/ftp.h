#pragma once
// Sending a database file to the maker's FTP server, zipped, or fetching it back.
//
// The server, the user and the password are settings: section [FTP] of ftp.ini in the program's
// settings folder, items Host, Port (21 when missing), User and Password. The file is used only
// while no one but its owner can read it.

#define FTP_SETTINGS_FILE "ftp.ini"
#define FTP_SETTINGS_SECTION "FTP"

// The programs run: the system's FTP client and 7-Zip.
#define FTP_CLIENT_PATH "/usr/bin/tnftp"
#define ZIP_PROGRAM_PATH "/usr/bin/7za"

enum {
    FTP_NAME_MIN = 3,   // the archive name replaces the last three characters
    FTP_NAME_MAX = 100, // file names and subdirectories
};

// Upload (1) or download (0) of the file, after the user's confirmation. The file lies in the
// subdirectory (may be empty) of the program's folder; its archive is the name with the last
// three characters replaced by "zip". A name or subdirectory that breaks the rules is refused
// before anything runs. Always 0.
int Vexo_GEN_Enviar1_Recibir0_archivo_FTP_a_VEXO(int subir, const char *archivo, const char *subdirectorio);

// The archive name of a file name ("base.mdb" -> "base.zip"); the destination holds
// FTP_NAME_MAX + 1 bytes. 0, or -1 for a name that is not valid.
int ftp_archive_name(const char *archivo, char zip[]);
