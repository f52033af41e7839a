#pragma once
/*
 * The binary interface between the program and its plug-in libraries. Plain C
 * so that a plug-in needs nothing of the program but this header.
 *
 * A plug-in is a shared library (.so) that exports, with C linkage and the
 * platform's normal C calling convention:
 *
 *     int32_t Dll_ParamsW(int32_t command, zz_wtext* text);
 *
 * and optionally "Dll_GetData", which the host only resolves and keeps for
 * callers that know what it is for (its signature belongs to each plug-in).
 *
 * The text variable:
 *   - holds a pointer to UTF-16 code units (host byte order) or NULL, which is
 *     the empty text;
 *   - a non-NULL pointer always points into a block made by zz_text_alloc: a
 *     32-bit count of bytes (code units * 2) just before the first unit, then
 *     the units, then a terminating 0 unit that the count leaves out;
 *   - the host allocates the request; a plug-in that answers frees the old
 *     text with zz_text_free and stores a new one from zz_text_alloc (or NULL
 *     for an empty answer); a plug-in that leaves the variable alone leaves
 *     the request as the answer;
 *   - after the call the host frees whatever the variable holds.
 * Both sides reach the one C library allocator of the process only through the
 * inline helpers below, so the block layout and the allocator always match.
 *
 * The host restricts texts to the characters of Windows-1252 in both
 * directions (others arrive as '?'), as plug-in texts always were.
 * The result's meaning belongs to each plug-in; the host itself answers -98
 * for a library that lacks Dll_ParamsW.
 */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t* zz_wtext;

typedef int32_t (*zz_dll_params_fn)(int32_t command, zz_wtext* text);
typedef void (*zz_dll_entry_fn)(void);

#define ZZ_DLL_PARAMS_NAME "Dll_ParamsW"
#define ZZ_DLL_GETDATA_NAME "Dll_GetData"

#if defined(__GNUC__)
#define ZZ_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define ZZ_PLUGIN_EXPORT
#endif

/* A new text of `units` code units copied from `data` (data may be NULL when
   units is 0). NULL for 0 units, for a negative count and when memory runs out. */
static inline zz_wtext zz_text_alloc(const uint16_t* data, int32_t units)
{
    if (units <= 0 || units > (INT32_MAX - 8) / 2)
        return NULL;
    const int32_t bytes = units * 2;
    char* block = (char*)malloc(sizeof(int32_t) + (size_t)bytes + 2);
    if (!block)
        return NULL;
    memcpy(block, &bytes, sizeof(int32_t));
    uint16_t* text = (uint16_t*)(block + sizeof(int32_t));
    if (data)
        memcpy(text, data, (size_t)bytes);
    else
        memset(text, 0, (size_t)bytes);
    text[units] = 0;
    return text;
}

static inline int32_t zz_text_length(const uint16_t* text)
{
    if (!text)
        return 0;
    int32_t bytes;
    memcpy(&bytes, (const char*)text - sizeof(int32_t), sizeof(int32_t));
    return bytes / 2;
}

static inline void zz_text_free(zz_wtext text)
{
    if (text)
        free((char*)text - sizeof(int32_t));
}

#ifdef __cplusplus
}
#endif
