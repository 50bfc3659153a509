#pragma once
// Password entries: one-line text controls that show dots instead of what is typed.
#include "platform/ui/userint.h"

enum {
    PASSWORD_MAX_LENGTH_DEFAULT = 99,
    ATTR_PASSWORD_VAL = 9001,        // text: what was typed
    ATTR_PASSWORD_MAX_LENGTH = 9002, // int: characters the entry takes
};

// A new password entry on the panel: its control number, or a negative user-interface code.
// It takes at most PASSWORD_MAX_LENGTH_DEFAULT characters.
int PasswordCtrl_Create(int panel, const char *label, int top, int left);
// ATTR_PASSWORD_VAL into a text, ATTR_PASSWORD_MAX_LENGTH into an int; 0, or a negative code.
int PasswordCtrl_GetAttribute(int panel, int control, int attribute, UiTextOut value);
int PasswordCtrl_GetAttribute(int panel, int control, int attribute, int *value);
// ATTR_PASSWORD_VAL (a text) and ATTR_PASSWORD_MAX_LENGTH (an int).
int PasswordCtrl_SetAttribute(int panel, int control, int attribute, const char *value);
int PasswordCtrl_SetAttribute(int panel, int control, int attribute, int value);
