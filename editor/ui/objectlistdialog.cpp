/*
 * Shows the document's objects as rows and keeps the rows, the designer's selection and the
 * objects' locks in step. Each row carries its object's id, and the handlers look the object up by
 * that id instead of keeping pointers into the document. FillObjectList carries state from the
 * document to the rows, while SyncSelectionFromList and rowChanged carry the user's choices back
 * to the controller. filling_ is raised while code changes the rows, because the list widget sends
 * the same signals then as it does for a user's click.
 */
#include "editor/ui/objectlistdialog.h"

#include "editor/designcontroller.h"
#include "foundation/language.h"
#include "layout/objectediting.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;

// The kinds each filter entry passes: all, texts, data fields, barcodes,
// shapes, fixed pictures, photos, card objects.
const QList<QList<int>> kFilterKinds = {
    {},
    { 101, 102, 107 },
    { 131 },
    { 113 },
    { 106 },
    { 104 },
    { 105 },
    { 121 },
};

// The description is followed by the object's text in parentheses, except for tag 104, which shows
// the description alone.
QString captionOf(const DesignObject& o, const DataFieldList& fields)
{
    DescriptionContext context;
    context.fields = fields;
    QString caption = DescribeLayoutObject(o.object, context);
    if (o.tag != 104)
        caption += QStringLiteral(" (") + LayoutObjectText(o.object, fields) + QLatin1Char(')');
    return caption;
}

} // namespace

TdlgObjectList::TdlgObjectList(DesignController* controller, QWidget* parent)
    : QDialog(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("dlgObjectList"));
    setWindowTitle(QStringLiteral("Objekt Lista"));
    ui_.lvObjectList = new QListWidget(this);
    ui_.lvObjectList->setObjectName(QStringLiteral("lvObjectList"));
    ui_.lvObjectList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.lvObjectList->setToolTip(QStringLiteral("Kryssa i checkboxen för att låsa objektet"));
    auto* filter = new QGroupBox(QStringLiteral("Filter"), this);
    ui_.cbToolFilter = new QComboBox(filter);
    ui_.cbToolFilter->setObjectName(QStringLiteral("cbToolFilter"));
    ui_.cbToolFilter->addItem(QLatin1Char('{') + Translate(QStringLiteral("Show all"), QStringLiteral("Visa allt")) + QLatin1Char('}'));
    for (const char16_t* hint : { u"Fast text", u"Data fält", u"Streckkod", u"Figur", u"Fast bild", u"Foto", u"Kortobjekt" })
        ui_.cbToolFilter->addItem(QString::fromUtf16(hint));
    (new QVBoxLayout(filter))->addWidget(ui_.cbToolFilter);
    auto* orderBox = new QGroupBox(QStringLiteral("Ordning"), this);
    ui_.btUp = new QPushButton(QStringLiteral("Upp"), orderBox);
    ui_.btUp->setObjectName(QStringLiteral("btUp"));
    ui_.btDown = new QPushButton(QStringLiteral("Ner"), orderBox);
    ui_.btDown->setObjectName(QStringLiteral("btDown"));
    auto* orderLayout = new QHBoxLayout(orderBox);
    orderLayout->addWidget(ui_.btUp);
    orderLayout->addWidget(ui_.btDown);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter);
    layout->addWidget(ui_.lvObjectList, 1);
    layout->addWidget(orderBox);
    // Connected after the entries were added, so adding them starts no refill. The first fill is
    // the explicit call at the end of the constructor.
    connect(ui_.cbToolFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_)
            FillObjectList();
    });
    connect(ui_.lvObjectList, &QListWidget::itemSelectionChanged, this, &TdlgObjectList::rowsSelected);
    connect(ui_.lvObjectList, &QListWidget::itemChanged, this, &TdlgObjectList::rowChanged);
    // Makes the first selected object the current one, then writes the captions of the selected
    // rows anew from the document, where a row whose id is no longer found is skipped.
    connect(ui_.lvObjectList, &QListWidget::itemDoubleClicked, this, [this] {
        const Selection& s = controller_->selection();
        if (!s.isEmpty())
            controller_->setCurrent(s.frames[0].object);
        for (int i = 0; i < ui_.lvObjectList->count(); ++i) {
            QListWidgetItem* item = ui_.lvObjectList->item(i);
            if (const DesignObject* o = controller_->document().find(item->data(kObjectRole).toLongLong()); o && item->isSelected())
                item->setText(captionOf(*o, controller_->fields()));
        }
    });
    connect(ui_.btUp, &QPushButton::clicked, this, [this] { order(true); });
    connect(ui_.btDown, &QPushButton::clicked, this, [this] { order(false); });
    FillObjectList();
    resize(320, 420);
}

// Entry 0 has an empty kind list, so it is answered before the lookup; contains() on an empty list
// would hide everything. As an example, index 2 lets through tag 131 and nothing else.
bool TdlgObjectList::passes(int tag) const
{
    const int index = ui_.cbToolFilter->currentIndex();
    if (index <= 0 || index >= kFilterKinds.size())
        return true;
    return kFilterKinds[index].contains(tag);
}

// Rebuilds the rows under filling_, since clearing, checking and selecting them would otherwise
// run rowsSelected and rowChanged and write half-built state back to the controller.
void TdlgObjectList::FillObjectList()
{
    filling_ = true;
    ui_.lvObjectList->clear();
    for (const DesignObject& o : controller_->document().objects()) {
        if (!passes(o.tag))
            continue;
        auto* item = new QListWidgetItem(captionOf(o, controller_->fields()), ui_.lvObjectList);
        item->setData(kObjectRole, o.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check mark means locked, so it is the reverse of enabled().
        item->setCheckState(o.enabled() ? Qt::Unchecked : Qt::Checked);
        item->setSelected(IsSelected(controller_->selection(), o.id));
    }
    // Set by hand, because rowsSelected returns early while filling_ is raised.
    ui_.btUp->setEnabled(!ui_.lvObjectList->selectedItems().isEmpty());
    ui_.btDown->setEnabled(ui_.btUp->isEnabled());
    filling_ = false;
}

// Visits just the listed rows, so an object that is selected in the designer but hidden by the
// filter stays selected.
void TdlgObjectList::SyncSelectionFromList()
{
    Selection& s = controller_->selection();
    for (int i = 0; i < ui_.lvObjectList->count(); ++i) {
        QListWidgetItem* item = ui_.lvObjectList->item(i);
        const qint64 id = item->data(kObjectRole).toLongLong();
        if (item->isSelected())
            AddToSelection(s, controller_->document(), id);
        else if (IsSelected(s, id))
            RemoveFromSelection(s, id);
    }
    if (controller_->hooks().showPropertyPage)
        controller_->hooks().showPropertyPage();
}

// With no row left selected the designer's selection is kept as it was, and just the two order
// buttons go off.
void TdlgObjectList::rowsSelected()
{
    if (filling_)
        return;
    const bool any = !ui_.lvObjectList->selectedItems().isEmpty();
    if (any)
        SyncSelectionFromList();
    ui_.btUp->setEnabled(any);
    ui_.btDown->setEnabled(any);
}

// Locking writes "ena" as "0" and unlocking removes the key. The change is made on a copy of the
// object's line, which setLine then hands back to the document.
void TdlgObjectList::rowChanged(QListWidgetItem* item)
{
    if (filling_)
        return;
    const qint64 id = item->data(kObjectRole).toLongLong();
    const DesignObject* o = controller_->document().find(id);
    if (!o)
        return;
    LayoutLine line = o->object.line();
    if (item->checkState() == Qt::Checked)
        line.set(QStringLiteral("ena"), QStringLiteral("0"));
    else
        line.remove(QStringLiteral("ena"));
    controller_->document().setLine(id, line, true);
    controller_->setModified();
}

// The whole move lies between beginWholeUndo and endWholeUndo. The rows follow the document's
// order, so they are rebuilt afterwards.
void TdlgObjectList::order(bool up)
{
    controller_->beginWholeUndo();
    if (up)
        SendSelectionBackStep(controller_->selection(), controller_->document());
    else
        BringSelectionForwardStep(controller_->selection(), controller_->document());
    controller_->endWholeUndo();
    controller_->setModified();
    FillObjectList();
}

void TdlgObjectList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        // Rows go away only after deleteSelection has reported success. They are deleted under
        // filling_, since removing selected rows changes the row selection and would run
        // rowsSelected in the middle of the loop.
        if (!controller_->selection().isEmpty() && controller_->deleteSelection()) {
            const QList<QListWidgetItem*> rows = ui_.lvObjectList->selectedItems();
            filling_ = true;
            for (int i = int(rows.size()) - 1; i >= 0; --i)
                delete rows[i];
            filling_ = false;
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Enter closes the dialog here, as Escape does; QDialog's own handling could press one of the
    // push buttons instead.
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TdlgObjectList::done(int result)
{
    // Left raised after closing, so late row signals no longer reach the controller. The next
    // FillObjectList lowers it again.
    filling_ = true;
    QDialog::done(result);
}
