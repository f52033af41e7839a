/*
 * A stand-in signature-pad plug-in for the tests of method 51. Built with
 * ZZ_NO_PARAMS without its command entry and with ZZ_JPEG_ONLY with only the
 * JPEG export.
 *
 * It follows "stub.ini" beside itself:
 *   picture=<file>  the signature handed over
 *   short=<n>       announces n bytes more than it then delivers
 *   prepare=<n>     the result of command 1 (default 0), with
 *   failed=<text>   its reply ("|" for TAB)
 *   version=<text>  the version record ("|" for TAB)
 * and logs its calls to "calls.log".
 */
#include "imaging/cameraabi.h"
#include "stubini.h"

static unsigned char* picture = NULL;
static long picture_size = 0;
static long read_at = 0;
static long deliver = 0;

static void answer(zz_wtext* text, const char* ascii)
{
    uint16_t units[1024];
    int32_t n = 0;
    for (; ascii[n] && n < 1023; ++n)
        units[n] = ascii[n] == '|' ? '\t' : (uint16_t)(unsigned char)ascii[n];
    zz_text_free(*text);
    *text = zz_text_alloc(units, n);
}

static int32_t prepare_picture(void)
{
    const char* ini = stub_own_ini();
    char file[1024], extra[32];
    free(picture);
    picture = NULL;
    picture_size = read_at = 0;
    if (!stub_value(ini, "picture", file, sizeof file))
        return 0;
    FILE* f = fopen(file, "rb");
    if (!f)
        return 0;
    fseek(f, 0, SEEK_END);
    picture_size = ftell(f);
    fseek(f, 0, SEEK_SET);
    picture = (unsigned char*)malloc((size_t)picture_size);
    if (!picture || fread(picture, 1, (size_t)picture_size, f) != (size_t)picture_size)
        picture_size = 0;
    fclose(f);
    deliver = picture_size;
    long announced = picture_size;
    if (stub_value(ini, "short", extra, sizeof extra))
        announced += atol(extra);
    return (int32_t)announced;
}

#ifndef ZZ_JPEG_ONLY
ZZ_PLUGIN_EXPORT int32_t dll_ePad_GetSignatureStream(const char* type)
{
    char line[64];
    snprintf(line, sizeof line, "stream %s", type ? type : "");
    stub_log(stub_own_ini(), line);
    return prepare_picture();
}
#endif

ZZ_PLUGIN_EXPORT int32_t dll_ePad_CreateSignatureAsJpegData(void)
{
    stub_log(stub_own_ini(), "jpeg");
    return prepare_picture();
}

ZZ_PLUGIN_EXPORT int32_t dll_ePad_GetImageData(uint8_t* buffer, int32_t size)
{
    long n = deliver - read_at;
    if (n > size)
        n = size;
    if (n <= 0)
        return 0;
    memcpy(buffer, picture + read_at, (size_t)n);
    read_at += n;
    return (int32_t)n;
}

ZZ_PLUGIN_EXPORT void dll_ePad_FreeImageData(void)
{
    stub_log(stub_own_ini(), "free");
    free(picture);
    picture = NULL;
    picture_size = read_at = deliver = 0;
}

ZZ_PLUGIN_EXPORT void dll_ePad_VersionInfo(zz_wtext* text)
{
    char v[256];
    stub_value(stub_own_ini(), "version", v, sizeof v);
    answer(text, v);
}

#ifndef ZZ_NO_PARAMS
ZZ_PLUGIN_EXPORT int32_t Dll_ParamsW(int32_t command, zz_wtext* text)
{
    const char* ini = stub_own_ini();
    char line[64], v[256];
    snprintf(line, sizeof line, "command %d", (int)command);
    stub_log(ini, line);
    if (command == 1) {
        stub_value(ini, "failed", v, sizeof v);
        answer(text, v);
        return stub_value(ini, "prepare", v, sizeof v) ? atoi(v) : 0;
    }
    if (command == 99) {
        stub_value(ini, "version", v, sizeof v);
        answer(text, v);
        return 0;
    }
    return -1;
}
#endif
