/*
 * A stand-in for the command-line capture program of photo method 42. It
 * follows "stub.ini" beside itself:
 *   picture=<file>  copied to "temp.jpg" in $TMPDIR
 *   mode=none       leaves no picture
 *   mode=hang       never ends
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Acts out one run of a capture program: it finds the settings file beside its own path, looks up
   the mode, and then either hangs, ends without a picture, or copies the named file to the
   temporary folder. The lookup takes the first line that starts with the key directly followed by
   "=", and leaves an empty string when there is none. */
static int value(const char* file, const char* key, char* out, size_t size)
{
    out[0] = 0;
    FILE* f = fopen(file, "r");
    if (!f)
        return 0;
    char line[1024];
    const size_t klen = strlen(key);
    int found = 0;
    while (!found && fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = 0;
        if (strncmp(line, key, klen) == 0 && line[klen] == '=') {
            snprintf(out, size, "%s", line + klen + 1);
            found = 1;
        }
    }
    fclose(f);
    return found;
}

/* Exits with 2 when argv[0] holds no slash, 1 when either file cannot be opened, otherwise 0. */
int main(int argc, char** argv)
{
    (void)argc;
    char ini[1024], mode[32], source[1024], target[1100];
    snprintf(ini, sizeof ini, "%s", argv[0]);
    char* slash = strrchr(ini, '/');
    if (!slash)
        return 2;
    snprintf(slash + 1, sizeof ini - (size_t)(slash + 1 - ini), "stub.ini");
    value(ini, "mode", mode, sizeof mode);
    if (strcmp(mode, "hang") == 0)
        for (;;)
            sleep(1);
    /* A settings file without a picture line ends the same way as mode "none". */
    if (strcmp(mode, "none") == 0 || !value(ini, "picture", source, sizeof source))
        return 0;
    const char* tmp = getenv("TMPDIR");
    snprintf(target, sizeof target, "%s/temp.jpg", tmp ? tmp : "/tmp");
    FILE* in = fopen(source, "rb");
    FILE* out = fopen(target, "wb");
    if (!in || !out)
        return 1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, in)) > 0)
        fwrite(buffer, 1, n, out);
    fclose(in);
    fclose(out);
    return 0;
}
