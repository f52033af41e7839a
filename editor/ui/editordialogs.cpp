/*
 * Modal dialogs for editing one object's settings: its text, label condition, encoding tracks,
 * paste formats, picture transparency and line effect, plus a move distance and the path of a
 * missing picture. A calling function builds the dialog on its stack from the current value,
 * passes it to RunEditorDialog and reads the answer from the widgets only after true comes back,
 * so a cancelled dialog leaves the caller's data alone. The dialogs hold widgets and little else;
 * parsing, joining and checking of values is left to functions called from here. Boxes for text
 * with data fields come from placeholderBox, which gives them the field menu and the highlighting.
 * The dialog runner and the logo file chooser are program-wide and replace the normal dialogs
 * while set.
 */
#include "editor/ui/editordialogs.h"

#include "editor/propertypages.h"
#include "editor/ui/colourboxes.h"
#include "editor/ui/dialogparts.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/placeholderedits.h"

#include "imaging/bitmapprocessing.h"

#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/folderpicker.h"
#include "foundation/ui/translateform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only a template argument that gives the logo chooser a slot of its own in Seam, so it needs no
// definition. Setting and reading must both name this tag, or they would reach different slots.
struct LogoChooserTag;

// The button is made without a parent; the tool bar takes it over in addWidget. Pass false for a
// button that opens a menu and has no on/off state.
QToolButton* toolButton(const char* name, const QString& text, bool checkable = true)
{
    auto* button = Named(new QToolButton, name);
    button->setText(text);
    button->setToolTip(text);
    button->setCheckable(checkable);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A one-line placeholder box: Enter does not break the line.
class OneLineEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;
    // Read at every key press, so setMultiLine can switch a box between the two modes while it is
    // open.
    bool singleLine = true;

protected:
    // An ignored key event goes on to the parent widget, so Enter in a one-line box can still
    // reach the dialog and its default button. Both Enter keys are caught, the main one and the
    // one on the number pad.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (singleLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
            event->ignore();
            return;
        }
        QTextEdit::keyPressEvent(event);
    }
};

// Builds the box for text with data fields. With oneLine the height is fixed at the font height
// plus 12 pixels, so a 16 pixel font gives 28; a caller that later wants more lines has to release
// both the minimum and the maximum height.
OneLineEdit* placeholderBox(const char* name, const QString& fields, bool oneLine)
{
    auto* edit = Named(new OneLineEdit, name);
    edit->singleLine = oneLine;
    // Pasted or dropped text arrives without its formatting, so the formats in the box are the
    // ones set by code.
    edit->setAcceptRichText(false);
    if (oneLine) {
        edit->setLineWrapMode(QTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setFixedHeight(edit->fontMetrics().height() + 12);
    }
    AttachFieldMenu(edit, fields);
    // Highlighting works on the same document whose change started it. The box's signals are
    // blocked meanwhile, so that pass cannot emit textChanged and enter this handler again.
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] {
        const QSignalBlocker block(edit);
        HighlightPlaceholders(edit);
    });
    return edit;
}

// The counterpart of setBoxText: the box separates lines with a single LF, while the text handed
// out uses CR LF, so "a\nb" leaves as "a\r\nb".
QString boxText(const QTextEdit* edit)
{
    QString text = edit->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Turns CR LF into the box's single LF, so a text that goes in here and out through boxText keeps
// its line breaks. The whole content is replaced, and with it the caret position and any block
// formats.
void setBoxText(QTextEdit* edit, const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    edit->setPlainText(plain);
    HighlightPlaceholders(edit);
}

} // namespace

// Takes effect for each later RunEditorDialog call in the program, until another runner is set. An
// empty runner brings back the normal modal run.
void SetEditorDialogRunner(EditorDialogRunner r)
{
    Seam<EditorDialogRunner>() = std::move(r);
}

// The one place where the functions below run their dialogs. True means accepted; the dialog
// object still exists then, so the caller can read its widgets.
bool RunEditorDialog(QDialog* dialog)
{
    if (Seam<EditorDialogRunner>())
        return Seam<EditorDialogRunner>()(dialog);
    return dialog->exec() == QDialog::Accepted;
}

// May be called again on the same box to give it another field list. The list is kept as a
// property of the box, so nothing else has to outlive the call.
void AttachFieldMenu(QTextEdit* edit, const QString& fields)
{
    // The list may change later (another table); the menu reads the latest.
    edit->setProperty("fieldList", fields);
    // The handler is connected once per box. A second connection would open a second menu after
    // the first one closes.
    if (edit->property("fieldMenu").toBool())
        return;
    edit->setProperty("fieldMenu", true);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The box is also the context object of the connection, so the handler goes away with it. The
    // list is read at each opening, which is how a later AttachFieldMenu call takes effect.
    QObject::connect(edit, &QTextEdit::customContextMenuRequested, edit, [edit](const QPoint& at) {
        const QString fields = edit->property("fieldList").toString();
        QMenu menu(edit);
        // Decided before the menu opens, from the caret's place. Insert and change both call
        // EditFieldAtCursor; the flag only chooses which of the two entries is enabled, so the
        // wording fits what will happen.
        const bool inside = !PlaceholderAtCursor(edit).isEmpty();
        menu.addAction(QStringLiteral("&Ångra"), edit, &QTextEdit::undo);
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Klipp ut"), edit, &QTextEdit::cut);
        menu.addAction(QStringLiteral("K&opiera"), edit, &QTextEdit::copy);
        menu.addAction(QStringLiteral("K&listra in"), edit, &QTextEdit::paste);
        // textCursor() returns a copy, but the copy works on the box's own document, so the
        // removal shows at once. With no selection nothing is removed.
        menu.addAction(QStringLiteral("&Ta bort"), edit, [edit] { edit->textCursor().removeSelectedText(); });
        menu.addAction(QStringLiteral("&Markera alla"), edit, &QTextEdit::selectAll);
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Infoga datafält..."), edit, [edit, fields] { EditFieldAtCursor(fields, edit); })
            ->setEnabled(!inside);
        menu.addAction(QStringLiteral("&Ändra datafält..."), edit, [edit, fields] { EditFieldAtCursor(fields, edit); })
            ->setEnabled(inside);
        menu.addAction(QStringLiteral("Ta bort datafält"), edit, [edit] { ReplacePlaceholderAtCursor(QString(), edit); })
            ->setEnabled(inside);
        // exec returns only when the menu has closed, so a menu on the stack lives long enough for
        // the chosen action to run.
        menu.exec(edit->mapToGlobal(at));
    });
}

// --- text editor ---------------------------------------------------------------

TdlgEditText::TdlgEditText(const TextEditorState& state, const QString& fields, bool valueOnly, bool selectAll,
    QWidget* parent)
    : QDialog(parent)
    , lineSpacing_(state.lineSpacing)
{
    // The widgets are built and connected first and the state is loaded last, because setMultiLine
    // and showSpacing need the finished tool bar and the text in place.
    setObjectName(QStringLiteral("dlgEditText"));
    setWindowTitle(QStringLiteral("Redigera"));
    auto* layout = new QVBoxLayout(this);
    ui_.tbEdit = Named(new QToolBar, "tbEdit");
    QToolBar* bar = ui_.tbEdit;
    ui_.btSingle = toolButton("btSingle", QStringLiteral("Enkel rad"));
    ui_.btMulti = toolButton("btMulti", QStringLiteral("Flera rader"));
    ui_.btAutoFontShrink = toolButton("btAutoFontShrink", QStringLiteral("Minska typsnitt automatiskt"));
    ui_.btTop = toolButton("btTop", QStringLiteral("Justera överkant"));
    ui_.btMiddle = toolButton("btMiddle", QStringLiteral("Justrera centrerat"));
    ui_.btBottom = toolButton("btBottom", QStringLiteral("Justera nederkant"));
    ui_.btLineSpacing = toolButton("btLineSpacing", QStringLiteral("Radavstånd"), false);
    ui_.pmLineSpacing = Named(new QMenu(this), "pmLineSpacing");
    for (const QString& item : LineSpacingItems())
        ui_.pmLineSpacing->addAction(item, this, [this, item] { chooseLineSpacing(item); });
    // The default entry is set anew at each opening, since lineSpacing_ may have changed since the
    // last one. Every item added exactly one action, so an index into the items is also an index
    // into the actions; an index out of range gives a null action and no default.
    connect(ui_.pmLineSpacing, &QMenu::aboutToShow, this, [this] {
        const int index = DefaultLineSpacingItem(lineSpacing_);
        ui_.pmLineSpacing->setDefaultAction(ui_.pmLineSpacing->actions().value(index));
    });
    ui_.btLineSpacing->setMenu(ui_.pmLineSpacing);
    ui_.btLineSpacing->setPopupMode(QToolButton::InstantPopup);
    // Button groups are exclusive unless told otherwise, so one of the two modes and one of the
    // three alignments stays checked. state() relies on this when it tests only some of the
    // buttons.
    auto* mode = new QButtonGroup(this);
    mode->addButton(ui_.btSingle);
    mode->addButton(ui_.btMulti);
    auto* align = new QButtonGroup(this);
    align->addButton(ui_.btTop);
    align->addButton(ui_.btMiddle);
    align->addButton(ui_.btBottom);
    for (QToolButton* b : { ui_.btSingle, ui_.btMulti, ui_.btAutoFontShrink, ui_.btTop, ui_.btMiddle,
             ui_.btBottom, ui_.btLineSpacing })
        bar->addWidget(b);
    layout->addWidget(bar);
    ui_.re = placeholderBox("re", fields, !state.multiLine);
    layout->addWidget(ui_.re, 1);
    auto* btCombo = Named(new QPushButton(QStringLiteral("Infoga/ändra datafält")), "btCombo");
    connect(btCombo, &QPushButton::clicked, this, [this, fields] { EditFieldAtCursor(fields, ui_.re); });
    auto* row = OkCancel(this);
    row->insertWidget(0, btCombo);
    layout->addLayout(row);
    // Must come before setMultiLine, which asks whether the bar is hidden to choose the dialog's
    // width. With valueOnly the user has no mode buttons, so the mode stays as the caller gave it.
    bar->setVisible(!valueOnly);
    // Connected to clicked, which setChecked does not emit. That lets setMultiLine check the
    // button itself without being called a second time.
    connect(ui_.btSingle, &QToolButton::clicked, this, [this] { setMultiLine(false); });
    connect(ui_.btMulti, &QToolButton::clicked, this, [this] { setMultiLine(true); });

    TranslateForm(this);
    // The text has to be in the box before showSpacing runs further down, because line heights are
    // set on the blocks that exist at that moment and setPlainText would replace them.
    setBoxText(ui_.re, state.text);
    ui_.btAutoFontShrink->setChecked(state.autoShrink);
    (state.layout == TextLayout::Center          ? ui_.btMiddle
            : state.layout == TextLayout::Bottom ? ui_.btBottom
                                                 : ui_.btTop)
        ->setChecked(true);
    // Called even when the mode equals the one placeholderBox was given, because it also enables
    // the right buttons and sizes the dialog.
    setMultiLine(state.multiLine);
    if (selectAll)
        ui_.re->selectAll();
    if (!lineSpacing_.isEmpty())
        showSpacing();
}

// Switches the whole dialog between one line and several, from the buttons and once at opening.
// Vertical alignment can be chosen only with several lines and automatic shrinking only with one;
// the other buttons are disabled but keep their checks.
void TdlgEditText::setMultiLine(bool on)
{
    (on ? ui_.btMulti : ui_.btSingle)->setChecked(true);
    // The cast holds because the box is made by placeholderBox, which returns a OneLineEdit.
    static_cast<OneLineEdit*>(ui_.re)->singleLine = !on;
    ui_.re->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    ui_.re->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    ui_.re->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // A box that started as one line has a fixed height, which means minimum and maximum are
    // equal. The minimum is released here and the maximum raised below; with only one of them
    // changed the box could not grow.
    ui_.re->setMinimumHeight(0);
    ui_.re->setMaximumHeight(on ? QWIDGETSIZE_MAX : ui_.re->fontMetrics().height() + 12);
    ui_.btAutoFontShrink->setEnabled(!on);
    for (QToolButton* b : { ui_.btTop, ui_.btMiddle, ui_.btBottom })
        b->setEnabled(on);
    // isHidden is asked rather than isVisible, since during construction the dialog is not on
    // screen and isVisible would be false for a bar that is going to show. A bar 600 pixels wide
    // gives a dialog of at least 640; without the bar it is 420.
    const int wide = !ui_.tbEdit->isHidden() ? ui_.tbEdit->sizeHint().width() + 40 : 420;
    setMinimumWidth(wide);
    // The width only grows, so a dialog the user has widened stays wide when the mode changes. The
    // height is set afresh at each switch.
    resize(std::max(width(), wide), on ? 360 : 121);
}

// The choice "1,00" is stored as an empty string, the same as a text without a spacing of its own,
// and state() hands it out in that form.
void TdlgEditText::chooseLineSpacing(const QString& item)
{
    lineSpacing_ = item == QLatin1String("1,00") ? QString() : item;
    showSpacing();
}

// Shows the chosen spacing in the box by giving each text block a fixed line height. This is
// display only: state() reports lineSpacing_ and never reads the block formats back.
void TdlgEditText::showSpacing()
{
    const int pixelHeight = ui_.re->fontMetrics().height();
    const int twips = LineSpacingTwips(pixelHeight, lineSpacing_);
    if (twips <= 0)
        return;
    // The formatting goes through a second cursor that spans the document. The box's own cursor is
    // put back afterwards, so the caret and the selection, such as the one made by selectAll at
    // opening, are kept.
    const QTextCursor kept = ui_.re->textCursor();
    QTextCursor all(ui_.re->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    // A twip is 1/1440 inch, so at 96 pixels to the inch 15 twips make one pixel: 360 twips become
    // a line height of 24 pixels. Merging changes this one property and leaves the rest of the
    // block format.
    format.setLineHeight(twips / 15.0, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(format);
    ui_.re->setTextCursor(kept);
}

// Gathers the result from the widgets and may be called after the dialog has closed. A single line
// reports Top whichever alignment button is checked, while the shrink choice is reported as
// checked even if its button is disabled.
TextEditorState TdlgEditText::state() const
{
    TextEditorState s;
    s.multiLine = ui_.btMulti->isChecked();
    s.layout = !s.multiLine         ? TextLayout::Top
        : ui_.btMiddle->isChecked() ? TextLayout::Center
        : ui_.btBottom->isChecked() ? TextLayout::Bottom
                                    : TextLayout::Top;
    s.autoShrink = ui_.btAutoFontShrink->isChecked();
    s.lineSpacing = lineSpacing_;
    // The text has CR LF line breaks by this point, so that is the form in which the final break
    // is looked for.
    s.text = WithoutFinalLineBreak(boxText(ui_.re));
    return s;
}

// The record is read to fill the dialog and written only after OK. The same field list serves both
// ways, so it must not change in between.
bool EditTextDialog(LayoutLine* record, const DataFieldList& fields, bool selectAll, QWidget* parent)
{
    // The dialog takes the field names as one string separated by tabs: "Namn" and "Ort" become
    // "Namn\tOrt".
    const QString list = fields.displayNames().join(QLatin1Char('\t'));
    TdlgEditText dialog(TextEditorStateOf(*record, fields), list, false, selectAll, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    ApplyTextEditor(record, dialog.state(), fields);
    return true;
}

// The variant for a bare string: the tool bar is hidden and only the text comes back, with CR LF
// between lines and no final line break. The fields come ready joined here, unlike in
// EditTextDialog.
bool EditTextValue(QString* text, const QString& fields, bool multiLine, bool selectAll, QWidget* parent)
{
    TextEditorState state;
    state.multiLine = multiLine;
    state.text = *text;
    TdlgEditText dialog(state, fields, true, selectAll, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    *text = dialog.state().text;
    return true;
}

// --- text as label ------------------------------------------------------------

TdlgTextAsLabel::TdlgTextAsLabel(const QString& current, const QStringList& fields, QWidget* parent)
    : QDialog(parent)
{
    // Fills the box and the value choice from the condition text in current, and answer() builds
    // such a text again. The signals are connected at the end, so nothing runs on a half-filled
    // dialog.
    setObjectName(QStringLiteral("dlgTextAsLabel"));
    setWindowTitle(QStringLiteral("Ange som ledtext"));
    auto* layout = new QVBoxLayout(this);
    auto* laInfo = Named(new QLabel(QStringLiteral("Ledtext skrivs endast ut om datafältet är ifyllt.")), "laInfo");
    laInfo->setWordWrap(true);
    layout->addWidget(laInfo);
    layout->addWidget(Named(new QLabel(QStringLiteral("Datafält")), "laDatafield"));
    ui_.ComboBox1 = Named(new QComboBox, "ComboBox1");
    ui_.ComboBox1->setEditable(true);
    // This entry must stay first: index 0 stands for "not a label" in updateValues and answer(),
    // and the data fields follow from index 1.
    ui_.ComboBox1->addItem(QStringLiteral("{")
        + Translate(QStringLiteral("Not a label text"), QStringLiteral("Ange inte som ledtext")));
    ui_.ComboBox1->addItems(fields);
    layout->addWidget(ui_.ComboBox1);
    auto* rgValue = Named(new QGroupBox(QStringLiteral("Värde")), "rgValue");
    auto* values = new QVBoxLayout(rgValue);
    ui_.rbAnything = Named(new QRadioButton(QStringLiteral("Vad som helst")), "rbAnything");
    ui_.rbFixed = Named(new QRadioButton(QStringLiteral("Fast värde")), "rbFixed");
    values->addWidget(ui_.rbAnything);
    values->addWidget(ui_.rbFixed);
    layout->addWidget(rgValue);
    ui_.laLedValues
        = Named(new QLabel(QStringLiteral("Värden (flera värden separeras med , tecken)")), "laLedValues");
    ui_.edLedValues = Named(new QLineEdit, "edLedValues");
    layout->addWidget(ui_.laLedValues);
    layout->addWidget(ui_.edLedValues);
    layout->addLayout(OkCancel(this));
    TranslateForm(this);

    const LabelCondition condition = LabelConditionOf(current);
    ui_.rbAnything->setChecked(true);
    if (condition.notLabel) {
        ui_.ComboBox1->setCurrentIndex(0);
    } else {
        // findText returns -1 when the field is not in the list, and 0 would be the "not a label"
        // entry, so only a higher index is a data field. For an unlisted field the whole current
        // text is put in the edit line, where the user can see and correct it.
        const int at = ui_.ComboBox1->findText(condition.field);
        if (at > 0)
            ui_.ComboBox1->setCurrentIndex(at);
        else
            ui_.ComboBox1->setEditText(current);
        if (condition.fixedValues) {
            ui_.edLedValues->setText(condition.values);
            ui_.rbFixed->setChecked(true);
        }
    }
    connect(ui_.ComboBox1, &QComboBox::currentIndexChanged, this, &TdlgTextAsLabel::updateValues);
    connect(ui_.ComboBox1, &QComboBox::editTextChanged, this, &TdlgTextAsLabel::updateValues);
    connect(ui_.rbFixed, &QRadioButton::toggled, this, &TdlgTextAsLabel::updateValues);
    // Setting the widgets above happened before the connections were made, so the enabled state
    // has to be worked out once by hand.
    updateValues();
}

void TdlgTextAsLabel::updateValues()
{
    const bool on = ui_.ComboBox1->currentIndex() != 0 && ui_.rbFixed->isChecked();
    ui_.laLedValues->setEnabled(on);
    ui_.edLedValues->setEnabled(on);
}

// Typing in an editable combo box does not move its current index. Index 0 alone therefore does
// not prove the first entry is meant, and the text is compared with it too. The values are passed
// along even when the fixed choice is off.
QString TdlgTextAsLabel::answer() const
{
    LabelCondition condition;
    condition.notLabel
        = ui_.ComboBox1->currentIndex() == 0 && ui_.ComboBox1->currentText() == ui_.ComboBox1->itemText(0);
    condition.field = ui_.ComboBox1->currentText();
    condition.fixedValues = ui_.rbFixed->isChecked();
    condition.values = ui_.edLedValues->text();
    return LabelConditionText(condition);
}

// Returns "-1" when cancelled, so callers must test for it before they use the result as a
// condition text.
QString TextAsLabelDialog(const QString& current, const QStringList& fields, QWidget* parent)
{
    TdlgTextAsLabel dialog(current, fields, parent);
    if (!RunEditorDialog(&dialog))
        return QStringLiteral("-1");
    return dialog.answer();
}

// --- encoding --------------------------------------------------------------------

TdlgMag::TdlgMag(const QStringList& tracks, const QString& fields, QWidget* parent)
    : QDialog(parent)
{
    // Each track gets one row made of a label, a one-line box and a button that edits the field at
    // the caret of that box.
    setObjectName(QStringLiteral("dlgMag"));
    setWindowTitle(QStringLiteral("Kodning"));
    auto* layout = new QVBoxLayout(this);
    auto* group = Named(new QGroupBox(QStringLiteral("Magnetkodning")), "gbMag");
    auto* grid = new QGridLayout(group);
    const char* names[3] = { "edTr1", "edTr2", "edTr3" };
    const char* buttons[3] = { "SpeedButton1", "SpeedButton2", "SpeedButton3" };
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QStringLiteral("Spår %1").arg(i + 1)), i, 0);
        ui_.edTr[i] = placeholderBox(names[i], fields, true);
        ui_.edTr[i]->setMinimumWidth(360);
        // value() gives an empty string past the end of the list, so a caller may pass fewer than
        // three tracks. Entries after the third are not shown.
        setBoxText(ui_.edTr[i], tracks.value(i));
        grid->addWidget(ui_.edTr[i], i, 1);
        auto* more = Named(new QToolButton, buttons[i]);
        more->setText(QStringLiteral("..."));
        // The row's box is copied into a local pointer so that each button's handler keeps its own
        // box after the loop has moved on.
        QTextEdit* box = ui_.edTr[i];
        connect(more, &QToolButton::clicked, this, [box, fields] { EditFieldAtCursor(fields, box); });
        grid->addWidget(more, i, 2);
    }
    layout->addWidget(group);
    layout->addLayout(OkCancel(this));
    TranslateForm(this);
}

// Returns three strings, with empty ones for empty boxes, so after OK the caller's list has three
// entries even if it came in shorter.
QStringList TdlgMag::tracks() const
{
    return { ui_.edTr[0]->toPlainText(), ui_.edTr[1]->toPlainText(), ui_.edTr[2]->toPlainText() };
}

bool EditEncoding(QStringList* tracks, const QString& fields, QWidget* parent)
{
    TdlgMag dialog(*tracks, fields, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    *tracks = dialog.tracks();
    return true;
}

// --- small dialogs -----------------------------------------------------------------

TdlgMove::TdlgMove(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgMove"));
    setWindowTitle(QStringLiteral("Flytta objekt"));
    auto* grid = new QGridLayout(this);
    ui_.Edit1 = Named(new QLineEdit(QStringLiteral("0")), "Edit1");
    ui_.Edit2 = Named(new QLineEdit(QStringLiteral("0")), "Edit2");
    ui_.ckCopy = Named(new QCheckBox(QStringLiteral("Flytta kopia")), "ckCopy");
    grid->addWidget(Named(new QLabel(QStringLiteral("X:")), "laX"), 0, 0);
    grid->addWidget(ui_.Edit1, 0, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("Y:")), "laY"), 1, 0);
    grid->addWidget(ui_.Edit2, 1, 1);
    grid->addWidget(ui_.ckCopy, 2, 0, 1, 2);
    grid->addLayout(OkCancel(this), 3, 0, 1, 2);
    TranslateForm(this);
}

// Gives the distances as text, together with the copy choice. accept() checks this same string
// before the dialog can close with OK.
QString TdlgMove::answer() const
{
    return MoveDistanceAnswer(ui_.Edit1->text(), ui_.Edit2->text(), ui_.ckCopy->isChecked());
}

// Overrides the dialog's accept so that a distance that cannot be read keeps it open with a
// message. The call to MoveDistancePixels serves only as a check; its result is dropped and the
// caller gets the text from answer().
void TdlgMove::accept()
{
    QString error;
    if (!MoveDistancePixels(answer(), 100, &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        ui_.Edit1->setFocus();
        return;
    }
    QDialog::accept();
}

// An empty string means the user cancelled.
QString AskMoveDistance(QWidget* parent)
{
    TdlgMove dialog(parent);
    return RunEditorDialog(&dialog) ? dialog.answer() : QString();
}

TdlgPasteSpec::TdlgPasteSpec(const ClipboardPreview& preview, QWidget* parent)
    : QDialog(parent)
    , available_(preview.available)
{
    setObjectName(QStringLiteral("dlgPasteSpec"));
    setWindowTitle(QStringLiteral("Klistra in från klippbord"));
    auto* grid = new QGridLayout(this);
    // Adds one format: a check box written through the pointer into ui_, and a preview in a fixed
    // panel. An available format starts checked, so OK without further clicks takes all that is
    // offered; one that is missing is shown but cannot be checked.
    const auto row = [this, grid](int r, const char* name, const QString& text, bool available, QCheckBox** box,
                         QWidget* shown) {
        *box = Named(new QCheckBox(text), name);
        (*box)->setEnabled(available);
        (*box)->setChecked(available);
        grid->addWidget(*box, r, 0);
        auto* panel = new QWidget;
        panel->setFixedSize(113, 29);
        // The panel has no layout on purpose of placement: the preview keeps the size and position
        // given to it by hand, which a layout would override.
        shown->setParent(panel);
        grid->addWidget(panel, r, 1);
    };
    // The label is small, so only the first 60 characters of the text are shown. This shortens the
    // preview alone.
    auto* text = Named(new QLabel(preview.text.left(60)), "laText");
    text->setFixedSize(113, 29);
    text->setWordWrap(true);
    row(0, "ckTx", QStringLiteral("Text"), preview.available.text, &ui_.ckTx, text);
    for (auto [r, name, label, picture, available, box] :
        { std::tuple {
              1, "imMf", QStringLiteral("Metafil"), preview.metafile, preview.available.metafile, &ui_.ckMf },
            std::tuple { 2, "imBm", QStringLiteral("Bitmap"), preview.bitmap, preview.available.bitmap,
                &ui_.ckBm } }) {
        auto* image = Named(new QLabel, name);
        (r == 1 ? ui_.imMf : ui_.imBm) = image;
        // The rectangle already has the size and place the preview should have, so the scaling
        // below may ignore the aspect ratio without deciding anything itself. A missing picture
        // still gets its empty label.
        const QRect fitted = PastePreviewRect(picture.size(), QSize(113, 29), QSize(113, 29));
        image->setGeometry(fitted);
        if (!picture.isNull())
            image->setPixmap(QPixmap::fromImage(picture.scaled(fitted.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        row(r, r == 1 ? "ckMf" : "ckBm", label, available, box, image);
    }
    grid->addLayout(OkCancel(this), 3, 0, 1, 2);
    TranslateForm(this);
}

// Both what was on the clipboard and what is checked go into the answer, which is why the
// constructor keeps available_.
QString TdlgPasteSpec::answer() const
{
    return PasteDialogAnswer(
        available_, { ui_.ckTx->isChecked(), ui_.ckMf->isChecked(), ui_.ckBm->isChecked() });
}

QString ChoosePasteFormats(const ClipboardPreview& preview, QWidget* parent)
{
    // Some sets of formats have an answer without a question; the dialog is then never built and
    // no runner is called.
    if (const std::optional<QString> direct = PasteAnswerWithoutDialog(preview.available))
        return *direct;
    TdlgPasteSpec dialog(preview, parent);
    return RunEditorDialog(&dialog) ? dialog.answer() : QString();
}

void SetLogoFileChooser(LogoFileChooser chooser)
{
    Seam<LogoFileChooser, LogoChooserTag>() = std::move(chooser);
}

TdlgFelSokvag::TdlgFelSokvag(const QString& missingPath, QWidget* parent)
    : QDialog(parent)
    , missing_(missingPath)
{
    // This dialog has no OK button. It is accepted only through takeFile, so an accepted dialog
    // has a chosen file.
    setObjectName(QStringLiteral("dlgFelSokvag"));
    setWindowTitle(QStringLiteral("Felaktig sökväg"));
    auto* layout = new QVBoxLayout(this);
    ui_.laMessage = Named(
        new QLabel(
            QString(MissingLogoMessage(missingPath)).replace(QLatin1String("\r\n"), QLatin1String("\n"))),
        "laMessage");
    QLabel* message = ui_.laMessage;
    message->setWordWrap(true);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    auto* other = Named(new QPushButton(QStringLiteral("Ange annan sökväg")), "btOther");
    auto* cancel = Named(new QPushButton(QStringLiteral("Avbryt")), "btCancel");
    row->addStretch();
    row->addWidget(other);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(other, &QPushButton::clicked, this, [this] {
        // An installed chooser replaces the file dialog; both start from the missing path and both
        // results pass through takeFile, so the checks there apply to either.
        const QString file = Seam<LogoFileChooser, LogoChooserTag>() ? Seam<LogoFileChooser, LogoChooserTag>()(missing_, this)
                                           : QFileDialog::getOpenFileName(this, QString(), missing_, LogoPictureFilter());
        takeFile(file);
    });
    TranslateForm(this);
}

// An empty name, as from a cancelled file dialog, or a path that does not exist leaves the dialog
// open for another try. chosen_ is set before accept() so that it is ready when the run returns.
void TdlgFelSokvag::takeFile(const QString& file)
{
    if (file.isEmpty() || !PathExists(file))
        return;
    chosen_ = file;
    accept();
}

QString AskLogoPath(const QString& missingPath, QWidget* parent)
{
    TdlgFelSokvag dialog(missingPath, parent);
    return RunEditorDialog(&dialog) ? dialog.chosen() : QString();
}

// --- picture dialogs -----------------------------------------------------------------

namespace {

// The preview with the strip of nine background colours under it while the mouse is over it.
class PreviewLabel : public QLabel {
public:
    // Set by the dialog that owns the label and called with the colour of the pressed cell. It may
    // be empty; a press then does nothing.
    std::function<void(QRgb)> picked;
    // The colours are written as alpha, red, green, blue, so 0xFFFF0000 is opaque red. Painting,
    // mouse handling and cell() each count nine cells, so a change in the number has to be made in
    // all of them.
    static constexpr QRgb kStrip[9] = { 0xFFFFFFFF, 0xFF00FFFF, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00, 0xFF00FF00, 0xFFFF0000,
        0xFF808080, 0xFF000000 };

    PreviewLabel() { setMouseTracking(true); }

protected:
    void enterEvent(QEnterEvent*) override
    {
        hover_ = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hover_ = false;
        update();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The base class draws the frame and the picture first, so the strip lies on top of them.
        QLabel::paintEvent(event);
        if (!hover_)
            return;
        QPainter p(this);
        for (int i = 0; i < 9; ++i) {
            p.setPen(QColor(0xC0, 0xC0, 0xC0));
            p.setBrush(QColor::fromRgb(kStrip[i]));
            p.drawRect(cell(i));
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        for (int i = 0; i < 9; ++i) {
            // The cell's one pixel border does not count as a hit. Cells do not overlap, so a
            // press picks one colour at most.
            if (cell(i).adjusted(1, 1, -1, -1).contains(event->position().toPoint()) && picked)
                picked(kStrip[i]);
        }
    }

private:
    // Painting and hit testing share this geometry. At 200 by 150 pixels a step is 22 wide and the
    // margin (200 - 198) / 2 = 1, so the first cell starts at x 1 and the last at x 177, each 21
    // wide and 12 high from y 136. The centring spreads the remainder of the division over both
    // sides.
    QRect cell(int i) const
    {
        const int w = width() / 9;
        const int margin = (width() - w * 9) / 2;
        return QRect(margin + i * w, height() - 14, w - 1, 12);
    }
    bool hover_ = false;
};

} // namespace

TdlgAdvancedImageSettings::TdlgAdvancedImageSettings(const QImage& picture, const LayoutLine& record, QWidget* parent)
    : QDialog(parent)
    , picture_(picture)
{
    setObjectName(QStringLiteral("dlgAdvancedImageSettings"));
    setWindowTitle(QStringLiteral("Avancerat"));
    const AdvancedTransparency s = AdvancedTransparencyOf(record);
    auto* grid = new QGridLayout(this);
    auto* preview = new PreviewLabel;
    ui_.imPreview = preview;
    ui_.imPreview->setObjectName(QStringLiteral("imPreview"));
    ui_.imPreview->setFixedSize(200, 150);
    ui_.imPreview->setAlignment(Qt::AlignCenter);
    ui_.imPreview->setFrameShape(QFrame::Box);
    preview->picked = [this](QRgb c) { setPreviewBackground(c); };
    grid->addWidget(ui_.imPreview, 0, 0, 3, 1);

    auto* gbMethod = Named(new QGroupBox(QStringLiteral("Metod")), "rgMethod");
    auto* methods = new QVBoxLayout(gbMethod);
    // The button ids 0 to 2 are at once the method numbers in the settings and the page numbers of
    // the stack below, so the three must keep the same order.
    ui_.rgMethod = new QButtonGroup(this);
    const QStringList names { QStringLiteral("Automatisk"), QStringLiteral("Fast färg"), QStringLiteral("Relativ") };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(names[i]);
        button->setObjectName(QStringLiteral("rbMethod%1").arg(i));
        ui_.rgMethod->addButton(button, i);
        methods->addWidget(button);
    }
    grid->addWidget(gbMethod, 0, 1);
    ui_.pages = Named(new QStackedWidget, "pcMethod");
    // The first method has nothing to set, but needs a page to keep the numbering in step.
    ui_.pages->addWidget(new QWidget);
    auto* colourPage = new QWidget;
    auto* colourLayout = new QHBoxLayout(colourPage);
    ui_.cbColor = Named(new QComboBox, "cbColor");
    FillColourBox(ui_.cbColor, false);
    colourLayout->addWidget(new QLabel(QStringLiteral("Färg:")));
    colourLayout->addWidget(ui_.cbColor);
    ui_.pages->addWidget(colourPage);
    auto* positionPage = new QWidget;
    auto* positionLayout = new QGridLayout(positionPage);
    ui_.positions = new QButtonGroup(this);
    // An exclusive group would not let the user switch off the last checked button. Here no
    // position at all is allowed, and the handler below sees to it that there is never more than
    // one.
    ui_.positions->setExclusive(false);
    const QStringList codes = RelativePositions();
    // Column and row of each button, in the order of the position codes; the middle cell (1, 1)
    // stays empty. The loop takes eight codes, so RelativePositions() must have at least that
    // many.
    const QPoint cells[8] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 }, { 2, 1 }, { 0, 2 }, { 1, 2 }, { 2, 2 } };
    for (int i = 0; i < 8; ++i) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("bt") + codes[i]);
        button->setText(codes[i]);
        button->setCheckable(true);
        ui_.positions->addButton(button, i);
        positionLayout->addWidget(button, cells[i].y(), cells[i].x());
    }
    connect(ui_.positions, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) {
            for (QAbstractButton* other : ui_.positions->buttons()) {
                if (ui_.positions->id(other) != id) {
                    // Without the blocker, unchecking the other button would enter this handler
                    // again and compute the preview once more.
                    const QSignalBlocker block(other);
                    other->setChecked(false);
                }
            }
        }
        recompute();
    });
    ui_.ckMagic = Named(new QCheckBox(QStringLiteral("Hitta kant")), "ckMagic");
    ui_.seFeather = Named(new QSpinBox, "seFeather");
    ui_.seFeather->setRange(0, 255);
    positionLayout->addWidget(ui_.ckMagic, 3, 0, 1, 3);
    ui_.laFeather = Named(new QLabel(QStringLiteral("Kantutfyllning")), "laFeather");
    positionLayout->addWidget(ui_.laFeather, 4, 0, 1, 2);
    positionLayout->addWidget(ui_.seFeather, 4, 2);
    ui_.pages->addWidget(positionPage);
    grid->addWidget(ui_.pages, 1, 1);
    auto* tolerance = Named(new QGroupBox(QStringLiteral("Tolerans")), "gbTolerance");
    ui_.gbTolerance = tolerance;
    auto* toleranceLayout = new QHBoxLayout(tolerance);
    ui_.tbTolerance = Named(new QSlider(Qt::Horizontal), "tbTolerance");
    ui_.tbTolerance->setRange(0, 255);
    ui_.tbTolerance->setTickInterval(10);
    ui_.tbTolerance->setTickPosition(QSlider::TicksBelow);
    toleranceLayout->addWidget(ui_.tbTolerance);
    grid->addWidget(tolerance, 2, 1);
    grid->addLayout(OkCancel(this), 3, 0, 1, 2);

    // Opening.
    ui_.rgMethod->button(s.method)->setChecked(true);
    ui_.pages->setCurrentIndex(s.method);
    SelectColourItemHex(ui_.cbColor, s.method == 1 ? s.fixedColour : QStringLiteral("FFFFFF"));
    // The toggle handler is already connected, so this check runs recompute(), which reads the
    // widgets of all pages. They must all exist before this line. The last recompute() of the
    // constructor then shows the complete settings.
    if (const qsizetype at = codes.indexOf(s.position); s.method == 2 && at >= 0)
        ui_.positions->button(int(at))->setChecked(true);
    // Whether feather has a value and what the value is are two things: the check box shows the
    // first, the number the second. A feather of 0 is thus checked, a missing one is unchecked
    // with 0 in the box.
    ui_.ckMagic->setChecked(s.feather.has_value());
    ui_.seFeather->setValue(s.feather.value_or(0));
    ui_.tbTolerance->setValue(s.tolerance);
    connect(ui_.rgMethod, &QButtonGroup::idClicked, this, [this](int id) {
        ui_.pages->setCurrentIndex(id);
        recompute();
    });
    // activated comes only from the user's choice, so filling the box does not trigger it. The
    // tool tip carries the box's current colour as hex text; when it holds no readable colour, 0
    // is used.
    connect(ui_.cbColor, &QComboBox::activated, this, [this] {
        ComboColour(ui_.cbColor, ColourOfHex(ui_.cbColor->toolTip()).value_or(0));
        recompute();
    });
    connect(ui_.ckMagic, &QCheckBox::toggled, this, &TdlgAdvancedImageSettings::recompute);
    connect(ui_.seFeather, &QSpinBox::valueChanged, this, &TdlgAdvancedImageSettings::recompute);
    connect(ui_.tbTolerance, &QSlider::valueChanged, this, [this] {
        // Only changes made while the slider has the focus compute the preview. A value set from
        // code leaves it as it is until the next recompute().
        if (ui_.tbTolerance->hasFocus())
            recompute();
    });
    TranslateForm(this);
    recompute();
}

// Reads the settings from the widgets alone, for the preview and for the final result alike, so
// what is stored after OK is what the preview was computed from.
AdvancedTransparency TdlgAdvancedImageSettings::settings() const
{
    AdvancedTransparency s;
    s.method = ui_.rgMethod->checkedId() < 0 ? 0 : ui_.rgMethod->checkedId();
    // The colour has three sources: the "no colour" entry, the tool tip for an entry whose text
    // contains "...", and otherwise the standard colour at the box's index. The order matters,
    // because the last case trusts the index.
    const int colour = IsNoColourItem(ui_.cbColor) ? kNoColour
        : ui_.cbColor->currentText().contains(QLatin1String("..."))
        ? ColourOfHex(ui_.cbColor->toolTip()).value_or(0)
        : StandardColourValue(ui_.cbColor->currentIndex());
    s.fixedColour = ColourHex(colour);
    for (QAbstractButton* b : ui_.positions->buttons()) {
        if (b->isChecked()) {
            s.position = RelativePositions().value(ui_.positions->id(b));
            break;
        }
    }
    // Feather is left without a value unless the relative method is chosen and the box is checked,
    // so a number left in the spin box does not get into the record.
    if (s.method == 2 && ui_.ckMagic->isChecked())
        s.feather = ui_.seFeather->value();
    s.tolerance = ui_.tbTolerance->value();
    return s;
}

// The background helps to judge the transparent parts on screen. It is not part of settings() and
// is not stored.
void TdlgAdvancedImageSettings::setPreviewBackground(QRgb colour)
{
    background_ = colour;
    recompute();
}

// Brings the enabled states and the preview in line with the widgets; the handlers call it after a
// change. It must not change a widget that would call it back.
void TdlgAdvancedImageSettings::recompute()
{
    const AdvancedTransparency s = settings();
    ui_.gbTolerance->setEnabled(s.method != 0);
    ui_.seFeather->setEnabled(ui_.ckMagic->isChecked());
    ui_.laFeather->setEnabled(ui_.ckMagic->isChecked());
    preview_ = AdvancedTransparencyPreview(picture_, s, background_);
    if (preview_.isNull()) {
        ui_.imPreview->clear();
        return;
    }
    // The target format has no alpha, so it is filled with the background first, and the preview
    // is drawn over it.
    QImage fitted(ui_.imPreview->size(), QImage::Format_RGB32);
    fitted.fill(background_);
    DrawGraphicFitted(preview_, &fitted, true);
    ui_.imPreview->setPixmap(QPixmap::fromImage(fitted));
}

bool EditAdvancedImageSettings(const QImage& picture, LayoutLine* record, QWidget* parent)
{
    TdlgAdvancedImageSettings dialog(picture, *record, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    SetAdvancedTransparency(record, dialog.settings());
    return true;
}

TdlgDataImageLocation::TdlgDataImageLocation(const QString& location, const QString& fields, QWidget* parent)
    : QDialog(parent)
    , fields_(fields)
{
    // The location is one string outside and three widgets here: folder, file name with data
    // fields, and file type. The constructor splits it and location() joins it again.
    setObjectName(QStringLiteral("dlgDataImageLocation"));
    setWindowTitle(QStringLiteral("Databild - sökväg"));
    auto* grid = new QGridLayout(this);
    ui_.edFolder = Named(new QLineEdit, "edFolder");
    ui_.edFolder->setMinimumWidth(320);
    auto* btBrowse = Named(new QPushButton(QStringLiteral("Bläddra...")), "btBrowse");
    ui_.reFile = placeholderBox("reFile", fields, true);
    auto* btField = Named(new QPushButton(QStringLiteral("Infoga/ändra")), "btField");
    ui_.cbExtension = Named(new QComboBox, "cbExtension");
    ui_.cbExtension->addItems(DataPictureExtensions());
    grid->addWidget(Named(new QLabel(QStringLiteral("Sökväg (lämna blankt för automatisk sökväg)")), "laFolder"), 0, 0, 1, 2);
    grid->addWidget(ui_.edFolder, 1, 0);
    grid->addWidget(btBrowse, 1, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("Filnamn")), "laFile"), 2, 0, 1, 2);
    grid->addWidget(ui_.reFile, 3, 0);
    grid->addWidget(btField, 3, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("Filtyp")), "laExtension"), 4, 0, 1, 2);
    grid->addWidget(ui_.cbExtension, 5, 0);
    grid->addLayout(OkCancel(this), 6, 0, 1, 2);
    connect(btField, &QPushButton::clicked, this, [this] { EditFieldAtCursor(fields_, ui_.reFile); });
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        // The variable carries the present folder in and the chosen one out; the edit line is
        // touched only when SelectFolder reports success.
        QString folder = ui_.edFolder->text();
        if (SelectFolder(folder, QString()))
            ui_.edFolder->setText(folder);
    });
    const DataPictureLocation split = SplitDataPictureLocation(location);
    ui_.edFolder->setText(split.folder);
    setBoxText(ui_.reFile, split.file);
    // The extension is passed as an index both here and in location(), so the box must keep the
    // order of DataPictureExtensions().
    ui_.cbExtension->setCurrentIndex(split.extension);
    TranslateForm(this);
}

QString TdlgDataImageLocation::location() const
{
    return JoinDataPictureLocation(
        { ui_.edFolder->text(), ui_.reFile->toPlainText(), ui_.cbExtension->currentIndex() });
}

bool EditDataImageLocation(QString* location, const QString& fields, QWidget* parent)
{
    TdlgDataImageLocation dialog(*location, fields, parent);
    if (!RunEditorDialog(&dialog))
        return false;
    *location = dialog.location();
    return true;
}

TdlgImFxLines::TdlgImFxLines(const LineEffectSettings& settings, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImFxLines"));
    setWindowTitle(QStringLiteral("Linjeinställningar"));
    auto* grid = new QGridLayout(this);
    ui_.edSpace = Named(new QLineEdit(settings.spacing), "edSpace");
    auto* up = Named(new QToolButton, "btSpaceUp");
    up->setArrowType(Qt::UpArrow);
    auto* down = Named(new QToolButton, "btSpaceDown");
    down->setArrowType(Qt::DownArrow);
    ui_.tbThreshold = Named(new QSlider(Qt::Horizontal), "tbThreshold");
    ui_.tbThreshold->setRange(0, 255);
    ui_.tbThreshold->setTickInterval(16);
    ui_.tbThreshold->setTickPosition(QSlider::TicksBelow);
    ui_.tbThreshold->setValue(settings.threshold);
    ui_.laThreshold = Named(new QLabel, "laThreshold");
    ui_.cbColor = Named(new QComboBox, "cbColor");
    FillColourBox(ui_.cbColor, false);
    SelectColourItemHex(ui_.cbColor, settings.colour);
    grid->addWidget(Named(new QLabel(QStringLiteral("Linjeavstånd")), "laSpace"), 0, 0);
    grid->addWidget(ui_.edSpace, 0, 1);
    grid->addWidget(up, 0, 2);
    grid->addWidget(down, 0, 3);
    grid->addWidget(ui_.laThreshold, 1, 0, 1, 4);
    grid->addWidget(ui_.tbThreshold, 2, 0, 1, 4);
    grid->addWidget(Named(new QLabel(QStringLiteral("Färg")), "laColor"), 3, 0);
    grid->addWidget(ui_.cbColor, 3, 1, 1, 3);
    grid->addLayout(OkCancel(this), 4, 0, 1, 4);
    const auto showThreshold = [this] {
        ui_.laThreshold->setText(QStringLiteral("Tröskelvärde: %1").arg(ui_.tbThreshold->value()));
    };
    connect(ui_.tbThreshold, &QSlider::valueChanged, this, showThreshold);
    connect(up, &QToolButton::clicked, this, [this] { step(true); });
    connect(down, &QToolButton::clicked, this, [this] { step(false); });
    connect(ui_.cbColor, &QComboBox::activated, this,
        [this] { ComboColour(ui_.cbColor, ColourOfHex(ui_.cbColor->toolTip()).value_or(0)); });
    TranslateForm(this, QStringLiteral("laThreshold"));
    // The slider got its value before the signal was connected, so the label has no text until
    // this call. It comes after TranslateForm, so the text with the number is the one that stays.
    showThreshold();
}

// Works on the text in the box, including what the user has just typed, and not on a number kept
// beside it.
void TdlgImFxLines::step(bool up)
{
    ui_.edSpace->setText(StepLineSpacing(ui_.edSpace->text(), up));
}

// The spacing is returned as typed and may be invalid; accept() is what checks it. For a colour
// entry with "..." the hex text comes straight from the tool tip.
LineEffectSettings TdlgImFxLines::settings() const
{
    LineEffectSettings s;
    s.spacing = ui_.edSpace->text();
    s.threshold = ui_.tbThreshold->value();
    const QString text = ui_.cbColor->currentText();
    s.colour = text.contains(QLatin1String("..."))
        ? ui_.cbColor->toolTip()
        : ColourHex(StandardColourValue(ui_.cbColor->currentIndex()));
    return s;
}

// The settings are tried on a copy, so a failed attempt leaves the record untouched and the dialog
// open with the caret in the spacing box. Without a record the check runs on a blank LayoutLine
// and nothing is stored.
void TdlgImFxLines::accept()
{
    LayoutLine probe = record ? *record : LayoutLine();
    QString error;
    if (!SetLineEffect(&probe, settings(), &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        ui_.edSpace->setFocus();
        return;
    }
    if (record)
        *record = probe;
    QDialog::accept();
}

bool EditLineEffect(LayoutLine* record, QWidget* parent)
{
    TdlgImFxLines dialog(LineEffectOf(*record), parent);
    // On OK, accept() writes into this copy, and the copy goes to the caller's record only after
    // the run returned true. The pointer must be set before the run. A runner that returns true
    // without going through accept() leaves the record's content as it was.
    LayoutLine edited = *record;
    dialog.record = &edited;
    if (!RunEditorDialog(&dialog))
        return false;
    *record = edited;
    return true;
}
