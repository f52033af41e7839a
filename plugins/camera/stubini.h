/* The test plug-ins' settings: key=value lines of a small file the test
   writes, read afresh at every call so that a test can change its mind. */
#pragma once
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* The value of key in the file, copied into out (empty when absent). */
__attribute__((unused)) static int stub_value(const char* file, const char* key, char* out, size_t size)
{
    out[0] = 0;
    FILE* f = file ? fopen(file, "r") : NULL;
    if (!f)
        return 0;
    char line[1024];
    const size_t klen = strlen(key);
    int found = 0;
    while (fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = 0;
        if (strncmp(line, key, klen) == 0 && line[klen] == '=') {
            snprintf(out, size, "%s", line + klen + 1);
            found = 1;
            break;
        }
    }
    fclose(f);
    return found;
}

/* "stub.ini" in the folder of the library holding this code. */
__attribute__((unused)) static const char* stub_own_ini(void)
{
    static char path[1024];
    Dl_info info;
    if (!dladdr((void*)&stub_own_ini, &info) || !info.dli_fname)
        return NULL;
    snprintf(path, sizeof path, "%s", info.dli_fname);
    char* slash = strrchr(path, '/');
    if (!slash)
        return NULL;
    snprintf(slash + 1, sizeof path - (size_t)(slash + 1 - path), "stub.ini");
    return path;
}

/* Appends a line to "calls.log" beside the settings file. */
__attribute__((unused)) static void stub_log(const char* ini, const char* text)
{
    if (!ini)
        return;
    char path[1024];
    snprintf(path, sizeof path, "%s", ini);
    char* slash = strrchr(path, '/');
    if (!slash)
        return;
    snprintf(slash + 1, sizeof path - (size_t)(slash + 1 - path), "calls.log");
    FILE* f = fopen(path, "a");
    if (f) {
        fprintf(f, "%s\n", text);
        fclose(f);
    }
}

__attribute__((unused)) static void stub_hang_when(const char* ini, const char* key)
{
    char v[16];
    if (stub_value(ini, key, v, sizeof v) && strcmp(v, "1") == 0)
        for (;;)
            sleep(1);
}
