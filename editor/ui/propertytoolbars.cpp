/*
 * Builds a stack of tool-bar pages for the kinds of layout object and turns the user's edits into
 * changed layout records. showSelection stores the selected records, picks the page and has fill
 * set its controls. An edit changes a copy of the records, stores it in selection_ and emits
 * recordsChanged, so the owner applies it to the layout. Many controls send the same signal when
 * filled as when edited, so updating_ is raised during filling and the editing paths return at
 * once while it is set. Fields should be set before a selection is shown, because the pages
 * translate data through fields_.
 */
#include "editor/ui/propertytoolbars.h"

#include "editor/ui/colourboxes.h"
#include "editor/ui/dialogparts.h"
#include "editor/ui/editordialogs.h"
#include "records/ui/placeholderedits.h"

#include "layout/objectediting.h"
#include "imaging/imageeffects.h"

#include "foundation/language.h"
#include "foundation/ui/folderpicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The text doubles as the tool tip, so a caller can later replace the caption with a sign such as
// "{}" and the tip still explains the button. The button has no parent until a bar or layout takes
// it.
QToolButton* button(const char* name, const QString& text, bool checkable = true)
{
    auto* b = Named(new QToolButton, name);
    b->setText(text);
    b->setToolTip(text);
    b->setCheckable(checkable);
    return b;
}

// A two-state button that the selected objects disagree on.
void showState(QToolButton* b, TriState state)
{
    // A mixed button also counts as checked, and the dashed border is what tells it from a plain
    // On. Going back to On or Off clears the border.
    b->setChecked(state != TriState::Off);
    b->setProperty("mixed", state == TriState::Mixed);
    b->setStyleSheet(state == TriState::Mixed ? QStringLiteral("QToolButton { border: 1px dashed gray; }") : QString());
}

// Tristate is on only while the objects disagree; otherwise clicks would lead the user through the
// partial state as well.
void showState(QCheckBox* b, TriState state)
{
    b->setTristate(state == TriState::Mixed);
    b->setCheckState(state == TriState::Mixed ? Qt::PartiallyChecked : state == TriState::On ? Qt::Checked : Qt::Unchecked);
}

QToolBar* pageBar(const char* name)
{
    auto* bar = Named(new QToolBar, name);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

// Editable, so that setCurrentText can show a font name from a layout even when that font is not
// installed here.
QComboBox* fontBox(const char* name)
{
    auto* box = Named(new QComboBox, name);
    box->setEditable(true);
    box->addItems(QFontDatabase::families());
    box->setMinimumWidth(150);
    return box;
}

QComboBox* sizeBox(const char* name)
{
    auto* box = Named(new QComboBox, name);
    box->setEditable(true);
    box->addItems({ "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72" });
    box->setMinimumWidth(60);
    return box;
}

// A text edit made to look like a line edit: no wrapping, no scroll bars and a height of one font
// line plus 10 pixels. It is a QTextEdit because placeholder highlighting and the field menu work
// on that class.
QTextEdit* oneLineBox(const char* name, int width)
{
    auto* edit = Named(new QTextEdit, name);
    edit->setAcceptRichText(false);
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setFixedHeight(edit->fontMetrics().height() + 10);
    edit->setFixedWidth(width);
    return edit;
}

// Records get their line breaks as CR LF, while QTextEdit hands out LF alone. "A", LF, "B"
// therefore becomes "A", CR LF, "B"; setPlaceholderText makes the opposite change.
QString plainText(const QTextEdit* edit)
{
    return edit->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

// Signals are blocked so that filling does not count as typing. The textChanged handlers that
// normally colour the placeholders stay silent too, so the highlighting is called directly.
void setPlaceholderText(QTextEdit* edit, const QString& text)
{
    const QSignalBlocker block(edit);
    edit->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    HighlightPlaceholders(edit);
}

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setContentsMargins(4, 0, 2, 0);
    return label;
}

} // namespace

// Once set, the slider function is asked for the value instead of the popup that the tolerance
// button opens itself.
void SetToleranceSlider(ToleranceSlider slider)
{
    Seam<ToleranceSlider>() = std::move(slider);
}

// Returns a colour with red in the low byte, then green, then blue, or nothing when the menu or
// the colour dialog gives no choice. The entries -2 and -3 are commands, not colours, and are
// resolved before returning.
std::optional<int> ChooseMenuColour(QWidget* anchor, int current)
{
    QMenu menu(anchor);
    const QStringList names { "Black", "Maroon", "Green", "Olive", "Navy", "Purple", "Teal", "Gray", "Silver", "Red", "Lime",
        "Yellow", "Blue", "Fuchsia", "Aqua", "White" };
    // The position of a name is the index given to StandardColourValue, so the names must stay in
    // that function's order.
    for (int i = 0; i < names.size(); ++i)
        menu.addAction(names[i])->setData(StandardColourValue(i));
    menu.addAction(QStringLiteral("Automatic"))->setData(-2);
    menu.addAction(QStringLiteral("Other..."))->setData(-3);
    const QAction* chosen = menu.exec(anchor->mapToGlobal(QPoint(0, anchor->height())));
    if (!chosen)
        return std::nullopt;
    const int value = chosen->data().toInt();
    if (value == -2) {
        // Takes the anchor's own text colour as the automatic one. Red 10, green 20 and blue 30
        // give 10 + 5120 + 1966080 = 1971210.
        const QColor text = anchor->palette().color(QPalette::WindowText);
        return text.red() | (text.green() << 8) | (text.blue() << 16);
    }
    if (value == -3)
        return ChooseColour(current, anchor);
    return value;
}

PropertyNotebook::PropertyNotebook(QWidget* parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("nbObjVal"));
    // The order of the addWidget calls is the page numbering, since showSelection casts a
    // PropertyPage to a stack index. The bare Logo and Photo pages take places 2 and 6, so that
    // the interface page is 7 and the image page 8. A page added or moved here needs the same
    // change in the enum.
    addWidget(Named(new QWidget, "Nada"));
    buildTextPage();
    addWidget(Named(new QWidget, "Logo"));
    buildShapePage();
    buildCardPage();
    buildBarcodePage();
    addWidget(Named(new QWidget, "Photo"));
    buildInterfacePage();
    buildImagePage();
    // Has to follow buildBarcodePage, which creates the type box.
    setBarcodeTypes(BarcodeTypeItems(false, false));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Refilling moves the box's current index, and with signals on that would be recorded as a new
// barcode type. The object's own type is not chosen again here; fill does that at the next
// showSelection.
void PropertyNotebook::setBarcodeTypes(const QStringList& types)
{
    const QSignalBlocker block(cbBarType);
    cbBarType->clear();
    cbBarType->addItems(types);
}

// The way in for a new selection, also used to refresh the page after an edit that changes which
// controls belong on it. The records are stored first, because fill and fillTransparency read them
// from selection_.
void PropertyNotebook::showSelection(const PropertySelection& selection)
{
    selection_ = selection;
    QList<ObjectKind> kinds;
    // A record that reads as a text object counts as Text whatever its finer kind, so the various
    // text kinds share one page. Other records go by their typ.
    for (const LayoutLine& record : selection.records)
        kinds.append(LayoutObject::read(record).kind() == ObjectKind::Text ? ObjectKind::Text : ObjectKindOfTyp(record.typ()));
    // Stays empty when the current index is outside the records, so PropertyPageFor can tell that
    // there is no current object.
    std::optional<ObjectKind> current;
    if (selection.current >= 0 && selection.current < kinds.size())
        current = kinds[selection.current];
    page_ = PropertyPageFor(kinds, current);
    // Raised before the page is turned and lowered after the last control is set. Without it, each
    // setCurrentText or setCurrentIndex in fill would write the value straight back to all
    // selected records.
    updating_ = true;
    if (currentIndex() != int(page_))
        setCurrentIndex(int(page_));
    fill();
    // Widget 1 is the text page, and its height is the least the notebook takes. With 28 for the
    // shown page and 34 for the text page the height becomes 34 + 4 = 38.
    setFixedHeight(std::max(currentWidget()->sizeHint().height(), widget(1)->sizeHint().height()) + 4);
    updating_ = false;
}

// Short form for a single kind. Passing ObjectKind::Text reaches all the text kinds, because
// applyToKinds folds them into it.
template <class Apply> void PropertyNotebook::applyToAll(ObjectKind kind, Apply apply, bool undoStep)
{
    applyToKinds({ kind }, apply, undoStep);
}

// The common path for edits that reach the whole selection. It changes a copy of the records, lets
// apply edit those of the given kinds, and emits the complete list, including the records left
// alone. Nothing happens while the page is being filled or when nothing is selected.
void PropertyNotebook::applyToKinds(const QList<ObjectKind>& kinds, const std::function<void(LayoutLine*)>& apply, bool undoStep)
{
    if (updating_ || selection_.records.isEmpty())
        return;
    // Cleared before the loop, because apply callbacks may gather their effects in pending_ while
    // it runs. The sum is sent along with the signal.
    pending_ = ChangeEffect();
    QList<LayoutLine> records = selection_.records;
    const bool hasCurrent = selection_.current >= 0 && selection_.current < records.size();
    // A text of a group changes alone; the group then lines up again around it.
    const bool groupedText = kinds == QList<ObjectKind> { ObjectKind::Text } && hasCurrent
        && !records[selection_.current].value(QStringLiteral("grp")).isEmpty();
    // With three texts selected and the current one, at index 1, in a group, apply runs for record
    // 1 alone. If that record has no "grp" value, apply runs for all three.
    for (int i = 0; i < records.size(); ++i) {
        ObjectKind kind = ObjectKindOfTyp(records[i].typ());
        if (IsTextKind(kind))
            kind = ObjectKind::Text;
        if (kinds.contains(kind) && (!groupedText || i == selection_.current))
            apply(&records[i]);
    }
    if (groupedText)
        pending_.regroup = true;
    // Stored before the signal goes out, so the next edit builds on these values even if the owner
    // does not call showSelection in between.
    selection_.records = records;
    emit recordsChanged(records, undoStep, pending_);
}

// --- text page ---------------------------------------------------------------

void PropertyNotebook::buildTextPage()
{
    QToolBar* bar = pageBar("tbText");
    cbFontName = fontBox("cbFontName");
    cbFontSize = sizeBox("cbFontSize");
    toBold = button("toBold", QStringLiteral("Fet"));
    toItalic = button("toItalic", QStringLiteral("Kursiv"));
    toJustifyLeft = button("toJustifyLeft", QStringLiteral("Vänsterjustera"));
    toJustifyCenter = button("toJustifyCenter", QStringLiteral("Centrera"));
    toJustifyRight = button("toJustifyRight", QStringLiteral("Högerjustera"));
    edCombo = oneLineBox("edCombo", 200);
    // Attached here before the fields are known; setFields attaches the menu again with their
    // names.
    AttachFieldMenu(edCombo, QString());
    // Lets eventFilter select the whole text when the box gets the focus.
    edCombo->installEventFilter(this);
    auto* btCombo = button("btCombo", QStringLiteral("Infoga/Ändra datafält"), false);
    btCombo->setText(QStringLiteral("{}"));
    btFontColor = button("btFontColor", QStringLiteral("Färg"), false);
    edExtraSpace = Named(new QLineEdit, "edExtraSpace");
    edExtraSpace->setFixedWidth(40);
    auto* up = button("btTillRiktUp", QStringLiteral("+"), false);
    auto* down = button("btTillRiktDown", QStringLiteral("-"), false);
    auto* btWordWrap = button("btWordWrap", QStringLiteral("Text"), false);
    bar->addWidget(cbFontName);
    bar->addWidget(cbFontSize);
    for (QToolButton* b : { toBold, toItalic, toJustifyLeft, toJustifyCenter, toJustifyRight })
        bar->addWidget(b);
    bar->addWidget(caption(QStringLiteral("Text:")));
    bar->addWidget(edCombo);
    bar->addWidget(btCombo);
    bar->addWidget(btWordWrap);
    bar->addWidget(btFontColor);
    bar->addWidget(caption(QStringLiteral("Tillriktning:")));
    bar->addWidget(edExtraSpace);
    bar->addWidget(up);
    bar->addWidget(down);
    addWidget(bar);

    // All the text controls come through here. Effects are joined with "or" across the records: if
    // the first text needs a refit and the second does not, pending_.refit stays true for the
    // whole change.
    const auto change = [this](TextControl control, const QString& text = QString(), bool on = false, int colour = 0) {
        applyToAll(ObjectKind::Text, [&](LayoutLine* record) {
            const ChangeEffect e = ApplyTextChange(record, { control, text, on, colour }, fields_);
            pending_.refit = pending_.refit || e.refit;
            pending_.regroup = pending_.regroup || e.regroup;
            pending_.widen = pending_.widen || e.widen;
        });
    };
    // These signals come for each change of the text, whether typed, picked or set by fill. The
    // last case is stopped by updating_ in applyToKinds.
    connect(cbFontName, &QComboBox::currentTextChanged, this, [=, this](const QString& text) { change(TextControl::FontName, text); });
    connect(cbFontSize, &QComboBox::currentTextChanged, this, [=, this](const QString& text) { change(TextControl::FontSize, text); });
    // Qt has already flipped the button when clicked arrives, and that flip is overwritten from
    // the current object's font. A mixed button shows as pressed, so Qt would turn it off; if the
    // current text is not bold, toggle turns it on and the whole selection becomes bold. With no
    // current text object Qt's flip stands.
    const auto toggle = [this](QToolButton* b, bool (LayoutFont::*has)() const) {
        // A click follows the current object: bold when it is not, plain when it is.
        if (selection_.current >= 0 && selection_.current < selection_.records.size()) {
            const LayoutObject current = LayoutObject::read(selection_.records[selection_.current]);
            if (const TextObject* t = current.as<TextObject>())
                b->setChecked(!(t->font.*has)());
        }
        showState(b, b->isChecked() ? TriState::On : TriState::Off);
    };
    connect(toBold, &QToolButton::clicked, this, [=, this] {
        toggle(toBold, &LayoutFont::bold);
        change(TextControl::Bold, QString(), toBold->isChecked());
    });
    connect(toItalic, &QToolButton::clicked, this, [=, this] {
        toggle(toItalic, &LayoutFont::italic);
        change(TextControl::Italic, QString(), toItalic->isChecked());
    });
    // The three buttons act as one choice, but are released by hand, since more than one of them
    // may have to show as mixed when the selected texts differ.
    for (auto [b, control] : { std::pair { toJustifyLeft, TextControl::AlignLeft }, { toJustifyCenter, TextControl::AlignCenter },
             { toJustifyRight, TextControl::AlignRight } }) {
        QToolButton* pressed = b;
        const TextControl c = control;
        connect(b, &QToolButton::clicked, this, [=, this] {
            for (QToolButton* other : { toJustifyLeft, toJustifyCenter, toJustifyRight })
                showState(other, other == pressed ? TriState::On : TriState::Off);
            change(c);
        });
    }
    connect(edCombo, &QTextEdit::textChanged, this, [=, this] {
        if (updating_)
            return;
        change(TextControl::Text, plainText(edCombo));
        // Highlighting changes formats in the document, which can raise textChanged again. The
        // block keeps the handler from calling itself and recording the same text twice.
        const QSignalBlocker block(edCombo);
        HighlightPlaceholders(edCombo);
    });
    connect(btCombo, &QToolButton::clicked, this, [this] { EditFieldAtCursor(fields_.displayNames().join(QLatin1Char('\t')), edCombo); });
    connect(btFontColor, &QToolButton::clicked, this, [=, this] {
        const int current = TextPageStateOf(selection_.records, fields_).colour;
        // Tests whether a colour was chosen, not its number, because black is 0.
        if (const std::optional<int> colour = ChooseMenuColour(btFontColor, current))
            change(TextControl::Colour, QString(), false, *colour);
    });
    connect(edExtraSpace, &QLineEdit::textChanged, this, [=, this](const QString& text) { change(TextControl::ExtraSpace, text); });
    // The step buttons only replace the text. The box's textChanged handler then applies it, so
    // typing and stepping take the same path.
    connect(up, &QToolButton::clicked, this, [this] { edExtraSpace->setText(StepExtraSpace(edExtraSpace->text(), 1)); });
    connect(down, &QToolButton::clicked, this, [this] { edExtraSpace->setText(StepExtraSpace(edExtraSpace->text(), -1)); });
    connect(btWordWrap, &QToolButton::clicked, this, [this] {
        if (selection_.current < 0 || selection_.current >= selection_.records.size())
            return;
        // The dialog works on a copy, so cancelling leaves selection_ untouched and no signal is
        // sent. Only the current text is edited, however many are selected.
        QList<LayoutLine> records = selection_.records;
        if (!EditTextDialog(&records[selection_.current], fields_, false, this))
            return;
        selection_.records = records;
        ChangeEffect effect;
        effect.refit = true;
        emit recordsChanged(records, true, effect);
        // The dialog may have changed values that the controls show, and emitting the signal does
        // not refill them, so the page is filled again from the stored records.
        showSelection(selection_);
    });
}

// --- shape page --------------------------------------------------------------

void PropertyNotebook::buildShapePage()
{
    QToolBar* bar = pageBar("tbShape");
    seShapeLine = Named(new QLineEdit(QStringLiteral("0,25")), "seShapeLine");
    seShapeLine->setFixedWidth(60);
    auto* lineUp = button("udShapeLineUp", QStringLiteral("+"), false);
    auto* lineDown = button("udShapeLineDown", QStringLiteral("-"), false);
    bar->addWidget(caption(QStringLiteral("Linje: ")));
    bar->addWidget(seShapeLine);
    bar->addWidget(lineUp);
    bar->addWidget(lineDown);
    const std::pair<const char*, QString> figures[6] = { { "tShapeRect", QStringLiteral("Rektangel") },
        { "tShapeHorz", QStringLiteral("Liggande linje") }, { "tShapeDiag2", QStringLiteral("Diagonal linje") },
        { "tShapeDiag1", QStringLiteral("Diagonal linje") }, { "tShapeEllips", QStringLiteral("Ellips") },
        { "tShapeVert", QStringLiteral("Stående linje") } };
    // The place in the table is the figure number written to the record, and fill compares the
    // same index. Clicking the third button, tShapeDiag2, sends figure 2; reordering the table
    // would change what the buttons draw.
    for (int figure = 0; figure < 6; ++figure) {
        QToolButton* b = button(figures[figure].first, figures[figure].second);
        figureButtons_.append(b);
        bar->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, figure] {
            for (int i = 0; i < figureButtons_.size(); ++i)
                showState(figureButtons_[i], i == figure ? TriState::On : TriState::Off);
            applyToAll(ObjectKind::Shape, [figure](LayoutLine* r) { ApplyShapeChange(r, { ShapeControl::Figure, {}, figure }); });
        });
    }
    cbShapeBrushColor = Named(new QComboBox, "cbShapeBrushColor");
    FillColourBox(cbShapeBrushColor, true);
    cbShapePenColor = Named(new QComboBox, "cbShapePenColor");
    FillColourBox(cbShapePenColor, true);
    bar->addWidget(caption(QStringLiteral("Fyllning: ")));
    bar->addWidget(cbShapeBrushColor);
    bar->addWidget(caption(QStringLiteral(" ")));
    bar->addWidget(cbShapePenColor);
    addWidget(bar);
    connect(seShapeLine, &QLineEdit::textChanged, this, [this](const QString& text) {
        applyToAll(ObjectKind::Shape, [&text](LayoutLine* r) { ApplyShapeChange(r, { ShapeControl::LineWidth, text, 0 }); });
    });
    // As with the extra space, the step goes into the box and is applied by its textChanged
    // handler.
    connect(lineUp, &QToolButton::clicked, this, [this] { seShapeLine->setText(StepLineWidth(seShapeLine->text(), true)); });
    connect(lineDown, &QToolButton::clicked, this, [this] { seShapeLine->setText(StepLineWidth(seShapeLine->text(), false)); });
    for (auto [box, control] : { std::pair { cbShapeBrushColor, ShapeControl::FillColour }, { cbShapePenColor, ShapeControl::PenColour } }) {
        QComboBox* b = box;
        const ShapeControl c = control;
        // activated comes only from the user, so SelectColourItem in fill does not set it off. It
        // also comes when the same entry is picked again. The current colour is passed to
        // ComboColour along with the box.
        connect(b, &QComboBox::activated, this, [this, b, c] {
            const ShapePageState state = ShapePageStateOf(selection_.records);
            const int colour = ComboColour(b, c == ShapeControl::FillColour ? state.fill : state.pen);
            applyToAll(ObjectKind::Shape, [c, colour](LayoutLine* r) { ApplyShapeChange(r, { c, {}, colour }); });
        });
    }
}

// --- card-object page --------------------------------------------------------

void PropertyNotebook::buildCardPage()
{
    QToolBar* bar = pageBar("tbCard");
    cbCardType = Named(new QComboBox, "cbCardType");
    cbCardType->addItems(CardObjectSizeItems());
    btCardFram = button("btCardFram", QStringLiteral("Framsida"));
    btCardBak = button("btCardBak", QStringLiteral("Baksida"));
    bar->addWidget(caption(QStringLiteral("Storlek:")));
    bar->addWidget(cbCardType);
    bar->addWidget(btCardFram);
    bar->addWidget(btCardBak);
    const std::pair<const char*, int> directions[4] = { { "btCardUp", 0 }, { "btCardRight", 90 }, { "btCardDown", 180 }, { "btCardLeft", 270 } };
    for (auto [name, angle] : directions) {
        QToolButton* b = button(name, QString::number(angle) + QStringLiteral("°"));
        // Read back by fill to find the button that matches the object's angle.
        b->setProperty("angle", angle);
        directionButtons_.append(b);
        bar->addWidget(b);
        const int a = angle;
        // One direction holds at a time, so the others are released by hand before the angle goes
        // to all selected card objects.
        connect(b, &QToolButton::clicked, this, [this, b, a] {
            for (QToolButton* other : directionButtons_)
                showState(other, other == b ? TriState::On : TriState::Off);
            applyToAll(ObjectKind::CardPlaceholder, [a](LayoutLine* r) { ApplyCardObjectChange(r, CardControl::Angle, a); });
        });
    }
    addWidget(bar);
    // Also fires when fill sets the index; updating_ keeps that from reaching the records.
    connect(cbCardType, &QComboBox::currentIndexChanged, this, [this](int index) {
        applyToAll(ObjectKind::CardPlaceholder, [index](LayoutLine* r) { ApplyCardObjectChange(r, CardControl::Size, index); });
    });
    for (QToolButton* side : { btCardFram, btCardBak }) {
        connect(side, &QToolButton::clicked, this, [this, side] {
            showState(btCardFram, side == btCardFram ? TriState::On : TriState::Off);
            showState(btCardBak, side == btCardBak ? TriState::On : TriState::Off);
            const CardControl control = side == btCardBak ? CardControl::Back : CardControl::Front;
            applyToAll(ObjectKind::CardPlaceholder, [control](LayoutLine* r) { ApplyCardObjectChange(r, control, 0); });
        });
    }
}

// --- barcode page ------------------------------------------------------------

void PropertyNotebook::buildBarcodePage()
{
    QToolBar* bar = pageBar("tbBarcode");
    // Empty until the constructor, and later the owner, call setBarcodeTypes.
    cbBarType = Named(new QComboBox, "cbBarType");
    reBarData = oneLineBox("reBarData", 160);
    AttachFieldMenu(reBarData, QString());
    reBarData->installEventFilter(this);
    auto* btBarData = button("btBarData", QStringLiteral("Infoga/Ändra datafält"), false);
    btBarData->setText(QStringLiteral("{}"));
    auto* btBarcodeText = button("btBarcodeText", QStringLiteral("Text"), false);
    edBarTestData = Named(new QLineEdit, "edBarTestData");
    edBarTestData->setFixedWidth(100);
    ckBarCheck = Named(new QCheckBox(QStringLiteral("Checksiffra")), "ckBarCheck");
    cbBarCheckType = Named(new QComboBox, "cbBarCheckType");
    cbBarCheckType->addItems({ QStringLiteral("Standard Mod 10 Weight 2,1,2..."), QStringLiteral("Mod 10 Weight 3,1,3...") });
    paDataMatrix = Named(new QWidget, "paDataMatrix");
    auto* matrix = new QHBoxLayout(paDataMatrix);
    matrix->setContentsMargins(0, 0, 0, 0);
    cbBarCodeDatamatrixType = Named(new QComboBox, "cbBarCodeDatamatrixType");
    cbBarCodeDatamatrixType->addItems({ QStringLiteral("Auto"), QStringLiteral("Numerisk"), QStringLiteral("ASCII 128"), QStringLiteral("Binärt") });
    cbBarCodeDatamatrixSize = Named(new QComboBox, "cbBarCodeDatamatrixSize");
    cbBarCodeDatamatrixSize->addItems(DataMatrixSizeItems());
    matrix->addWidget(cbBarCodeDatamatrixType);
    matrix->addWidget(cbBarCodeDatamatrixSize);
    paLineBreak = Named(new QWidget, "paLineBreak");
    auto* lineBreak = new QHBoxLayout(paLineBreak);
    lineBreak->setContentsMargins(0, 0, 0, 0);
    cbBarLineBreak = Named(new QComboBox, "cbBarLineBreak");
    cbBarLineBreak->addItems({ QStringLiteral("Cr"), QStringLiteral("Lf"), QStringLiteral("CrLf") });
    lineBreak->addWidget(cbBarLineBreak);
    bar->addWidget(cbBarType);
    bar->addWidget(caption(QStringLiteral("Data:")));
    bar->addWidget(reBarData);
    bar->addWidget(btBarData);
    bar->addWidget(btBarcodeText);
    bar->addWidget(caption(QStringLiteral("testdata:")));
    bar->addWidget(edBarTestData);
    // A tool bar shows and hides its widgets through their actions.
    checkAction_ = bar->addWidget(ckBarCheck);
    checkTypeAction_ = bar->addWidget(cbBarCheckType);
    dataMatrixAction_ = bar->addWidget(paDataMatrix);
    lineBreakAction_ = bar->addWidget(paLineBreak);
    addWidget(bar);

    const auto change = [this](const BarcodeChange& c, bool undo = true) {
        // Tells whether any record needs its picture drawn again. The call stands to the left of
        // the "or", so it runs for every barcode even after render has become true; swapped round,
        // the later records would stay unchanged.
        bool render = false;
        applyToAll(ObjectKind::BarcodePicture, [&](LayoutLine* r) { render = ApplyBarcodeChange(r, c, fields_) || render; }, undo);
        if (updating_)
            return;
        if (render) {
            // Sent after recordsChanged, one signal for each barcode with its index in the
            // selection, so the owner already has the new records when it is asked to draw.
            for (int i = 0; i < selection_.records.size(); ++i) {
                if (ObjectKindOfTyp(selection_.records[i].typ()) == ObjectKind::BarcodePicture)
                    emit barcodeRenderWanted(i);
            }
        }
        // The weighting can be chosen only while the check digit is fully on, not in the mixed
        // state.
        cbBarCheckType->setEnabled(ckBarCheck->checkState() == Qt::Checked);
    };
    // The type decides which panels and check controls are visible, so the page is filled again.
    // That refill sets this same box and comes back here, and the test on updating_ stops the
    // circle.
    connect(cbBarType, &QComboBox::currentIndexChanged, this, [=, this](int index) {
        change({ BarcodeControl::Type, index, false, cbBarType->itemText(index) });
        if (!updating_)
            showSelection(selection_);
    });
    connect(ckBarCheck, &QCheckBox::clicked, this, [=, this] {
        // A mixed selection leaves the box in three-state mode. Once the user has clicked, there
        // are just the two answers left to give.
        ckBarCheck->setTristate(false);
        change({ BarcodeControl::Check, cbBarCheckType->currentIndex(), ckBarCheck->isChecked(), {} });
    });
    // The Check control takes the weighting and the check box together, so both handlers send the
    // pair, each filling in the other's present value.
    connect(cbBarCheckType, &QComboBox::currentIndexChanged, this,
        [=, this](int index) { change({ BarcodeControl::Check, index, ckBarCheck->isChecked(), {} }); });
    connect(reBarData, &QTextEdit::textChanged, this, [=, this] {
        if (updating_)
            return;
        change({ BarcodeControl::Data, 0, false, plainText(reBarData) });
        const QSignalBlocker block(reBarData);
        HighlightPlaceholders(reBarData);
    });
    connect(edBarTestData, &QLineEdit::textChanged, this, [=, this](const QString& text) { change({ BarcodeControl::TestData, 0, false, text }); });
    // The DataMatrix and line-break boxes change the current object alone, with no undo step.
    const auto currentOnly = [this](const BarcodeChange& c) {
        // This path goes past applyToKinds, so it needs its own test for filling and for a valid
        // current index.
        if (updating_ || selection_.current < 0 || selection_.current >= selection_.records.size())
            return;
        QList<LayoutLine> records = selection_.records;
        ApplyBarcodeChange(&records[selection_.current], c, fields_);
        selection_.records = records;
        emit recordsChanged(records, false, ChangeEffect());
    };
    connect(cbBarCodeDatamatrixType, &QComboBox::currentIndexChanged, this,
        [=, this](int index) { currentOnly({ BarcodeControl::MatrixType, index, false, {} }); });
    connect(cbBarCodeDatamatrixSize, &QComboBox::currentIndexChanged, this,
        [=, this](int index) { currentOnly({ BarcodeControl::MatrixSize, index, false, cbBarCodeDatamatrixSize->itemText(index) }); });
    connect(cbBarLineBreak, &QComboBox::currentIndexChanged, this, [=, this](int index) { currentOnly({ BarcodeControl::LineBreak, index, false, {} }); });
    connect(btBarData, &QToolButton::clicked, this, [this] { EditFieldAtCursor(fields_.displayNames().join(QLatin1Char('\t')), reBarData); });
    connect(btBarcodeText, &QToolButton::clicked, this, [this] {
        if (selection_.current < 0 || selection_.current >= selection_.records.size())
            return;
        QList<LayoutLine> records = selection_.records;
        LayoutLine& record = records[selection_.current];
        const LayoutObject object = LayoutObject::read(record);
        const BarcodePicture* barcode = object.as<BarcodePicture>();
        // Ends quietly when the current record is not a barcode, as can happen in a mixed
        // selection.
        if (!barcode)
            return;
        QString text = EditorDataOf(*barcode, fields_);
        const bool multi = barcode->isDataMatrix() || barcode->isQrCode();
        if (!EditTextValue(&text, fields_.displayNames().join(QLatin1Char('\t')), multi, false, this))
            return;
        // The text is sent as the Data control, as when typing in the data box, but it reaches
        // only the current barcode. The record is a reference into the copied list, so storing
        // that list keeps the change.
        ApplyBarcodeChange(&record, { BarcodeControl::Data, 0, false, text }, fields_);
        selection_.records = records;
        emit recordsChanged(records, true, ChangeEffect());
    });
}

// --- interface-field page ---------------------------------------------------

void PropertyNotebook::buildInterfacePage()
{
    QToolBar* bar = pageBar("tbIF");
    cbIFFontName = fontBox("cbIFFontName");
    cbIFFontSize = sizeBox("cbIFFontSize");
    btIFBold = button("btIFBold", QStringLiteral("Fet"));
    btIFItalic = button("btIFItalic", QStringLiteral("Kursiv"));
    // Gets its names in fill, not here, because the field list can change between selections.
    // Being editable, it can also show a name that is not in the list.
    cbIFDatafield = Named(new QComboBox, "cbIFDatafield");
    cbIFDatafield->setEditable(true);
    cbIFDatafield->setMinimumWidth(140);
    ckIFLabel = Named(new QCheckBox(QStringLiteral("Ledtext")), "ckIFLabel");
    ckIFFreeHeight = Named(new QCheckBox(QStringLiteral("Fri höjd")), "ckIFFreeHeight");
    edIFFixedText = Named(new QLineEdit, "edIFFixedText");
    edIFFixedText->setFixedWidth(120);
    auto* btIFFontColor = button("btIFFontColor", QStringLiteral("Textfärg"), false);
    auto* btIFFillColor = button("btIFFillColor", QStringLiteral("Bakgrundsfärg"), false);
    bar->addWidget(cbIFFontName);
    bar->addWidget(cbIFFontSize);
    bar->addWidget(btIFBold);
    bar->addWidget(btIFItalic);
    bar->addWidget(caption(QStringLiteral("Datafält:")));
    bar->addWidget(cbIFDatafield);
    bar->addWidget(ckIFLabel);
    bar->addWidget(ckIFFreeHeight);
    bar->addWidget(caption(QStringLiteral("Fast text:")));
    bar->addWidget(edIFFixedText);
    bar->addWidget(btIFFontColor);
    bar->addWidget(btIFFillColor);
    addWidget(bar);
    // No undo step on this page.
    const auto change = [this](InterfaceControl control, const QString& text = QString(), bool on = false, int colour = 0) {
        applyToAll(ObjectKind::DataField, [&](LayoutLine* r) { ApplyInterfaceChange(r, { control, text, on, colour }); }, false);
    };
    connect(cbIFFontName, &QComboBox::currentTextChanged, this, [=, this](const QString& t) { change(InterfaceControl::FontName, t); });
    connect(cbIFFontSize, &QComboBox::currentTextChanged, this, [=, this](const QString& t) { change(InterfaceControl::FontSize, t); });
    // The button's new state is applied as it is, without looking at the current object as the
    // text page does. A mixed button shows as pressed, so the first click turns the style off for
    // all.
    connect(btIFBold, &QToolButton::clicked, this, [=, this](bool on) { change(InterfaceControl::Bold, {}, on); });
    connect(btIFItalic, &QToolButton::clicked, this, [=, this](bool on) { change(InterfaceControl::Italic, {}, on); });
    connect(cbIFDatafield, &QComboBox::currentTextChanged, this, [=, this](const QString& t) { change(InterfaceControl::Field, t); });
    connect(ckIFLabel, &QCheckBox::clicked, this, [=, this](bool on) { change(InterfaceControl::CaptionLine, {}, on); });
    connect(ckIFFreeHeight, &QCheckBox::clicked, this, [=, this](bool on) { change(InterfaceControl::FreeHeight, {}, on); });
    connect(edIFFixedText, &QLineEdit::textChanged, this, [=, this](const QString& t) { change(InterfaceControl::FixedText, t); });
    connect(btIFFontColor, &QToolButton::clicked, this, [=, this] {
        // The menu starts from black, and the fill colour below from white, rather than from the
        // record's own colour. That value matters only as the starting colour for "Other...".
        if (const std::optional<int> c = ChooseMenuColour(btIFFontColor, 0))
            change(InterfaceControl::FontColour, {}, false, *c);
    });
    connect(btIFFillColor, &QToolButton::clicked, this, [=, this] {
        if (const std::optional<int> c = ChooseMenuColour(btIFFillColor, 0xFFFFFF))
            change(InterfaceControl::FillColour, {}, false, *c);
    });
}

// --- image page ---------------------------------------------------------------

void PropertyNotebook::buildImagePage()
{
    QToolBar* bar = pageBar("tbImage");
    nbTypImage = Named(new QLabel, "nbTypImage");
    nbTypImage->setMinimumWidth(60);
    // An inner stack with the file controls at 0 and the data controls at 1; fill picks one by
    // whether the picture is a photo.
    nbImage = Named(new QStackedWidget, "nbImage");
    auto* logo = Named(new QWidget, "Logo");
    auto* logoLayout = new QHBoxLayout(logo);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    eFileName = Named(new QLineEdit, "eFileName");
    // The box shows a path shortened to its width. The full path is kept in the tool tip, which is
    // also where the file dialog starts.
    eFileName->setReadOnly(true);
    eFileName->setFixedWidth(180);
    auto* btnOpenFile = button("btnOpenFile", QStringLiteral("Välj bildfil"), false);
    btnOpenFile->setText(QStringLiteral("..."));
    logoLayout->addWidget(eFileName);
    logoLayout->addWidget(btnOpenFile);
    auto* photo = Named(new QWidget, "Photo");
    auto* photoLayout = new QHBoxLayout(photo);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    rePhotoData = oneLineBox("rePhotoData", 160);
    AttachFieldMenu(rePhotoData, QString());
    btPhotoData = button("btPhotoData", QStringLiteral("Databild - sökväg"), false);
    btPhotoData->setText(QStringLiteral("..."));
    btPhotoAdjust = button("btPhotoAdjust", QStringLiteral("Placering"), false);
    pmDbImageAdjust = Named(new QMenu(this), "pmDbImageAdjust");
    // The entries follow the order of PlacementNames, which is looked up by the same index for the
    // tool tip, the button text and the stored value.
    const QStringList adjust { QStringLiteral("Justera bild i övre vänstra hörnet"), QStringLiteral("Justera bild i övre högra hörnet"),
        QStringLiteral("Centrera bild"), QStringLiteral("Justera bild i nedre vänstra hörnet"), QStringLiteral("Justera bild i nedra högra hörnet") };
    for (int i = 0; i < adjust.size(); ++i) {
        QAction* item = pmDbImageAdjust->addAction(adjust[i]);
        item->setCheckable(true);
        // The same numbering is used for the button's "picture" property, both here and in fill.
        // The third entry, "Centrera bild", has i = 2 and so carries 26.
        item->setData(24 + i);
        item->setToolTip(PlacementNames().value(i));
        connect(item, &QAction::triggered, this, [this, i] {
            btPhotoAdjust->setProperty("picture", 24 + i);
            btPhotoAdjust->setText(PlacementNames().value(i));
            applyToAll(ObjectKind::Photo, [i](LayoutLine* r) { SetPlacement(r, PlacementNames().value(i)); });
        });
    }
    // The marks are worked out just before the menu opens, since fill changes the button's
    // "picture" property without touching the menu.
    connect(pmDbImageAdjust, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : pmDbImageAdjust->actions())
            item->setChecked(item->data().toInt() == btPhotoAdjust->property("picture").toInt());
    });
    btPhotoAdjust->setMenu(pmDbImageAdjust);
    btPhotoAdjust->setPopupMode(QToolButton::InstantPopup);
    photoLayout->addWidget(caption(QStringLiteral("Data: ")));
    photoLayout->addWidget(rePhotoData);
    photoLayout->addWidget(btPhotoData);
    photoLayout->addWidget(btPhotoAdjust);
    nbImage->addWidget(logo);
    nbImage->addWidget(photo);
    btRatio = button("btRatio", QStringLiteral("Behåll propartion"));
    cbTransparentColor = Named(new QComboBox, "cbTransparentColor");
    // The four extra entries take places 1 to 4 in the box, the ones whose icons fillTransparency
    // paints.
    FillColourBox(cbTransparentColor, true, TransparencyItems().mid(1, 4));
    // The tool tip doubles as storage for the custom colour in hex. The handler below reads it as
    // the starting colour, and fillTransparency writes it from the record.
    cbTransparentColor->setToolTip(QStringLiteral("000000"));
    laTolerance = Named(new QLabel(QStringLiteral("Tolerans: 0")), "laTolerance");
    btTolerance = button("btTolerance", QStringLiteral("Tolerans"), false);
    btTolerance->setText(QStringLiteral("▾"));
    btTransparentMagic = button("btTransparentMagic", QStringLiteral("Hitta kant"));
    udTransparentFeather = Named(new QSpinBox, "udTransparentFeather");
    udTransparentFeather->setRange(0, 255);
    udTransparentFeather->setToolTip(QStringLiteral("Kantutökning"));
    btImageFX = button("btImageFX", QStringLiteral("Effekt"), false);
    pmImageFX = Named(new QMenu(this), "pmImageFX");
    for (auto [text, picture] : { std::pair { QStringLiteral("(Ingenting)"), kEffectNone }, { QStringLiteral("Gråskala"), kEffectGray },
             { QStringLiteral("Linjer"), kEffectLines } }) {
        const int effect = picture;
        pmImageFX->addAction(text, this, [this, effect, text] {
            // Set ahead of the change and only provisional: if the change is refused,
            // transparencyChanged refills from the record and puts both effect_ and the caption
            // back.
            effect_ = effect;
            btImageFX->setText(text);
            transparencyChanged([this](LayoutLine* r) {
                if (effect_ == kEffectLines)
                    return EditLineEffect(r, this);
                return SetEffect(r, effect_);
            });
        });
    }
    bar->addWidget(nbTypImage);
    bar->addWidget(nbImage);
    bar->addWidget(btRatio);
    bar->addWidget(caption(QStringLiteral("Genomskinlig färg: ")));
    bar->addWidget(cbTransparentColor);
    bar->addWidget(laTolerance);
    bar->addWidget(btTolerance);
    bar->addWidget(btTransparentMagic);
    bar->addWidget(udTransparentFeather);
    bar->addWidget(btImageFX);
    addWidget(bar);

    connect(btnOpenFile, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QString(), eFileName->toolTip());
        if (file.isEmpty())
            return;
        eFileName->setToolTip(file);
        eFileName->setText(ShortenPath(file, eFileName->fontMetrics(), eFileName->width() - 4));
    });
    connect(rePhotoData, &QTextEdit::textChanged, this, [this] {
        if (updating_)
            return;
        const QString text = plainText(rePhotoData);
        // The record is read as an object, a copy of its picture is given the new reference, and
        // the updated object is written back as a line. Records that do not read as a picture are
        // left as they are.
        applyToAll(ObjectKind::Photo, [this, &text](LayoutLine* r) {
            LayoutObject object = LayoutObject::read(*r);
            if (const PictureObject* p = object.as<PictureObject>()) {
                PictureObject edited = *p;
                SetEditorReference(&edited, text, fields_);
                object.update(edited);
                *r = object.line();
            }
        });
        const QSignalBlocker block(rePhotoData);
        HighlightPlaceholders(rePhotoData);
    });
    connect(btPhotoData, &QToolButton::clicked, this, [this] {
        QString location = plainText(rePhotoData);
        // Setting the text fires the textChanged handler above, which applies it to the photos and
        // colours the placeholders.
        if (EditDataImageLocation(&location, fields_.displayNames().join(QLatin1Char('\t')), this))
            rePhotoData->setPlainText(location);
    });
    // The current record decides, not the button's own flip. A "rat" value of "0" means the
    // proportions are not kept, so a click turns keeping on; with any other value it turns it off.
    // The outcome goes to all selected fixed pictures and photos.
    connect(btRatio, &QToolButton::clicked, this, [this] {
        if (updating_ || selection_.current < 0 || selection_.current >= selection_.records.size())
            return;
        // A click turns the current object's setting over.
        const bool keep = selection_.records[selection_.current].value(QStringLiteral("rat")) == QLatin1String("0");
        btRatio->setChecked(keep);
        applyToKinds({ ObjectKind::FixedPicture, ObjectKind::Photo }, [keep](LayoutLine* r) { SetKeepRatio(r, keep); });
    });
    connect(cbTransparentColor, &QComboBox::activated, this, [this](int item) {
        QString hex;
        // Only the choosing entry needs a colour; for the others hex stays unset. If the tool tip
        // holds no readable colour, the choice starts from kNoColour.
        if (item == kTransparencyChoose)
            hex = ComboColourHex(cbTransparentColor, ColourOfHex(cbTransparentColor->toolTip()).value_or(kNoColour));
        transparencyChanged([item, hex](LayoutLine* r) { return SetTransparencyItem(r, item, hex); });
    });
    connect(btTransparentMagic, &QToolButton::clicked, this, [this] {
        if (selection_.current < 0 || selection_.current >= selection_.records.size())
            return;
        // The edge search counts as on when the record has a "tpf" key, so the click reverses
        // that. The spin box supplies the width that goes with it.
        const bool down = !selection_.records[selection_.current].has(QStringLiteral("tpf"));
        btTransparentMagic->setChecked(down);
        transparencyChanged([this, down](LayoutLine* r) { return SetMagicEdge(r, down, udTransparentFeather->value()); });
    });
    // Also fires when fillTransparency sets the value, and is then stopped by updating_ in
    // transparencyChanged.
    connect(udTransparentFeather, &QSpinBox::valueChanged, this, [this](int value) {
        transparencyChanged([this, value](LayoutLine* r) { return SetMagicEdge(r, btTransparentMagic->isChecked(), value); });
    });
    connect(btTolerance, &QToolButton::clicked, this, [this] {
        std::optional<int> value;
        if (Seam<ToleranceSlider>()) {
            value = Seam<ToleranceSlider>()(btTolerance, tolerance_);
        } else {
            QMenu popup(this);
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 255);
            slider->setTickInterval(16);
            slider->setTickPosition(QSlider::TicksBelow);
            slider->setValue(tolerance_);
            slider->setMinimumWidth(200);
            auto* action = new QWidgetAction(&popup);
            action->setDefaultWidget(slider);
            popup.addAction(action);
            // While the slider moves only the label follows. The record is changed once, after the
            // popup has closed, so the picture is not worked out anew at every step.
            connect(slider, &QSlider::valueChanged, this, [this](int v) {
                laTolerance->setText(Translate(QStringLiteral("Tolerance"), QStringLiteral("Tolerans")) + QStringLiteral(": %1").arg(v));
            });
            // Moves the popup left so that its 200-pixel slider ends about where the button does.
            // For a button 30 pixels wide the x offset is 30 - 200 = -170.
            popup.exec(btTolerance->mapToGlobal(QPoint(btTolerance->width() - 200, btTolerance->height())));
            // exec returns when the popup closes, however that happens, so the slider's last
            // position is what counts. Only the replaceable slider function can answer with no
            // value.
            value = slider->value();
        }
        if (!value)
            return;
        const int v = *value;
        transparencyChanged([v](LayoutLine* r) { return SetTolerance(r, v); });
    });
    connect(btImageFX, &QToolButton::clicked, this, [this] {
        // With the line effect already on, the click goes straight to that effect's settings
        // instead of the menu.
        if (effect_ == kEffectLines) {
            transparencyChanged([this](LayoutLine* r) { return EditLineEffect(r, this); });
            return;
        }
        pmImageFX->exec(btImageFX->mapToGlobal(QPoint(0, btImageFX->height())));
    });
}

// Carries the edits of transparency, edge, tolerance and effect, which touch the current fixed
// picture or photo alone and make no undo step. change edits a copy and returns false to refuse,
// for example after a cancelled dialog.
void PropertyNotebook::transparencyChanged(const std::function<bool(LayoutLine*)>& change)
{
    if (updating_ || selection_.current < 0 || selection_.current >= selection_.records.size())
        return;
    QList<LayoutLine> records = selection_.records;
    LayoutLine copy = records[selection_.current];
    const ObjectKind kind = ObjectKindOfTyp(copy.typ());
    if (kind != ObjectKind::FixedPicture && kind != ObjectKind::Photo)
        return;
    // A refused change and one that leaves the record equal are both dropped, so the picture is
    // not processed again for nothing. Otherwise the new record goes out first, and the request to
    // redo the effects follows.
    if (change(&copy) && !(copy == records[selection_.current])) {
        records[selection_.current] = copy;
        selection_.records = records;
        emit recordsChanged(records, false, ChangeEffect());
        emit imageEffectsWanted(selection_.current);
    }
    // Runs even when nothing changed, because the clicked control has already altered its own
    // look. Refilling sets it back to what the record says.
    updating_ = true;
    fillTransparency();
    updating_ = false;
}

// Shows the current record's transparency settings. It must be called with updating_ raised, as
// fill and transparencyChanged do, because setting the spin box sends valueChanged.
void PropertyNotebook::fillTransparency()
{
    if (selection_.current < 0 || selection_.current >= selection_.records.size())
        return;
    ImagePageState state;
    FillTransparency(selection_.records[selection_.current], &state);
    // The keypad items show the picture's colour at their corner.
    const int keypad[4] = { 1, 7, 9, 3 };
    // The numbers are places on a numeric keypad: 1 is bottom left, 7 top left, 9 top right and 3
    // bottom right. Number 9 is not left but is top, so its square is painted at x 6, y 0 of the
    // 12-pixel icon.
    for (int i = 0; i < 4; ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(QColor(0xC0, 0xC0, 0xC0));
        QPainter p(&swatch);
        const int colour = selection_.currentPicture.isNull() ? kNoColour : PixelAtPosition(keypad[i], selection_.currentPicture);
        // Splits the number with red in the low byte, so 0x0000FF is pure red. White stands in
        // when there is no picture or no colour at that corner.
        const QColor shown = colour == kNoColour ? QColor(Qt::white) : QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        const bool left = keypad[i] == 1 || keypad[i] == 7;
        const bool top = keypad[i] == 7 || keypad[i] == 9;
        p.fillRect(QRect(left ? 0 : 6, top ? 0 : 6, 6, 6), shown);
        p.setPen(Qt::black);
        p.drawRect(0, 0, 11, 11);
        cbTransparentColor->setItemIcon(1 + i, QIcon(swatch));
    }
    cbTransparentColor->setToolTip(state.customColour);
    RefreshCustomSwatch(cbTransparentColor);
    // Does not send activated, so no colour choice starts from here.
    cbTransparentColor->setCurrentIndex(state.transparencyItem);
    btTransparentMagic->setEnabled(state.magicEnabled);
    btTransparentMagic->setChecked(state.magicDown);
    udTransparentFeather->setEnabled(state.magicDown);
    udTransparentFeather->setValue(state.feather);
    btTolerance->setEnabled(state.toleranceEnabled);
    laTolerance->setEnabled(state.toleranceEnabled);
    // tolerance_ and effect_ mirror the current record for the handlers, as the slider's starting
    // value and to decide what a click on the effect button opens.
    tolerance_ = state.tolerance;
    laTolerance->setText(Translate(QStringLiteral("Tolerance"), QStringLiteral("Tolerans")) + QStringLiteral(": %1").arg(state.tolerance));
    effect_ = state.effect;
    btImageFX->setText(effect_ == kEffectGray ? QStringLiteral("Gråskala") : effect_ == kEffectLines ? QStringLiteral("Linjer") : QStringLiteral("(Ingenting)"));
}

// The selecting waits until the event loop runs again, because the mouse click that gave the focus
// would otherwise place the cursor afterwards and clear the selection. The event itself is passed
// on, never swallowed.
bool PropertyNotebook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && (watched == edCombo || watched == reBarData))
        QTimer::singleShot(0, static_cast<QTextEdit*>(watched), &QTextEdit::selectAll);
    return QStackedWidget::eventFilter(watched, event);
}

// Gives the three data boxes a menu with the new names. The shown page is not refilled, so its
// texts and the interface page's field list follow at the next showSelection.
void PropertyNotebook::setFields(const DataFieldList& fields)
{
    fields_ = fields;
    const QString list = fields.displayNames().join(QLatin1Char('\t'));
    for (QTextEdit* box : { edCombo, reBarData, rePhotoData })
        AttachFieldMenu(box, list);
}

// --- filling -----------------------------------------------------------------

void PropertyNotebook::fill()
{
    // Sets the controls of the chosen page from the stored records. It relies on showSelection
    // having raised updating_, and it changes no record itself.
    const QList<LayoutLine>& records = selection_.records;
    QList<LayoutLine> ordered = records;
    // Puts the current object first for the display values, as the image page reads the first
    // record directly. With C current, the list A, B, C becomes C, A, B. selection_.records keeps
    // its order, so indexes sent in signals stay right.
    if (selection_.current > 0 && selection_.current < ordered.size())
        ordered.move(selection_.current, 0);
    // Controls that hold a value of one object, such as its text, are enabled only when a single
    // object is selected.
    const bool single = records.size() == 1;
    switch (page_) {
    case PropertyPage::Text: {
        const TextPageState s = TextPageStateOf(ordered, fields_);
        cbFontName->setCurrentText(s.fontName);
        cbFontSize->setCurrentText(s.fontSize);
        showState(toBold, s.bold);
        showState(toItalic, s.italic);
        showState(toJustifyLeft, s.alignLeft);
        showState(toJustifyCenter, s.alignCenter);
        showState(toJustifyRight, s.alignRight);
        setPlaceholderText(edCombo, s.text);
        edCombo->setEnabled(single);
        edExtraSpace->setText(QString::number(s.extraSpace));
        edExtraSpace->setEnabled(single);
        break;
    }
    case PropertyPage::Shape: {
        const ShapePageState s = ShapePageStateOf(ordered);
        seShapeLine->setText(s.lineWidth);
        seShapeLine->setEnabled(single);
        SelectColourItem(cbShapeBrushColor, s.fill);
        SelectColourItem(cbShapePenColor, s.pen);
        // The leading figure shows as On even if it is also listed as mixed; the other figures in
        // use among the selected shapes get the dashed border.
        for (int i = 0; i < figureButtons_.size(); ++i)
            showState(figureButtons_[i], i == s.figure ? TriState::On : s.mixedFigures.contains(i) ? TriState::Mixed : TriState::Off);
        break;
    }
    case PropertyPage::Card: {
        const CardObjectPageState s = CardObjectPageStateOf(ordered);
        cbCardType->setCurrentIndex(s.sizeIndex);
        cbCardType->setEnabled(single);
        // When the sides differ, the back button shows as pressed and the front button as mixed.
        // Otherwise just one of the two is on.
        showState(btCardBak, s.back == TriState::Off ? TriState::Off : TriState::On);
        showState(btCardFram, s.back == TriState::On ? TriState::Off : s.back == TriState::Mixed ? TriState::Mixed : TriState::On);
        for (QToolButton* b : directionButtons_) {
            showState(b, b->property("angle").toInt() == s.angle ? TriState::On : TriState::Off);
            b->setEnabled(single);
        }
        break;
    }
    case PropertyPage::Barcode: {
        // The types are read back from the box, so the index that comes out counts in exactly the
        // entries shown, whatever setBarcodeTypes was given.
        QStringList types;
        for (int i = 0; i < cbBarType->count(); ++i)
            types.append(cbBarType->itemText(i));
        const BarcodePageState s = BarcodePageStateOf(ordered, types, fields_);
        cbBarType->setCurrentIndex(s.typeIndex);
        cbBarType->setEnabled(single);
        setPlaceholderText(reBarData, s.data);
        reBarData->setEnabled(single);
        edBarTestData->setText(s.testData);
        edBarTestData->setEnabled(single);
        dataMatrixAction_->setVisible(s.dataMatrixPanel);
        lineBreakAction_->setVisible(s.lineBreakPanel);
        cbBarCodeDatamatrixType->setCurrentIndex(s.matrixType);
        cbBarCodeDatamatrixSize->setCurrentIndex(s.matrixSize);
        cbBarLineBreak->setCurrentIndex(s.lineBreak);
        checkAction_->setVisible(s.checkVisible);
        checkTypeAction_->setVisible(s.checkVisible);
        showState(ckBarCheck, s.check);
        cbBarCheckType->setCurrentIndex(s.checkType);
        cbBarCheckType->setEnabled(s.checkTypeEnabled);
        break;
    }
    case PropertyPage::Interface: {
        const InterfacePageState s = InterfacePageStateOf(ordered);
        cbIFFontName->setCurrentText(s.fontName);
        cbIFFontSize->setCurrentText(s.fontSize);
        showState(btIFBold, s.bold);
        showState(btIFItalic, s.italic);
        // Rebuilt at each fill, so names from a later setFields appear. Clearing and adding change
        // the box's text several times on the way, and updating_ keeps those steps out of the
        // records; the real field is set last.
        cbIFDatafield->clear();
        QStringList names = fields_.displayNames();
        names.sort(Qt::CaseInsensitive);
        cbIFDatafield->addItems(names);
        cbIFDatafield->setCurrentText(s.field);
        ckIFLabel->setChecked(s.captionLine);
        ckIFFreeHeight->setChecked(s.freeHeight);
        edIFFixedText->setText(s.fixedText);
        for (QWidget* w : { static_cast<QWidget*>(cbIFDatafield), static_cast<QWidget*>(ckIFLabel), static_cast<QWidget*>(edIFFixedText) })
            w->setEnabled(single);
        break;
    }
    case PropertyPage::Image: {
        // Holds the photo's data reference in the form the editor shows. It stays empty for a
        // fixed picture.
        QString shown;
        if (!ordered.isEmpty()) {
            const LayoutObject first = LayoutObject::read(ordered.first());
            if (const PictureObject* p = first.as<PictureObject>(); p && p->photo)
                shown = EditorReferenceOf(*p, fields_);
        }
        const ImagePageState s = ImagePageStateOf(ordered, shown);
        nbImage->setCurrentIndex(s.photo ? 1 : 0);
        // Icon 0 gives "Foto", 1 "Signatur" and 2 "Databild". Using value() makes a number outside
        // that range an empty label instead of a failed index.
        nbTypImage->setText(s.photo ? QStringList { QStringLiteral("Foto"), QStringLiteral("Signatur"), QStringLiteral("Databild") }.value(s.kindIcon)
                                    : QStringLiteral("Fast bild"));
        setPlaceholderText(rePhotoData, s.data);
        rePhotoData->setEnabled(s.dataEnabled);
        btPhotoData->setEnabled(s.dataEnabled);
        btPhotoAdjust->setProperty("picture", s.placement);
        btPhotoAdjust->setText(PlacementOfPicture(s.placement));
        // The tool tip takes the full path only when the file can be chosen, while the box shows
        // the shortened path whenever there is one.
        eFileName->setToolTip(s.fileEnabled ? s.file : QString());
        eFileName->setText(s.file.isEmpty() ? QString() : ShortenPath(s.file, eFileName->fontMetrics(), eFileName->width() - 4));
        eFileName->setEnabled(s.fileEnabled);
        btRatio->setEnabled(s.ratioEnabled);
        btRatio->setChecked(s.keepRatio);
        cbTransparentColor->setEnabled(s.effectsEnabled);
        btImageFX->setEnabled(s.effectsEnabled);
        // Comes after the general enabling, and sets the edge, feather and tolerance controls by
        // their own rules from the current record.
        fillTransparency();
        break;
    }
    case PropertyPage::Nada:
        break;
    }
}
