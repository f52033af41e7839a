/*
 * A stand-in reader plug-in for tests (installed as vmImportPost.so): knows
 * the persons of the read "1234567890" (Enamn and Fnamn only) and "5555555555"
 * (every field). Commands as the reader plug-in's: 1 settings (answers
 * "ok:" and the number of caption lines), 2 look up (pipe record "Read" ->
 * "Row" with ";" between the ten values, or "-1"), 4 close.
 */
#include "foundation/pluginabi.h"

#include <stdio.h>

static void answer(zz_wtext* text, const char* s)
{
    uint16_t units[512];
    int32_t n = 0;
    for (; s[n] && n < 511; ++n)
        units[n] = (uint8_t)s[n];
    zz_text_free(*text);
    *text = zz_text_alloc(units, n);
}

static int contains(const zz_wtext text, const char* needle)
{
    int32_t n = zz_text_length(text), m = (int32_t)strlen(needle);
    for (int32_t i = 0; i + m <= n; ++i) {
        int32_t j = 0;
        while (j < m && text[i + j] == (uint8_t)needle[j])
            ++j;
        if (j == m)
            return 1;
    }
    return 0;
}

ZZ_PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, zz_wtext* text)
{
    if (command == 1) {
        int lines = 1;
        for (int32_t i = 0; i < zz_text_length(*text); ++i)
            lines += (*text)[i] == '\n';
        char reply[32];
        snprintf(reply, sizeof reply, "ok:%d", lines);
        answer(text, reply);
        return 0;
    }
    if (command == 2) {
        if (contains(*text, "Read=1234567890"))
            answer(text, "Row=;;Ek;Bo;;;;;;|PictureSize=0");
        else if (contains(*text, "Read=5555555555"))
            answer(text, "Row=7;Leverans;Lind;Eva;Acme AB;19800101-1234;12;ABC123;x;y|PictureSize=0");
        else
            answer(text, "Row=-1|PictureSize=0");
        return 0;
    }
    if (command == 4)
        return 0;
    return -1;
}
