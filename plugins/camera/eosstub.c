/*
 * A stand-in for the command-style camera plug-in of photo method 43. Built
 * with ZZ_NO_ENTRY without its command entry (refused at load).
 *
 * It follows "stub.ini" beside itself:
 *   result=<n>    the result of GetImage (default 0)
 *   reply=<text>  the GetImage reply ("|" for TAB), e.g. "Fil=/x.jpg|Angle=90"
 *   hang=1        GetImage never returns
 * and logs each command number to "calls.log".
 */
#include "foundation/pluginabi.h"
#include "stubini.h"

#include <unistd.h>

__attribute__((unused)) static void answer(zz_wtext* text, const char* ascii)
{
    uint16_t units[1024];
    int32_t n = 0;
    for (; ascii[n] && n < 1023; ++n)
        units[n] = ascii[n] == '|' ? '\t' : (uint16_t)(unsigned char)ascii[n];
    zz_text_free(*text);
    *text = zz_text_alloc(units, n);
}

#ifndef ZZ_NO_ENTRY
ZZ_PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, zz_wtext* text)
{
    const char* ini = stub_own_ini();
    char line[64];
    snprintf(line, sizeof line, "command %d", (int)command);
    stub_log(ini, line);
    if (command != 1)
        return 0;
    stub_hang_when(ini, "hang");
    char reply[1024], result[16];
    stub_value(ini, "reply", reply, sizeof reply);
    answer(text, reply);
    return stub_value(ini, "result", result, sizeof result) ? atoi(result) : 0;
}
#else
ZZ_PLUGIN_EXPORT int32_t Dll_Other(void)
{
    return 0;
}
#endif
