/*
 * Shows one placeholder panel per field in a grid and lets the user drag them into a new order.
 * setFields() splits the entries and build() makes the panels; releasing a dragged panel calls
 * rearrange(), which reads the order from where the panels lie and snaps them back to the grid.
 * The result is kept in order_, while names_ and captions_ hold the order of the last build.
 */
#include "records/ui/fieldarrangement.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/translateform.h"
#include "records/fieldgrid.h"
#include "records/ui/dialogbuttons.h"

TdlgFieldLayout::TdlgFieldLayout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgFieldLayout"));
    setWindowTitle(QStringLiteral("Inmatningsfält"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Antal kollumner"), this));
    ui_.cbFieldLayout = new QComboBox(this);
    ui_.cbFieldLayout->setObjectName(QStringLiteral("cbFieldLayout"));
    ui_.cbFieldLayout->addItems({ QStringLiteral("Automatiskt"), QStringLiteral("1 Kollumn"),
        QStringLiteral("2 Kollumner"), QStringLiteral("3 Kollumner"), QStringLiteral("4 Kollumner") });
    top->addWidget(ui_.cbFieldLayout);
    top->addStretch();
    layout->addLayout(top);
    ui_.laInfo
        = new QLabel(QStringLiteral("Ändra ordning på inmatningsfälten genom att dra dem med musen."), this);
    ui_.laInfo->setObjectName(QStringLiteral("laInfo"));
    layout->addWidget(ui_.laInfo);
    ui_.ScrollBox1 = new QScrollArea(this);
    ui_.ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ui_.ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    ui_.ScrollBox1->setWidget(content_);
    ui_.ScrollBox1->setWidgetResizable(false);
    layout->addWidget(ui_.ScrollBox1, 1);
    layout->addLayout(OkCancelRow(this, ui_.btOK, ui_.btCancel));
    // Connected after addItems(), which selects the first item of an empty box and would otherwise
    // run build() at once. rearrange() changes only panels_ and order_, so without the copying
    // below build() would bring back the order from before the drag.
    connect(ui_.cbFieldLayout, &QComboBox::currentIndexChanged, this, [this] {
        // A new column count keeps the order the user dragged.
        if (!order_.isEmpty()) {
            QStringList names, captions;
            for (int i = 0; i < TabFieldCount(order_); ++i) {
                const int at = int(names_.indexOf(TabField(i, order_)));
                names << names_.at(at);
                captions << captions_.at(at);
            }
            names_ = names;
            captions_ = captions;
        }
        build();
    });
    resize(520, 420);
    TranslateForm(this, QStringLiteral("ppDummy;laDummy"));
}

QSize TdlgFieldLayout::area() const
{
    return ui_.ScrollBox1->size();
}

int TdlgFieldLayout::columns() const
{
    return FieldGrid::ArrangementColumns(
        ui_.cbFieldLayout->currentIndex(), int(panels_.size()), area().height());
}

void TdlgFieldLayout::setFields(const QString& entries)
{
    names_.clear();
    captions_.clear();
    for (int i = 0; i < TabFieldCount(entries); ++i) {
        const QString entry = TabField(i, entries);
        // Only the first '=' splits: "a=b=c" gives the name "a" and the caption "b=c". An entry
        // without one serves as both.
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        names_ << (eq < 0 ? entry : entry.left(eq));
        captions_ << (eq < 0 ? entry : entry.mid(eq + 1));
    }
    order_ = names_.isEmpty() ? QString() : names_.join(QLatin1Char('\t'));
    build();
}

void TdlgFieldLayout::build()
{
    // Keeps rearrange() from reading panels that are only partly laid out.
    busy_ = true;
    qDeleteAll(panels_);
    panels_.clear();
    const int count = int(names_.size());
    // columns() would not do here: it counts panels_, which was just emptied.
    const int k = FieldGrid::ArrangementColumns(ui_.cbFieldLayout->currentIndex(), count, area().height());
    const int w = FieldGrid::ArrangementColumnWidth(area().width(), k);
    for (int p = 0; p < count; ++p) {
        auto* panel = new QFrame(content_);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setProperty("field", names_.at(p));
        panel->setProperty("position", p + 1);
        // Filled row by row: with k = 3, p = 4 lands in column 1 of row 1, both counted from 0.
        panel->setGeometry((p % k) * w, (p / k) * FieldGrid::kRowHeight, w, FieldGrid::kRowHeight);
        auto* label = new QLabel(captions_.at(p), panel);
        label->move(4, 4);
        auto* box = new QLineEdit(panel);
        box->setEnabled(false);
        box->setGeometry(4, 20, w - 8, box->sizeHint().height() > 22 ? 22 : box->sizeHint().height());
        label->setBuddy(box);
        for (QWidget* widget : { static_cast<QWidget*>(panel), static_cast<QWidget*>(label), static_cast<QWidget*>(box) }) {
            widget->installEventFilter(this);
            // The label and the box let the mouse through, so a press on them reaches the panel
            // and can start a drag.
            widget->setAttribute(Qt::WA_TransparentForMouseEvents, widget != panel);
        }
        panel->show();
        panels_ << panel;
    }
    // Rounded up: 7 fields in 3 columns give (7 + 2) / 3 = 3 rows. The scroll area does not resize
    // its widget, so the content must get its height here.
    const int rows = (count + k - 1) / qMax(1, k);
    content_->resize(area().width(), qMax(area().height(), rows * FieldGrid::kRowHeight));
    busy_ = false;
}

void TdlgFieldLayout::rearrange()
{
    if (busy_)
        return;
    const int k = columns();
    const int w = FieldGrid::ArrangementColumnWidth(area().width(), k);
    QList<QPoint> corners;
    for (QFrame* panel : panels_) {
        panel->resize(w, FieldGrid::kRowHeight);
        if (auto* box = panel->findChild<QLineEdit*>())
            box->resize(w - 8, box->height());
        // Collected in the order of panels_, so the numbers in the order below are indexes into
        // panels_: {2, 0, 1} puts the third panel first.
        corners << panel->pos();
    }
    const QList<int> order = FieldGrid::OrderByPosition(corners);
    QStringList names;
    QList<QFrame*> sorted;
    for (int j = 0; j < order.size(); ++j) {
        QFrame* panel = panels_.at(order.at(j));
        panel->move((j % k) * w, (j / k) * FieldGrid::kRowHeight);
        names << panel->property("field").toString();
        sorted << panel;
    }
    panels_ = sorted;
    order_ = names.join(QLatin1Char('\t'));
}

bool TdlgFieldLayout::eventFilter(QObject* watched, QEvent* event)
{
    auto* panel = qobject_cast<QFrame*>(watched);
    // A QLabel is a QFrame too, so the cast alone does not tell a label from a panel.
    if (!panel || !panels_.contains(panel))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        dragged_ = panel;
        panel->raise();
        pressPoint_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove:
        // The mouse position is relative to the panel, so moving by its distance from the press
        // point keeps the grabbed spot under the mouse: pressed at (10, 5) and now at (30, 8)
        // moves the panel by (20, 3).
        if (dragged_ == panel)
            panel->move(panel->pos() + static_cast<QMouseEvent*>(event)->position().toPoint() - pressPoint_);
        return true;
    case QEvent::MouseButtonRelease:
        if (dragged_ == panel) {
            dragged_ = nullptr;
            rearrange();
        }
        return true;
    default:
        return false;
    }
}

void TdlgFieldLayout::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!panels_.isEmpty())
        rearrange();
}

void TdlgFieldLayout::setColumnChoice(int choice)
{
    // Blocked so that the change handler does not build. Values outside 0..4 are clamped: 7
    // becomes 4.
    const QSignalBlocker blocker(ui_.cbFieldLayout);
    ui_.cbFieldLayout->setCurrentIndex(qBound(0, choice, 4));
}

int TdlgFieldLayout::columnChoice() const
{
    return ui_.cbFieldLayout->currentIndex();
}

bool EditFieldArrangement(int& columnChoice, QString& fieldList)
{
    TdlgFieldLayout dialog;
    // The choice goes in first because setFields() builds the grid with it.
    dialog.setColumnChoice(columnChoice);
    dialog.setFields(fieldList);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    columnChoice = dialog.columnChoice();
    // Only names come back: an entry "a=A" returns as "a".
    fieldList = dialog.fieldNames();
    return true;
}
