#include "screens/configuracion.h"

#include "instruments/klv6400/klv6400_configuracion.h"
#include "instruments/klv6400/klv6400_medidas.h"
#include "instruments/klv6401/klv6401_comandos.h"
#include "instruments/klv6401/klv6401_registros.h"
#include "instruments/reloj.h"
#include "link/modbus_transporte.h"
#include "platform/ui/userint.h"
#include "platform/utility/utility.h"
#include "screens/etiquetas.h"
#include "screens/pantalla.h"
#include "screens/principal.h"
#include "services/idioma.h"

#include <cstdio>
#include <cstring>

int Panel_Configuracion = 0;
int Panel_InOut = 0;

namespace {

// Room of the openers' and validates' record buffers, as the command sets' own.
constexpr int kRoom = 304;

// Register 2053 travels in the basic-configuration write (bytes 8-9), yet the configuration
// panel has no control for it: on the KLV6401 it is the relay output's register, shown and
// written by the I/O screen. The write therefore sends back the value the program last knew the
// instrument to hold, so that validating the configuration never changes it. After a relay-output
// write that failed, the instrument may hold either value: it is read again before it is sent.
unsigned char register_2053[2];
bool register_2053_known = false;

void know_2053(const unsigned char *record, int offset)
{
    std::memcpy(register_2053, record + offset, sizeof register_2053);
    register_2053_known = true;
}

constexpr RawField kBasicFields[] = {
    {0, RawForm::Byte, CONFIG_2049_ALTO},  {1, RawForm::Byte, CONFIG_2049_BAJO},
    {2, RawForm::Word, CONFIG_2050},       {4, RawForm::Word, CONFIG_2051},
    {6, RawForm::Word, CONFIG_2052},       {10, RawForm::Byte, CONFIG_2054_ALTO},
    {11, RawForm::Byte, CONFIG_2054_BAJO}, {14, RawForm::Word, CONFIG_2056},
    {16, RawForm::Word, CONFIG_2057},      {18, RawForm::Int32, CONFIG_2058},
    {22, RawForm::Int32, CONFIG_2060},
};
constexpr int kBasic2053 = 8;

// Offsets in the record as read from 2062; the write starts at byte 2 (register 2063). The byte
// before the control's (the high byte of 2063) has no control and is sent as 0 whatever a read
// returned there: this write fixes it at 0.
constexpr RawField kMaxDemandFields[] = {
    {3, RawForm::Byte, CONFIG_2063_BAJO},
    {4, RawForm::Word, CONFIG_2064},
    {6, RawForm::Word, CONFIG_2065},
};
constexpr int kMaxDemandWritten = 2;

constexpr RawField kQualify[] = {
    {0, RawForm::ScaledWord, CONFIG_2066, 10},
    {2, RawForm::ScaledWord, CONFIG_2067, 10},
    {4, RawForm::ScaledWord, CONFIG_2068, 100},
    {6, RawForm::ScaledWord, CONFIG_2069, 100},
};

constexpr RawField kDO1[] = {
    {0, RawForm::Word, INOUT_MODO},
    {2, RawForm::ScaledWord, INOUT_2103, 100},
    {4, RawForm::Word, INOUT_2104},
    {6, RawForm::ScaledWord, INOUT_2105, 100},
    {8, RawForm::Float, INOUT_2106},
    {12, RawForm::Float, INOUT_2108},
    {16, RawForm::Word, INOUT_2053},
};
// Shown beside INOUT_2104 and never read back.
constexpr RawField kDO1Copies[] = {
    {4, RawForm::Word, INOUT_2104_COPIA_1},
    {4, RawForm::Word, INOUT_2104_COPIA_2},
};
constexpr int kDO1_2053 = 16;

// Every read must succeed for the screen to open: a block that could not be read would leave its
// controls with values nobody read, and the validate would send them to the instrument.
int read_configuration(int panel)
{
    unsigned char datos[kRoom] = {};
    if (Vexo_KLV6400_LeerConfig_Basica(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    show_raw_fields(panel, kBasicFields, datos);
    unsigned char leido_2053[sizeof register_2053];
    std::memcpy(leido_2053, datos + kBasic2053, sizeof leido_2053);
    if (Vexo_KLV6400_LeerConfig_MaxDemanda(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    show_raw_fields(panel, kMaxDemandFields, datos);
    if (Vexo_KLV6400_LeerConfig_Qualify(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    show_raw_fields(panel, kQualify, datos);
    know_2053(leido_2053, 0);
    return 1;
}

// Only register 2053 is taken from the read: the controls keep what the user typed.
bool reread_2053()
{
    unsigned char datos[kRoom] = {};
    if (Vexo_KLV6400_LeerConfig_Basica(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) != 1)
        return false;
    know_2053(datos, kBasic2053);
    return true;
}

void refuse_unknown_2053()
{
    char texto[256];
    std::snprintf(texto, sizeof texto, "%s\n(%d)", etiqueta[LABEL_NO_ANSWER], kKlv6401Do1Config2053Register);
    MessagePopup(etiqueta[LABEL_ERROR], texto);
}

// The relay state belongs to the opening too: the switch sends what INOUT_ESTADO shows, so it must
// show a state that was read.
int read_inout_config(int panel)
{
    unsigned char datos[kRoom] = {};
    if (Vexo2_KLV6401_LeerConfig_DO1(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    unsigned char estado = 0;
    if (Vexo2_KLV6401_LeerEstado_DO1(Puerto, Identidad, &estado, Telefono, TCP_Puerto, IP) != 1)
        return -1;
    show_raw_fields(panel, kDO1, datos);
    show_raw_fields(panel, kDO1Copies, datos);
    SetCtrlVal(panel, INOUT_ESTADO, estado);
    know_2053(datos, kDO1_2053);
    return 1;
}

constexpr ScreenSpec kConfiguration = {
    .resource = PANEL_CONFIGURACION,
    .panel = &Panel_Configuracion,
    .read_before_display = read_configuration,
};

// The parent has no timer to stop or restart.
constexpr ScreenSpec kInOut = {
    .resource = PANEL_INOUT,
    .panel = &Panel_InOut,
    .parent = &kConfiguration,
    .read_before_display = read_inout_config,
};

constexpr ClearSpec kClearPulses = {
    .timer = 0,
    .title_label = LABEL_ENERGY,
    .question_label = LABEL_RESET_COUNTERS_QUESTION,
};

}  // namespace

int KLV6400_Configuracion(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kConfiguration, panel);
    return 0;
}

int KLV6400_Terminar_Configuracion(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kConfiguration, panel);
    return 0;
}

// All three blocks are packed before anything is sent: a value that does not fit its register
// refuses the whole validate. Then block by block: a failed basic or maximum-demand write ends the
// validate there. Nothing is shown for a failed write and nothing is read back.
int KLV6400_Validar_Configuracion(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    unsigned char basica[kRoom] = {};
    unsigned char max_demanda[kRoom] = {};
    unsigned char qualify[kRoom] = {};
    int fuera = pack_raw_fields(panel, kBasicFields, basica);
    if (!fuera)
        fuera = pack_raw_fields(panel, kMaxDemandFields, max_demanda);
    if (!fuera)
        fuera = pack_raw_fields(panel, kQualify, qualify);
    if (fuera) {
        refuse_out_of_range(panel, fuera);
        return 0;
    }
    if (!register_2053_known && !reread_2053()) {
        refuse_unknown_2053();
        return 0;
    }
    std::memcpy(basica + kBasic2053, register_2053, sizeof register_2053);
    if (Vexo_KLV6400_EscribirConfigBasica(Puerto, Identidad, basica, Telefono, TCP_Puerto, IP) != 1)
        return 0;
    Delay(kSettingsWritePause);
    if (Vexo_KLV6400_EscribirMaxDemanda(Puerto, Identidad, max_demanda + kMaxDemandWritten, Telefono, TCP_Puerto,
                                        IP) != 1)
        return 0;
    Delay(kSettingsWritePause);
    Vexo_KLV6400_EscribirQualify(Puerto, Identidad, qualify, Telefono, TCP_Puerto, IP);
    return 0;
}

int KLV6400_Configurar_InOut(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        open_screen(kInOut, panel);
    return 0;
}

int KLV6400_Terminar_Config_Reles(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        close_screen(kInOut, panel);
    return 0;
}

int KLV6400_Validar_Config_Reles(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    unsigned char datos[kRoom] = {};
    if (int fuera = pack_raw_fields(panel, kDO1, datos)) {
        refuse_out_of_range(panel, fuera);
        return 0;
    }
    if (Vexo2_KLV6401_Escribir_Config_DO1(Puerto, Identidad, datos, Telefono, TCP_Puerto, IP) == 1)
        know_2053(datos, kDO1_2053);
    else
        register_2053_known = false;
    return 0;
}

int KLV6400_Config_Cambia_Estado_DO1(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    unsigned short modo = 0;
    GetCtrlVal(panel, INOUT_MODO, &modo);
    if (modo != kDO1ManualMode)
        return 0;
    int estado = 0;
    GetCtrlVal(panel, INOUT_ESTADO, &estado);
    Vexo2_KLV6401_Cambia_Estado_DO1(Puerto, Identidad, static_cast<unsigned char>(estado & 0xFF), Telefono,
                                    TCP_Puerto, IP);
    return 0;
}

int KLV6400_Reset_Cont_Pulsos(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        clear_after_confirmation(kClearPulses, panel, [] {
            Vexo_KLV6400_BorrarContadoresPulsos(Puerto, Identidad, Telefono, TCP_Puerto, IP);
        });
    return 0;
}

// The command tells the user itself when the instrument took the new time.
int KLV6401_Configurar_FechaHora(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        Vexo2_KLV6401_Escribir_Hora(Puerto, Identidad, Telefono, TCP_Puerto, IP);
    return 0;
}

int KLV6400_Config_Out_Modo(int, int, int, void *, int, int) { return 0; }
int KLV6400_ConfigRelesCambiaModo_DO1(int, int, int, void *, int, int) { return 0; }
int KLV6400_CambiaModoDI1(int, int, int, void *, int, int) { return 0; }
int KLV6400_CambiaModoDI2(int, int, int, void *, int, int) { return 0; }
