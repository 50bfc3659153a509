/*
 * Builds a password entry from an ordinary string control with masked text, and maps the two
 * password attributes onto the control's value and its maximum entry length. Each getter and
 * setter overload takes only the attribute that matches its value type and returns
 * UIE_INVALID_ATTRIBUTE for any other.
 */
#include "platform/pwctrl/pwctrl.h"

int PasswordCtrl_Create(int panel, const char *label, int top, int left)
{
    int control = NewCtrl(panel, CTRL_STRING, label, top, left);
    if (control < 0)
        return control;
    int status = SetCtrlAttribute(panel, control, ATTR_MAX_ENTRY_LENGTH, PASSWORD_MAX_LENGTH_DEFAULT);
    if (status >= 0)
        status = ui_set_text_masked(panel, control, 1);
    // A control that was made but could not be configured is discarded, so a failed creation
    // leaves nothing on the panel, and the first failing code is returned.
    if (status < 0) {
        DiscardCtrl(panel, control);
        return status;
    }
    return control;
}

int PasswordCtrl_GetAttribute(int panel, int control, int attribute, UiTextOut value)
{
    if (attribute != ATTR_PASSWORD_VAL)
        return UIE_INVALID_ATTRIBUTE;
    return GetCtrlVal(panel, control, value);
}

int PasswordCtrl_GetAttribute(int panel, int control, int attribute, int *value)
{
    if (attribute != ATTR_PASSWORD_MAX_LENGTH)
        return UIE_INVALID_ATTRIBUTE;
    return GetCtrlAttribute(panel, control, ATTR_MAX_ENTRY_LENGTH, value);
}

int PasswordCtrl_SetAttribute(int panel, int control, int attribute, const char *value)
{
    if (attribute != ATTR_PASSWORD_VAL)
        return UIE_INVALID_ATTRIBUTE;
    return SetCtrlVal(panel, control, value);
}

int PasswordCtrl_SetAttribute(int panel, int control, int attribute, int value)
{
    if (attribute != ATTR_PASSWORD_MAX_LENGTH)
        return UIE_INVALID_ATTRIBUTE;
    return SetCtrlAttribute(panel, control, ATTR_MAX_ENTRY_LENGTH, value);
}
