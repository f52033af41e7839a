#include "desk/ui/generalnotes.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "data/dbguards.h"
#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/prompt.h"
#include "foundation/ui/gendialogs.h"

namespace {

constexpr int kLineHeight = 40;
constexpr int kButtonsWidth = 43; // the edit and delete buttons at the right

// Colours of the notes: a grey frame on pale yellow, a selected note white
// on olive, the new-note line black on white.
const QColor kFrame(128, 128, 128);
const QColor kNote(255, 255, 160);
const QColor kSelected(191, 191, 128);

class NoteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kLineHeight);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != 0)
            return;
        const QRect r = option.rect;
        const bool first = index.row() == 0;
        const bool selected = !first && (option.state & QStyle::State_Selected);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(r, option.palette.base());
        painter->setPen(first ? Qt::black : kFrame);
        painter->setBrush(first ? QColor(Qt::white) : selected ? kSelected : kNote);
        painter->drawRoundedRect(QRect(QPoint(r.left() + 4, r.top() + 4), QPoint(r.right(), r.bottom())), 5, 5);

        QFont font(QStringLiteral("Comic Sans MS"));
        font.setPointSizeF(option.font.pointSizeF());
        painter->setFont(font);
        painter->setPen(selected ? Qt::white : Qt::black);
        const QRect textRect(QPoint(r.left() + 8, r.top() + 5), QPoint(r.right() - kButtonsWidth, r.bottom() - 2));
        const QString text = first ? QStringLiteral("Ny notering")
                                   : GeneralNotesList::lineText(index.data(Qt::DisplayRole).toString());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
            QFontMetrics(font).elidedText(text, Qt::ElideRight, textRect.width()));
        if (!first) {
            QFont small = option.font;
            small.setPointSize(6);
            painter->setFont(small);
            const QString time = index.siblingAtColumn(1).data(Qt::DisplayRole).toString();
            const QRect timeRect(QPoint(r.left(), r.bottom() - 2 - 10), QPoint(r.right() - kButtonsWidth + 38, r.bottom() - 2));
            painter->drawText(timeRect, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, time);
            const QStyle* style = QApplication::style();
            const int x = r.right() - kButtonsWidth;
            const int y = r.top() + 5 + 2;
            style->standardIcon(QStyle::SP_FileDialogDetailedView).paint(painter, QRect(x + 4, y, 16, 16));
            style->standardIcon(QStyle::SP_DialogCloseButton).paint(painter, QRect(x + 24, y, 16, 16));
        }
        painter->restore();
    }
};

QString nowText(TDateTime now)
{
    return FormatDelphiDateTime(QStringLiteral("c"), now);
}

} // namespace

GeneralNotesList::GeneralNotesList(QWidget* parent)
    : list_(new QTreeWidget(parent))
    , listObject_(list_)
    , viewport_(list_->viewport())
    , editor_([](const QString& caption, QString& text) { return EditTextEx(caption, text, QString()); })
{
    // The list's child: it goes with the list.
    setParent(list_);
    list_->setObjectName(QStringLiteral("lvNote"));
    list_->setColumnCount(2);
    list_->setColumnHidden(1, true);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setItemDelegate(new NoteDelegate(list_));
    list_->viewport()->installEventFilter(this);
    list_->installEventFilter(this);
    showGeneralNotes({ GeneralNoteItem() });
}

QWidget* GeneralNotesList::widget() const
{
    return list_;
}

int GeneralNotesList::lineCount() const
{
    return list_->topLevelItemCount();
}

QTreeWidgetItem* GeneralNotesList::line(int row) const
{
    return list_->topLevelItem(row);
}

void GeneralNotesList::setCurrentLine(int row)
{
    list_->setCurrentItem(list_->topLevelItem(row));
}

QString GeneralNotesList::lineText(const QString& note)
{
    return QString(note).replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
}

void GeneralNotesList::showGeneralNotes(const QList<GeneralNoteItem>& items)
{
    list_->clear();
    for (const GeneralNoteItem& note : items) {
        auto* item = new QTreeWidgetItem(QStringList { note.caption, note.lastChange });
        item->setData(0, kIdRole, note.imageIndex);
        item->setToolTip(0, note.caption);
        list_->addTopLevelItem(item);
    }
    lvNoteResize();
}

void GeneralNotesList::lvNoteResize()
{
    const int lines = list_->topLevelItemCount();
    const bool overflows = lines * kLineHeight > list_->viewport()->height();
    list_->setColumnWidth(0, qMax(0, list_->width() - (overflows ? 22 : 5)));
}

void GeneralNotesList::lvNoteMouseDown(QTreeWidgetItem* item, int x, int y)
{
    if (!item)
        return;
    if (list_->indexOfTopLevelItem(item) == 0) {
        AddNote();
        return;
    }
    const int w = list_->columnWidth(0);
    if (y <= 5 || y > 20)
        return;
    if (w - 44 < x && x < w - 28)
        EditNote(item);
    else if (w - 22 < x && x < w - 10)
        DeleteNote(item);
}

void GeneralNotesList::lvNoteDblClick()
{
    QTreeWidgetItem* item = list_->currentItem();
    if (item && list_->indexOfTopLevelItem(item) > 0)
        EditNote(item);
}

bool GeneralNotesList::AddNote()
{
    QString text;
    if (!editor_(QStringLiteral("Anteckning"), text))
        return false;
    const TDateTime now = ToDateTimeValue(QDateTime::currentDateTime());
    const int id = SaveGeneralNote(text, -1, now);
    if (id == -1) {
        MsgBox(QStringLiteral("Misslyckades att spara anteckning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    QTreeWidgetItem* entry = list_->topLevelItem(0);
    if (!entry) {
        entry = new QTreeWidgetItem;
        list_->addTopLevelItem(entry);
    }
    entry->setText(0, text);
    entry->setText(1, nowText(now));
    entry->setToolTip(0, text);
    entry->setData(0, kIdRole, id);
    auto* fresh = new QTreeWidgetItem(QStringList { QString(), QString() });
    fresh->setData(0, kIdRole, -1);
    list_->insertTopLevelItem(0, fresh);
    lvNoteResize();
    return true;
}

bool GeneralNotesList::EditNote(QTreeWidgetItem* item)
{
    if (!item || list_->indexOfTopLevelItem(item) <= 0)
        return false;
    QString text = item->text(0);
    if (!editor_(QStringLiteral("Anteckning"), text))
        return false;
    const TDateTime now = ToDateTimeValue(QDateTime::currentDateTime());
    if (SaveGeneralNote(text, item->data(0, kIdRole).toInt(), now) == -1) {
        MsgBox(QStringLiteral("Misslyckades att spara anteckning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    item->setText(0, text);
    item->setText(1, nowText(now));
    item->setToolTip(0, text);
    return true;
}

bool GeneralNotesList::DeleteNote(QTreeWidgetItem* item)
{
    if (!item || list_->indexOfTopLevelItem(item) <= 0)
        return false;
    if (SaveGeneralNote(QString(), item->data(0, kIdRole).toInt(), 0) == -1) {
        MsgBox(QStringLiteral("Misslyckades att ta bort anteckning"), MB_OK | MB_ICONWARNING);
        return false;
    }
    delete item;
    lvNoteResize();
    return true;
}

bool GeneralNotesList::eventFilter(QObject* watched, QEvent* event)
{
    if (!qobject_cast<QTreeWidget*>(listObject_))
        return QObject::eventFilter(watched, event);
    if (watched == viewport_) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            if (QTreeWidgetItem* item = list_->itemAt(pos); item && mouse->button() == Qt::LeftButton) {
                const QRect r = list_->visualItemRect(item);
                list_->setCurrentItem(item);
                lvNoteMouseDown(item, pos.x() - r.left(), pos.y() - r.top());
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            lvNoteDblClick();
            return true;
        }
    } else if (watched == listObject_) {
        if (event->type() == QEvent::Resize)
            lvNoteResize();
        else if (event->type() == QEvent::FocusOut)
            list_->clearSelection();
    }
    return QObject::eventFilter(watched, event);
}
