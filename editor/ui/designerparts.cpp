/*
 * Connects the property pages, the extra menu items, the clipboard and the layout dialogs to one
 * designer window. install() builds the widgets and hooks; until then showPropertyPage does
 * nothing. Records go out to the notebook through showPropertyPage, which notes their ids in
 * shown_, and come back to recordsChanged, which pairs them with those ids by position. The dialog
 * commands edit a copy of a record, header or layout and write it back only when accepted. The
 * card's background is made on request and kept until something it depends on changes.
 */
#include "editor/ui/designerparts.h"

#include "editor/designerbackground.h"
#include "editor/propertypages.h"
#include "editor/designerclipboard.h"
#include "editor/designkinds.h"
#include "editor/editorunits.h"
#include "editor/selection.h"
#include "editor/textmetrics.h"
#include "editor/ui/designcanvas.h"
#include "editor/ui/designercommands.h"
#include "editor/ui/designerwindow.h"
#include "editor/ui/dialogparts.h"
#include "editor/ui/editordialogs.h"
#include "editor/ui/layoutpreview.h"
#include "editor/ui/layoutpropertydialogs.h"
#include "editor/ui/propertytoolbars.h"
#include "layout/layoutfile.h"
#include "layout/layoutsheets.h"
#include "layout/objectediting.h"

#include "foundation/prompt.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>

namespace {

// Rounds instead of cutting: 0.29 * 100 in double arithmetic is just under 29, and a plain cast
// would make it 28.
int zoomPercent(const DesignController& c)
{
    return int(std::lround(c.zoom() * 100));
}

// An object's record with its rectangle as the card shows it.
LayoutLine recordOf(const DesignController& c, const DesignObject& o)
{
    return WithEditorRect(o.object, o.rect, c.zoom()).line();
}

bool isTextTag(int tag)
{
    return tag == DataTextTool || tag == TextTool || tag == 101;
}

// The folder the layout's dialogs start in: the current file's, else the
// program folder's "layout" folder when there is one, else the program folder.
QString layoutFolderOf(const DesignerWindow& window)
{
    // The first two answers end in a slash, the last is passed on as the window gives it. Join
    // names with QDir::filePath, which copes with both.
    if (!window.currentFile().isEmpty())
        return QFileInfo(window.currentFile()).absolutePath() + QLatin1Char('/');
    const QDir program(window.programFolder());
    if (program.exists(QStringLiteral("layout")))
        return program.filePath(QStringLiteral("layout")) + QLatin1Char('/');
    return window.programFolder();
}

// A right click on the card that did not pan it (press and release at one
// place, no object under it) opens the card's background menu.
class BackgroundClicks : public QObject {
public:
    BackgroundClicks(QObject* parent, std::function<void(QPoint)> open)
        : QObject(parent)
        , open_(std::move(open))
    {
    }

protected:
    // The press is remembered and the release compared with it, with a little room for an unsteady
    // hand. Pressed at (50,40) and released at (51,41) the distance is 2 and the menu opens; at
    // (52,41) it is 3 and counts as a drag. The event is passed on in either case, so the canvas
    // still gets it for its own mouse handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonPress)
                pressed_ = at;
            else if (mouse->button() == Qt::RightButton && (at - pressed_).manhattanLength() <= 2)
                open_(at);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QPoint)> open_;
    // Far outside the canvas, so that a release that comes before the first press does not count
    // as a click: even (0,0) is 200 away.
    QPoint pressed_ { -100, -100 };
};

// A right-button press on an object tool selects every object of its kind
// (the selection kept); on "Markera" it empties the selection.
class ToolRightPress : public QObject {
public:
    ToolRightPress(QObject* parent, std::function<void(int tag)> press)
        : QObject(parent)
        , press_(std::move(press))
    {
    }

protected:
    // The tool's number is read from the button's "tag" property, so one filter serves all the
    // buttons. Returning true keeps the right press from the button itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            press_(watched->property("tag").toInt());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> press_;
};

} // namespace

// The selection only grows here, except for SelectTool, which empties it and leaves no current
// object (id 0).
void SelectAllOfKind(DesignController& controller, int tag)
{
    Selection& selection = controller.selection();
    if (tag == SelectTool) {
        ClearSelection(selection);
        controller.setCurrent(0);
        return;
    }
    const QList<qint64> selected = selection.objects();
    for (const DesignObject& o : controller.document().objects()) {
        if (o.tag == tag && !selected.contains(o.id))
            AddToSelection(selection, controller.document(), o.id);
    }
    // An existing current object stays current even when it is of another kind; only without one
    // does the first selected object take its place.
    if (!controller.current() && !selection.isEmpty())
        controller.setCurrent(selection.objectAt(0));
}

// An empty chooser brings back the ordinary save dialog, since both export commands test it before
// calling it.
void SetExportFileChooser(ExportFileChooser chooser)
{
    Seam<ExportFileChooser>() = std::move(chooser);
}

DesignerParts::DesignerParts()
{
    // Counts the instances made in this process, starting at 1; windowName builds on the number.
    static int made = 0;
    instance_ = ++made;
}

// The browser and the sample photo are set through free functions that know no window, so they
// would stay in force after this object is gone. The browser's are set in install, the photo in
// layoutProperties.
DesignerParts::~DesignerParts()
{
    SetLayoutBrowser({});
    SetLayoutPreviewSamplePhoto(QImage());
}

// The copying window as the clipboard names it: a number of its own among
// every designer window of every process.
QString DesignerParts::windowName(const DesignerWindow& window) const
{
    // The process id fills the digits above the last three: the second instance in process 4321 is
    // called 4321002. copy() sends the name along as the source and paste() gives it as
    // thisWindow, so both must build it in the same way.
    Q_UNUSED(window)
    return QString::number(qint64(QCoreApplication::applicationPid()) * 1000 + instance_ % 1000);
}

void DesignerParts::install(DesignerWindow& window)
{
    notebook_ = new PropertyNotebook(window.propertyPages());
    window.propertyPages()->addWidget(notebook_);
    window.propertyPages()->setCurrentWidget(notebook_);
    // The renderer draws Plessey and DataMatrix codes itself.
    notebook_->setBarcodeTypes(BarcodeTypeItems(true, true));
    // The connection lives as long as the window and the notebook, but the lambda holds this; the
    // parts must therefore not be destroyed while the window can still send signals. The same goes
    // for the menu actions below.
    QObject::connect(notebook_, &PropertyNotebook::recordsChanged, &window,
        [this, &window](const QList<LayoutLine>& records, bool undoStep, const ChangeEffect& effect) {
            recordsChanged(window, records, undoStep, effect);
        });
    QObject::connect(notebook_, &PropertyNotebook::barcodeRenderWanted, &window, [&window] { window.refresh(); });
    QObject::connect(notebook_, &PropertyNotebook::imageEffectsWanted, &window, [&window] { window.refresh(); });

    // The "..." of the template and back-side lists show the layouts as pictures.
    SetLayoutBrowser([](const QString& folder, const QString& mask, const QString& current, QWidget*) {
        // A name without an extension gets the one of the mask: "kort" with the mask "*.abc"
        // becomes "kort.abc". A name that already has a dot somewhere is left as it is.
        QString file = current;
        if (!file.isEmpty() && !file.contains(QLatin1Char('.')) && mask.startsWith(QLatin1String("*.")))
            file += mask.mid(1);
        return ShowLayoutPreview(folder, mask, file, false);
    });

    // The canvas is given a function, not a picture, so a change of zoom, header or background
    // file shows the next time it asks.
    window.canvas()->setBackground([this, &window] { return background(window); });

    auto* toolPress = new ToolRightPress(&window, [&window](int tag) {
        SelectAllOfKind(window.controller(), tag);
        window.showPropertyPage();
        window.refresh();
    });
    for (QToolButton* tool : window.toolButtons())
        tool->installEventFilter(toolPress);

    QMenu* menu = window.objectMenu();
    // The order of these appends matters: prepareObjectMenu reaches the separators by index, 1 for
    // the one above the caption item and 2 for the one above the export item.
    separators_.append(menu->addSeparator());
    move_ = menu->addAction(QStringLiteral("Flytta..."));
    move_->setObjectName(QStringLiteral("miMove"));
    QObject::connect(move_, &QAction::triggered, &window, [this, &window] { moveSelection(window); });
    separators_.append(menu->addSeparator());
    label_ = menu->addAction(QStringLiteral("Ange som ledtext..."));
    label_->setObjectName(QStringLiteral("miTextAsLabel"));
    QObject::connect(label_, &QAction::triggered, &window, [this, &window] { textAsLabel(window); });
    separators_.append(menu->addSeparator());
    export_ = menu->addAction(QStringLiteral("E&xportera fast bild..."));
    export_->setObjectName(QStringLiteral("miExportPicture"));
    QObject::connect(export_, &QAction::triggered, &window, [this, &window] {
        // The current object is looked up when the item is chosen, not when the menu is built, and
        // may be gone or of another type by then.
        const DesignObject* o = window.controller().document().find(window.controller().current());
        const PictureObject* picture = o ? o->object.as<PictureObject>() : nullptr;
        if (!picture || picture->photo)
            return;
        // QFileInfo takes a backslash for a separator only on Windows, so the separators are made
        // forward slashes first: "bilder\logga.png" proposes "logga.png" everywhere. The
        // replacement is done on a copy; the object's own file name is untouched.
        const QString proposed = QFileInfo(QString(picture->file).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
        const QString target = Seam<ExportFileChooser>()
            ? Seam<ExportFileChooser>()(proposed, &window)
            : QFileDialog::getSaveFileName(&window, QString(), QDir(layoutFolderOf(window)).filePath(proposed));
        if (!target.isEmpty())
            exportFixedPicture(window, target);
    });
    // The items depend on the selection, so they are adjusted each time the menu is about to open.
    QObject::connect(menu, &QMenu::aboutToShow, &window, [this, &window] { prepareObjectMenu(window); });

    backgroundMenu_ = new QMenu(&window);
    backgroundMenu_->setObjectName(QStringLiteral("pmBackground"));
    layoutPropertiesItem_ = backgroundMenu_->addAction(QStringLiteral("Layoutegenskaper..."));
    layoutPropertiesItem_->setObjectName(QStringLiteral("miLayoutProperties"));
    QObject::connect(
        layoutPropertiesItem_, &QAction::triggered, &window, [&window] { window.layoutProperties(); });
    exportBackground_ = backgroundMenu_->addAction(QStringLiteral("Exportera bakgrundsbild..."));
    exportBackground_->setObjectName(QStringLiteral("miExportBackground"));
    QObject::connect(exportBackground_, &QAction::triggered, &window, [this, &window] {
        const QString name = window.controller().document().header().background;
        const QString proposed = BackgroundPictureName(name);
        const QString target = Seam<ExportFileChooser>()
            ? Seam<ExportFileChooser>()(proposed, &window)
            : QFileDialog::getSaveFileName(&window, QString(), QDir(layoutFolderOf(window)).filePath(proposed));
        QString error;
        if (!target.isEmpty() && !ExportBackgroundPicture(background(window), target, &error))
            MsgBox(error, MB_OK | MB_ICONERROR);
    });
    window.canvas()->installEventFilter(new BackgroundClicks(window.canvas(), [this, &window](QPoint at) {
        const DesignController& c = window.controller();
        // Only a click on bare card opens the menu: not while the design area is hidden, on an
        // object or on a frame, where frameAt gives 0 or more.
        if (!window.designAreaShown() || c.objectAt(at) || c.frameAt(at) >= 0)
            return;
        const LayoutHeader header = c.document().header();
        // Lists and label sheets are ruled out by kind because background() draws a picture for
        // them too, and a test for a null image alone would let that drawing through. For a card
        // the picture must both be named and have loaded.
        exportBackground_->setEnabled(c.kind() != DesignKind::List && c.kind() != DesignKind::LabelSheet
            && !header.background.isEmpty() && !background(window).isNull());
        backgroundMenu_->popup(window.canvas()->mapToGlobal(at));
    }));
}

void DesignerParts::prepareObjectMenu(DesignerWindow& window)
{
    const DesignController& c = window.controller();
    const DesignObject* current = c.document().find(c.current());
    // Exactly one selected object and a current one that exists; the tests on the tag below rely
    // on this to read current without a null check.
    const bool one = c.selection().size() == 1 && current;
    // Moving works on any number of objects, so the item is greyed when nothing is selected, while
    // the two items for a single object are hidden together with their separators.
    move_->setEnabled(!c.selection().isEmpty());
    const bool text = one && current->tag == TextTool;
    const bool picture = one && current->tag == FixedPictureTool;
    label_->setVisible(text);
    separators_[1]->setVisible(text);
    export_->setVisible(picture);
    separators_[2]->setVisible(picture);
}

void DesignerParts::showPropertyPage(DesignerWindow& window)
{
    if (!notebook_)
        return;
    DesignController& c = window.controller();
    // The shown names joined by TABs serve as a fingerprint, so the notebook gets its fields again
    // only when the names or their order have changed, not at every click.
    const QString fields = c.fields().displayNames().join(QLatin1Char('\t'));
    if (fields != shownFields_) {
        shownFields_ = fields;
        notebook_->setFields(c.fields());
    }
    PropertySelection selection;
    // The ids are kept in the order in which the records are handed over. recordsChanged has only
    // this order to tell which object a returned record belongs to.
    shown_ = c.selection().objects();
    for (qint64 id : std::as_const(shown_)) {
        const DesignObject* o = c.document().find(id);
        if (!o)
            continue;
        if (id == c.current()) {
            // Taken before the append below, so the size is the index this object's record is
            // about to get.
            selection.current = int(selection.records.size());
            // Only the current object's picture is loaded. A fixed picture comes from the layout's
            // own copy or the program folder, a photo or signature from the window's samples.
            if (const PictureObject* picture = o->object.as<PictureObject>()) {
                if (!picture->photo)
                    selection.currentPicture.loadFromData(FindLayoutPicture(c.document().source(), picture->file, window.programFolder()));
                else
                    selection.currentPicture = picture->photoKind == PhotoKind::Signature ? window.sampleSignature() : window.samplePhoto();
            }
        }
        selection.records.append(recordOf(c, *o));
    }
    notebook_->showSelection(selection);
}

// A page's change: the changed records replace the objects' ones as one step
// of the history, the texts fitted to their fonts and their groups lined up.
void DesignerParts::recordsChanged(
    DesignerWindow& window, const QList<LayoutLine>& records, bool undoStep, const ChangeEffect& effect)
{
    Q_UNUSED(undoStep) // every change of the window is undone alike
    DesignController& c = window.controller();
    DesignDocument& document = c.document();
    // Records are matched to shown_ by position, so a list of another length cannot be assigned to
    // objects and is dropped whole.
    if (records.size() != shown_.size())
        return;
    bool begun = false;
    QStringList groups;
    for (int i = 0; i < records.size(); ++i) {
        // Unchanged records are passed over and the undo step is begun at the first real
        // difference, so a page that reports the same values adds nothing to the history and does
        // not mark the layout changed.
        const DesignObject* o = document.find(shown_[i]);
        if (!o || recordOf(c, *o) == records[i])
            continue;
        if (!begun) {
            c.beginUndo(UndoEdit);
            begun = true;
        }
        document.setLine(shown_[i], records[i]);
        // Looked up again after setLine, so that the measuring below reads the object with its new
        // text and font.
        o = document.find(shown_[i]);
        if (const TextObject* text = o->object.as<TextObject>()) {
            const TextMeasure measure = MeasureText(*o, c.zoom(), c.fields());
            QRect r = o->rect;
            if (effect.refit)
                r = FitLabelSize(r, text->angle, measure);
            // Widening only ever makes the box larger, and only for unrotated text without word
            // wrap: a text measuring 140 in a box of 120 is widened, one measuring 100 leaves the
            // box alone.
            if (effect.widen && text->angle == 0 && !text->wordWrap && measure.textWidth > r.width())
                r = FitLabelWidth(r, text->angle, measure);
            if (r != o->rect) {
                // The rectangle is set before the geometry is stored from it; moveSelection keeps
                // the same order.
                document.setRect(shown_[i], r);
                document.storeGeometry(shown_[i]);
            }
            const QString group = o->value(QStringLiteral("grp"));
            if (effect.regroup && !group.isEmpty() && !groups.contains(group))
                groups.append(group);
        }
    }
    if (!begun)
        return;
    // Groups are lined up after the loop, when every member has its final size, and once each
    // however many of their members changed.
    for (const QString& group : std::as_const(groups)) {
        KeepGroupTogether(c.selection(), document, group);
        LineUpGroup(c.selection(), document, group);
    }
    if (!groups.isEmpty())
        AlignTextBaselines(c.selection(), document);
    // Texts may have been resized and lined up above, so the grips are matched to the objects
    // last, still inside the undo step.
    SyncGripsToObjects(c.selection(), document);
    c.endUndo(UndoEdit);
    c.setModified();
    window.refresh();
}

bool DesignerParts::layoutProperties(DesignerWindow& window, bool newLayout)
{
    DesignController& c = window.controller();
    DesignDocument& document = c.document();
    SetLayoutPreviewSamplePhoto(window.samplePhoto());
    // The dialogs work on this copy; after a cancel the document's header and list table are as
    // before.
    Layout layout = document.toLayout();
    const QString tableBefore = layout.header().table;
    LayoutPropertiesContext context;
    context.layoutFolder = layoutFolderOf(window);
    context.programFolder = window.programFolder();
    context.targetFolder = window.currentFile().isEmpty() ? QString() : QFileInfo(window.currentFile()).absolutePath();
    context.hosted = window.hosted();
    context.brennikaMarker = QFileInfo::exists(QDir(window.programFolder()).filePath(QStringLiteral("brennikaproduktion.txt")));
    context.newLayout = newLayout;
    context.tableHint = window.tableHint();
    context.fields = c.fields().displayNames();
    bool accepted = false;
    // The settings members passed by pointer live as long as this object, so what a dialog leaves
    // in them is there when it opens next. backgroundPath_ is also the remembered file that
    // background() reads.
    switch (c.kind()) {
    case DesignKind::List:
        accepted = EditListLayoutProperties(&layout, context, &list_, &window);
        break;
    case DesignKind::LabelSheet:
        accepted = EditLabelSheetLayoutProperties(&layout, context, &sheet_, &window);
        break;
    default:
        accepted = EditCardLayoutProperties(&layout, context, &printBackground_, &backgroundPath_,
            LoadBackgroundPicture(layout.header().background, QString(), backgroundPath_), &window);
        break;
    }
    if (!accepted)
        return false;
    const LayoutHeader header = layout.header();
    document.setHeader(header);
    if (const ListTable* table = layout.listTable())
        document.setListTable(*table);
    // Another table names the fields the objects show.
    if (header.table != tableBefore) {
        // An empty table name empties the fields. When a named table has no file, or the file does
        // not load, the previous fields stay in use.
        window.setDataTable(header.table);
        DataFieldList fields;
        const QString file = DataFieldTableFile(header, window.programFolder());
        if (header.table.isEmpty())
            c.fields() = DataFieldList();
        else if (!file.isEmpty() && DataFieldList::load(file, &fields))
            c.fields() = fields;
    }
    SyncGripsToObjects(c.selection(), document);
    return true;
}

QImage DesignerParts::background(DesignerWindow& window)
{
    const DesignController& c = window.controller();
    const DesignDocument& document = c.document();
    const LayoutHeader header = document.header();
    const QSize card = document.cardSize();
    const Layout& source = document.source();
    const QString list = source.listTable() ? LayoutObject::make(*source.listTable()).line().text() : QString();
    // The key holds everything the picture is made from: kind, card size, zoom, header, list table
    // and remembered path. A 400 by 250 card at zoom 100 gives "|400x250|100|" in its middle. The
    // three texts go in through a single arg call, because with separate calls a "%7" inside a
    // header text would be taken for a place to fill. Anything new that the drawing depends on
    // must be added here, or the old picture stays.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6|%7")
                            .arg(int(c.kind()))
                            .arg(card.width())
                            .arg(card.height())
                            .arg(zoomPercent(c))
                            .arg(LayoutObject::make(header).line().text(), list, backgroundPath_);
    if (key == backgroundKey_)
        return backgroundCache_;
    // The key is stored before the picture is made, so an empty result is remembered too: a
    // background file that was not found is not looked for again until the key changes.
    backgroundKey_ = key;
    backgroundCache_ = QImage();
    if (c.kind() == DesignKind::LabelSheet && header.labelSheet) {
        backgroundCache_ = DrawLabelSheetBackground(card, LabelSheetSettingsOf(header), zoomPercent(c));
    } else if (c.kind() == DesignKind::List && source.listTable()) {
        ListLayoutSettings settings = ListSettingsOf(header, source.listTable());
        // Applied to settings built here for the drawing, not to the document's header.
        AcceptListSettings(&settings);
        backgroundCache_ = DrawListBackground(card, &settings, zoomPercent(c));
    } else if (!header.background.isEmpty()) {
        // The remembered file comes first; without one, the picture's name is looked for in the
        // folder layoutFolderOf gives.
        const QImage picture = LoadBackgroundPicture(header.background, QString(),
            backgroundPath_.isEmpty() ? QDir(layoutFolderOf(window)).filePath(BackgroundPictureName(header.background)) : backgroundPath_);
        // Stretched to cover the card exactly, without regard to proportions: an 800 by 600
        // picture on a 400 by 250 card becomes 400 by 250.
        if (!picture.isNull())
            backgroundCache_ = picture.scaled(card, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return backgroundCache_;
}

bool DesignerParts::editEncoding(DesignerWindow& window)
{
    DesignController& c = window.controller();
    LayoutHeader header = c.document().header();
    if (!EditLayoutEncoding(&header, c.fields(), &window))
        return false;
    c.document().setHeader(header);
    return true;
}

bool DesignerParts::editText(DesignerWindow& window, qint64 object)
{
    DesignController& c = window.controller();
    const DesignObject* o = c.document().find(object);
    // Fixed texts and data texts are both TextObject and both pass; other objects and unknown ids
    // give false without a dialog.
    if (!o || !o->object.as<TextObject>())
        return false;
    const LayoutLine before = recordOf(c, *o);
    LayoutLine record = before;
    // A text just made shows its whole default text selected, to be typed over.
    const QString fresh = NewLayoutObject(o->tag == DataTextTool ? ObjectKind::DataText : ObjectKind::Text).line().value(QStringLiteral("dat"));
    // Whether the text is new is judged by its content alone: it still equals the default `dat` of
    // its kind. The default is taken from a newly made object, so the two cannot drift apart.
    const bool selectAll = record.value(QStringLiteral("dat")) == fresh;
    if (!EditTextDialog(&record, c.fields(), selectAll, &window))
        return false;
    // OK without a change still returns true, but leaves no undo step and no modified mark.
    if (record == before)
        return true;
    c.beginUndo(UndoEdit);
    c.document().setLine(object, record, true);
    c.endUndo(UndoEdit);
    c.setModified();
    showPropertyPage(window);
    return true;
}

void DesignerParts::copy(DesignerWindow& window)
{
    DesignController& c = window.controller();
    const QList<qint64> selected = c.selection().objects();
    QStringList lines;
    // Walks the document instead of the selection, so the lines come in the document's object
    // order whatever order the objects were selected in.
    for (const DesignObject& o : c.document().objects()) {
        if (selected.contains(o.id))
            lines.append(recordOf(c, o).text());
    }
    // With nothing selected the clipboard keeps what it had.
    if (lines.isEmpty())
        return;
    CopyRequest request;
    request.source = windowName(window);
    request.lines = lines;
    request.layout = &c.document().source();
    request.pictureFolder = window.programFolder();
    QString error;
    if (!CopyToClipboard(request, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    // Reached only when the clipboard was filled; a failed copy leaves the paste state as it was.
    pasteState_.copied();
}

void DesignerParts::paste(DesignerWindow& window)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !PasteEnabled(ClipboardOfferOf(data)))
        return;
    DesignController& c = window.controller();
    PasteRequest request;
    request.thisWindow = windowName(window);
    request.defaultFont = DefaultTextFont(c.kind());
    request.card = c.document().cardSize();
    request.zoomPercent = zoomPercent(c);
    request.pictureFolder = pictureFolder_.path();
    QString error;
    const PasteResult result = PasteFromClipboard(data, request, &pasteState_, &error);
    // No lines and no error text means an empty or cancelled paste, which ends silently; the
    // message box is for real failures.
    if (result.lines.isEmpty()) {
        if (!error.isEmpty())
            MsgBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    // Pictures and objects go into one whole step, so a single undo takes back the entire paste.
    c.beginWholeUndo(UndoAdjust);
    // The pictures are added ahead of the objects that name them, so each is in the document by
    // the time its object is.
    for (const auto& [name, bytes] : result.pictures)
        c.document().addPicture(name, bytes);
    ClearSelection(c.selection());
    qint64 first = 0;
    for (const QString& line : result.lines) {
        const LayoutObject object = LayoutObject::read(LayoutLine::parse(line));
        // A line that does not read as an object is skipped and the rest are still pasted.
        if (!object.isValid())
            continue;
        const qint64 id = c.document().add(object, TagOfObject(object));
        AddToSelection(c.selection(), c.document(), id);
        // Id 0 stands for no object. The first object that could be read becomes the current one;
        // if none could, nothing is current.
        if (!first)
            first = id;
    }
    c.setCurrent(first);
    c.endWholeUndo(UndoAdjust);
    c.setModified();
    window.showPropertyPage();
    window.refresh();
}

void DesignerParts::moveSelection(DesignerWindow& window)
{
    DesignController& c = window.controller();
    if (c.selection().isEmpty())
        return;
    const std::optional<QPoint> distance = AskMoveSelection(zoomPercent(c), &window);
    // A cancelled dialog and a distance of (0,0) are treated alike: no undo step and no modified
    // mark.
    if (!distance || distance->isNull())
        return;
    c.beginUndo(UndoMove);
    MoveSelectionBy(c.selection(), c.document(), distance->x(), distance->y());
    // The move changes the rectangles, and this writes the new positions into the objects; both
    // belong inside the undo step.
    c.storeSelectionGeometry();
    c.endUndo(UndoMove);
    c.setModified();
    window.refresh();
}

void DesignerParts::textAsLabel(DesignerWindow& window)
{
    DesignController& c = window.controller();
    const DesignObject* o = c.document().find(c.current());
    // Accepts more than the menu item, which prepareObjectMenu shows for TextTool alone, so the
    // command can also be called for the other text tags.
    if (!o || !isTextTag(o->tag))
        return;
    LayoutLine record = recordOf(c, *o);
    if (!EditTextAsLabel(&record, c.fields(), &window))
        return;
    c.beginUndo(UndoEdit);
    c.document().setLine(o->id, record, true);
    c.endUndo(UndoEdit);
    c.setModified();
    window.refresh();
}

bool DesignerParts::exportFixedPicture(DesignerWindow& window, const QString& target)
{
    const DesignController& c = window.controller();
    const DesignObject* o = c.document().find(c.current());
    const PictureObject* picture = o ? o->object.as<PictureObject>() : nullptr;
    // A photo object stands for a picture that varies by record, so there is no fixed picture to
    // export.
    if (!picture || picture->photo)
        return false;
    // The copy the layout carries, else the file it names.
    const QByteArray stored = FindLayoutPicture(c.document().source(), picture->file, window.programFolder());
    // The stored bytes are written as they are, without decoding, so the file keeps its original
    // format whatever extension the target has. A short write counts as failure.
    if (!stored.isEmpty()) {
        QFile file(target);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(stored) == stored.size();
    }
    return ExportFixedPicture(picture->file, QString(), window.programFolder(), target);
}
