/*
 * The I/O module plug-in: digital inputs and outputs of network I/O units
 * over Modbus/TCP (libmodbus). Coils 0-5 are the outputs DO-0 ... DO-5,
 * discrete inputs 0-5 the inputs DI-0 ... DI-5. Commands (TAB key=value
 * records in and out):
 *
 *   3  read: "IP" (address, optionally ":port"; 502 by default) and
 *      optionally "I/O-Port". Answer "DI" and "DO" as "0=1;1=0;...", and the
 *      given port's level under its name. Result 0, or -1 with the reason.
 *   4  set output: "IP", "I/O-Port" (DO-n), "Value" ("0", "1", "-1" toggles)
 *      and optionally "Reset" (1-10 s, after which the old level returns).
 *      Answer "Result=OK" or the reason; result 0 or -1.
 */
#include "foundation/pluginabi.h"

#include <modbus/modbus.h>

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <unistd.h>

/* Serves two commands that read or switch the channels of a network I/O unit. The entry point
   copies the host's text into a plain char record and passes it to the read or the set routine,
   whose reply then replaces that text. Reading and setting each open their own connection and
   close it before a successful reply, so calls share no connection. A timed reset runs on a
   detached thread, which connects again from its own copy of the record. */
#define CHANNELS 6

/* Units of 128 and above become '?', and text beyond room - 1 characters is cut off; room must be
   at least 1 to hold the terminator. */
static void to_ascii(const uint16_t* text, char* out, size_t room)
{
    int32_t n = zz_text_length(text);
    size_t i = 0;
    for (; i + 1 < room && (int32_t)i < n; ++i)
        out[i] = text[i] < 128 ? (char)text[i] : '?';
    out[i] = 0;
}

/* Frees the host's text before a new one takes its place, so pointers into the old text must not
   be used afterwards. Replies are cut at 2047 units. */
static void answer(zz_wtext* text, const char* s)
{
    uint16_t units[2048];
    int32_t n = 0;
    for (; s[n] && n < 2047; ++n)
        units[n] = (uint8_t)s[n];
    zz_text_free(*text);
    *text = zz_text_alloc(units, n);
}

/* The value of key in a TAB record, into out; 0 when absent. */
static int value_of(const char* record, const char* key, char* out, size_t room)
{
    size_t klen = strlen(key);
    const char* p = record;
    while (*p) {
        const char* end = strchr(p, '\t');
        size_t len = end ? (size_t)(end - p) : strlen(p);
        /* The length test keeps p[klen] inside this field, and the "=" test stops a key from
           matching a longer name. For "Value=-1" and key "Value", len is 8 and klen 5, so v
           becomes 2 and "-1" is copied. */
        if (len > klen && strncasecmp(p, key, klen) == 0 && p[klen] == '=') {
            size_t v = len - klen - 1;
            if (v >= room)
                v = room - 1;
            memcpy(out, p + klen + 1, v);
            out[v] = 0;
            return 1;
        }
        if (!end)
            break;
        p = end + 1;
    }
    out[0] = 0;
    return 0;
}

/* On success the caller owns the context and must close and free it. On NULL the reason is in
   error and nothing is left to release. */
static modbus_t* connect_unit(const char* record, char* error, size_t room)
{
    char ip[128];
    if (!value_of(record, "IP", ip, sizeof ip) || !ip[0]) {
        snprintf(error, room, "IP saknas");
        return NULL;
    }
    int port = 502;
    char* colon = strchr(ip, ':');
    if (colon) {
        *colon = 0;
        port = atoi(colon + 1);
    }
    modbus_t* ctx = modbus_new_tcp(ip, port);
    if (!ctx) {
        snprintf(error, room, "Ogiltig adress %s", ip);
        return NULL;
    }
    /* Set before connecting, because libmodbus limits the TCP connect by this timeout too. */
    modbus_set_response_timeout(ctx, 2, 0);
    if (modbus_connect(ctx) == -1) {
        snprintf(error, room, "Kunde inte ansluta till %s:%d - %s", ip, port, modbus_strerror(errno));
        modbus_free(ctx);
        return NULL;
    }
    return ctx;
}

/* "DO-3" -> 3 for prefix "DO"; -1 otherwise. */
static int channel_of(const char* port, const char* prefix)
{
    /* When both letters match, port[2] is at worst the terminator, so it can be read. "DO-7" gets
       past this test but gives -1 below. */
    if (strncasecmp(port, prefix, 2) != 0 || port[2] != '-')
        return -1;
    int c = atoi(port + 3);
    return c >= 0 && c < CHANNELS ? c : -1;
}

typedef struct {
    char record[512];
    int channel;
    int level;
    int seconds;
} restore_job;

/* Owns job and frees it at the end. Nobody waits for this thread, so a failed connection or write
   goes unreported. */
static void* restore_later(void* arg)
{
    restore_job* job = (restore_job*)arg;
    sleep((unsigned)job->seconds);
    char error[256];
    modbus_t* ctx = connect_unit(job->record, error, sizeof error);
    if (ctx) {
        modbus_write_bit(ctx, job->channel, job->level);
        modbus_close(ctx);
        modbus_free(ctx);
    }
    free(job);
    return NULL;
}

static int read_state(const char* record, zz_wtext* text)
{
    char error[256], reply[512], port[32];
    modbus_t* ctx = connect_unit(record, error, sizeof error);
    if (!ctx) {
        answer(text, error);
        return -1;
    }
    uint8_t di[CHANNELS], dout[CHANNELS];
    /* libmodbus returns the number of bits read and stores one per byte, so a count other than 6
       is a failure. */
    if (modbus_read_input_bits(ctx, 0, CHANNELS, di) != CHANNELS || modbus_read_bits(ctx, 0, CHANNELS, dout) != CHANNELS) {
        snprintf(error, sizeof error, "Kunde inte läsa enheten - %s", modbus_strerror(errno));
        modbus_close(ctx);
        modbus_free(ctx);
        answer(text, error);
        return -1;
    }
    modbus_close(ctx);
    modbus_free(ctx);
    size_t at = (size_t)snprintf(reply, sizeof reply, "DI=");
    for (int i = 0; i < CHANNELS; ++i)
        at += (size_t)snprintf(reply + at, sizeof reply - at, "%d=%d%s", i, di[i], i + 1 < CHANNELS ? ";" : "\t");
    at += (size_t)snprintf(reply + at, sizeof reply - at, "DO=");
    for (int i = 0; i < CHANNELS; ++i)
        at += (size_t)snprintf(reply + at, sizeof reply - at, "%d=%d%s", i, dout[i], i + 1 < CHANNELS ? ";" : "\t");
    if (value_of(record, "I/O-Port", port, sizeof port)) {
        int c = channel_of(port, "DI");
        /* DI is tried first, and c is set again for DO only when that gave -1. "DO-3" takes
           dout[3]; a name matching neither leaves -1, which adds no field, and the read still
           succeeds. */
        int level = c >= 0 ? di[c] : (c = channel_of(port, "DO")) >= 0 ? dout[c] : -1;
        if (level >= 0)
            snprintf(reply + at, sizeof reply - at, "%s=%d\t", port, level);
    }
    answer(text, reply);
    return 0;
}

static int set_output(const char* record, zz_wtext* text)
{
    char error[256], port[32], value[16], reset[16];
    value_of(record, "I/O-Port", port, sizeof port);
    int c = channel_of(port, "DO");
    if (c < 0) {
        snprintf(error, sizeof error, "Ogiltig utgång \"%s\"", port);
        answer(text, error);
        return -1;
    }
    value_of(record, "Value", value, sizeof value);
    modbus_t* ctx = connect_unit(record, error, sizeof error);
    if (!ctx) {
        answer(text, error);
        return -1;
    }
    uint8_t old = 0;
    /* The old level serves both the toggle and a later reset. If this read fails, the && below
       skips the write. */
    int ok = modbus_read_bits(ctx, c, 1, &old) == 1;
    int level = strcmp(value, "-1") == 0 ? !old : atoi(value) != 0;
    ok = ok && modbus_write_bit(ctx, c, level) == 1;
    /* The message is built before closing, since closing may change errno. */
    if (!ok)
        snprintf(error, sizeof error, "Kunde inte sätta %s - %s", port, modbus_strerror(errno));
    modbus_close(ctx);
    modbus_free(ctx);
    if (!ok) {
        answer(text, error);
        return -1;
    }
    value_of(record, "Reset", reset, sizeof reset);
    int seconds = atoi(reset);
    if (seconds >= 1 && seconds <= 10) {
        restore_job* job = (restore_job*)calloc(1, sizeof *job);
        if (job) {
            /* The job needs its own copy because the record lives on the entry point's stack,
               which is gone when the thread wakes. */
            snprintf(job->record, sizeof job->record, "%s", record);
            job->channel = c;
            job->level = old;
            job->seconds = seconds;
            pthread_t t;
            /* A started thread takes over job; otherwise it is freed here and the output keeps its
               new level. */
            if (pthread_create(&t, NULL, restore_later, job) == 0)
                pthread_detach(t);
            else
                free(job);
        }
    }
    answer(text, "Result=OK\t");
    return 0;
}

ZZ_PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, zz_wtext* text)
{
    char record[1024];
    to_ascii(*text, record, sizeof record);
    switch (command) {
    case 3:
        return read_state(record, text);
    case 4:
        return set_output(record, text);
    default:
        answer(text, "unknown command");
        return -1;
    }
}
