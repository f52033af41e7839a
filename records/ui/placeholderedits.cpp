/*
 * Edits placeholders of the form {name and format} inside text boxes: finds the one at the cursor,
 * colours them, and replaces or inserts one through a field dialog. EditFieldAtCursor ties this
 * together, passing the placeholder's parts to the dialog runner and writing the answer back.
 * Between the functions a field travels as name, TAB, format, while in the text the TAB is left
 * out. The runner is a replaceable function shared by the whole program, with TdlgEditField behind
 * it by default.
 */
#include "records/ui/placeholderedits.h"

#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/language.h"
#include "foundation/records.h"
#include "records/placeholders.h"
#include "records/ui/dialogbuttons.h"

#include <QComboBox>
#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Never empty, as SetFieldDialogRunner puts the standard dialog back when given nothing. The
// callers here therefore invoke it without a test.
FieldDialogRunner fieldDialogRunner = EditFieldDialog;

// Gives the position from which to look for a placeholder. With {namn} selected in "Hej {namn}"
// the cursor usually stands at 10, behind the closing brace, so the position is moved to 5, just
// inside the opening one. A selection with a second opening brace is ambiguous and keeps the real
// cursor position.
int cursorFor(QTextEdit* edit)
{
    const QTextCursor c = edit->textCursor();
    int p = c.position();
    // A selected placeholder counts as the one at the cursor.
    if (c.hasSelection()) {
        const QString selected = c.selectedText();
        if (selected.startsWith(QLatin1Char('{')) && selected.count(QLatin1Char('{')) == 1)
            p = c.selectionStart() + 1;
    }
    return p;
}

} // namespace

void SetFieldDialogRunner(FieldDialogRunner runner) { fieldDialogRunner = runner ? runner : EditFieldDialog; }

// Gives other code the same replaceable dialog that EditFieldAtCursor uses. fieldList may come
// back with a name added.
QString RunFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList)
{
    return fieldDialogRunner(caption, fieldName, format, fieldList);
}

// Recolours the whole text each time, so characters that no longer belong to a placeholder lose
// their blue. The formats are merged, which changes the text colour and leaves bold, size and the
// like alone.
void HighlightPlaceholders(QTextEdit* edit)
{
    const QString text = edit->toPlainText();
    if (text.isEmpty())
        return;
    const QTextCursor saved = edit->textCursor();
    // A change of format also makes the box report changed text. Blocking its signals lets this be
    // called from a handler of that signal without starting it again.
    const QSignalBlocker block(edit);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setForeground(edit->palette().color(QPalette::Text));
    all.mergeCharFormat(plain);
    QTextCharFormat blue;
    blue.setForeground(Qt::blue);
    for (const auto& span : PlaceholderSpans(text)) {
        // A cursor of its own does the formatting, so the user's selection is not disturbed. Each
        // span is a start and a length.
        QTextCursor c(edit->document());
        c.setPosition(span.first);
        c.setPosition(span.first + span.second, QTextCursor::KeepAnchor);
        c.mergeCharFormat(blue);
    }
    edit->setTextCursor(saved);
}

// Returns the content without braces as name, TAB, format, or an empty text when the cursor is not
// in a placeholder. For "Hej {namn}" the braces are at 4 and 9, so four characters are taken from
// position 5.
QString PlaceholderAtCursor(QTextEdit* edit)
{
    const QString text = edit->toPlainText();
    int open = 0, close = 0;
    if (!PlaceholderBounds(text, cursorFor(edit), &open, &close))
        return QString();
    return SplitPlaceholder(text.mid(open + 1, close - open - 1));
}

// Writes name in braces over the placeholder at the cursor, or over the selection if there is none
// there. An empty name removes the old text and leaves no braces. With neither a placeholder nor a
// selection nothing is changed, and false tells the caller to insert instead.
bool ReplacePlaceholderAtCursor(const QString& name, QTextEdit* edit)
{
    QTextCursor c = edit->textCursor();
    int open = 0, close = 0;
    if (PlaceholderBounds(edit->toPlainText(), c.position(), &open, &close)) {
        c.setPosition(open);
        // Reaches one past the closing brace so that both braces are replaced. This overrides a
        // selection the user had made inside the placeholder.
        c.setPosition(close + 1, QTextCursor::KeepAnchor);
    } else if (!c.hasSelection()) {
        return false;
    }
    c.insertText(name.isEmpty() ? QString() : QLatin1Char('{') + name + QLatin1Char('}'));
    edit->setTextCursor(c);
    return true;
}

// Runs the dialog to edit the placeholder at the cursor, or to insert a field when there is none.
// The work is done on a copy of fieldList, and keptList, which may be null, receives that copy.
void EditFieldAtCursor(const QString& fieldList, QTextEdit* edit, QString* keptList)
{
    const QString current = PlaceholderAtCursor(edit);
    QString list = fieldList;
    const QString result = current.isEmpty()
        ? fieldDialogRunner(Translate(QStringLiteral("Insert field"), QStringLiteral("Infoga datafält")), QString(),
                            QString(), list)
        : fieldDialogRunner(Translate(QStringLiteral("Edit field"), QStringLiteral("Ändra datafält")),
                            current.section(QLatin1Char('\t'), 0, 0),
                            current.section(QLatin1Char('\t'), 1), list);
    // Handed over before the test for a cancel, so the caller's list is set in either case.
    if (keptList)
        *keptList = list;
    if (result.isEmpty())
        return;
    edit->setFocus();
    // The dialog's answer separates name and format with a TAB, which must not end up in the
    // visible text.
    const QString written = QString(result).remove(QLatin1Char('\t'));
    if (!ReplacePlaceholderAtCursor(written, edit))
        edit->textCursor().insertText(QLatin1Char('{') + written + QLatin1Char('}'));
}

// The combo box counterpart of PlaceholderAtCursor, giving the place of the content instead of the
// content. A box without a line edit, or a cursor outside a placeholder, gives false and leaves
// start and length as they were.
bool ComboPlaceholderBounds(int& start, int& length, QComboBox* comboBox)
{
    const QLineEdit* line = comboBox->lineEdit();
    if (!line)
        return false;
    int p = line->cursorPosition();
    // A selected placeholder counts as the one at the cursor.
    if (line->hasSelectedText()) {
        const QString selected = line->selectedText();
        if (selected.startsWith(QLatin1Char('{')) && selected.count(QLatin1Char('{')) == 1)
            p = line->selectionStart() + 1;
    }
    int open = 0, close = 0;
    if (!PlaceholderBounds(line->text(), p, &open, &close))
        return false;
    // The start is counted from 1 and points at the first character after the brace. In "Hej
    // {namn}" the braces are at 4 and 9 counted from 0, which gives start 6 and length 4.
    start = open + 2;
    length = close - open - 1;
    return true;
}

namespace {

// The date-format box's popup: a caption and the pattern letters it inserts.
struct DatePatternItem {
    const char* caption;
    const char* letters;
};
// An entry with null texts becomes a separator. A caption must not contain a space followed by an
// opening parenthesis, because refreshDateExamples cuts the text there.
constexpr DatePatternItem kDatePatternItems[] = {
    { "yy - År som 2 siffror", "yy" }, { "yyyy - År som 4 siffror", "yyyy" }, { "m - Månad som siffra", "m" },
    { "mm - Månad som 2 siffror", "mm" }, { "mmm - Månad som kort text", "mmm" }, { "mmmm - Månad som text", "mmmm" },
    { "d - Dag som siffra", "d" }, { "dd - Dag som 2 siffror", "dd" }, { "ddd - Dag som kort text", "ddd" },
    { "dddd - Dag som text", "dddd" }, { "ddddd - Standarddatum", "ddddd" }, { "dddddd - Långt datum", "dddddd" },
    { nullptr, nullptr }, { "h - Timme", "h" }, { "hh - Timme som 2 siffror", "hh" }, { "n - Minut", "n" },
    { "nn - Minut som 2 siffror", "nn" }, { "s - Sekund", "s" }, { "ss - Sekund som 2 siffror", "ss" },
    { "t - Standardtid", "t" }, { "tt - Lång tid", "tt" },
};

} // namespace

// Puts an example of the present time after each caption. One reading of the clock serves all of
// them, so the examples agree with each other.
void TdlgEditField::refreshDateExamples()
{
    const TDateTime now = Clock::now();
    for (QAction* action : ui_.pmDateFormat->actions()) {
        if (action->isSeparator())
            continue;
        QString caption = action->text();
        // Removes the example from the last opening, so "yyyy - År som 4 siffror ( 2024 )" is cut
        // back to its caption first. Without this the examples would pile up.
        const qsizetype cut = caption.indexOf(QStringLiteral(" ("));
        if (cut >= 0)
            caption.truncate(cut);
        action->setText(caption + QStringLiteral(" ( ") + FormatDelphiDateTime(action->data().toString(), now)
                        + QStringLiteral(" )"));
    }
}

// Builds the controls first and sets them from format afterwards. The field box has two forms: a
// fixed choice when fieldList has entries, and free typing when it has none, which result() and
// fieldNameTyped tell apart by whether the box is editable.
TdlgEditField::TdlgEditField(const QString& caption, const QString& fieldName, const QString& format,
                             const QString& fieldList, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditField"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Datafält") : caption);
    ui_.cbFields = new QComboBox(this);
    ui_.cbFields->setObjectName(QStringLiteral("cbFields"));
    ui_.cbFields->setMaxVisibleItems(48);
    const QStringList entries = fieldList.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        // Kept in step with the box's rows, which show captions, so that result() can turn a row
        // back into a field name.
        names_ << (eq >= 0 ? entry.left(eq) : entry);
        ui_.cbFields->addItem(eq >= 0 ? entry.mid(eq + 1) : entry);
    }
    if (entries.isEmpty()) {
        ui_.cbFields->setEditable(true);
        ui_.cbFields->setEditText(fieldName);
    } else {
        // Finds a whole name without regard to letter case. Escaping is needed because names may
        // contain brackets, which a pattern would read as a character set.
        auto find = [this](const QString& n) {
            return int(names_.indexOf(QRegularExpression(QLatin1String("^") + QRegularExpression::escape(n) + QLatin1String("$"),
                                                         QRegularExpression::CaseInsensitiveOption)));
        };
        // Tries the name as given, then without its bracket part, then with "[DB]" added. So
        // "enamn[x]" can find "enamn", and "enamn" can find "enamn[DB]". If all fail, the first
        // row is selected.
        int at = find(fieldName);
        if (at < 0 && fieldName.contains(QLatin1Char('[')))
            at = find(fieldName.section(QLatin1Char('['), 0, 0));
        if (at < 0)
            at = find(fieldName + QStringLiteral("[DB]"));
        ui_.cbFields->setCurrentIndex(qMax(0, at));
    }
    ui_.rbText = new QRadioButton(QStringLiteral("Text"), this);
    ui_.rbText->setObjectName(QStringLiteral("rbText"));
    ui_.edStart = new QSpinBox(this);
    ui_.edStart->setObjectName(QStringLiteral("edStart"));
    ui_.edCount = new QSpinBox(this);
    ui_.edCount->setObjectName(QStringLiteral("edCount"));
    // Must come before the values are set, because a spin box stops at 99 by default and would cut
    // a larger start or count down to that.
    for (QSpinBox* box : { ui_.edStart, ui_.edCount })
        box->setRange(0, 9999);
    ui_.cbDirection = new QComboBox(this);
    ui_.cbDirection->setObjectName(QStringLiteral("cbDirection"));
    ui_.cbDirection->addItems({ QStringLiteral("Början"), QStringLiteral("Slutet") });
    ui_.rbDate = new QRadioButton(QStringLiteral("Datum"), this);
    ui_.rbDate->setObjectName(QStringLiteral("rbDate"));
    ui_.cbDateFormat = new QComboBox(this);
    ui_.cbDateFormat->setObjectName(QStringLiteral("cbDateFormat"));
    ui_.cbDateFormat->setEditable(true);
    // The first two entries are words, not patterns, and are translated on the way in and out:
    // "Standard" is an empty pattern and "Långt datum" is "long". Their places, 0 and 1, are used
    // when the format is read below.
    ui_.cbDateFormat->addItems({ QStringLiteral("Standard"), QStringLiteral("Långt datum"),
        QStringLiteral("YYYY-MM-DD"), QStringLiteral("YY-MM-DD"), QStringLiteral("D MMM YYYY"),
        QStringLiteral("D Mmmm YYYY"), QStringLiteral("MMM-YY"), QStringLiteral("MMMM-YYYY"),
        QStringLiteral("Dddd'en den' d mmmm YYYY") });

    // The pattern letters, with today's example, inserted at the box's cursor.
    ui_.pmDateFormat = new QMenu(this);
    ui_.pmDateFormat->setObjectName(QStringLiteral("pmDateFormat"));
    for (const DatePatternItem& item : kDatePatternItems) {
        if (!item.caption) {
            ui_.pmDateFormat->addSeparator();
            continue;
        }
        QAction* action = ui_.pmDateFormat->addAction(QString::fromUtf8(item.caption));
        action->setData(QLatin1String(item.letters));
        connect(action, &QAction::triggered, this, [this, action] {
            if (QLineEdit* line = ui_.cbDateFormat->lineEdit())
                line->insert(action->data().toString());
        });
    }
    // Replaces the line edit's ordinary context menu with the pattern menu. It relies on the box
    // having been made editable above, as there is no line edit before that.
    ui_.cbDateFormat->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        ui_.cbDateFormat->lineEdit(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            // Done at each opening, so the examples follow the clock while the dialog stays open.
            refreshDateExamples();
            ui_.pmDateFormat->popup(ui_.cbDateFormat->lineEdit()->mapToGlobal(at));
        });

    const FieldFormat f = ReadFieldFormat(format);
    ui_.rbText->setChecked(!f.date);
    ui_.rbDate->setChecked(f.date);
    ui_.edStart->setValue(f.start);
    ui_.edCount->setValue(f.count);
    ui_.cbDirection->setCurrentIndex(f.fromEnd ? 1 : 0);
    // For a text format the date box is left on its first entry, so switching to a date starts
    // from "Standard".
    if (f.date) {
        if (f.datePattern.isEmpty())
            ui_.cbDateFormat->setCurrentIndex(0);
        else if (f.datePattern == QLatin1String("long"))
            ui_.cbDateFormat->setCurrentIndex(1);
        else
            ui_.cbDateFormat->setEditText(f.datePattern);
    }

    auto* group = new QGroupBox(QStringLiteral("Formatering"), this);
    auto* textForm = new QFormLayout;
    textForm->addRow(QStringLiteral("Startposition"), ui_.edStart);
    textForm->addRow(QStringLiteral("Antal tecken"), ui_.edCount);
    textForm->addRow(QStringLiteral("Börja från"), ui_.cbDirection);
    auto* dateForm = new QFormLayout;
    dateForm->addRow(QStringLiteral("Format"), ui_.cbDateFormat);
    // Adding the controls to this layout makes the group box their parent, although they were
    // created under the dialog.
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(ui_.rbText);
    inner->addLayout(textForm);
    inner->addWidget(ui_.rbDate);
    inner->addLayout(dateForm);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Datafält"), ui_.cbFields);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this, ok, cancel));
    // Listening to one button is enough: the two share a parent and exclude each other, so
    // choosing either one toggles this.
    connect(ui_.rbText, &QRadioButton::toggled, this, &TdlgEditField::updateEnabled);
    // The buttons were set before the connection was made, so the first state has to be applied by
    // hand.
    updateEnabled();
}

// Greys out the half that does not apply. Its values are kept, so switching back and forth loses
// nothing.
void TdlgEditField::updateEnabled()
{
    const bool text = ui_.rbText->isChecked();
    for (QWidget* w : { static_cast<QWidget*>(ui_.edStart), static_cast<QWidget*>(ui_.edCount),
             static_cast<QWidget*>(ui_.cbDirection) })
        w->setEnabled(text);
    ui_.cbDateFormat->setEnabled(!text);
}

// Reads the controls back into one text of name and format. Only the chosen half is read, and the
// other half of the format keeps its default values.
QString TdlgEditField::result() const
{
    const int i = ui_.cbFields->currentIndex();
    // A typed name is taken from the box itself. A chosen row shows a caption, so its name is
    // looked up instead: "enamn=Efternamn" gives "enamn".
    const QString name
        = ui_.cbFields->isEditable() || i < 0 || i >= names_.size() ? ui_.cbFields->currentText() : names_[i];
    FieldFormat f;
    f.date = ui_.rbDate->isChecked();
    if (f.date) {
        const QString pattern = ui_.cbDateFormat->currentText();
        // The reverse of the translation in the constructor. Text typed by the user is passed on
        // unchanged and is not checked here.
        f.datePattern = pattern == QLatin1String("Standard") ? QString()
            : pattern == QStringLiteral("Långt datum")         ? QStringLiteral("long")
                                                               : pattern;
    } else {
        f.fromEnd = ui_.cbDirection->currentIndex() == 1;
        f.start = ui_.edStart->value();
        f.count = ui_.edCount->value();
    }
    return WriteFieldFormat(name, f);
}

bool TdlgEditField::fieldNameTyped() const
{
    return ui_.cbFields->isEditable();
}

// Shows the dialog and returns its answer, or an empty text on cancel, in which case fieldList is
// unchanged.
QString EditFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList)
{
    TdlgEditField dialog(caption, fieldName, format, fieldList);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString name = dialog.result().section(QLatin1Char('\t'), 0, 0);
    // Just a typed name can be new to the list. It is added without its format and with a closing
    // TAB, so the list can be extended again in the same way.
    if (dialog.fieldNameTyped() && !name.isEmpty() && IndexOfTabItem(name, fieldList) < 0)
        fieldList += name + QLatin1Char('\t');
    return dialog.result();
}
