#pragma once
// What the designer does with one object, apart from any widget: the texts
// it shows and edits (the editor forms of texts, barcode data and data
// pictures), new objects from the tool bar, the object list's descriptions,
// turning by quarter turns, and the decisions of an object's mouse handlers.
#include <QSize>
#include <QString>

#include "layout/compositetext.h"
#include "layout/layoutobjects.h"

// --- editor forms -------------------------------------------------------------

// A text as the designer shows it: fields in braces with their shown names,
// line breaks as CR LF while word wrap is on.
QString EditorTextOf(const TextObject& text, const DataFieldList& fields);
// Takes an edited text: one field reference alone becomes a data text with
// the stored name, a text with references a composite text, line breaks FF.
// A TAB, which would split the entry, becomes a blank.
void SetEditorText(TextObject* text, const QString& editorText, const DataFieldList& fields);

// Barcode data: a stored field as "{name}" (not mapped), line breaks CR LF.
QString EditorDataOf(const BarcodePicture& barcode, const DataFieldList& fields);
void SetEditorData(BarcodePicture* barcode, const QString& editorText, const DataFieldList& fields);

// The field of a data picture: "{shown name[DB]}" or the decoded composite text.
QString EditorReferenceOf(const PictureObject& picture, const DataFieldList& fields);
void SetEditorReference(PictureObject* picture, const QString& editorText, const DataFieldList& fields);

// --- new objects ----------------------------------------------------------------

enum class PhotoVariant { Photo, Signature, DataPicture };

struct NewObjectOptions {
    LayoutFont font { QStringLiteral("Arial"), 11, 0, 0 }; // "Ms Sans Serif" 8 for interface layouts
    LayoutRect bounds { Length(), Length(), Length::fromMm(16.25), Length::fromMm(10.25) }; // a new control's own
    PhotoVariant photo = PhotoVariant::Photo;
};

// The object a tool button makes, before the user places it. Kinds that the
// tool bar does not make (header, list line, fixed pictures, which need a
// file first) give an object of kind None.
LayoutObject NewLayoutObject(ObjectKind kind, const NewObjectOptions& options = NewObjectOptions());
// A new fixed picture of a chosen file, placed in the middle of the card:
// shrunk to the card less 4 mm each way when larger, proportions kept.
LayoutObject NewFixedPicture(const QString& file, QSize pictureSize, Length cardWidth, Length cardHeight);

// --- the object list ------------------------------------------------------------

struct DescriptionContext {
    DataFieldList fields;
    QSize pictureSize; // of a fixed picture as loaded
    // The tools' hints, by default their Swedish names.
    QString textTool = QStringLiteral("Fast text");
    QString pictureTool = QStringLiteral("Fast bild");
    QString photoTool = QStringLiteral("Foto");
    QString shapeTool = QStringLiteral("Figur");
    QString barcodeTool = QStringLiteral("Streckkod");
    QString cardTool = QStringLiteral("Kortobjekt");
    QString dataFieldTool = QStringLiteral("Data fält");
    QString listTool = QStringLiteral("Listobjekt");
};

QString DescribeLayoutObject(const LayoutObject& object, const DescriptionContext& context = DescriptionContext());
// A text's text, a fixed picture's file, a barcode's test data; otherwise empty.
QString LayoutObjectText(const LayoutObject& object, const DataFieldList& fields = DataFieldList());

// --- turning -------------------------------------------------------------------

// An angle value of the rotate commands: up to 500 absolute degrees, above
// 500 a turn of value - 1000 (1090 turns by +90, 910 by -90).
inline constexpr int RelativeTurn(int degrees) { return 1000 + degrees; }
// Keeps an angle in 0..270: below 0 adds 360, above 270 subtracts 360.
int NormalizedAngle(int angle);

struct TurnResult {
    LayoutObject object;
    int pictureTurn = 0; // degrees the shown picture of a picture object is to be turned by
};
// The rotate buttons (relative values) and absolute values on one object.
TurnResult SetObjectAngle(const LayoutObject& object, int value);
// The angle menu ("Rotering 0/90/180/270") on a selected object: a text takes
// 90 as 270 and 270 as 90, a picture records the angle and turns from its
// present one, a shape turns by relative values only.
TurnResult RotateSelectedObject(const LayoutObject& object, int value);

// --- mouse handlers -------------------------------------------------------------

struct ObjectMouseInput {
    bool ctrl = false;
    bool shiftOnly = false; // the shift state is exactly Shift
    bool leftButton = true;
    bool objectEnabled = true; // not locked (`ena0`)
    bool objectIsText = false;
    bool placing = false; // a new object waits to be placed with a placing tool
    bool placingFixedText = false; // ...and the tool is the fixed-text tool
};

struct ObjectMouseDownAction {
    bool passToCard = false; // hand the event to the card in card coordinates, nothing else
    bool finishPlacing = false; // selecting mode, select only the placed object
    bool editPlacedText = false; // then open the text editor on it
    bool toggleSelection = false; // make current and toggle its selection
    bool selectWithGroup = false; // select only it and its group, show its position
    bool startDoubleClickClock = false;
    bool selectionChanged = true;
    bool focusEditor = true;
};

ObjectMouseDownAction ObjectMouseDown(const ObjectMouseInput& input);
// Mouse up goes to the card only with Ctrl held or on a locked object.
bool ObjectMouseUpGoesToCard(const ObjectMouseInput& input);
// Mouse moves always go to the card (rulers follow); the hover hook only for enabled objects.
inline bool ObjectMouseMoveHovers(const ObjectMouseInput& input) { return input.objectEnabled; }
