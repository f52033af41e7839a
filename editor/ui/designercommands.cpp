/*
 * Carries out the designer's commands that reach beyond the card: the clipboard, small dialogs and
 * picture files. The functions keep no state of their own; the paste count lives in the caller's
 * PasteState. A paste comes back as layout lines and pictures for the caller to add, while the
 * encoding and label commands change the record they are given and tell whether to treat it as
 * edited.
 */
#include "editor/ui/designercommands.h"

#include "editor/designerclipboard.h"
#include "editor/layoutproperties.h"
#include "editor/texteditor.h"
#include "editor/ui/editordialogs.h"

#include "layout/layoutclipboard.h"
#include "layout/layoutfile.h"

#include "imaging/imagefiles.h"

#include "foundation/paths.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

bool CopyToClipboard(const CopyRequest& request, QString* error)
{
    // Gives the bytes of a picture the copied lines refer to, or empty bytes when the request has
    // no layout to look in.
    const auto find = [&request](const QString& dat) {
        return request.layout ? FindLayoutPicture(*request.layout, dat, request.pictureFolder) : QByteArray();
    };
    std::unique_ptr<QMimeData> data = CopyMimeData(request.source, request.lines, find, error);
    if (!data)
        return false;
    // The clipboard takes ownership of the data, so it has to be released here or it would be
    // deleted twice. On failure above, the clipboard keeps what it had.
    QGuiApplication::clipboard()->setMimeData(data.release());
    return true;
}

PasteResult PasteFromClipboard(const QMimeData* data, const PasteRequest& request, PasteState* state, QString* error)
{
    PasteResult result;
    const ClipboardOffer offer = ClipboardOfferOf(data);
    // Layout objects win over all other formats, and then no dialog is shown. Text that does not
    // read as such ends the paste with an empty result and does not fall back to plain text.
    if (offer.layoutObjects) {
        LayoutClipboardContent content;
        if (ReadLayoutClipboardText(data->text(), &content, error) != ClipboardRead::Ok)
            return result;
        // Without a state the count is 0. One count serves all lines of this paste.
        result.pasteCount = state ? state->paste(content, request.thisWindow) : 0;
        for (const QString& line : content.lines)
            result.lines.append(OffsetPastedLine(line, result.pasteCount));
        result.pictures = content.pictures;
        return result;
    }
    ClipboardPreview preview;
    preview.available = offer.formats;
    if (offer.formats.text)
        preview.text = data->text();
    if (offer.formats.bitmap)
        preview.bitmap = qvariant_cast<QImage>(data->imageData());
    const QString answer = ChoosePasteFormats(preview);
    if (answer.isEmpty())
        return result;
    const PasteFormats chosen = PasteFormatsOfAnswer(answer);
    // Both the answer and the offer must name the format, so an answer with one the clipboard
    // lacks adds nothing.
    if (chosen.text && offer.formats.text)
        result.lines += PastedTextLines(data->text(), request.defaultFont, request.card, request.zoomPercent);
    // The folder has to exist before the files below can be opened for writing.
    QDir().mkpath(ResolvePath(request.pictureFolder));
    const QDir folder(ResolvePath(request.pictureFolder));
    bool metafilePasted = false;
    if (chosen.metafile && offer.formats.metafile) {
        for (const QString& type : MetafileMimeTypes()) {
            if (!data->hasFormat(type))
                continue;
            const QByteArray bytes = data->data(type);
            const QString name = NextClipImageName(request.pictureFolder, QStringLiteral(".emf"));
            QFile file(folder.filePath(name));
            // The line and the picture are added only when every byte was written, so no line
            // refers to a half-written metafile.
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
                Picture picture;
                QString loadError;
                // The size used when the metafile cannot be loaded or gives no bitmap; the line is
                // added all the same.
                QSize size(200, 100);
                if (LoadPictureOrMetafile(file.fileName(), &picture, &loadError) && !picture.bitmap.isEmpty())
                    size = picture.bitmap.pixels.size();
                result.lines.append(PastedPictureLine(name, size, request.card, request.zoomPercent));
                result.pictures.append({ name, bytes });
                metafilePasted = true;
            }
            // The first metafile type found is the only one tried, even if writing it failed, so
            // one metafile is not pasted twice under two type names.
            break;
        }
    }
    if (chosen.bitmap && offer.formats.bitmap) {
        // This format has no alpha channel, so any transparency is lost before the BMP is made.
        const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB888);
        const QString name = NextClipImageName(request.pictureFolder, QStringLiteral(".bmp"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (image.save(&buffer, "BMP")) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            result.lines.append(PastedPictureLine(name, image.size(), request.card, request.zoomPercent, metafilePasted ? 8 : 0));
            result.pictures.append({ name, bytes });
        }
    }
    return result;
}

bool EditLayoutEncoding(LayoutHeader* header, const DataFieldList& fields, QWidget* parent)
{
    // The dialog works on a copy, so a cancel leaves the header as it was.
    QStringList tracks = EncodingTracksOf(*header, fields);
    if (!EditEncoding(&tracks, fields.displayNames().join(QLatin1Char('\t')), parent))
        return false;
    // A track missing from the list is passed on as an empty string.
    SetEncodingTracks(header, tracks.value(0), tracks.value(1), tracks.value(2), fields);
    return true;
}

bool EditTextAsLabel(LayoutLine* record, const DataFieldList& fields, QWidget* parent)
{
    const QString answer = TextAsLabelDialog(ShownLabelCondition(*record, fields), fields.displayNames(), parent);
    const LayoutLine before = *record;
    SetLabelCondition(record, answer, fields);
    // The result comes from comparing the record with its copy, so confirming the same condition
    // counts as no change.
    return !(before == *record);
}

std::optional<QPoint> AskMoveSelection(int zoomPercent, QWidget* parent)
{
    const QString answer = AskMoveDistance(parent);
    if (answer.isEmpty())
        return std::nullopt;
    QString error;
    return MoveDistancePixels(answer, zoomPercent, &error);
}

QImage LoadBackgroundPicture(const QString& name, const QString& pictureFolder, const QString& rememberedPath)
{
    // The prefix is cut in any letter case and put back below, so "sun.jpg" and "BGB_sun.jpg" both
    // lead to "bgb_sun.jpg".
    const QString picture = name.startsWith(QLatin1String("bgb_"), Qt::CaseInsensitive) ? name.mid(4) : name;
    QImage image;
    QString error;
    const QString stored = QDir(ResolvePath(pictureFolder)).filePath(QStringLiteral("bgb_") + picture);
    if (!pictureFolder.isEmpty() && PathExists(stored) && LoadPictureAsBitmap(stored, &image, &error))
        return image;
    // Tried only when the stored picture is missing or does not load. If this fails too, the
    // caller gets a null image.
    if (!rememberedPath.isEmpty() && PathExists(rememberedPath) && LoadPictureAsBitmap(ResolvePath(rememberedPath), &image, &error))
        return image;
    return QImage();
}

bool ExportFixedPicture(const QString& fln, const QString& pictureFolder, const QString& programFolder, const QString& target)
{
    const QDir folder(ResolvePath(pictureFolder));
    // Keeps what follows the last separator of either kind: "pics\old/logo.bmp" gives "logo.bmp".
    const QString name = fln.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (!pictureFolder.isEmpty() && folder.exists() && !folder.isEmpty(QDir::Files)) {
        QFile stored(folder.filePath(name));
        // An empty stored file counts as missing, and the picture is then taken from its original
        // path.
        if (stored.exists() && stored.size() > 0) {
            // QFile's copy does not overwrite, so an existing target has to go first.
            QFile::remove(target);
            return stored.copy(target);
        }
    }
    const QString source = ResolvePath(ExpandPath(fln, programFolder));
    // Checked before the target is removed, so a missing source leaves an earlier export in place.
    if (!PathExists(source))
        return false;
    QFile::remove(target);
    return QFile::copy(source, target);
}

bool ExportBackgroundPicture(const QImage& background, const QString& target, QString* error)
{
    return SaveGraphicToFile(background, target, 70, error);
}
