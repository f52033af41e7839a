/*
 * Builds the layout designer's window and ties its widgets to a design controller that holds the
 * document, selection, current tool and undo history. Button, menu and field handlers call the
 * controller and then refresh(), which redraws the card and reads command states, undo captions,
 * position texts and the tool back from it. The controller calls the other way through the hooks,
 * while property pages, layout dialogs, text editing and the clipboard are passed to
 * DesignerParts. The bars have to be built before an update runs, because the updates use the
 * buttons unchecked. The design area stays hidden until a layout is opened or created, and that
 * hidden state decides which commands are enabled.
 */
#include "editor/ui/designerwindow.h"

#include "editor/designkinds.h"
#include "editor/ui/designcanvas.h"
#include "editor/ui/designerparts.h"
#include "editor/ui/objectlistdialog.h"
#include "editor/ui/ruler.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "layout/layoutfile.h"
#include "layout/layoutsheets.h"
#include "layout/objectediting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The window constructed last. The destructor clears it only when it still points at the window
// being destroyed, so closing an older window leaves a newer one registered.
DesignerWindow* theDesigner = nullptr;

// One tool button. Tag and variant together identify it, because three buttons share PhotoTool and
// differ only in variant; -1 marks a tool without variants.
struct ToolSpec {
    const char* name;
    const char16_t* caption;
    int tag;
    int variant;
};

// Buttons appear in this order. The select tool has to stay first, since buildToolBar() checks the
// first button as the starting tool.
const ToolSpec kTools[] = {
    { "ToolButton1", u"Markera", SelectTool, -1 },
    { "tbFixedText", u"Fast text", TextTool, -1 },
    { "tbDataText", u"Data text", DataTextTool, -1 },
    { "tbBarcode", u"Streckkod", BarcodeTool, -1 },
    { "tbShape", u"Figur", ShapeTool, -1 },
    { "tbFixedPicture", u"Fast bild", FixedPictureTool, -1 },
    { "tbVariablePicture", u"Variabel bild", PhotoTool, 2 },
    { "tbPhoto", u"Foto", PhotoTool, 0 },
    { "tbSignature", u"Signatur", PhotoTool, 1 },
    { "tbCardObject", u"Kortobjekt", CardObjectTool, -1 },
    { "tbListObject", u"Listobjekt", ListObjectTool, -1 },
    { "tbDataField", u"Data fält", DataFieldTool, -1 },
};

// One entry of the align menu; the code goes to the controller's alignSelection() and is
// remembered for the align button.
struct AlignSpec {
    const char16_t* caption;
    int code;
};

const AlignSpec kAlign[] = {
    { u"Justera vänster", AlignLeft },
    { u"Justera höger", AlignRight },
    { u"Justera överkant", AlignTop },
    { u"Justera underkant", AlignBottom },
    { u"Centrera horisontellt", CentreHorizontally },
    { u"Centera vertikalt", CentreVertically },
    { u"Samma bredd", SameWidth },
    { u"Samma höjd", SameHeight },
    { u"Samma storlek", SameSize },
    { u"Jämnt avstånd överkant", SpaceTops },
    { u"Jämnt avstånd vänsterkant", SpaceLefts },
    { u"Kant i kant överkant", EdgeToEdgeTop },
    { u"Kant i kant vänsterkant", EdgeToEdgeLeft },
    { u"Justera textobjekt i underkant", AlignTextBottoms },
};

// Makes a text-only button that the bar places and owns. The caption doubles as the tool tip; for
// undo and redo, updateUndoCommands() later replaces that tip with the step's own caption.
QToolButton* commandButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

DesignKind kindOfFile(const QString& fileName)
{
    return DesignKindOfFile(fileName);
}

} // namespace

DesignerWindow* DesignerWindow::current()
{
    return theDesigner;
}

// Order matters here: the outer layout must exist before buildTopBar() inserts a row into it, the
// canvas before the hooks and connections that use it, and both bars before the first updates. The
// parts come last and receive a window whose bars, pages and hooks are in place.
DesignerWindow::DesignerWindow(const QString& programFolder, const DesignerSettings& settings, QWidget* parent)
    : QDialog(parent)
    , programFolder_(programFolder)
    , settings_(settings)
{
    theDesigner = this;
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Vilmaro Layout"));
    controller_.setGrid(settings.gridX, settings.gridY);
    controller_.setDirectMove(settings.moveDirect);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(2);
    topBar_ = new QToolBar(this);
    topBar_->setObjectName(QStringLiteral("tbTop"));
    outer->addWidget(topBar_);
    propertyPages_ = new QStackedWidget(this);
    propertyPages_->setObjectName(QStringLiteral("nbObjVal"));
    // An empty page, so the stack has something to show before any property page is added; the
    // first page added becomes the current one.
    auto* nada = new QWidget(propertyPages_);
    nada->setObjectName(QStringLiteral("Nada"));
    propertyPages_->addWidget(nada);
    outer->addWidget(propertyPages_);

    auto* middle = new QHBoxLayout;
    tools_ = new QToolBar(this);
    tools_->setObjectName(QStringLiteral("tbTools"));
    tools_->setOrientation(Qt::Vertical);
    middle->addWidget(tools_);

    auto* work = new QGridLayout;
    work->setSpacing(0);
    // Each ruler sits inside a plain holder widget. The grid layout places the holder, which
    // leaves updateRulers() free to shift the ruler within it, and the holder clips what sticks
    // out.
    rulerTop_ = new QWidget(this);
    rulerTop_->setFixedHeight(24);
    rulerLeft_ = new QWidget(this);
    rulerLeft_->setFixedWidth(24);
    topRuler_ = new Ruler(rulerTop_);
    topRuler_->setObjectName(QStringLiteral("Linjalx2"));
    topRuler_->setSide(Ruler::Top);
    leftRuler_ = new Ruler(rulerLeft_);
    leftRuler_->setObjectName(QStringLiteral("Linjalx1"));
    leftRuler_->setSide(Ruler::Left);
    scrollBox_ = new QScrollArea(this);
    scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
    scrollBox_->setBackgroundRole(QPalette::Dark);
    canvas_ = new DesignCanvas(&controller_);
    // The card holds the focus while it is worked on, so the keys reach the designer.
    canvas_->setFocusPolicy(Qt::StrongFocus);
    // The canvas is created without a parent; the scroll area takes ownership of it here.
    scrollBox_->setWidget(canvas_);
    // The canvas keeps the size that updateSize() gives it instead of being stretched to the
    // viewport, so scroll bars appear when the zoomed card is larger.
    scrollBox_->setWidgetResizable(false);
    // Presses beside the card land on the viewport and not on the canvas, and eventFilter() picks
    // them up from there.
    scrollBox_->viewport()->installEventFilter(this);
    work->addWidget(rulerTop_, 0, 1);
    work->addWidget(rulerLeft_, 1, 0);
    work->addWidget(scrollBox_, 1, 1);
    middle->addLayout(work, 1);
    outer->addLayout(middle, 1);

    dialogPanel_ = new QWidget(this);
    dialogPanel_->setObjectName(QStringLiteral("paDialog"));
    auto* panel = new QHBoxLayout(dialogPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    status_ = new QStatusBar(dialogPanel_);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);
    panel->addWidget(status_, 1);
    okButton_ = new QPushButton(QStringLiteral("OK"), dialogPanel_);
    okButton_->setObjectName(QStringLiteral("btOK"));
    cancelButton_
        = new QPushButton(Translate(QStringLiteral("Cancel"), QStringLiteral("Avbryt")), dialogPanel_);
    cancelButton_->setObjectName(QStringLiteral("btCancel"));
    // Push buttons in a dialog are auto-default, so Return in a position field would otherwise
    // press OK and close the window instead of just finishing the edit.
    okButton_->setAutoDefault(false);
    cancelButton_->setAutoDefault(false);
    panel->addWidget(okButton_);
    panel->addWidget(cancelButton_);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    outer->addWidget(dialogPanel_);
    // OK and Cancel appear only after setHosted(true); hosted() reads this same hidden state.
    dialogPanel_->hide();

    buildToolBar();
    buildTopBar();
    installHooks();
    connect(scrollBox_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DesignerWindow::updateRulers);
    connect(scrollBox_->verticalScrollBar(), &QScrollBar::valueChanged, this, &DesignerWindow::updateRulers);
    connect(canvas_, &DesignCanvas::changed, this, &DesignerWindow::refresh);
    connect(canvas_, &DesignCanvas::mouseMoved, this, [this](QPoint card) {
        topRuler_->setMouseMark(card.x());
        leftRuler_->setMouseMark(card.y());
    });

    // Keys reach the window first, wherever the focus is.
    qApp->installEventFilter(this);
    // Hidden before the first updates on purpose: designAreaShown() looks at the scroll box, so
    // updateToolButtons() now disables the commands that need a layout.
    scrollBox_->hide();
    rulerTop_->hide();
    rulerLeft_->hide();
    updateToolButtons();
    updateEditCommands();
    updateUndoCommands();

    loadDataFieldFile();
    parts_ = std::make_unique<DesignerParts>();
    parts_->install(*this);
    // Wide enough for the widest property page, so no page hides a control.
    resize(std::max(1040, propertyPages_->sizeHint().width() + 16), 680);
}

// The filter comes off first, so that no key event enters eventFilter() while the members it uses
// are being destroyed. The selection is cleared while the controller still exists.
DesignerWindow::~DesignerWindow()
{
    qApp->removeEventFilter(this);
    ClearSelection(controller_.selection());
    if (theDesigner == this)
        theDesigner = nullptr;
}

void DesignerWindow::buildToolBar()
{
    for (const ToolSpec& spec : kTools) {
        auto* b = new QToolButton(tools_);
        b->setObjectName(QLatin1String(spec.name));
        b->setText(QString::fromUtf16(spec.caption));
        b->setToolTip(b->text());
        b->setCheckable(true);
        // Buttons with the same parent exclude each other, so refresh() only has to check the
        // right one and the previous one is released.
        b->setAutoExclusive(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Tag and variant are kept as properties so that refresh() and updateToolButtons() can
        // match a button without going back to the table.
        b->setProperty("tag", spec.tag);
        b->setProperty("variant", spec.variant);
        // A tool bar shows and hides its widgets through their actions.
        b->setProperty("action", QVariant::fromValue(static_cast<QObject*>(tools_->addWidget(b))));
        toolButtons_.append(b);
        // clicked comes from the user and not from setChecked(), so refresh() can check a button
        // without choosing the tool again.
        connect(b, &QToolButton::clicked, this, [this, spec] { chooseTool(spec.tag, spec.variant); });
    }
    toolButtons_.first()->setChecked(true);
}

void DesignerWindow::buildTopBar()
{
    layoutPropertiesButton_ = commandButton(topBar_, "tLayoutProperties", QStringLiteral("Layoutegenskaper"));
    connect(layoutPropertiesButton_, &QToolButton::clicked, this, &DesignerWindow::layoutProperties);
    encodingButton_ = commandButton(topBar_, "btMag", QStringLiteral("Kodning"));
    connect(encodingButton_, &QToolButton::clicked, this, &DesignerWindow::editEncoding);
    objectListButton_ = commandButton(topBar_, "btObjectList", QStringLiteral("Objektlista"));
    connect(objectListButton_, &QToolButton::clicked, this, &DesignerWindow::objectList);
    topBar_->addSeparator();
    undoButton_ = commandButton(topBar_, "btUndo", QStringLiteral("Ångra"));
    connect(undoButton_, &QToolButton::clicked, this, [this] {
        controller_.undo();
        refresh();
    });
    redoButton_ = commandButton(topBar_, "btRedo", QStringLiteral("Gör om"));
    connect(redoButton_, &QToolButton::clicked, this, [this] {
        controller_.redo();
        refresh();
    });
    topBar_->addSeparator();
    zoomButton_ = commandButton(topBar_, "SpeedButton4", QStringLiteral("Zoom"));
    zoomMenu_ = new QMenu(zoomButton_);
    for (int percent : { 50, 100, 200, 400 }) {
        // setZoom() finds the entry to tick by comparing this text, so the two formats must stay
        // the same.
        QAction* a = zoomMenu_->addAction(QStringLiteral("%1 %").arg(percent));
        // The percentage followed by a 1: 50 gives N501 and 400 gives N4001.
        a->setObjectName(QStringLiteral("N%1").arg(percent) + QStringLiteral("1"));
        a->setCheckable(true);
        a->setChecked(percent == 100);
        connect(a, &QAction::triggered, this, [this, percent] { setZoom(percent); });
    }
    connect(zoomButton_, &QToolButton::clicked, this,
        [this] { zoomMenu_->popup(zoomButton_->mapToGlobal(QPoint(0, zoomButton_->height()))); });

    alignButton_ = commandButton(topBar_, "ToolButton8", QStringLiteral("Justera"));
    // The arrow opens the menu, while the button itself repeats the alignment chosen last, held in
    // alignCode_.
    alignButton_->setPopupMode(QToolButton::MenuButtonPopup);
    alignMenu_ = new QMenu(alignButton_);
    for (const AlignSpec& spec : kAlign) {
        QAction* a = alignMenu_->addAction(QString::fromUtf16(spec.caption));
        const int code = spec.code;
        connect(a, &QAction::triggered, this, [this, code] {
            alignCode_ = code;
            controller_.alignSelection(code);
            refresh();
        });
    }
    alignMenu_->addSeparator();
    QAction* group = alignMenu_->addAction(QStringLiteral("Gruppera"));
    QAction* ungroup = alignMenu_->addAction(QStringLiteral("Ta bort gruppering"));
    groupActions_ = { group, ungroup };
    connect(group, &QAction::triggered, this, [this] {
        // 1 groups the selected objects; the ungroup entry passes 0.
        controller_.groupSelection(1);
        refresh();
    });
    connect(ungroup, &QAction::triggered, this, [this] {
        controller_.groupSelection(0);
        refresh();
    });
    alignButton_->setMenu(alignMenu_);
    connect(alignButton_, &QToolButton::clicked, this, [this] {
        controller_.alignSelection(alignCode_);
        refresh();
    });

    rotateLeft_ = commandButton(topBar_, "spRot90Left", QStringLiteral("Rotera vänster"));
    connect(rotateLeft_, &QToolButton::clicked, this, [this] {
        // A positive angle turns left and a negative one right, here and in the object menu.
        controller_.rotateSelection(90);
        refresh();
    });
    rotateRight_ = commandButton(topBar_, "spRot90Right", QStringLiteral("Rotera höger"));
    connect(rotateRight_, &QToolButton::clicked, this, [this] {
        controller_.rotateSelection(-90);
        refresh();
    });
    toBack_ = commandButton(topBar_, "shToBack", QStringLiteral("Flytta bak"));
    connect(toBack_, &QToolButton::clicked, this, [this] {
        // 1 sends back and 2 brings forward. The Shift state is read at the moment of the click
        // and handed on for the controller to interpret.
        controller_.stackSelection(1, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        refresh();
    });
    toFront_ = commandButton(topBar_, "shToFront", QStringLiteral("Flytta fram"));
    connect(toFront_, &QToolButton::clicked, this, [this] {
        controller_.stackSelection(2, QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        refresh();
    });
    notPrint_ = new QCheckBox(QStringLiteral("Skriv inte ut"), this);
    notPrint_->setObjectName(QStringLiteral("ckNotPrint"));
    // Connected to clicked, so the states that showPropertyPage() sets from the selection are not
    // written back to the objects.
    connect(notPrint_, &QCheckBox::clicked, this, [this](bool checked) {
        // A click on a mixed box moves it from partially checked to checked, so the whole
        // selection gets true. Leaving tristate then makes the next click switch between on and
        // off only.
        notPrint_->setTristate(false);
        controller_.setNotPrint(checked);
        refresh();
    });
    // The position fields on a second row, so that nothing hides in the bar's overflow.
    QToolBar* fields = new QToolBar(this);
    fields->setObjectName(QStringLiteral("tbPosition"));
    // Index 1 lies between the top bar at 0 and the property pages, which move down to 2. The cast
    // relies on the constructor having given the window a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, fields);
    const char* names[] = { "eLeft", "eTop", "eWidth", "eHeight" };
    const char* labels[] = { "X:", "Y:", "B:", "H:" };
    for (int i = 0; i < 4; ++i) {
        positionLabels_[i] = new QLabel(QLatin1String(labels[i]), fields);
        fields->addWidget(positionLabels_[i]);
        positionFields_[i] = new QLineEdit(fields);
        positionFields_[i]->setObjectName(QLatin1String(names[i]));
        positionFields_[i]->setFixedWidth(60);
        fields->addWidget(positionFields_[i]);
        // Tags run from 1 to 4 for left, top, width and height; positionFieldLeft() subtracts 1 to
        // get back to the array index.
        const int tag = i + 1;
        connect(positionFields_[i], &QLineEdit::editingFinished, this, [this, tag] { positionFieldLeft(tag); });
    }
    fields->addSeparator();
    fields->addWidget(notPrint_);

    objectMenu_ = new QMenu(this);
    objectMenu_->setObjectName(QStringLiteral("pmObject"));
    QAction* left = objectMenu_->addAction(QStringLiteral("Rotera vänster"));
    connect(left, &QAction::triggered, this, [this] {
        controller_.rotateSelection(90);
        refresh();
    });
    QAction* right = objectMenu_->addAction(QStringLiteral("Rotera höger"));
    connect(right, &QAction::triggered, this, [this] {
        controller_.rotateSelection(-90);
        refresh();
    });
    objectMenu_->addSeparator();
    // The image number is also the command code: choosing "Längst fram" calls orderCurrent(31).
    // Changing a number here changes what the entry does.
    const struct {
        const char16_t* caption;
        int image;
    } order[] = { { u"Längst fram", 31 }, { u"Längst bak", 32 }, { u"Fram ett steg", 29 }, { u"Bak ett steg", 30 } };
    for (const auto& o : order) {
        QAction* a = objectMenu_->addAction(QString::fromUtf16(o.caption));
        const int image = o.image;
        connect(a, &QAction::triggered, this, [this, image] {
            controller_.orderCurrent(image);
            refresh();
        });
    }
    QMenu* align = objectMenu_->addMenu(QStringLiteral("Justera"));
    align->setObjectName(QStringLiteral("miAlign"));
    // The submenu holds the very same actions as the align button's menu, grouping included, so
    // one enabled state and one handler serve both places.
    for (QAction* a : alignMenu_->actions())
        align->addAction(a);
}

// The controller's way back into the window. The hooks capture this, and the controller is a
// member, so they are used only as long as the window's own controller exists.
void DesignerWindow::installHooks()
{
    DesignHooks& h = controller_.hooks();
    h.showPropertyPage = [this] { showPropertyPage(); };
    h.commandsChanged = [this] {
        updateEditCommands();
        updateUndoCommands();
    };
    h.positionChanged = [this] { updatePositionFields(); };
    h.editText = [this](qint64 object) { return editText(object); };
    h.layoutProperties = [this] { layoutProperties(); };
    h.objectMenu = [this](QPoint card) {
        const EditCommandStates s = controller_.commandStates();
        // Only entries that open a submenu, such as "Justera", follow the align state; plain
        // entries keep the state they have.
        for (QAction* a : objectMenu_->actions()) {
            if (a->menu())
                a->setEnabled(s.align);
        }
        objectMenu_->popup(canvas_->mapToGlobal(card));
    };
    // The scroll bars clamp values outside their range, so the controller may ask for more than is
    // left. Their valueChanged signal then moves the rulers along.
    h.scrollBy = [this](int dx, int dy) {
        scrollBox_->horizontalScrollBar()->setValue(scrollBox_->horizontalScrollBar()->value() + dx);
        scrollBox_->verticalScrollBar()->setValue(scrollBox_->verticalScrollBar()->value() + dy);
    };
    // parts_ is read when the hook is called, not when it is set, which is why the parts may be
    // created after installHooks().
    h.copy = [this] { parts_->copy(*this); };
    h.paste = [this] { parts_->paste(*this); };
    h.pictureSize = [this](const DesignObject& object) -> QSize {
        const PictureObject* picture = object.object.as<PictureObject>();
        if (!picture)
            return QSize();
        if (picture->photo) {
            if (picture->photoKind == PhotoKind::Signature)
                return sampleSignature_.isNull() ? QSize(160, 40) : sampleSignature_.size();
            return samplePhoto_.isNull() ? QSize(120, 160) : samplePhoto_.size();
        }
        QImage image;
        image.loadFromData(FindLayoutPicture(controller_.document().source(), picture->file, programFolder_));
        return image.size();
    };
    h.doubleClickMs = QApplication::doubleClickInterval();
}

// The first of the three files that exists decides. If it fails to load, the later names are not
// tried and the controller keeps the fields it had.
void DesignerWindow::loadDataFieldFile()
{
    for (const char* name : { "Auto.cfg", "Datafld.cfg", "Datafields.cfg" }) {
        const QString file = QDir(programFolder_).filePath(QLatin1String(name));
        if (!QFileInfo(file).isFile())
            continue;
        DataFieldList fields;
        if (DataFieldList::load(file, &fields))
            controller_.fields() = fields;
        return;
    }
}

bool DesignerWindow::editText(qint64 object)
{
    return parts_->editText(*this, object);
}

// Brings the widgets in line with the controller after any command. The canvas is resized first,
// since the zoom or the document may have changed the card's size on screen.
void DesignerWindow::refresh()
{
    canvas_->updateSize();
    canvas_->update();
    updateEditCommands();
    updateUndoCommands();
    updatePositionFields();
    for (QToolButton* b : std::as_const(toolButtons_)) {
        // The tag alone is not enough for PhotoTool, which has three buttons; there the variant
        // has to match as well.
        if (b->property("tag").toInt() == controller_.tool()
            && (controller_.tool() != PhotoTool || b->property("variant").toInt() == controller_.photoVariant())) {
            b->setChecked(true);
        }
    }
}

// --- the layout ------------------------------------------------------------------------------

bool DesignerWindow::openLayout(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        MsgBox(TranslateFmt(QStringLiteral("The file %s does not exists."), QStringLiteral("Filen %s finns inte."), { fileName }),
            MB_OK | MB_ICONERROR);
        return false;
    }
    // Read into a local layout first, so a file that fails to read leaves the open document, the
    // file name and the fields as they were.
    Layout layout;
    QList<LayoutIssue> issues;
    QString error;
    if (!ReadLayoutFile(fileName, &layout, &issues, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    const DesignKind kind = kindOfFile(fileName);
    // The new document takes over the zoom in use, so the zoom menu and the rulers remain right
    // without being touched.
    controller_.setDocument(DesignDocument(layout, controller_.zoom()), kind);
    currentFile_ = fileName;
    const LayoutHeader header = layout.header();
    // A layout that names no table keeps the table from before, which saveLayout() may later write
    // into the header.
    dataTable_ = header.table.isEmpty() ? dataTable_ : header.table;
    // Fields handed over by the caller win over the layout's own table. Otherwise the table file
    // is loaded, and if there is none or it fails, the earlier fields stay.
    if (!keepCallersFields_) {
        const QString table = DataFieldTableFile(header, programFolder_);
        DataFieldList fields;
        if (!table.isEmpty() && DataFieldList::load(table, &fields))
            controller_.fields() = fields;
    }
    showDesignArea();
    refresh();
    return true;
}

// Writes a layout built from the document, with the file kind taken from the target's name. A
// failure is reported through the result and error, without a message box, so the caller has to
// show it.
bool DesignerWindow::saveLayout(const QString& fileName, QString* error)
{
    Layout layout = controller_.document().toLayout();
    layout.setFileKind(LayoutFileKindOf(fileName));
    LayoutHeader header = layout.header();
    // A missing table name is filled in only on the copy being written; the open document's header
    // is not changed. The name "VilmaroN" is left out of the file.
    if (header.table.isEmpty() && !dataTable_.isEmpty() && dataTable_ != QLatin1String("VilmaroN")) {
        header.table = dataTable_;
        layout.setHeader(header);
    }
    return WriteLayoutFile(layout, fileName, error);
}

bool DesignerWindow::newLayout(DesignKind kind)
{
    // Dropped before setDocument() replaces the document that the selection belongs to.
    ClearSelection(controller_.selection());
    LayoutHeader header = kind == DesignKind::Template ? NewTemplateHeader() : LayoutHeader();
    // Lists and label sheets start at 210 by 297 mm, an A4 page, which the properties dialog below
    // can then change.
    if (kind == DesignKind::List || kind == DesignKind::LabelSheet) {
        header.width = Length::fromMm(210);
        header.height = Length::fromMm(297);
    }
    Layout layout(header);
    // Kinds not named here are stored as card packages.
    layout.setFileKind(kind == DesignKind::Template ? LayoutFileKind::Template
            : kind == DesignKind::List             ? LayoutFileKind::List
            : kind == DesignKind::LabelSheet       ? LayoutFileKind::LabelSheet
            : kind == DesignKind::Interface        ? LayoutFileKind::Interface
                                                   : LayoutFileKind::CardPackage);
    // The document is replaced before the dialog opens, because the dialog works on the window's
    // current document. After Cancel the new empty document therefore remains, with no file name,
    // and the function returns false.
    controller_.setDocument(DesignDocument(layout, controller_.zoom()), kind);
    currentFile_.clear();
    if (kind != DesignKind::Template) {
        // The properties dialog of the new layout decides its size; Cancel
        // leaves the layout unstarted.
        if (!parts_->layoutProperties(*this, true))
            return false;
    }
    started_ = true;
    showDesignArea();
    refresh();
    return true;
}

// The list comes as lines, or as the TAB record of the desk's layout fields.
void DesignerWindow::setDataFields(const QString& fieldList, const QString& extraFieldNames, const QString& openFile)
{
    // The pair \r\n stands first so that it counts as one break, and empty parts are dropped:
    // "Name\r\nAge\tCity" gives Name, Age and City.
    const QStringList lines = fieldList.split(QRegularExpression(QStringLiteral("\r\n|\n|\r|\t")), Qt::SkipEmptyParts);
    controller_.fields() = DataFieldList(lines);
    // A non-empty list is protected from being replaced in openLayout(); an empty one lets the
    // layout's own table decide again.
    keepCallersFields_ = !lines.isEmpty();
    if (!extraFieldNames.isEmpty()) {
        QString layoutText;
        Layout layout;
        // The layout text is optional help for the extra names. If the file cannot be read the
        // text stays empty, and no error is asked for.
        if (!openFile.isEmpty() && ReadLayoutFile(openFile, &layout, nullptr, nullptr))
            layoutText = layout.toText();
        controller_.fields().applyExtraFieldNames(extraFieldNames, layoutText);
    }
}

// A null image leaves the earlier sample in place, so either picture can be replaced on its own.
void DesignerWindow::setSamplePictures(const QImage& photo, const QImage& signature)
{
    if (photo.width() > 0)
        samplePhoto_ = photo;
    if (signature.width() > 0)
        sampleSignature_ = signature;
}

void DesignerWindow::setHosted(bool hosted)
{
    dialogPanel_->setVisible(hosted);
}

bool DesignerWindow::hosted() const
{
    // isHidden() and not isVisible(), because a child counts as invisible until the window itself
    // is shown, and this must answer correctly before that.
    return !dialogPanel_->isHidden();
}

// The focus goes to the card so that keys work as designer commands from the start. The rulers are
// placed now because their offsets depend on widget positions that the layouts have set by this
// time.
void DesignerWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    canvas_->setFocus();
    updateRulers();
}

// The widgets are shown before updateToolButtons(), which asks designAreaShown() whether to enable
// the commands.
void DesignerWindow::showDesignArea()
{
    rulerTop_->show();
    rulerLeft_->show();
    scrollBox_->show();
    updateRulers();
    updateToolButtons();
}

bool DesignerWindow::designAreaShown() const
{
    return !scrollBox_->isHidden();
}

// --- commands --------------------------------------------------------------------------------

void DesignerWindow::chooseTool(int tag, int photoVariant)
{
    controller_.chooseTool(tag, photoVariant);
    // pictureChooser_, when set, takes the place of the file dialog.
    if (tag == FixedPictureTool) {
        // A fixed picture starts from its file, placed like any new object.
        const QString file = pictureChooser_ ? pictureChooser_()
                                             : QFileDialog::getOpenFileName(this, QStringLiteral("Öppna bild"), programFolder_,
                                                 QStringLiteral("Bilder (*.bmp *.jpg *.jpeg *.png *.wmf *.emf)"));
        QImage picture;
        if (!file.isEmpty() && !picture.load(file)) {
            MsgBox(Translate(QStringLiteral("Could not open"), QStringLiteral("Kunde inte öppna")) + QLatin1Char(' ') + file,
                MB_OK | MB_ICONERROR);
        }
        // Cancelling returns to the select tool silently, while a file that cannot be loaded has
        // already been reported above. Either way no tool is left waiting for a picture.
        if (file.isEmpty() || picture.isNull()) {
            controller_.chooseTool(SelectTool);
        } else {
            // The card's size goes along with the picture's pixel size, so the new object can be
            // sized in relation to the card.
            const LayoutHeader header = controller_.document().header();
            controller_.placeObject(NewFixedPicture(file, picture.size(), header.width, header.height), FixedPictureTool);
        }
    }
    refresh();
}

void DesignerWindow::setZoom(int percent)
{
    controller_.setZoom(percent);
    // The entries are checkable but not exclusive, so a click toggles its own tick. Choosing 100 %
    // twice would untick it; setting every entry anew keeps exactly the current zoom ticked.
    for (QAction* a : zoomMenu_->actions())
        a->setChecked(a->text() == QStringLiteral("%1 %").arg(percent));
    topRuler_->setZoom(percent / 100.0);
    leftRuler_->setZoom(percent / 100.0);
    updateRulers();
    refresh();
}

// Runs when the selection's properties need showing: first the property notebook, then the "Skriv
// inte ut" box, which turns partially checked when the selected objects differ.
void DesignerWindow::showPropertyPage()
{
    parts_->showPropertyPage(*this);
    const NotPrintState state = NotPrintStateOf(controller_.selection(), controller_.document());
    // Keeps the box from sending signals while its state is set from the selection and not by the
    // user.
    const QSignalBlocker block(notPrint_);
    notPrint_->setTristate(state == NotPrintState::Mixed);
    notPrint_->setCheckState(state == NotPrintState::Mixed ? Qt::PartiallyChecked
            : state == NotPrintState::Checked             ? Qt::Checked
                                                          : Qt::Unchecked);
}

void DesignerWindow::layoutProperties()
{
    // False means an existing layout, unlike newLayout(). Only an accepted dialog marks the
    // document as modified; the rulers follow because the size may have changed.
    if (parts_->layoutProperties(*this, false)) {
        controller_.setModified();
        updateRulers();
        refresh();
    }
}

void DesignerWindow::objectList()
{
    // The current object is let go before the dialog opens. The dialog works on the controller
    // directly, so the window is refreshed however it is closed.
    controller_.setCurrent(0);
    TdlgObjectList dialog(&controller_, this);
    dialog.exec();
    refresh();
}

void DesignerWindow::editEncoding()
{
    if (parts_->editEncoding(*this))
        controller_.setModified();
}

// Sets what depends on the layout kind and on whether a layout is shown. The commands are first
// enabled as a whole, and updateEditCommands() at the end narrows them to what the selection
// allows, so that call has to stay last.
void DesignerWindow::updateToolButtons()
{
    const bool shown = designAreaShown();
    for (QToolButton* b : std::as_const(toolButtons_)) {
        const int tag = b->property("tag").toInt();
        if (auto* action = qobject_cast<QAction*>(b->property("action").value<QObject*>()))
            action->setVisible(ToolShown(tag, b->property("variant").toInt(), controller_.kind()));
        // The data text button stays enabled even before a layout is shown.
        b->setEnabled(shown || tag == DataTextTool);
    }
    for (QToolButton* b : { layoutPropertiesButton_, encodingButton_, objectListButton_, zoomButton_, alignButton_,
             rotateLeft_, rotateRight_, toBack_, toFront_ }) {
        b->setEnabled(shown);
    }
    notPrint_->setEnabled(shown);
    updateEditCommands();
}

void DesignerWindow::updateEditCommands()
{
    // With no layout shown, the disabled states set by updateToolButtons() must stand, so nothing
    // is enabled from the controller here.
    if (!designAreaShown())
        return;
    const EditCommandStates s = controller_.commandStates();
    // Index 0 is group and 1 is ungroup, in the order buildTopBar() stored them.
    groupActions_[0]->setEnabled(s.group);
    groupActions_[1]->setEnabled(s.ungroup);
    alignButton_->setEnabled(s.align);
    rotateLeft_->setEnabled(s.rotate);
    rotateRight_->setEnabled(s.rotate);
    for (int i = 0; i < 4; ++i) {
        positionFields_[i]->setEnabled(s.position);
        positionLabels_[i]->setEnabled(s.position);
    }
    toBack_->setEnabled(s.stacking);
    toFront_->setEnabled(s.stacking);
    notPrint_->setEnabled(s.notPrint);
}

void DesignerWindow::updateUndoCommands()
{
    const UndoHistory& h = controller_.history();
    undoButton_->setEnabled(h.canUndo());
    redoButton_->setEnabled(h.canRedo());
    undoButton_->setToolTip(h.undoCaption());
    redoButton_->setToolTip(h.redoCaption());
}

void DesignerWindow::updatePositionFields()
{
    const QStringList texts = controller_.positionTexts();
    for (int i = 0; i < 4; ++i) {
        // A field that has the focus is left alone, so a refresh does not overwrite what is being
        // typed. With fewer than four texts the remaining fields are emptied.
        if (!positionFields_[i]->hasFocus())
            positionFields_[i]->setText(i < texts.size() ? texts[i] : QString());
    }
    // The current object's edges and middles on the rulers.
    const DesignObject* o = controller_.document().find(controller_.current());
    // An object being placed gets no marks until it is shown on the card.
    if (o && !(controller_.placing() && !controller_.placingShown())) {
        const QRect r = o->rect;
        // Near edge, middle and far edge: left 10 and width 41 give 10, 30 and 51. The far edge is
        // left plus width, because QRect::right() would be one less.
        topRuler_->setObjectMarks({ r.left(), r.left() + r.width() / 2, r.left() + r.width() });
        leftRuler_->setObjectMarks({ r.top(), r.top() + r.height() / 2, r.top() + r.height() });
    } else {
        topRuler_->setObjectMarks({});
        leftRuler_->setObjectMarks({});
        topRuler_->setMouseMark(-1);
    }
}

void DesignerWindow::updateRulers()
{
    const LayoutHeader header = controller_.document().header();
    topRuler_->setActiveLength(header.width.mm());
    leftRuler_->setActiveLength(header.height.mm());
    // The rulers' 0 at the card's edges, following the scrolling.
    const int x = scrollBox_->viewport()->x() + scrollBox_->x() - rulerTop_->x() + canvas_->x();
    // Adds up the offsets from the ruler's holder to the canvas. The canvas position turns
    // negative when scrolled, which pulls the ruler's zero along: viewport offset 1, box and
    // holder both at 24 and the canvas at -50 give -49.
    const int y = scrollBox_->viewport()->y() + scrollBox_->y() - rulerLeft_->y() + canvas_->y();
    // The ruler is made to end at its holder's right edge: at x -49 in a holder 800 wide it
    // becomes 849. The lower limit of 1 keeps the size positive when the card's edge lies beyond
    // the holder.
    topRuler_->setGeometry(x, 0, std::max(1, rulerTop_->width() - x), 24);
    leftRuler_->setGeometry(0, y, 24, std::max(1, rulerLeft_->height() - y));
}

void DesignerWindow::positionFieldLeft(int tag)
{
    QLineEdit* field = positionFields_[tag - 1];
    // editingFinished comes both on Return and when the focus leaves, even if nothing was typed.
    // Only text the user has changed reaches the controller, so tabbing through the fields changes
    // nothing.
    if (!field->isModified())
        return;
    // Cleared before the controller is called, so a second editingFinished for the same text, such
    // as when the focus leaves after Return, does nothing.
    field->setModified(false);
    controller_.setPositionField(tag, field->text());
    refresh();
}

// True when the focus is in a widget that needs the keys for itself, so that Delete or an arrow
// key edits the text and not the selected object.
bool DesignerWindow::focusInField() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != canvas_ && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus) || focus->inherits("QTextEdit")
        || focus->inherits("QPlainTextEdit") || focus->inherits("QAbstractSpinBox"));
}

// Returns whether the key was used. False lets eventFilter() pass the event on to the widget that
// has the focus.
bool DesignerWindow::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (focusInField())
        return false;
    const bool taken = controller_.keyPress(key, modifiers);
    if (taken)
        refresh();
    return taken;
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of other windows too. Requiring this
    // window to be the active modal one leaves the keys of a dialog opened above it alone.
    if (event->type() == QEvent::KeyPress && isActiveWindow() && QApplication::activeModalWidget() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An ignored key event travels up through the parent widgets and passes the filter at each
        // one; only the focus widget and the window itself are considered, so the parents in
        // between do not trigger the command again.
        if (watched == QApplication::focusWidget() || watched == this) {
            if (handleKey(key->key(), key->modifiers()))
                return true;
        }
    }
    // The press is reported to the controller but not consumed, so the scroll area still handles
    // it.
    if (watched == scrollBox_->viewport() && event->type() == QEvent::MouseButtonPress) {
        controller_.pressOutsideCard();
        refresh();
    }
    return QDialog::eventFilter(watched, event);
}
