/*
 * A stand-in camera plug-in for the tests of photo methods 41 and 42. Built
 * with ZZ_PR for the PR kind's names, and with ZZ_NO_GETIMAGE without its
 * picture export (a library the host must refuse at load).
 *
 * It follows the ini file the host names at connect:
 *   connect=<reply>   the connect reply (default "Test camera")
 *   image=<reply>     the picture reply ("file TAB angle", or "ERROR: ...")
 *   hang=1            the picture request never returns
 * and logs each call to "calls.log" beside the ini file.
 */
#include "imaging/cameraabi.h"
#include "stubini.h"

#include <unistd.h>

static char ini_file[1024];

static void put_reply(char* reply, int32_t size, const char* text)
{
    if (size > 0)
        snprintf(reply, (size_t)size, "%s", text);
}

#ifdef ZZ_PR
#define CONNECT Dll_DoCanonPrSDKConnectInit
#define DISCONNECT Dll_DoCanonPrSDKDisConnect
#define GETIMAGE Dll_DoCanonPrSDKGetImageEx
#else
#define CONNECT Dll_DoCanonSDKConnectInit
#define DISCONNECT Dll_DoCanonSDKDisConnect
#define GETIMAGE Dll_DoCanonSDKGetImageEx
#endif

ZZ_PLUGIN_EXPORT void CONNECT(const char* iniFile, char* reply, int32_t replySize)
{
    snprintf(ini_file, sizeof ini_file, "%s", iniFile ? iniFile : "");
    stub_log(ini_file, "connect");
    char text[512];
    if (!stub_value(ini_file, "connect", text, sizeof text))
        snprintf(text, sizeof text, "Test camera");
    put_reply(reply, replySize, text);
}

ZZ_PLUGIN_EXPORT int32_t DISCONNECT(void)
{
    stub_log(ini_file, "disconnect");
    return 0;
}

#ifndef ZZ_NO_GETIMAGE
ZZ_PLUGIN_EXPORT void GETIMAGE(char* reply, int32_t replySize)
{
    stub_log(ini_file, "getimage");
    stub_hang_when(ini_file, "hang");
    char text[1024];
    stub_value(ini_file, "image", text, sizeof text);
    for (char* p = text; *p; ++p)
        if (*p == '|')
            *p = '\t';
    put_reply(reply, replySize, text);
}
#endif

#ifdef ZZ_PR
ZZ_PLUGIN_EXPORT void Dll_DoCanonPrSDKGetImageExSettings(char* reply, int32_t replySize)
{
    stub_log(ini_file, "settings");
    put_reply(reply, replySize, "");
}

ZZ_PLUGIN_EXPORT void Dll_DoCanonPrSDKLanguage(const char* text)
{
    char line[600];
    snprintf(line, sizeof line, "language %s", text ? text : "(none)");
    for (char* p = line; *p; ++p)
        if (*p == '\r' || *p == '\n')
            *p = '|';
    stub_log(ini_file, line);
}
#endif
