/*
 * A stand-in plug-in for tests. Commands:
 *
 *   0  HTTP plug-in stand-in. Request "params=<record>|data=<body>" (the params
 *      record is TAB key=value). Reply "status=<record>|result=<body>": the
 *      status record holds Code (the params' TestCode, default 200) and, when
 *      the params carry them, Error, ErrorCode and ErrorMessage from TestError,
 *      TestErrorCode and TestErrorMessage. The result is the body as it
 *      arrived, or the params record itself with TestEcho=params; no result
 *      entry at all with TestNoResult=1. Result 0.
 *      (Copy the library into a plug-in folder as "https.so" or "http.so".)
 *   1  echo: the answer is "echo:" and the request; the result is the
 *      request's length in code units.
 *   2  empty answer (the variable becomes NULL); result 0.
 *   3  leaves the text alone; result 3.
 *   4  counts its calls since the library was mapped; result the count.
 *   5  answers "\u03A9\u20AC\u00F6" (one character outside Windows-1252); result 0.
 *   other numbers: the answer "unknown command", result -1.
 */
#include "foundation/pluginabi.h"

typedef struct {
    uint16_t* units;
    int32_t size;
    int32_t capacity;
} buffer;

static int call_count = 0;

static void put_units(buffer* b, const uint16_t* units, int32_t n)
{
    if (n <= 0)
        return;
    if (b->size + n > b->capacity) {
        int32_t capacity = b->capacity ? b->capacity : 64;
        while (capacity < b->size + n)
            capacity *= 2;
        uint16_t* grown = (uint16_t*)realloc(b->units, (size_t)capacity * sizeof(uint16_t));
        if (!grown)
            return;
        b->units = grown;
        b->capacity = capacity;
    }
    memcpy(b->units + b->size, units, (size_t)n * sizeof(uint16_t));
    b->size += n;
}

static void put_ascii(buffer* b, const char* s)
{
    for (; *s; ++s) {
        const uint16_t unit = (unsigned char)*s;
        put_units(b, &unit, 1);
    }
}

static void put_char(buffer* b, uint16_t unit)
{
    put_units(b, &unit, 1);
}

/* Replaces the caller's text by the buffer, freeing the request. */
static void answer(zz_wtext* text, buffer* b)
{
    zz_wtext old = *text;
    *text = zz_text_alloc(b->units, b->size);
    zz_text_free(old);
    free(b->units);
}

static int32_t find_ascii(const uint16_t* hay, int32_t n, const char* needle, int32_t from)
{
    const int32_t len = (int32_t)strlen(needle);
    for (int32_t i = from; i + len <= n; ++i) {
        int32_t k = 0;
        while (k < len && hay[i + k] == (unsigned char)needle[k])
            ++k;
        if (k == len)
            return i;
    }
    return -1;
}

static int same_key(const uint16_t* s, int32_t n, const char* key)
{
    if ((int32_t)strlen(key) != n)
        return 0;
    for (int32_t i = 0; i < n; ++i) {
        uint16_t a = s[i];
        char c = key[i];
        if (a >= 'A' && a <= 'Z')
            a = (uint16_t)(a - 'A' + 'a');
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
        if (a != (unsigned char)c)
            return 0;
    }
    return 1;
}

/* The value of a key in a TAB key=value record (keys ignore case). */
static int record_value(const uint16_t* rec, int32_t n, const char* key, int32_t* start, int32_t* len)
{
    int32_t pos = 0;
    while (pos < n) {
        int32_t end = pos;
        while (end < n && rec[end] != '\t')
            ++end;
        int32_t eq = pos;
        while (eq < end && rec[eq] != '=')
            ++eq;
        if (eq < end && same_key(rec + pos, eq - pos, key)) {
            *start = eq + 1;
            *len = end - eq - 1;
            return 1;
        }
        pos = end + 1;
    }
    return 0;
}

static int value_is(const uint16_t* rec, int32_t n, const char* key, const char* expected)
{
    int32_t start, len;
    return record_value(rec, n, key, &start, &len) && same_key(rec + start, len, expected);
}

static void put_status_entry(
    buffer* b, const uint16_t* params, int32_t n, const char* testKey, const char* key, const char* fallback)
{
    int32_t start, len;
    const int found = record_value(params, n, testKey, &start, &len);
    if (!found && !fallback)
        return;
    put_ascii(b, key);
    put_char(b, '=');
    if (found)
        put_units(b, params + start, len);
    else
        put_ascii(b, fallback);
    put_char(b, '\t');
}

static void http_stand_in(zz_wtext* text)
{
    const uint16_t* request = *text;
    const int32_t n = zz_text_length(request);
    const int32_t paramsStart = find_ascii(request, n, "params=", 0) == 0 ? 7 : 0;
    int32_t separator = find_ascii(request, n, "|data=", paramsStart);
    const int32_t paramsEnd = separator < 0 ? n : separator;
    const int32_t dataStart = separator < 0 ? n : separator + 6;
    const uint16_t* params = request + paramsStart;
    const int32_t paramsLength = paramsEnd - paramsStart;

    buffer reply = { 0 };
    put_ascii(&reply, "status=");
    put_status_entry(&reply, params, paramsLength, "TestCode", "Code", "200");
    put_status_entry(&reply, params, paramsLength, "TestError", "Error", 0);
    put_status_entry(&reply, params, paramsLength, "TestErrorCode", "ErrorCode", 0);
    put_status_entry(&reply, params, paramsLength, "TestErrorMessage", "ErrorMessage", 0);
    if (!value_is(params, paramsLength, "TestNoResult", "1")) {
        put_ascii(&reply, "|result=");
        if (value_is(params, paramsLength, "TestEcho", "params"))
            put_units(&reply, params, paramsLength);
        else
            put_units(&reply, request + dataStart, n - dataStart);
    }
    answer(text, &reply);
}

ZZ_PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, zz_wtext* text);
ZZ_PLUGIN_EXPORT void Dll_GetData(void);

int32_t Dll_ParamsW(int32_t command, zz_wtext* text)
{
    buffer b = { 0 };
    switch (command) {
    case 0:
        http_stand_in(text);
        return 0;
    case 1: {
        const int32_t length = zz_text_length(*text);
        put_ascii(&b, "echo:");
        put_units(&b, *text, length);
        answer(text, &b);
        return length;
    }
    case 2:
        zz_text_free(*text);
        *text = NULL;
        return 0;
    case 3:
        return 3;
    case 4:
        return ++call_count;
    case 5: {
        static const uint16_t wide[] = { 0x03A9, 0x20AC, 0x00F6 };
        put_units(&b, wide, 3);
        answer(text, &b);
        return 0;
    }
    default:
        put_ascii(&b, "unknown command");
        answer(text, &b);
        return -1;
    }
}

void Dll_GetData(void) { }
