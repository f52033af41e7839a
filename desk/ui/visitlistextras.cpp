// The grid helpers and the filter boxes' edit menu of the visit list: the
// column widths as one TAB list and back, the wheel that moves the row cursor
// one row per step, and the menu of a filter box (undo, cut, copy, paste,
// delete, select all, and "&Infoga data..." with the stored values of the
// box's field).
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitgrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QWheelEvent>

#include "data/fieldlists.h"
#include "data/sqlstatement.h"
#include "foundation/ui/gendialogs.h"

namespace {

// Each wheel step becomes one press and release of Down (towards the user)
// or Up on the grid.
class GridWheel : public QObject {
public:
    GridWheel(QTableView* grid)
        : QObject(grid)
        , grid_(grid)
    {
        setObjectName(QStringLiteral("GridWheel"));
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        if (delta == 0)
            return QObject::eventFilter(watched, event);
        rest_ += delta;
        const int key = delta < 0 ? Qt::Key_Down : Qt::Key_Up;
        // Fine-grained wheels send parts of a step; a step is 120.
        int steps = qAbs(rest_) / 120;
        if (steps == 0 && qAbs(delta) >= 120)
            steps = 1;
        rest_ -= (rest_ < 0 ? -steps : steps) * 120;
        for (int i = 0; i < steps; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QCoreApplication::sendEvent(grid_, &press);
            QCoreApplication::sendEvent(grid_, &release);
        }
        wheel->accept();
        return true;
    }

private:
    QTableView* grid_;
    int rest_ = 0;
};

} // namespace

QString VisitListArea::GridWidthsText() const
{
    QString text;
    const int columns = DBGrid1->model() ? DBGrid1->model()->columnCount() : 0;
    for (int i = 0; i < columns; ++i)
        text += (DBGrid1->isColumnHidden(i) ? QStringLiteral("0") : QString::number(DBGrid1->columnWidth(i))) + u'\t';
    return text;
}

void VisitListArea::ApplyGridWidths(const QString& text)
{
    const QStringList entries = text.split(u'\t');
    const int columns = DBGrid1->model() ? DBGrid1->model()->columnCount() : 0;
    DBGrid1->setUpdatesEnabled(false);
    for (int i = 0; i < columns && i < entries.size(); ++i) {
        bool ok = false;
        const int width = entries.at(i).trimmed().toInt(&ok);
        if (!ok || width < 0)
            continue;
        if (width != 0 && DBGrid1->columnWidth(i) != width)
            DBGrid1->setColumnWidth(i, width);
        DBGrid1->setColumnHidden(i, width == 0);
    }
    DBGrid1->setUpdatesEnabled(true);
}

void VisitListArea::installGridWheelAndFilterMenus()
{
    DBGrid1->viewport()->installEventFilter(new GridWheel(DBGrid1));

    pmFilterEdit = new QMenu(area_);
    pmFilterEdit->setObjectName(QStringLiteral("pmFilterEdit"));
    const char16_t* captions[] = { u"&Ångra", u"&Klipp ut", u"K&opiera", u"K&listra in", u"&Ta bort", u"&Markera alla" };
    for (int tag = 0; tag < 6; ++tag) {
        QAction* item = pmFilterEdit->addAction(QString::fromUtf16(captions[tag]));
        item->setObjectName(QStringLiteral("MenuItem%1").arg(tag + 1));
        item->setProperty("Tag", tag);
        connect(item, &QAction::triggered, this, [this, tag] { MenuItem1Click(tag); });
    }
    pmFilterEdit->addSeparator();
    QAction* insert = pmFilterEdit->addAction(QStringLiteral("&Infoga data..."));
    insert->setObjectName(QStringLiteral("miInfoga"));
    connect(insert, &QAction::triggered, this, [this] {
        if (menuBox_)
            miInfogaClick(menuBox_);
    });
    for (QComboBox* box : filterBoxes()) {
        QLineEdit* edit = box->lineEdit();
        if (!edit)
            continue;
        edit->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QWidget::customContextMenuRequested, this, [this, box, edit](const QPoint& at) {
            menuBox_ = box;
            pmFilterEdit->popup(edit->mapToGlobal(at));
        });
    }
}

void VisitListArea::MenuItem1Click(int tag)
{
    // The box the menu was opened on, else the edit that has the focus.
    QLineEdit* edit = menuBox_ ? menuBox_->lineEdit() : qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit)
        return;
    switch (tag) {
    case 0:
        edit->undo();
        break;
    case 1:
        edit->cut();
        break;
    case 2:
        edit->copy();
        break;
    case 3:
        edit->paste();
        break;
    case 4:
        edit->del();
        break;
    case 5:
        edit->selectAll();
        break;
    default:
        break;
    }
}

bool VisitListArea::miInfogaClick(QComboBox* box)
{
    const QString field = box->toolTip();
    if (field.isEmpty())
        return false;
    setBusy(true);
    const QString found = SelectDistinctFieldValues(field, SqlStatement(), QStringLiteral("Besokare"), true);
    setBusy(false);
    QStringList values;
    for (const QString& line : found.split(u'\n')) {
        if (const QString value = line.trimmed(); !value.isEmpty())
            values << value;
    }
    const QString chosen = PickItems(box->currentText(), values);
    if (chosen.isEmpty())
        return false;
    box->setEditText(chosen.split(u'\t', Qt::SkipEmptyParts).join(u';'));
    btGetClick();
    return true;
}
