/*
 * Holds the designer's operations on single layout objects: editor and stored forms of texts, new
 * objects, descriptions, turning and mouse decisions. Setters write the stored form into the
 * object they are given, and their counterparts build the editor form from it. Turning leaves the
 * object passed in as it is: a typed copy is changed and written with update() into the copy that
 * the TurnResult carries. The mouse functions only decide; the caller carries out the flags they
 * return. Nothing is remembered between calls.
 */
#include "layout/objectediting.h"

#include <cmath>

namespace {

const QString kMarker = QStringLiteral("[DB]");
// A layout entry is a single line of the file, so a stored text carries its line breaks as this
// character.
const QChar kLineBreakByte = QChar(0xFF);

QString breaksToByte(QString text)
{
    // The pair goes first; replaced singly, CR and LF would make two breaks out of one.
    text.replace(QLatin1String("\r\n"), QString(kLineBreakByte));
    text.replace(QLatin1Char('\r'), kLineBreakByte);
    text.replace(QLatin1Char('\n'), kLineBreakByte);
    return text;
}

QString byteToBreaks(QString text)
{
    return text.replace(kLineBreakByte, QLatin1String("\r\n"));
}

// One reference in braces with nothing after its marker: "{name[DB]}".
bool isSingleReference(const QString& text)
{
    return text.size() >= 3 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))
        && text.indexOf(QLatin1Char('{'), 1) < 0 && text[text.size() - 2] == QLatin1Char(']');
}

// Knows only the two normalised values, so -90 or 450 must go through NormalizedAngle first.
bool isVertical(int angle)
{
    return angle == 90 || angle == 270;
}

// Width and height swapped about the centre; the move is in whole editor
// pixels at 100 %, rounded towards zero as the designer moves controls.
LayoutRect swappedAboutCentre(const LayoutRect& rect)
{
    // These are the new sizes, already exchanged. A box at 10/10 mm of 40 x 10 mm becomes 40 x 160
    // pixels with a shift of 60: left 40 + 60 = 100 pixels (25 mm), top 40 - 60 = -20 pixels (-5
    // mm), and the centre stays at 30/15 mm.
    const int width = rect.height.editorPixels();
    const int height = rect.width.editorPixels();
    // Rounding towards zero gives the opposite shift for the swap back, so two quarter turns do
    // not let the object wander.
    const int shift = (height - width) / 2;
    return { Length::fromEditorPixels(rect.left.editorPixels() + shift),
        Length::fromEditorPixels(rect.top.editorPixels() - shift), rect.height, rect.width };
}

// Lines and diagonals change into each other in a quarter turn; other figures keep their kind and
// only their rectangle is swapped by turnShapeBy.
ShapeFigure turnedFigure(ShapeFigure figure)
{
    switch (figure) {
    case ShapeFigure::HorizontalLine:
        return ShapeFigure::VerticalLine;
    case ShapeFigure::VerticalLine:
        return ShapeFigure::HorizontalLine;
    case ShapeFigure::FallingDiagonal:
        return ShapeFigure::RisingDiagonal;
    case ShapeFigure::RisingDiagonal:
        return ShapeFigure::FallingDiagonal;
    default:
        return figure;
    }
}

bool isQuarter(int turn)
{
    // The remainder keeps the sign in C++, so without abs a turn of -90 would not count as a
    // quarter.
    return std::abs(turn) % 180 == 90;
}

QString pointsText(double points)
{
    return FormatUpTo2(points);
}

QString bracketHint(const QString& hint)
{
    return QStringLiteral("[ ") + hint + QStringLiteral(" ] ");
}

} // namespace

QString EditorTextOf(const TextObject& text, const DataFieldList& fields)
{
    // A data text is stored without braces; they are added here for the editor and cut off again
    // in SetEditorText.
    QString caption = text.dataText ? QLatin1Char('{') + fields.toDisplay(text.data) + QLatin1Char('}') : text.data;
    if (IsCompositeText(caption))
        caption = DecodeSpecialText(caption, fields);
    // Without word wrap the FF characters stay in the caption.
    if (text.wordWrap)
        caption = byteToBreaks(caption);
    return caption;
}

void SetEditorText(TextObject* text, const QString& editorText, const DataFieldList& fields)
{
    QString edited = editorText;
    // Done before the test below, so that the data-text form is free of TABs too.
    edited.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (isSingleReference(edited)) {
        text->dataText = true;
        // Cuts off the outer braces: "{Name[DB]}" hands "Name[DB]" to toStored.
        text->data = fields.toStored(edited.mid(1, edited.size() - 2));
        return;
    }
    // Must be reset, because the object may have been a data text before this edit.
    text->dataText = false;
    if (edited.contains(QLatin1Char('{')))
        edited = EncodeSpecialText(edited, fields);
    text->data = breaksToByte(edited);
}

QString EditorDataOf(const BarcodePicture& barcode, const DataFieldList& fields)
{
    // Three cases: a composite text is decoded, a plain field name gets braces, and empty data
    // stays empty instead of showing "{}".
    QString data = barcode.data;
    if (IsCompositeText(data))
        data = DecodeSpecialText(data, fields);
    else if (!data.isEmpty())
        data = QLatin1Char('{') + data + QLatin1Char('}');
    return byteToBreaks(data);
}

void SetEditorData(BarcodePicture* barcode, const QString& editorText, const DataFieldList& fields)
{
    QString edited = editorText;
    edited.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // A single reference has no branch of its own here, unlike in SetEditorText; EncodeSpecialText
    // gets the text in either case.
    barcode->data = EncodeSpecialText(breaksToByte(edited), fields);
}

QString EditorReferenceOf(const PictureObject& picture, const DataFieldList& fields)
{
    const QString& reference = picture.dataReference;
    // Tested before the marker, so a composite reference that also contains "[DB]" is decoded as a
    // whole and not wrapped in a second pair of braces.
    if (IsCompositeText(reference))
        return DecodeSpecialText(reference, fields);
    // The marker counts in any case; a reference without it is shown unchanged.
    if (reference.contains(kMarker, Qt::CaseInsensitive))
        return QLatin1Char('{') + fields.toDisplay(reference) + QLatin1Char('}');
    return reference;
}

void SetEditorReference(PictureObject* picture, const QString& editorText, const DataFieldList& fields)
{
    if (isSingleReference(editorText))
        picture->dataReference = fields.toStored(editorText.mid(1, editorText.size() - 2));
    else if (editorText.isEmpty())
        picture->dataReference.clear();
    else
        picture->dataReference = EncodeSpecialText(editorText, fields);
}

// Takes position and font from the options, while most kinds bring their own starting size. The
// result belongs to no layout yet.
LayoutObject NewLayoutObject(ObjectKind kind, const NewObjectOptions& options)
{
    switch (kind) {
    case ObjectKind::FixedText:
    case ObjectKind::DataText:
    case ObjectKind::Text: {
        TextObject text;
        text.rect = options.bounds;
        text.font = options.font;
        // Rounded before the height is worked out from it: 11 points are 16.87 pixels with the
        // line spacing, rounded up to 17, plus 1 makes 18 pixels or 4.5 mm.
        text.font.points = std::round(options.font.points);
        // Only this kind sets the flag; fixed text and plain text differ just in their starting
        // words.
        text.dataText = kind == ObjectKind::DataText;
        text.data = kind == ObjectKind::DataText ? QStringLiteral("Data text[DB]")
            : kind == ObjectKind::FixedText        ? QStringLiteral("Fixed text")
                                                   : QStringLiteral("Text");
        // One line of the font plus a pixel high.
        text.rect.height = Length::fromEditorPixels(std::ceil(text.font.points * 96.0 / 72.0 * 1.15) + 1);
        return LayoutObject::make(text);
    }
    case ObjectKind::DataField: {
        DataFieldBox box;
        box.rect = options.bounds;
        // 100 pixels are 25 mm; the height stays that of the bounds.
        box.rect.width = Length::fromEditorPixels(100);
        box.font = options.font;
        box.captionLine = true;
        box.background = int(0x80000005u);
        box.field = QStringLiteral("DataField[DB]");
        return LayoutObject::make(box);
    }
    case ObjectKind::Photo: {
        PictureObject photo;
        photo.photo = true;
        photo.rect = options.bounds;
        // Editor pixels at 100 %: a signature is 40 x 10 mm, a data picture 40 x 20 mm and a photo
        // 30 x 40 mm.
        const QSize sample = options.photo == PhotoVariant::Signature ? QSize(160, 40)
            : options.photo == PhotoVariant::DataPicture             ? QSize(160, 80)
                                                                     : QSize(120, 160);
        photo.rect.width = Length::fromEditorPixels(sample.width());
        photo.rect.height = Length::fromEditorPixels(sample.height());
        photo.photoKind = options.photo == PhotoVariant::Signature ? PhotoKind::Signature
            : options.photo == PhotoVariant::DataPicture         ? PhotoKind::DataPicture
                                                                 : PhotoKind::Photo;
        return LayoutObject::make(photo);
    }
    case ObjectKind::Shape: {
        ShapeObject shape;
        shape.rect = options.bounds;
        shape.penWidth = Length::fromEditorPixels(1);
        return LayoutObject::make(shape);
    }
    case ObjectKind::CardPlaceholder: {
        CardPlaceholder card;
        // Only the corner of the bounds is used; the size is fixed, as it is for the barcode
        // picture below.
        card.rect = { options.bounds.left, options.bounds.top, Length::fromMm(100), Length::fromMm(82) };
        return LayoutObject::make(card);
    }
    case ObjectKind::Barcode2of5: {
        Barcode2of5 bar;
        bar.rect = options.bounds;
        bar.text = QStringLiteral("00000000");
        return LayoutObject::make(bar);
    }
    case ObjectKind::BarcodePicture: {
        BarcodePicture barcode;
        barcode.rect = { options.bounds.left, options.bounds.top, Length::fromMm(50), Length::fromMm(10) };
        barcode.symbology = QStringLiteral("code39");
        barcode.testData = QStringLiteral("00000000");
        return LayoutObject::make(barcode);
    }
    default:
        return LayoutObject();
    }
}

LayoutObject NewFixedPicture(const QString& file, QSize pictureSize, Length cardWidth, Length cardHeight)
{
    const int cardW = cardWidth.editorPixels();
    const int cardH = cardHeight.editorPixels();
    // One picture pixel counts as one editor pixel, whatever resolution the file states: 200 x 100
    // pixels become 50 x 25 mm.
    int width = pictureSize.width();
    int height = pictureSize.height();
    // One side being too large is enough; a picture exactly as large as the card keeps its size.
    // On a 100 x 60 mm card (400 x 240 pixels) an 800 x 400 picture gets the box 384 x 224, is
    // limited by its width and ends as 384 x 192 at left 8, top 24.
    if (cardW < width || height > cardH) {
        width = cardW - 16;
        height = cardH - 16;
        // Shrunk into that box with the picture's proportions.
        if (pictureSize.width() > 0 && pictureSize.height() > 0) {
            // Compares the proportions by cross multiplication, in 64 bits so that large pictures
            // do not overflow. A picture taller than the box is fitted by height, any other by
            // width.
            if (qint64(pictureSize.height()) * width > qint64(pictureSize.width()) * height)
                width = int(std::lround(double(height) * pictureSize.width() / pictureSize.height()));
            else
                height = int(std::lround(double(width) * pictureSize.height() / pictureSize.width()));
        }
    }
    PictureObject picture;
    picture.rect = { Length::fromEditorPixels((cardW - width) / 2), Length::fromEditorPixels((cardH - height) / 2),
        Length::fromEditorPixels(width), Length::fromEditorPixels(height) };
    // A text and not a flag; DescribeLayoutObject compares with the same "1".
    picture.keepRatio = QStringLiteral("1");
    picture.file = file;
    return LayoutObject::make(picture);
}

// Tries the object types one after the other, and the first match returns. A type without a
// branch, such as Barcode2of5, ends with an empty description.
QString DescribeLayoutObject(const LayoutObject& object, const DescriptionContext& context)
{
    if (const TextObject* text = object.as<TextObject>())
        return bracketHint(context.textTool) + text->font.name + QLatin1Char(' ') + pointsText(text->font.points);
    if (const PictureObject* picture = object.as<PictureObject>()) {
        if (picture->photo)
            return bracketHint(context.photoTool);
        QString flags;
        if (picture->keepRatio == QLatin1String("1"))
            flags += QStringLiteral("Propotionel ");
        if (picture->transparent)
            flags += QStringLiteral("Transparent ");
        // The object knows only its file name, so the caller has to supply the loaded picture's
        // size in the context.
        const QSize size = context.pictureSize;
        QString description = bracketHint(context.pictureTool) + picture->file + QLatin1Char(' ') + QLatin1Char('(')
            + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(')');
        const double inches = picture->rect.width.mm() / 25.4;
        // The resolution at the printed width: 600 pixels on 50.8 mm are 2 inches, so 300 dpi. It
        // is left out when either width is not positive, which also avoids dividing by zero.
        if (size.width() > 0 && inches > 0)
            description += QStringLiteral(" (") + QString::number(std::lround(size.width() / inches)) + QStringLiteral(" dpi)");
        return description + QLatin1Char(' ') + flags;
    }
    if (object.as<ShapeObject>())
        return bracketHint(context.shapeTool);
    if (const BarcodePicture* barcode = object.as<BarcodePicture>()) {
        QString description = bracketHint(context.barcodeTool);
        const QString field = EditorDataOf(*barcode, context.fields);
        // Read from the object's line and not from the typed barcode, so it appears just as the
        // entry has it.
        const QString angle = object.line().value(QStringLiteral("ang"));
        if (!barcode->symbology.isEmpty())
            description += QStringLiteral("Type ") + barcode->symbology + QStringLiteral("  ");
        if (!field.isEmpty())
            description += QStringLiteral("Field ") + field + QStringLiteral("  ");
        if (!barcode->testData.isEmpty())
            description += QStringLiteral("Value ") + barcode->testData + QStringLiteral("  ");
        if (!angle.isEmpty())
            description += QStringLiteral("Angle ") + angle + QStringLiteral("  ");
        return description;
    }
    if (object.as<CardPlaceholder>())
        return bracketHint(context.cardTool);
    if (const DataFieldBox* box = object.as<DataFieldBox>())
        return bracketHint(context.dataFieldTool) + QLatin1Char('(') + context.fields.toDisplay(box->field) + QLatin1Char(')')
            + box->font.name + QLatin1Char(' ') + pointsText(box->font.points);
    // The name in parentheses comes from the line's `dat` entry, the font from the table's rows.
    if (const ListTable* table = object.as<ListTable>())
        return bracketHint(context.listTool) + QLatin1Char('(') + object.line().value(QStringLiteral("dat")) + QLatin1Char(')')
            + table->rowFont.name + QLatin1Char(' ') + pointsText(table->rowFont.points);
    return QString();
}

QString LayoutObjectText(const LayoutObject& object, const DataFieldList& fields)
{
    if (const TextObject* text = object.as<TextObject>())
        return EditorTextOf(*text, fields);
    // Photos share the type with fixed pictures but give no text.
    if (const PictureObject* picture = object.as<PictureObject>())
        return picture->photo ? QString() : picture->file;
    if (const BarcodePicture* barcode = object.as<BarcodePicture>())
        return barcode->testData;
    return QString();
}

// Repeats the step, so angles several turns away come back as well: -450 becomes 270 and 450
// becomes 90. With multiples of 90 the result is 0, 90, 180 or 270.
int NormalizedAngle(int angle)
{
    while (angle < 0)
        angle += 360;
    while (angle > 270)
        angle -= 360;
    return angle;
}

namespace {

TurnResult turnText(const LayoutObject& object, TextObject text, int angle)
{
    // Has to come before the comparison, since a relative turn can bring in -90 or 360.
    angle = NormalizedAngle(angle);
    // The box changes only between lying and standing: 0 to 270 swaps it, 0 to 180 or 90 to 270
    // does not.
    if (isVertical(angle) != isVertical(text.angle))
        text.rect = swappedAboutCentre(text.rect);
    text.angle = angle;
    TurnResult result { object, 0 };
    result.object.update(text);
    return result;
}

TurnResult turnPictureBy(const LayoutObject& object, PictureObject picture, int turn)
{
    // The recorded angle runs against the turn: from 0, a turn of +90 records 270. The result asks
    // for the same 270 degrees for the shown picture, so that file and display agree.
    picture.angle = NormalizedAngle(picture.angle - turn);
    if (isQuarter(turn))
        picture.rect = swappedAboutCentre(picture.rect);
    TurnResult result { object, NormalizedAngle(-turn) };
    result.object.update(picture);
    return result;
}

TurnResult turnShapeBy(const LayoutObject& object, ShapeObject shape, int turn)
{
    // A half turn leaves figure and box as they are.
    if (isQuarter(turn)) {
        shape.figure = turnedFigure(shape.figure);
        shape.rect = swappedAboutCentre(shape.rect);
    }
    TurnResult result { object, 0 };
    result.object.update(shape);
    return result;
}

} // namespace

TurnResult SetObjectAngle(const LayoutObject& object, int value)
{
    // 500 itself still counts as absolute. The turn computed next has a meaning only for relative
    // values.
    const bool relative = value > 500;
    const int turn = value - 1000;
    // Texts add the turn, whereas turnPictureBy subtracts it.
    if (const TextObject* text = object.as<TextObject>())
        return turnText(object, *text, relative ? text->angle + turn : value);
    if (const PictureObject* picture = object.as<PictureObject>()) {
        if (relative)
            return turnPictureBy(object, *picture, turn);
        // An absolute value is only recorded: the rectangle stays and the shown picture is not
        // turned. RotateSelectedObject does both for the same value.
        PictureObject recorded = *picture;
        recorded.angle = value;
        TurnResult result { object, 0 };
        result.object.update(recorded);
        return result;
    }
    // A shape stores no angle to measure from, so an absolute value falls through and returns it
    // unchanged, like the kinds that cannot be turned.
    if (const ShapeObject* shape = object.as<ShapeObject>(); shape && relative)
        return turnShapeBy(object, *shape, turn);
    return { object, 0 };
}

TurnResult RotateSelectedObject(const LayoutObject& object, int value)
{
    const bool relative = value > 500;
    const int turn = value - 1000;
    if (const TextObject* text = object.as<TextObject>()) {
        int angle = relative ? text->angle + turn : value;
        // Only absolute values are mirrored; 0 and 180 are the same in both directions.
        if (!relative && (value == 90 || value == 270))
            angle = 360 - value;
        return turnText(object, *text, angle);
    }
    if (const PictureObject* picture = object.as<PictureObject>()) {
        if (relative)
            return turnPictureBy(object, *picture, turn);
        PictureObject turned = *picture;
        // The way from the present angle to the new one, brought above zero: from 270 to 90 it is
        // -180, so 180, and the box stays; from 0 to 90 it is 90, and the box is swapped.
        int by = value - picture->angle;
        if (by < 0)
            by += 360;
        turned.angle = value;
        if (by == 90 || by == 270)
            turned.rect = swappedAboutCentre(turned.rect);
        TurnResult result { object, by };
        result.object.update(turned);
        return result;
    }
    if (const ShapeObject* shape = object.as<ShapeObject>(); shape && relative)
        return turnShapeBy(object, *shape, turn);
    return { object, 0 };
}

ObjectMouseDownAction ObjectMouseDown(const ObjectMouseInput& input)
{
    ObjectMouseDownAction action;
    // Comes before everything else, so Ctrl or a locked object wins even while a new object waits
    // to be placed. The two defaults that are true have to be switched off here.
    if (input.ctrl || !input.objectEnabled) {
        action.passToCard = true;
        action.selectionChanged = false;
        action.focusEditor = false;
        return action;
    }
    // Placing goes before the selection branches, so a press with Shift held still places the
    // object.
    if (input.placing) {
        action.finishPlacing = true;
        action.editPlacedText = input.placingFixedText;
    } else if (input.shiftOnly && input.leftButton) {
        action.toggleSelection = true;
    } else if (input.leftButton) {
        action.selectWithGroup = true;
        // Only a plain left press on a text starts the clock; a Shift press never does.
        action.startDoubleClickClock = input.objectIsText;
    }
    // Any other button comes through with no action set, but selectionChanged and focusEditor are
    // still true.
    return action;
}

bool ObjectMouseUpGoesToCard(const ObjectMouseInput& input)
{
    // Has to stay the same test as the first one in ObjectMouseDown; otherwise a press and its
    // release would go to different receivers.
    return input.ctrl || !input.objectEnabled;
}
