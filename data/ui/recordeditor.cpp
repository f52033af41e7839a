/*
 * Shows the current row of a dataset as a two-column table and writes the changed values back.
 * setDataset fills one table row per field, in field order, and apply relies on that order when it
 * reads the cells by field index. OK runs apply, which first commits an open cell editor, then
 * starts the edit or the new row if the dialog is to post, sets the values that differ and posts.
 * A failure leaves the dialog open with what was typed. The dataset belongs to the caller and must
 * outlive its use here.
 */
#include "data/ui/recordeditor.h"

#include "data/dataset.h"
#include "data/rowrecords.h"
#include "foundation/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMultiLineRole = Qt::UserRole;

QString withLf(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// Values with line breaks (memos) are edited in a text box of their own: a
// one-line editor would lose the breaks.
class ValueDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // setDataset puts the mark on the value cell; cells without it get the standard one-line
        // editor.
        if (!index.data(kMultiLineRole).toBool())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QPlainTextEdit(parent);
        // Tab moves on to the next cell and is not typed into the text.
        editor->setTabChangesFocus(true);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
            text->setPlainText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
            model->setData(index, text->toPlainText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }
    void updateEditorGeometry(
        QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QRect rect = option.rect;
        // At least five text lines high, so the box may cover the rows below: with a line height
        // of 16, a row of 22 gets an editor of 80.
        if (qobject_cast<QPlainTextEdit*>(editor))
            rect.setHeight(std::max(rect.height(), 5 * option.fontMetrics.height()));
        editor->setGeometry(rect);
        Q_UNUSED(index);
    }
};

bool isMemo(FieldType type)
{
    return type == FieldType::Memo || type == FieldType::FmtMemo;
}

} // namespace

TdlgEditRecord::TdlgEditRecord(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditRecord"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Ändra post"));

    ui_.SG = new QTableWidget(0, 2, this);
    ui_.SG->setObjectName(QStringLiteral("SG"));
    ui_.SG->setHorizontalHeaderLabels({ QStringLiteral("Fältnamn"), QStringLiteral("Värde") });
    ui_.SG->verticalHeader()->hide();
    ui_.SG->horizontalHeader()->setDefaultSectionSize(140);
    ui_.SG->horizontalHeader()->setStretchLastSection(true);
    ui_.SG->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows of 15 pixels, or as much as the font needs.
    ui_.SG->verticalHeader()->setDefaultSectionSize(std::max(15, ui_.SG->fontMetrics().height() + 6));
    ui_.SG->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.SG->horizontalHeader()->setHighlightSections(false);
    ui_.SG->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The view does not take ownership of a delegate; as its child, the delegate is freed with the
    // table.
    ui_.SG->setItemDelegateForColumn(1, new ValueDelegate(ui_.SG));

    ui_.ckSavePost = new QCheckBox(QStringLiteral("Spara som ny post"), this);
    ui_.ckSavePost->setObjectName(QStringLiteral("ckSavePost"));
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgEditRecord::btOKClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui_.ckSavePost);
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.SG, 1);
    layout->addLayout(buttons);
    resize(380, 420);
}

void TdlgEditRecord::setDataset(Dataset* dataset, bool post)
{
    dataset_ = dataset;
    post_ = post;
    // Without the post flag the caller has chosen the row already.
    ui_.ckSavePost->setEnabled(post);
    // Emptying the table first drops the cells of an earlier dataset, and leaves an empty table
    // when there is none now.
    ui_.SG->setRowCount(0);
    if (!dataset)
        return;
    const QString table = TableNameOfQuery(dataset);
    setWindowTitle(table.isEmpty() ? QStringLiteral("Ändra post")
                                   : QStringLiteral("Ändra post (") + table + QStringLiteral(")"));
    ui_.SG->setRowCount(dataset->fieldCount());
    for (int i = 0; i < dataset->fieldCount(); ++i) {
        auto* name = new QTableWidgetItem(dataset->field(i).label());
        name->setFlags(Qt::ItemIsEnabled);
        ui_.SG->setItem(i, 0, name);
        const QString text = dataset->text(i);
        auto* value = new QTableWidgetItem(text);
        // A plain text field that already holds a line feed also gets the text box, whatever its
        // type.
        value->setData(kMultiLineRole, isMemo(dataset->field(i).type) || text.contains(u'\n'));
        if (dataset->isFieldReadOnly(i)) {
            value->setFlags(Qt::ItemIsEnabled);
            value->setForeground(ui_.SG->palette().brush(QPalette::Disabled, QPalette::Text));
        } else {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
        ui_.SG->setItem(i, 1, value);
    }
    // The cursor starts on the first value that can be changed, passing over read-only fields such
    // as an automatic key.
    for (int i = 0; i < dataset->fieldCount(); ++i) {
        if (!dataset->isFieldReadOnly(i)) {
            ui_.SG->setCurrentCell(i, 1);
            break;
        }
    }
}

bool TdlgEditRecord::apply(QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!dataset_)
        return true;
    // Must come before the cells are read, or the value still in an open editor would be missed.
    commitOpenEditor();
    if (post_) {
        // From here on text(i) refers to the row being written. For an appended row the cells are
        // thus compared with the new row, and values the user never touched are copied wherever
        // they differ from it.
        const bool started = ui_.ckSavePost->isChecked() ? dataset_->append() : dataset_->edit();
        if (!started)
            return fail(dataset_->lastError());
    }
    for (int i = 0; i < dataset_->fieldCount() && i < ui_.SG->rowCount(); ++i) {
        if (dataset_->isFieldReadOnly(i))
            continue;
        const QString current = dataset_->text(i);
        QString value = ui_.SG->item(i, 1)->text();
        // A text box gives line feeds only; the value keeps the breaks it had.
        if (withLf(value) == withLf(current))
            continue;
        // Breaks are reduced to line feeds before they are widened, so a CR LF already in the
        // value does not become CR CR LF. "a\nb" is stored as "a\r\nb" only when the old value had
        // such breaks.
        if (current.contains(QLatin1String("\r\n")))
            value = withLf(value).replace(u'\n', QLatin1String("\r\n"));
        if (!dataset_->setText(i, value)) {
            // The reason is fetched before cancel(), which works on the same dataset and might
            // replace it. Cancelling also drops the fields set earlier in this loop; without the
            // post flag that is left to the caller.
            const QString reason = dataset_->lastError();
            if (post_)
                dataset_->cancel();
            ui_.SG->setCurrentCell(i, 1);
            return fail(reason);
        }
    }
    if (post_ && !dataset_->post()) {
        const QString reason = dataset_->lastError();
        dataset_->cancel();
        return fail(reason);
    }
    return true;
}

void TdlgEditRecord::commitOpenEditor()
{
    // The value being typed counts as entered, also when OK is pressed with
    // the keyboard and the editor never loses its focus.
    QWidget* editor = QApplication::focusWidget();
    // The focus may be on a child inside the editor, so this climbs to the widget that sits
    // directly on the viewport. Focus elsewhere, such as on the OK button, ends in nullptr and
    // nothing is committed.
    while (editor && editor->parentWidget() != ui_.SG->viewport())
        editor = editor->parentWidget();
    if (editor)
        emit ui_.SG->itemDelegateForColumn(1)->commitData(editor);
}

void TdlgEditRecord::btOKClick()
{
    QString error;
    if (!apply(&error)) {
        MsgBox(QStringLiteral("Posten kunde inte sparas:\r\n") + error, MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}

bool EditRecord(Dataset& dataset, bool post)
{
    TdlgEditRecord dialog;
    dialog.setDataset(&dataset, post);
    return dialog.exec() == QDialog::Accepted;
}
