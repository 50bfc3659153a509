#pragma once
// The application password: asked for, checked, set, changed and removed in popups built in
// code. It is kept as a salted one-way hash in the settings value "Main" under
// SOFTWARE\<program>; a value in the earlier digits-only form is still accepted, and replaced by
// a hash as soon as it matches. A value that is stored but cannot be read counts as a password
// that nothing matches.

#define PASSWORD_VALUE_NAME "Main"

enum {
    PASSWORD_STORED_SIZE = 300, // the stored text and its NUL
    PASSWORD_MAX_CHARS = 99,
};

// The dialog in progress: its panel, its buttons and its entries (0 when none).
extern int Password_Panel;
extern int Password_Boton_Aceptar;
extern int Password_Boton_Cancelar;
extern int Password_Entrada[3];

// The password panel with its accept and cancel buttons: its handle, or the first negative
// status of the user-interface layer.
int BuildPASSWORD(int panel_padre);
// 1 when a password is set (or a stored one cannot be read), else 0.
int Vexo_GEN_Existe_Password(void);
// 0 when no password is set or the typed one matches; -1 cancelled or wrong.
int Vexo_GEN_Verificar_Password(void);
// 0 no password set; 1 removed after the right password; -1 cancelled or wrong.
int Vexo_GEN_Eliminar_Password(void);
// -1 a password is set already; 0 cancelled, entries empty or different; 1 stored.
int Vexo_GEN_Annadir_Password(void);
// 0 no password set; -1 cancelled or a check failed; 1 the new one stored.
int Vexo_GEN_Modificar_Password(void);

// The earlier stored form of a password, for comparison only (the destination holds at least
// 4 * PASSWORD_MAX_CHARS + 1 bytes).
void password_legacy_form(const char *password, char out[]);
