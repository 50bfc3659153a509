#pragma once
// The CZ2000 meter bus on a serial port at 2400 baud: one meter's reading from one page of the
// bus, or every meter of the bus. Commands go out as STX, the command text (upper case, with "A"
// to "F" moved down to ":" to "?"), four checksum characters (CRC-16/XMODEM, a nibble each) and
// EOT; replies are read up to their EOT.

enum {
    CZ_STX = 0x02,
    CZ_EOT = 0x04,
    CZ_COMMAND_MAX = 200,     // characters of a command text
    CZ_COMMAND_SIZE = 208,    // a command buffer: the text, checksum, STX, EOT and a NUL
    CZ_REPLY_MAX = 1800,      // bytes of a reply before its EOT
    CZ_REPLY_SIZE = 1801,     // a reply buffer: the reply and its NUL
    CZ_PAGE_SIZE = 2000,      // the text of one page
    CZ_BUS_SIZE = 13000,      // the text of every page
    CZ_RECORD_LENGTH = 32,
    CZ_BUS_METERS = 400,
    CZ_PAGES = 8,
    CZ_BAUD = 2400,
};

// The bus access value sent with "FB" when the settings store holds none (value "AccessValue"
// under SOFTWARE\KLV6401\CZ2000).
#define CZ_DEFAULT_ACCESS_VALUE "5PNZR7161"

// Transforms the command text in place and appends its four checksum characters and a NUL.
void CZ_CalculoCRC(char *text);

// One command on a port that is open already. The command buffer (CZ_COMMAND_SIZE bytes) is
// rewritten with the framed command. With reply_wanted set, the reply before its EOT goes
// into reply (CZ_REPLY_SIZE bytes), ended by a NUL.
// 0 success, 1 failure (a command longer than CZ_COMMAND_MAX is refused before anything is sent).
int CZ_TransmitirDatos(int port, char *command, char *reply, int reply_wanted, int show, int, int);

// The reading of one meter from one page: 0 found (in *reading, otherwise 0), 1 the port could
// not be opened, -1 no good record of that meter. The Cont twin shows no message.
int CZ_CZ2000_LeerContador(int port, int page, int meter, int *reading, int, int, int);
int CZ_CZ2000_LeerContadorCont(int port, int page, int meter, int *reading, int, int, int);
// Every meter of the bus: the good records' meter numbers and readings from slot 0 on, the other
// slots 0. 0 the pages were read (some records may have been bad), 1 the port could not be
// opened, -1 fewer than one record's characters came back in all.
int CZ_CZ2000_LeerBUS(int port, int meters[CZ_BUS_METERS], int readings[CZ_BUS_METERS], int, int);
