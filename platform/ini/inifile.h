#pragma once
// INI files: sections and items in file order (no sorting), UTF-8 text.

typedef struct IniTextStruct *IniText;

IniText Ini_New(int automaticSorting);
void Ini_Dispose(IniText handle);
// 0 on success, negative on failure (file missing or unreadable). Malformed lines are skipped.
int Ini_ReadFromFile(IniText handle, const char pathName[]);
int Ini_NumberOfSections(IniText handle);
// sectionIndex from 1; *sectionName points into the handle's storage. 1 found, 0 not.
int Ini_NthSectionName(IniText handle, int sectionIndex, char **sectionName);
int Ini_NumberOfItems(IniText handle, const char sectionName[]);
// 1 found (a malloc'ed copy into *copyOfString, freed by the caller), 0 not found, negative on error.
int Ini_GetStringCopy(IniText handle, const char sectionName[], const char itemName[], char **copyOfString);
