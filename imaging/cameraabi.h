#pragma once
/*
 * The exports of the camera plug-ins of photo methods 41 and 42 and of the
 * signature-pad plug-in of method 51. Plain C, so that a plug-in needs
 * nothing of the program but this header and foundation/pluginabi.h.
 *
 * Each is a shared library (.so) in the plug-in folder exporting, with C
 * linkage and the platform's normal C calling convention, the functions
 * below. The host refuses a library at load when an export it calls is
 * missing; only those marked optional may be left out.
 *
 * Texts are UTF-8 and end with a 0 byte. A reply goes into the caller's
 * buffer of replySize bytes (ZZ_CAMERA_REPLY_SIZE), 0 byte included; the host
 * cuts what does not fit. A reply whose text before the first ":" is "error"
 * (any case) is a failure and the whole reply its message.
 *
 * The host calls a plug-in from one thread at a time, not always the same one
 * and not the user-interface thread. A call that does not return within the
 * host's time limit is given up: the host never calls or unloads that
 * library again in the process.
 */
#include "foundation/pluginabi.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZZ_CAMERA_REPLY_SIZE 256

/* Method 41. The picture reply: the picture file's full name, TAB, the
   camera's rotation in degrees (the second field may be left out). */
typedef void (*zz_cam_connect_fn)(const char* iniFile, char* reply, int32_t replySize);
typedef int32_t (*zz_cam_disconnect_fn)(void);
typedef void (*zz_cam_reply_fn)(char* reply, int32_t replySize);
#define ZZ_CANON_CONNECT "Dll_DoCanonSDKConnectInit"
#define ZZ_CANON_DISCONNECT "Dll_DoCanonSDKDisConnect"
#define ZZ_CANON_GETIMAGE "Dll_DoCanonSDKGetImageEx"

/* Method 42: the same, plus the camera's settings dialog (its reply is not
   used) and, optional, the texts of the active language (the lines of its
   section joined by CR LF; NULL for none). */
typedef void (*zz_cam_language_fn)(const char* languageText);
#define ZZ_CANONPR_CONNECT "Dll_DoCanonPrSDKConnectInit"
#define ZZ_CANONPR_DISCONNECT "Dll_DoCanonPrSDKDisConnect"
#define ZZ_CANONPR_SETTINGS "Dll_DoCanonPrSDKGetImageExSettings"
#define ZZ_CANONPR_GETIMAGE "Dll_DoCanonPrSDKGetImageEx"
#define ZZ_CANONPR_LANGUAGE "Dll_DoCanonPrSDKLanguage"

/* Method 51. A signature is prepared as a picture of the type asked for
   ("bmp") or as JPEG; the result is its byte count, 0 for none. The picture
   is then read in pieces (the bytes copied, 0 at its end) and released.
   One of the two preparing exports must be there. Optional: the version
   record into a text variable, the settings dialog (mode 0) with the
   settings text in and out, and Dll_ParamsW (command 1: make the pad's own
   parts ready, the reply naming what failed; 99: the version record). */
typedef int32_t (*zz_pad_stream_fn)(const char* pictureType);
typedef int32_t (*zz_pad_jpeg_fn)(void);
typedef int32_t (*zz_pad_data_fn)(uint8_t* buffer, int32_t size);
typedef void (*zz_pad_free_fn)(void);
typedef void (*zz_pad_version_fn)(zz_wtext* text);
typedef int32_t (*zz_pad_settings_fn)(int32_t mode, zz_wtext* text);
#define ZZ_PAD_STREAM "dll_ePad_GetSignatureStream"
#define ZZ_PAD_JPEG "dll_ePad_CreateSignatureAsJpegData"
#define ZZ_PAD_DATA "dll_ePad_GetImageData"
#define ZZ_PAD_FREE "dll_ePad_FreeImageData"
#define ZZ_PAD_VERSION "dll_ePad_VersionInfo"
#define ZZ_PAD_SETTINGS "dll_ePad_Settings"

#ifdef __cplusplus
}
#endif
