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
        if (!index.data(kMultiLineRole).toBool())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QPlainTextEdit(parent);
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

    SG = new QTableWidget(0, 2, this);
    SG->setObjectName(QStringLiteral("SG"));
    SG->setHorizontalHeaderLabels({ QStringLiteral("Fältnamn"), QStringLiteral("Värde") });
    SG->verticalHeader()->hide();
    SG->horizontalHeader()->setDefaultSectionSize(140);
    SG->horizontalHeader()->setStretchLastSection(true);
    SG->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows of 15 pixels, or as much as the font needs.
    SG->verticalHeader()->setDefaultSectionSize(std::max(15, SG->fontMetrics().height() + 6));
    SG->setSelectionMode(QAbstractItemView::SingleSelection);
    SG->horizontalHeader()->setHighlightSections(false);
    SG->setEditTriggers(QAbstractItemView::AllEditTriggers);
    SG->setItemDelegateForColumn(1, new ValueDelegate(SG));

    ckSavePost = new QCheckBox(QStringLiteral("Spara som ny post"), this);
    ckSavePost->setObjectName(QStringLiteral("ckSavePost"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    connect(btOK, &QPushButton::clicked, this, &TdlgEditRecord::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ckSavePost);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SG, 1);
    layout->addLayout(buttons);
    resize(380, 420);
}

void TdlgEditRecord::setDataset(Dataset* dataset, bool post)
{
    dataset_ = dataset;
    post_ = post;
    // Without the post flag the caller has chosen the row already.
    ckSavePost->setEnabled(post);
    SG->setRowCount(0);
    if (!dataset)
        return;
    const QString table = TableNameOfQuery(dataset);
    setWindowTitle(table.isEmpty() ? QStringLiteral("Ändra post")
                                   : QStringLiteral("Ändra post (") + table + QStringLiteral(")"));
    SG->setRowCount(dataset->fieldCount());
    for (int i = 0; i < dataset->fieldCount(); ++i) {
        auto* name = new QTableWidgetItem(dataset->field(i).label());
        name->setFlags(Qt::ItemIsEnabled);
        SG->setItem(i, 0, name);
        const QString text = dataset->text(i);
        auto* value = new QTableWidgetItem(text);
        value->setData(kMultiLineRole, isMemo(dataset->field(i).type) || text.contains(u'\n'));
        if (dataset->isFieldReadOnly(i)) {
            value->setFlags(Qt::ItemIsEnabled);
            value->setForeground(SG->palette().brush(QPalette::Disabled, QPalette::Text));
        } else {
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        }
        SG->setItem(i, 1, value);
    }
    for (int i = 0; i < dataset->fieldCount(); ++i) {
        if (!dataset->isFieldReadOnly(i)) {
            SG->setCurrentCell(i, 1);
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
    commitOpenEditor();
    if (post_) {
        const bool started = ckSavePost->isChecked() ? dataset_->append() : dataset_->edit();
        if (!started)
            return fail(dataset_->lastError());
    }
    for (int i = 0; i < dataset_->fieldCount() && i < SG->rowCount(); ++i) {
        if (dataset_->isFieldReadOnly(i))
            continue;
        const QString current = dataset_->text(i);
        QString value = SG->item(i, 1)->text();
        // A text box gives line feeds only; the value keeps the breaks it had.
        if (withLf(value) == withLf(current))
            continue;
        if (current.contains(QLatin1String("\r\n")))
            value = withLf(value).replace(u'\n', QLatin1String("\r\n"));
        if (!dataset_->setText(i, value)) {
            const QString reason = dataset_->lastError();
            if (post_)
                dataset_->cancel();
            SG->setCurrentCell(i, 1);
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
    while (editor && editor->parentWidget() != SG->viewport())
        editor = editor->parentWidget();
    if (editor)
        emit SG->itemDelegateForColumn(1)->commitData(editor);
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
