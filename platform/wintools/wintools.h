#pragma once
// Registry values in a store of our own, and the taskbar tray icon.

// Root keys. Each has its own tree in the store.
enum { WT_KEY_HKCR = 1, WT_KEY_HKCU = 2, WT_KEY_HKLM = 3, WT_KEY_HKU = 4 };

// Registry results.
enum {
    WT_REG_OK = 0,
    WT_REG_TOO_LONG = -2,        // the value does not fit the caller's buffer
    WT_REG_KEY_NOT_OPENED = -10, // the store could not be opened
    WT_REG_NOT_WRITTEN = -11,
    WT_REG_NOT_READ = -12,
    WT_REG_VALUE_MISSING = -13,
    WT_REG_WRONG_KIND = -14,
    WT_REG_KEY_MISSING = -15,
};

// The store is registry.ini in the settings folder (wt_config_dir; without one every call gives
// WT_REG_KEY_NOT_OPENED). Keys are created on write; every write replaces the
// file atomically. Key paths and value names match without regard to ASCII case.
// Values have a kind: text, number or big-endian number. Reading a value of another kind gives
// WT_REG_WRONG_KIND (a number read as the other number kind still hands out the number).
// WT_RegReadString puts the text's size with its NUL in *realStringSize, also when it is too
// long for the buffer (WT_REG_TOO_LONG, buffer left empty). WT_RegReadULong reports a missing
// value as WT_REG_NOT_READ; WT_RegWriteULong stores the plain number kind whatever bigEndian says.
// A value whose line in the store is damaged reads as WT_REG_NOT_READ (never as missing) until
// it is written again; while any line of the store is damaged, so does every value (and key) that
// is not found, since it may stand on that line. Writes hold a lock, so that two copies of the
// program writing at once lose nothing; a write that cannot have it within a few seconds (another
// copy stopped or hung while holding it) gives WT_REG_NOT_WRITTEN, the store unchanged. Reads
// take no lock. A store that is not a regular file (a FIFO, a device) is not opened: reads and
// writes give WT_REG_KEY_NOT_OPENED.
int WT_RegReadString(int rootKey, const char subkeyName[], const char valueName[], unsigned char buffer[],
                     unsigned bufferSize, unsigned *realStringSize);
int WT_RegWriteString(int rootKey, const char subkeyName[], const char valueName[], const char stringValue[]);
int WT_RegReadULong(int rootKey, const char subkeyName[], const char valueName[], unsigned long *value,
                    int bigEndian);
int WT_RegWriteULong(int rootKey, const char subkeyName[], const char valueName[], unsigned long value,
                     int bigEndian);
// Removes a value (used to clear settings); 0, or a negative code.
int WT_RegRemoveValue(int rootKey, const char subkeyName[], const char valueName[]);
// The folder that holds the program's settings (created when missing): $KLV_CONFIG_HOME, else
// $XDG_CONFIG_HOME/klv6401, else .config/klv6401 in HOME or, without it, in the home folder of the
// user's entry in the password database. Null, with the reason on standard error, when there is
// none or it belongs to another user or others may write to it: such a folder is never used.
const char *wt_config_dir(void);

// Tray icon.
// ATTR_TRAY_MENU_ON_LEFT_CLICK (a menu attribute): the menu also opens on a left click.
enum { ATTR_TRAY_ICON_IMAGE = 5004, ATTR_TRAY_ICON_TOOLTIP = 5005, ATTR_TRAY_MENU_ON_LEFT_CLICK = 5002,
       ATTR_TRAY_MENU_ITEM_DIMMED = 5101, ATTR_TRAY_MENU_ITEM_CHECKED = 5102 };
// A menu pick reaches the icon's callback as EVENT_TRAY_MENU_ITEM with the item's number (from 1).
enum { EVENT_TRAY_LEFT_CLICK = 1, EVENT_TRAY_RIGHT_CLICK = 2, EVENT_TRAY_LEFT_DOUBLE_CLICK = 3,
       EVENT_TRAY_MENU_ITEM = 1012 };
typedef int (*TrayIconCallbackPtr)(int iconHandle, int event, int eventData);
int WT_InstallSysTrayIcon(const char iconImageFile[], const char toolTipText[], TrayIconCallbackPtr callback,
                          int *iconHandle);
int WT_SetTrayIconAttr(int iconHandle, int attribute, const char *value);
int WT_RemoveSysTrayIcon(int iconHandle);
int WT_AttachTrayIconMenu(int iconHandle);
// A null or empty name inserts a separator, which takes an item number too.
int WT_InsertTrayIconMenuItem(int iconHandle, const char itemName[], int *itemIndex);
// Attributes of the whole menu (ATTR_TRAY_MENU_ON_LEFT_CLICK).
int WT_SetTrayIconMenuAttr(int iconHandle, int attribute, int value);
// Attributes of one item (ATTR_TRAY_MENU_ITEM_DIMMED, ATTR_TRAY_MENU_ITEM_CHECKED).
int WT_SetTrayIconMenuItemAttr(int iconHandle, int itemIndex, int attribute, int value);
// Tray results: 0, or one of these.
enum { WT_TRAY_BAD_HANDLE = -30, WT_TRAY_NO_MENU = -31, WT_TRAY_BAD_ITEM = -32, WT_TRAY_BAD_ATTRIBUTE = -33,
       WT_TRAY_NOT_INITIALISED = -34 };
