#pragma once
// INI files: sections and items in file order (no sorting), UTF-8 text.
//
// A line is a section header "[name]", an item "key = value", a comment (first non-blank
// character ";" or "#") or blank. Blanks around names, keys and values are dropped, and one pair
// of double quotes around a whole value is removed. A UTF-8 byte-order mark is skipped. Any
// other line is skipped, and so are the items under a malformed header, until the next good one.
// Names and keys match without regard to ASCII case; a section that appears twice adds to the
// first, and of two equal keys in a section the first counts.

#include <cstddef>

typedef struct IniTextStruct *IniText;

// Error codes (all negative).
enum { kIniFileNotFound = -1, kIniReadError = -2, kIniOutOfMemory = -3, kIniInvalidArgument = -4 };

// Null when memory runs out. With automaticSorting set, sections and items are kept sorted by
// name instead of in file order.
IniText Ini_New(int automaticSorting);
void Ini_Dispose(IniText handle);
// 0 on success, negative on failure: kIniReadError for a folder or a file whose read fails,
// kIniFileNotFound for a file that is missing or cannot be opened, and for a FIFO, a device or
// anything else that is neither a regular file nor a folder (not waited for). Malformed lines
// are skipped. What is read adds to what the handle holds already.
int Ini_ReadFromFile(IniText handle, const char pathName[]);
// As Ini_ReadFromFile, from size bytes in memory.
int ini_read_from_memory(IniText handle, const char *data, size_t size);
int Ini_NumberOfSections(IniText handle);
// sectionIndex from 1; *sectionName points into the handle's storage, valid until the next read
// or Ini_Dispose. 1 found, 0 not.
int Ini_NthSectionName(IniText handle, int sectionIndex, char **sectionName);
// 0 for a missing section.
int Ini_NumberOfItems(IniText handle, const char sectionName[]);
// 1 found (a malloc'ed copy into *copyOfString, freed by the caller), 0 not found (*copyOfString
// null), negative on error.
int Ini_GetStringCopy(IniText handle, const char sectionName[], const char itemName[], char **copyOfString);
