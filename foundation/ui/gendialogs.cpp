#include "gendialogs.h"

#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariantList>

#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "translateform.h"

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// OK (default) and Avbryt on the right.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = button(dialog, "btOK", QStringLiteral("OK"));
    ok->setDefault(true);
    cancel = button(dialog, "btCancel", QStringLiteral("Avbryt"));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void plainDialog(QDialog* dialog, const char* name)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

} // namespace

void CentredDialog::showEvent(QShowEvent* event)
{
    if (!placed_) {
        placed_ = true;
        // A wrapped prompt set after construction needs more height than the form had.
        const int needed = heightForWidth(width());
        if (needed > height())
            resize(width(), needed);
        if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

// --- forms ---------------------------------------------------------------------

TdlgGenEditString::TdlgGenEditString(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgGenEditString");
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Label1->setBuddy(Edit1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(Edit1);
    main->addStretch(1);
    main->addLayout(okCancelRow(this, btOK, btCancel));
    resize(360, sizeHint().height());
    // The caller sets the caption and the prompt.
    TranslateForm(this, QStringLiteral("dlgGenEditString;Label1"));
}

TdlgGenEditText::TdlgGenEditText(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgGenEditText");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap
    auto* main = new QVBoxLayout(this);
    main->addWidget(Memo1, 1);
    main->addLayout(okCancelRow(this, btOK, btCancel));
    resize(480, 340);
    TranslateForm(this);
}

TdlgCheckPassword::TdlgCheckPassword(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgCheckPassword");
    setWindowTitle(QStringLiteral("Lösenord"));
    Label1 = new QLabel(QStringLiteral("Ange lösenord"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label1->setBuddy(Edit1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(Edit1);
    main->addStretch(1);
    main->addLayout(okCancelRow(this, btOK, btCancel));
    resize(300, sizeHint().height());
}

TdlgTwoChoice::TdlgTwoChoice(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgTwoChoice");
    lText = new QLabel(this);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setAlignment(Qt::AlignCenter);
    lText->setWordWrap(true);
    lText->setMinimumHeight(48);
    bt1 = button(this, "bt1", QString());
    bt1->setDefault(true);
    bt2 = button(this, "bt2", QString());
    btCancel = button(this, "btCancel", QStringLiteral("Avbryt"));
    connect(bt1, &QPushButton::clicked, this, &QDialog::accept);
    connect(bt2, &QPushButton::clicked, this, [this] { done(kSecondButton); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(bt1);
    row->addWidget(bt2);
    row->addWidget(btCancel);
    row->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lText, 1);
    main->addLayout(row);
    resize(380, sizeHint().height());
}

TdlgSetParams::TdlgSetParams(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgSetParams");
    setWindowTitle(QStringLiteral("Parametrar"));
    setSizeGripEnabled(true);
    vlParams = new QTableWidget(0, 2, this);
    vlParams->setObjectName(QStringLiteral("vlParams"));
    vlParams->setHorizontalHeaderLabels({ QStringLiteral("Namn"), QStringLiteral("Värde") });
    vlParams->verticalHeader()->hide();
    vlParams->setColumnWidth(0, 150);
    vlParams->setColumnWidth(1, 136);
    vlParams->horizontalHeader()->setStretchLastSection(true);
    vlParams->horizontalHeader()->setHighlightSections(false);
    vlParams->setSelectionBehavior(QAbstractItemView::SelectItems);
    vlParams->setSelectionMode(QAbstractItemView::SingleSelection);
    vlParams->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vlParams->installEventFilter(this);
    QPushButton* ok = nullptr;
    auto* main = new QVBoxLayout(this);
    main->addWidget(vlParams, 1);
    main->addLayout(okCancelRow(this, ok, btCancel));
    btOK = ok;
    // The rows are checked before the dialog ends.
    disconnect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btOK, &QPushButton::clicked, this, &TdlgSetParams::btOKClick);
    resize(330, 300);
}

void TdlgSetParams::setRecord(const QString& record)
{
    record_ = record;
    vlParams->setRowCount(0);
    const int n = TabFieldCount(record);
    for (int i = 0; i < n; ++i) {
        const QString field = TabField(i, record);
        if (field.isEmpty())
            continue;
        const int row = vlParams->rowCount();
        vlParams->insertRow(row);
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        vlParams->setItem(row, 0, new QTableWidgetItem(eq < 0 ? field : field.left(eq)));
        vlParams->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : field.mid(eq + 1)));
    }
    if (vlParams->rowCount() > 0)
        vlParams->setCurrentCell(0, 1);
}

bool TdlgSetParams::applyRows(QString& record, QString* error) const
{
    auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = vlParams->item(row, column);
        // A TAB would end the entry early: it is kept out of keys and values.
        return item ? QString(item->text()).replace(QLatin1Char('\t'), QLatin1Char(' ')) : QString();
    };
    QString result = record;
    for (int row = 0; row < vlParams->rowCount(); ++row) {
        const QString key = cell(row, 0);
        if (key.trimmed().isEmpty())
            continue;
        if (key.contains(QLatin1Char('='))) {
            if (error)
                *error = TranslateFmt(QStringLiteral("The name %s may not contain \"=\""),
                    QStringLiteral("Namnet %s får inte innehålla \"=\""), QVariantList { key });
            return false;
        }
        result = SetRecordValueKeepEmpty(key, cell(row, 1), result);
    }
    record = result;
    return true;
}

void TdlgSetParams::addRow(int at)
{
    at = qBound(0, at, vlParams->rowCount());
    vlParams->insertRow(at);
    vlParams->setItem(at, 0, new QTableWidgetItem);
    vlParams->setItem(at, 1, new QTableWidgetItem);
    vlParams->setCurrentCell(at, 0);
}

void TdlgSetParams::removeCurrentRow()
{
    const int row = vlParams->currentRow();
    if (row >= 0)
        vlParams->removeRow(row);
}

void TdlgSetParams::btOKClick()
{
    QString error;
    QString record = record_;
    if (!applyRows(record, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    record_ = record;
    accept();
}

bool TdlgSetParams::eventFilter(QObject* watched, QEvent* event)
{
    // An open cell editor gets its keys itself; these reach the table only between edits.
    if (watched == vlParams && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = vlParams->currentRow();
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            addRow(row + 1);
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier
            && row == vlParams->rowCount() - 1) {
            addRow(vlParams->rowCount());
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
            removeCurrentRow();
            return true;
        }
    }
    return CentredDialog::eventFilter(watched, event);
}

TdlgInfogaData::TdlgInfogaData(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgInfogaData");
    setWindowTitle(QStringLiteral("Infoga data"));
    Label1 = new QLabel(QStringLiteral("Data"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Label1->setBuddy(ListBox1);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Label1);
    main->addWidget(ListBox1, 1);
    main->addLayout(okCancelRow(this, btOK, btCancel));
    resize(300, 360);
    TranslateForm(this);
}

// --- routines ------------------------------------------------------------------

bool EditString(const QString& caption, const QString& prompt, QString& value)
{
    TdlgGenEditString dialog;
    dialog.setWindowTitle(caption);
    dialog.Label1->setText(prompt);
    dialog.Edit1->setText(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.Edit1->text();
    return true;
}

QString AskString(const QString& caption, const QString& prompt, const QString& initialText)
{
    QString value = initialText;
    return EditString(caption, prompt, value) ? value : kAskStringCancelled;
}

bool EditTextEx(const QString& caption, QString& text, const QString& options)
{
    TdlgGenEditText dialog;
    dialog.setWindowTitle(caption);
    const QString fontName = GetRecordValue(QStringLiteral("font"), options);
    if (!fontName.isEmpty()) {
        QFont font = dialog.Memo1->font();
        font.setFamily(fontName);
        dialog.Memo1->setFont(font);
    }
    const int width = GetRecordInt(QStringLiteral("width"), options, 0);
    const int height = GetRecordInt(QStringLiteral("height"), options, 0);
    dialog.resize(width > 0 ? width : dialog.width(), height > 0 ? height : dialog.height());

    // The memo works with LF; the text comes back with the line breaks it came with.
    const bool lfOnly = text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n"));
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    dialog.Memo1->setPlainText(shown);
    dialog.Memo1->selectAll();
    dialog.Memo1->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString edited = dialog.Memo1->toPlainText();
    if (!lfOnly)
        edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text = edited;
    return true;
}

QString EditText(const QString& text, const QString& caption)
{
    QString edited = text;
    return EditTextEx(caption, edited, QString()) ? edited : text;
}

QString EditTextPlain(const QString& text)
{
    return EditText(text, QStringLiteral("Text"));
}

bool AskPassword(QString& password)
{
    TdlgCheckPassword dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.Edit1->text();
    return true;
}

int AskTwoChoice(const QString& caption, const QString& text, const QString& caption1,
    const QString& caption2, bool enabled1, bool enabled2)
{
    TdlgTwoChoice dialog;
    dialog.setWindowTitle(caption);
    dialog.lText->setText(text);
    dialog.bt1->setText(caption1);
    dialog.bt2->setText(caption2);
    dialog.bt1->setEnabled(enabled1);
    dialog.bt2->setEnabled(enabled2);
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        return 1;
    if (result == TdlgTwoChoice::kSecondButton)
        return 2;
    return 0;
}

int AskTwoChoiceSimple(
    const QString& caption, const QString& text, const QString& caption1, const QString& caption2)
{
    return AskTwoChoice(caption, text, caption1, caption2, true, true);
}

bool EditParams(QString& record)
{
    TdlgSetParams dialog;
    dialog.setRecord(record);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record = dialog.record();
    return true;
}

QString PickItems(const QString& preselectPrefix, const QStringList& items)
{
    TdlgInfogaData dialog;
    dialog.ListBox1->addItems(items);
    if (!preselectPrefix.isEmpty()) {
        for (int i = 0; i < dialog.ListBox1->count(); ++i) {
            if (dialog.ListBox1->item(i)->text().startsWith(preselectPrefix, Qt::CaseInsensitive)) {
                // Current (focused and in view), not yet chosen.
                dialog.ListBox1->selectionModel()->setCurrentIndex(
                    dialog.ListBox1->model()->index(i, 0), QItemSelectionModel::NoUpdate);
                dialog.ListBox1->scrollToItem(dialog.ListBox1->item(i));
                break;
            }
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    QStringList chosen;
    for (int i = 0; i < dialog.ListBox1->count(); ++i) {
        if (dialog.ListBox1->item(i)->isSelected())
            chosen.append(dialog.ListBox1->item(i)->text().trimmed());
    }
    return chosen.join(QLatin1Char('\t'));
}
