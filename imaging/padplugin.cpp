/*
 * Drives a signature pad through a plug-in library that is loaded at the first request. The public
 * requests make sure the library is loaded, look up the entry they need and run it through
 * library_.call with a time limit. A signature comes in two steps: one entry announces the number
 * of bytes, then readPicture fetches them piece by piece and releases the pad's data. Values that
 * cross such a call are held in shared pointers, so the called code refers to nothing on the
 * requesting function's stack.
 */
#include "imaging/padplugin.h"

#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/pluginabi.h"
#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "imaging/cameraabi.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

namespace {

const QString kLibrary = QStringLiteral("vmPlugin_ePad.so");
constexpr int kPiece = 1024;

zz_wtext NewText(const QString& text)
{
    return zz_text_alloc(reinterpret_cast<const uint16_t*>(text.utf16()), int32_t(text.size()));
}

// Copies the text into a QString before freeing it, so the plug-in's text must not be used
// afterwards.
QString TakeText(zz_wtext text)
{
    const QString out
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(text), qsizetype(zz_text_length(text)));
    zz_text_free(text);
    return out;
}

} // namespace

PadPlugin::~PadPlugin()
{
    free();
}

// Falls back to the program's folder only when the library is missing in the given folder and
// present there. If it is in neither, the given folder stays, and that is the path libraryFile()
// names.
void PadPlugin::init(const QString& folder)
{
    folder_ = folder.isEmpty() ? AppFolder() : folder;
    if (!QFileInfo(QDir(folder_).filePath(kLibrary)).isFile()
        && QFileInfo(QDir(AppFolder()).filePath(kLibrary)).isFile())
        folder_ = AppFolder();
}

QString PadPlugin::libraryFile() const
{
    return folder_.isEmpty() ? QString() : QDir(folder_).filePath(kLibrary);
}

bool PadPlugin::present() const
{
    return QFileInfo(libraryFile()).isFile();
}

// Returns 0 when loaded and ready, 1 when the pad's parts could not be prepared, 2 when the
// library was loaded already (ready_ is then left alone) and 4 when it cannot be used.
int PadPlugin::load(bool prepare)
{
    if (library_.isLoaded())
        return 2;
    ready_ = false;
    QString why;
    // The data and free entries are both required; of the two that start a picture one is enough,
    // as signature() can work with either.
    if (!library_.load(libraryFile(), { QLatin1String(ZZ_PAD_DATA), QLatin1String(ZZ_PAD_FREE) }, &why)
        || (!library_.entry(ZZ_PAD_STREAM) && !library_.entry(ZZ_PAD_JPEG))) {
        // Still loaded at this point means that loading went well and both picture entries are
        // missing, so the reason has to be written here. The test must come before unload().
        if (library_.isLoaded())
            why = QStringLiteral("%1 lacks %2 and %3").arg(libraryFile(), QLatin1String(ZZ_PAD_STREAM),
                QLatin1String(ZZ_PAD_JPEG));
        library_.unload();
        lastError_ = why;
        return 4;
    }
    if (prepare && !prepareParts()) {
        // Unloaded again, so that the next request tries anew.
        library_.unload();
        return 1;
    }
    ready_ = true;
    return 0;
}

bool PadPlugin::free()
{
    ready_ = false;
    if (!library_.isLoaded())
        return false;
    return library_.unload();
}

// Sends a command with a text record that the plug-in may replace. Without the entry the result is
// kPluginNoEntry, and -97 when the call does not complete; the caller's record is unchanged in
// both cases.
qint32 PadPlugin::params(qint32 command, QString* record)
{
    auto fn = library_.entryAs<zz_dll_params_fn>(ZZ_DLL_PARAMS_NAME);
    if (!fn)
        return kPluginNoEntry;
    auto text = std::make_shared<QString>(*record);
    auto result = std::make_shared<qint32>(-1);
    if (!library_.call(
            [fn, command, text, result] {
                zz_wtext t = NewText(*text);
                *result = fn(command, &t);
                *text = TakeText(t);
            },
            limitMs_))
        return -97;
    *record = *text;
    return *result;
}

bool PadPlugin::prepareParts()
{
    // Without the command entry there is nothing the program could register
    // on this platform: the pad's parts come with the plug-in.
    if (!library_.entry(ZZ_DLL_PARAMS_NAME))
        return true;
    QString reply;
    // Command 1 answers 0 on success; otherwise the reply holds the reason. Its parts are
    // separated by tabs, which the message box shows as commas. errorShown_ records that the user
    // has already seen the message.
    if (params(1, &reply) == 0)
        return true;
    reply = reply.trimmed();
    lastError_ = reply;
    errorShown_ = !reply.isEmpty();
    if (!reply.isEmpty())
        InfoBoxFmt(QStringLiteral("Failed to register \"%s\""), { QString(reply).replace(QLatin1Char('\t'), QStringLiteral(", ")) });
    return false;
}

// Common start of the requests: clears the last error, settles the folder if init() was not
// called, and loads the library if needed. A library that is loaded already is not prepared again.
bool PadPlugin::begin(bool prepare)
{
    lastError_.clear();
    errorShown_ = false;
    if (folder_.isEmpty())
        init(QString());
    if (!isLoaded())
        load(prepare);
    return library_.isLoaded() && ready_;
}

// Must follow an entry that announced a picture. Fetching and releasing happen in the same call,
// so the pad's data is also released when the picture ends early.
bool PadPlugin::readPicture(qint32 announced, QByteArray* bytes)
{
    auto data = library_.entryAs<zz_pad_data_fn>(ZZ_PAD_DATA);
    auto release = library_.entryAs<zz_pad_free_fn>(ZZ_PAD_FREE);
    auto out = std::make_shared<QByteArray>();
    // The loop ends at the first empty piece, so a picture shorter than
    // announced is taken as far as it came; a piece never exceeds the buffer.
    const bool finished = library_.call(
        [data, release, out, announced] {
            uint8_t buffer[kPiece];
            // An announced 2500 bytes come as pieces of 1024, 1024 and 452; the loop then ends
            // without asking again.
            while (out->size() < announced) {
                const int32_t n = data(buffer, kPiece);
                if (n <= 0)
                    break;
                out->append(reinterpret_cast<const char*>(buffer), qMin<int32_t>(n, kPiece));
            }
            release();
        },
        limitMs_);
    if (!finished) {
        lastError_ = QStringLiteral("The signature pad did not answer within %1 s").arg(limitMs_ / 1000);
        return false;
    }
    *bytes = *out;
    return !bytes->isEmpty();
}

bool PadPlugin::signature(QImage* picture)
{
    if (!begin(true))
        return false;
    QByteArray bytes;
    // The stream entry is preferred and asked for a BMP; a plug-in without it is asked for a JPEG.
    if (auto stream = library_.entryAs<zz_pad_stream_fn>(ZZ_PAD_STREAM)) {
        auto n = std::make_shared<qint32>(0);
        // The checks run in order: the count is looked at only after a completed call, and zero or
        // less means there is nothing to fetch.
        if (!library_.call([stream, n] { *n = stream("bmp"); }, limitMs_) || *n <= 0 || !readPicture(*n, &bytes))
            return false;
    } else if (!jpegSignature(&bytes)) {
        return false;
    }
    QImage image;
    // The format is recognised from the data itself, so the same step reads the BMP and the JPEG.
    if (!image.loadFromData(bytes) || image.width() <= 0) {
        lastError_ = QStringLiteral("The signature could not be read as a picture");
        WriteLogLine(lastError_);
        return false;
    }
    if (picture)
        *picture = image;
    return true;
}

bool PadPlugin::jpegSignature(QByteArray* bytes)
{
    // Needed for direct calls; coming from signature() it finds the library loaded and does not
    // load it again.
    if (!begin(true))
        return false;
    auto create = library_.entryAs<zz_pad_jpeg_fn>(ZZ_PAD_JPEG);
    if (!create)
        return false;
    auto n = std::make_shared<qint32>(0);
    if (!library_.call([create, n] { *n = create(); }, limitMs_) || *n <= 0)
        return false;
    return readPicture(*n, bytes);
}

int PadPlugin::settings()
{
    if (!begin(true))
        return 0;
    auto fn = library_.entryAs<zz_pad_settings_fn>(ZZ_PAD_SETTINGS);
    if (!fn)
        return 0;
    // The settings text goes in and comes back changed. It is kept for the next call only when
    // this one completed; otherwise the old text stays and the result is 0.
    auto text = std::make_shared<QString>(settingsText_);
    auto result = std::make_shared<int32_t>(0);
    if (!library_.call(
            [fn, text, result] {
                zz_wtext t = NewText(*text);
                *result = fn(0, &t);
                *text = TakeText(t);
            },
            limitMs_))
        return 0;
    settingsText_ = *text;
    return *result;
}

QString PadPlugin::versionInfo(bool showOnScreen)
{
    if (folder_.isEmpty())
        init(QString());
    // Loads without preparing the pad's parts, since asking for the version does not need them.
    if (!library_.isLoaded() && load(false) != 0)
        return QString();
    ready_ = true;
    // The general command entry comes first, with command 99 and a Display value of 1 if the
    // plug-in is to show the information itself. The separate version entry is used when the
    // general one is missing; a refused command gives an empty text.
    if (library_.entry(ZZ_DLL_PARAMS_NAME)) {
        QString record = showOnScreen ? SetRecordValue(QStringLiteral("Display"), QStringLiteral("1"), QString()) : QString();
        return params(99, &record) == 0 ? record : QString();
    }
    auto fn = library_.entryAs<zz_pad_version_fn>(ZZ_PAD_VERSION);
    if (!fn)
        return QString();
    auto text = std::make_shared<QString>();
    if (!library_.call(
            [fn, text] {
                // Here the plug-in supplies the text through the pointer, and TakeText copies and
                // frees it.
                zz_wtext t = nullptr;
                fn(&t);
                *text = TakeText(t);
            },
            limitMs_))
        return QString();
    return *text;
}
