/*
 * Small modal dialogs for a line of text, a longer text, a password, a choice between two buttons,
 * a parameter record and a pick from a list, with the routines that run them. Each routine builds
 * its dialog on the stack, fills it, calls exec() and reads the widgets only after an accepting
 * result, so a cancelled dialog leaves the caller's variable alone. CentredDialog sizes and places
 * the forms when they are first shown, which lets the routines set texts and sizes beforehand. The
 * parameter dialog is the one that validates its input before it closes.
 */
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
    // These connections end the dialog without looking at its contents. A form that has to check
    // its input first must disconnect accept, as TdlgSetParams does.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // The row is created without a parent; the caller has to add it to the dialog's layout, which
    // then takes ownership.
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
    // Placement happens on the first show only, so a dialog that is hidden and shown again stays
    // where the user left it.
    if (!placed_) {
        placed_ = true;
        // A wrapped prompt set after construction needs more height than the form had.
        const int needed = heightForWidth(width());
        // The height grows but does not shrink: a form 110 high that needs 140 becomes 140, while
        // one already 200 high keeps its size. A negative answer, meaning that the layout has no
        // height for width, changes nothing. This must come before the centring, which uses the
        // resulting frame.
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
    ui_.Label1 = new QLabel(this);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.Label1->setWordWrap(true);
    ui_.Edit1 = new QLineEdit(this);
    ui_.Edit1->setObjectName(QStringLiteral("Edit1"));
    ui_.Label1->setBuddy(ui_.Edit1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.Label1);
    main->addWidget(ui_.Edit1);
    main->addStretch(1);
    main->addLayout(okCancelRow(this, ui_.btOK, ui_.btCancel));
    // The prompt is still empty here, so this height covers a form without one. showEvent() adds
    // what a wrapped prompt needs at this width.
    resize(360, sizeHint().height());
    // The caller sets the caption and the prompt.
    TranslateForm(this, QStringLiteral("dlgGenEditString;Label1"));
}

TdlgGenEditText::TdlgGenEditText(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgGenEditText");
    ui_.Memo1 = new QPlainTextEdit(this);
    ui_.Memo1->setObjectName(QStringLiteral("Memo1"));
    ui_.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui_.Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // lines wrap
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.Memo1, 1);
    main->addLayout(okCancelRow(this, ui_.btOK, ui_.btCancel));
    resize(480, 340);
    TranslateForm(this);
}

TdlgCheckPassword::TdlgCheckPassword(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgCheckPassword");
    setWindowTitle(QStringLiteral("Lösenord"));
    ui_.Label1 = new QLabel(QStringLiteral("Ange lösenord"), this);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.Edit1 = new QLineEdit(this);
    ui_.Edit1->setObjectName(QStringLiteral("Edit1"));
    // This changes just what is displayed; text() still returns the characters as typed.
    ui_.Edit1->setEchoMode(QLineEdit::Password);
    ui_.Label1->setBuddy(ui_.Edit1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.Label1);
    main->addWidget(ui_.Edit1);
    main->addStretch(1);
    main->addLayout(okCancelRow(this, ui_.btOK, ui_.btCancel));
    resize(300, sizeHint().height());
}

TdlgTwoChoice::TdlgTwoChoice(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgTwoChoice");
    ui_.lText = new QLabel(this);
    ui_.lText->setObjectName(QStringLiteral("lText"));
    ui_.lText->setAlignment(Qt::AlignCenter);
    ui_.lText->setWordWrap(true);
    ui_.lText->setMinimumHeight(48);
    ui_.bt1 = button(this, "bt1", QString());
    ui_.bt1->setDefault(true);
    ui_.bt2 = button(this, "bt2", QString());
    ui_.btCancel = button(this, "btCancel", QStringLiteral("Avbryt"));
    connect(ui_.bt1, &QPushButton::clicked, this, &QDialog::accept);
    // The second button ends the dialog with its own result code, which must differ from
    // QDialog::Accepted and QDialog::Rejected, or AskTwoChoice could not tell the three buttons
    // apart.
    connect(ui_.bt2, &QPushButton::clicked, this, [this] { done(kSecondButton); });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ui_.bt1);
    row->addWidget(ui_.bt2);
    row->addWidget(ui_.btCancel);
    row->addStretch(1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.lText, 1);
    main->addLayout(row);
    resize(380, sizeHint().height());
}

TdlgSetParams::TdlgSetParams(QWidget* parent)
    : CentredDialog(parent)
{
    plainDialog(this, "dlgSetParams");
    setWindowTitle(QStringLiteral("Parametrar"));
    setSizeGripEnabled(true);
    ui_.vlParams = new QTableWidget(0, 2, this);
    ui_.vlParams->setObjectName(QStringLiteral("vlParams"));
    ui_.vlParams->setHorizontalHeaderLabels({ QStringLiteral("Namn"), QStringLiteral("Värde") });
    ui_.vlParams->verticalHeader()->hide();
    ui_.vlParams->setColumnWidth(0, 150);
    ui_.vlParams->setColumnWidth(1, 136);
    ui_.vlParams->horizontalHeader()->setStretchLastSection(true);
    ui_.vlParams->horizontalHeader()->setHighlightSections(false);
    ui_.vlParams->setSelectionBehavior(QAbstractItemView::SelectItems);
    ui_.vlParams->setSelectionMode(QAbstractItemView::SingleSelection);
    // The triggers include a change of the current cell, so moving to a cell in the visible table
    // is enough to open its editor.
    ui_.vlParams->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The filter sees the table's key presses before the table does, which lets the dialog add and
    // remove rows without a table subclass.
    ui_.vlParams->installEventFilter(this);
    QPushButton* ok = nullptr;
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.vlParams, 1);
    main->addLayout(okCancelRow(this, ok, ui_.btCancel));
    ui_.btOK = ok;
    // The rows are checked before the dialog ends.
    disconnect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgSetParams::btOKClick);
    resize(330, 300);
}

// Fills the table with one row for each non-empty field and keeps the record as the base that
// btOKClick() later writes the rows into. For the fields "Width=10", "Flag" and "Expr=a=b" the
// rows are Width with 10, Flag with an empty value, and Expr with "a=b".
void TdlgSetParams::setRecord(const QString& record)
{
    record_ = record;
    ui_.vlParams->setRowCount(0);
    const int n = TabFieldCount(record);
    for (int i = 0; i < n; ++i) {
        const QString field = TabField(i, record);
        if (field.isEmpty())
            continue;
        // Skipped empty fields make the row number fall behind the field index, so the row is
        // taken from the table and not from i.
        const int row = ui_.vlParams->rowCount();
        ui_.vlParams->insertRow(row);
        // The split is at the first "=", so a value may contain further ones but a name cannot.
        // applyRows() enforces the same rule on names typed by the user.
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        ui_.vlParams->setItem(row, 0, new QTableWidgetItem(eq < 0 ? field : field.left(eq)));
        ui_.vlParams->setItem(row, 1, new QTableWidgetItem(eq < 0 ? QString() : field.mid(eq + 1)));
    }
    if (ui_.vlParams->rowCount() > 0)
        ui_.vlParams->setCurrentCell(0, 1);
}

// Writes the rows into a copy of the record, from top to bottom, so of two rows with the same name
// the lower one is set last. The caller's record is replaced only when every row has passed; on
// failure it is unchanged and *error, when given, holds the message.
bool TdlgSetParams::applyRows(QString& record, QString* error) const
{
    auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = ui_.vlParams->item(row, column);
        // A TAB would end the entry early: it is kept out of keys and values.
        return item ? QString(item->text()).replace(QLatin1Char('\t'), QLatin1Char(' ')) : QString();
    };
    QString result = record;
    for (int row = 0; row < ui_.vlParams->rowCount(); ++row) {
        const QString key = cell(row, 0);
        // A row without a name is ignored together with its value, so a row that was added and
        // left blank does not stop OK. The trimming serves this test alone; the name is passed on
        // as typed.
        if (key.trimmed().isEmpty())
            continue;
        // Such a name would be split differently when the record is read back: the name "a=b" with
        // the value "c" would return as "a" with "b=c".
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
    // Clamping turns an out-of-range position into the nearest valid one; a position equal to the
    // row count appends. The new row's name cell becomes current, ready for typing.
    at = qBound(0, at, ui_.vlParams->rowCount());
    ui_.vlParams->insertRow(at);
    ui_.vlParams->setItem(at, 0, new QTableWidgetItem);
    ui_.vlParams->setItem(at, 1, new QTableWidgetItem);
    ui_.vlParams->setCurrentCell(at, 0);
}

void TdlgSetParams::removeCurrentRow()
{
    const int row = ui_.vlParams->currentRow();
    // The current row is -1 when the table has no current cell, and then nothing is removed.
    if (row >= 0)
        ui_.vlParams->removeRow(row);
}

// Works on a copy of record_, so after an error the dialog stays open with the user's rows and the
// next attempt starts from the same base. record_ must be updated before accept(), because
// EditParams() reads it once exec() returns.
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

// Insert adds a row below the current one, Down on the last row appends one, and Ctrl+Delete
// removes the current row. Returning true keeps the table from also acting on the key; other
// events go on to the base class.
bool TdlgSetParams::eventFilter(QObject* watched, QEvent* event)
{
    // An open cell editor gets its keys itself; these reach the table only between edits.
    if (watched == ui_.vlParams && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = ui_.vlParams->currentRow();
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            // With no current row this is -1 + 1 = 0, so the new row goes first.
            addRow(row + 1);
            return true;
        }
        // In an empty table both sides are -1, so Down also creates the first row.
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier
            && row == ui_.vlParams->rowCount() - 1) {
            addRow(ui_.vlParams->rowCount());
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
    ui_.Label1 = new QLabel(QStringLiteral("Data"), this);
    ui_.Label1->setObjectName(QStringLiteral("Label1"));
    ui_.ListBox1 = new QListWidget(this);
    ui_.ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ui_.ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.Label1->setBuddy(ui_.ListBox1);
    // The first click of a double click has normally selected the item already, so chosen() finds
    // it after the accept.
    connect(ui_.ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.Label1);
    main->addWidget(ui_.ListBox1, 1);
    main->addLayout(okCancelRow(this, ui_.btOK, ui_.btCancel));
    resize(300, 360);
    TranslateForm(this);
}

void TdlgGenEditString::setPrompt(const QString& prompt)
{
    ui_.Label1->setText(prompt);
}

void TdlgGenEditString::setValue(const QString& value)
{
    ui_.Edit1->setText(value);
}

QString TdlgGenEditString::value() const
{
    return ui_.Edit1->text();
}

void TdlgGenEditText::setFontName(const QString& family)
{
    if (family.isEmpty())
        return;
    // Changing a copy of the memo's present font keeps its size and style and replaces just the
    // family.
    QFont font = ui_.Memo1->font();
    font.setFamily(family);
    ui_.Memo1->setFont(font);
}

void TdlgGenEditText::setText(const QString& text)
{
    ui_.Memo1->setPlainText(text);
    // With everything selected, the first character typed replaces the whole text.
    ui_.Memo1->selectAll();
    ui_.Memo1->setFocus();
}

QString TdlgGenEditText::text() const
{
    return ui_.Memo1->toPlainText();
}

QString TdlgCheckPassword::password() const
{
    return ui_.Edit1->text();
}

void TdlgTwoChoice::setChoices(
    const QString& text, const QString& caption1, const QString& caption2, bool enabled1, bool enabled2)
{
    ui_.lText->setText(text);
    ui_.bt1->setText(caption1);
    ui_.bt2->setText(caption2);
    ui_.bt1->setEnabled(enabled1);
    ui_.bt2->setEnabled(enabled2);
}

// Replaces the list and moves to the first item that starts with the prefix, ignoring case. The
// match is not selected, so pressing OK straight away returns nothing unless the user has selected
// something.
void TdlgInfogaData::setItems(const QStringList& items, const QString& preselectPrefix)
{
    ui_.ListBox1->clear();
    ui_.ListBox1->addItems(items);
    if (preselectPrefix.isEmpty())
        return;
    for (int i = 0; i < ui_.ListBox1->count(); ++i) {
        if (ui_.ListBox1->item(i)->text().startsWith(preselectPrefix, Qt::CaseInsensitive)) {
            // Current (focused and in view), not yet chosen.
            ui_.ListBox1->selectionModel()->setCurrentIndex(
                ui_.ListBox1->model()->index(i, 0), QItemSelectionModel::NoUpdate);
            ui_.ListBox1->scrollToItem(ui_.ListBox1->item(i));
            break;
        }
    }
}

// Walking the rows returns the texts in list order, whatever order the user clicked them in.
// Spaces around a text are removed.
QStringList TdlgInfogaData::chosen() const
{
    QStringList chosen;
    for (int i = 0; i < ui_.ListBox1->count(); ++i) {
        if (ui_.ListBox1->item(i)->isSelected())
            chosen.append(ui_.ListBox1->item(i)->text().trimmed());
    }
    return chosen;
}

// --- routines ------------------------------------------------------------------

bool EditString(const QString& caption, const QString& prompt, QString& value)
{
    TdlgGenEditString dialog;
    dialog.setWindowTitle(caption);
    dialog.setPrompt(prompt);
    dialog.setValue(value);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.value();
    return true;
}

QString AskString(const QString& caption, const QString& prompt, const QString& initialText)
{
    // EditString() writes through its argument, so it gets a copy. Cancelling returns
    // kAskStringCancelled and not the initial text.
    QString value = initialText;
    return EditString(caption, prompt, value) ? value : kAskStringCancelled;
}

bool EditTextEx(const QString& caption, QString& text, const QString& options)
{
    TdlgGenEditText dialog;
    dialog.setWindowTitle(caption);
    const QString fontName = GetRecordValue(QStringLiteral("font"), options);
    dialog.setFontName(fontName);
    const int width = GetRecordInt(QStringLiteral("width"), options, 0);
    const int height = GetRecordInt(QStringLiteral("height"), options, 0);
    // A missing or non-positive width or height keeps the form's own value, each on its own: a
    // width of 600 alone gives 600 by 340.
    dialog.resize(width > 0 ? width : dialog.width(), height > 0 ? height : dialog.height());

    // The memo works with LF; the text comes back with the line breaks it came with.
    const bool lfOnly = text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n"));
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    dialog.setText(shown);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString edited = dialog.text();
    // The memo returns LF line ends, so this replacement cannot double a CR. "a\nb" comes back
    // with LF and "a\r\nb" with CRLF. A text that came without line breaks also takes this path,
    // so breaks typed into it become CRLF.
    if (!lfOnly)
        edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    text = edited;
    return true;
}

// Cancelling returns the text as it was given, so the caller cannot tell it from an OK without
// changes.
QString EditText(const QString& text, const QString& caption)
{
    QString edited = text;
    return EditTextEx(caption, edited, QString()) ? edited : text;
}

QString EditTextPlain(const QString& text)
{
    return EditText(text, QStringLiteral("Text"));
}

// Only fetches what was typed, which may be empty; comparing it with anything is up to the caller.
bool AskPassword(QString& password)
{
    TdlgCheckPassword dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.password();
    return true;
}

int AskTwoChoice(const QString& caption, const QString& text, const QString& caption1,
    const QString& caption2, bool enabled1, bool enabled2)
{
    TdlgTwoChoice dialog;
    dialog.setWindowTitle(caption);
    dialog.setChoices(text, caption1, caption2, enabled1, enabled2);
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        return 1;
    if (result == TdlgTwoChoice::kSecondButton)
        return 2;
    // Avbryt, Esc and closing the window all end here, since each of them rejects the dialog.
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

// Returns the chosen texts joined by TABs, so two chosen items give one TAB between them. The
// result is empty both on cancel and on OK with nothing selected.
QString PickItems(const QString& preselectPrefix, const QStringList& items)
{
    TdlgInfogaData dialog;
    dialog.setItems(items, preselectPrefix);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.chosen().join(QLatin1Char('\t'));
}
