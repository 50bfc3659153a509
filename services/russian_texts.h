#pragma once
// Russian label texts built into the program, in UTF-8, indexed by label number like every label
// table; the numbers that carry no built-in text read "NO DEF".
extern const char *const kRussianLabels[500];
