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

FieldDialogRunner fieldDialogRunner = EditFieldDialog;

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

QString RunFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList)
{
    return fieldDialogRunner(caption, fieldName, format, fieldList);
}

void HighlightPlaceholders(QTextEdit* edit)
{
    const QString text = edit->toPlainText();
    if (text.isEmpty())
        return;
    const QTextCursor saved = edit->textCursor();
    const QSignalBlocker block(edit);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setForeground(edit->palette().color(QPalette::Text));
    all.mergeCharFormat(plain);
    QTextCharFormat blue;
    blue.setForeground(Qt::blue);
    for (const auto& span : PlaceholderSpans(text)) {
        QTextCursor c(edit->document());
        c.setPosition(span.first);
        c.setPosition(span.first + span.second, QTextCursor::KeepAnchor);
        c.mergeCharFormat(blue);
    }
    edit->setTextCursor(saved);
}

QString PlaceholderAtCursor(QTextEdit* edit)
{
    const QString text = edit->toPlainText();
    int open = 0, close = 0;
    if (!PlaceholderBounds(text, cursorFor(edit), &open, &close))
        return QString();
    return SplitPlaceholder(text.mid(open + 1, close - open - 1));
}

bool ReplacePlaceholderAtCursor(const QString& name, QTextEdit* edit)
{
    QTextCursor c = edit->textCursor();
    int open = 0, close = 0;
    if (PlaceholderBounds(edit->toPlainText(), c.position(), &open, &close)) {
        c.setPosition(open);
        c.setPosition(close + 1, QTextCursor::KeepAnchor);
    } else if (!c.hasSelection()) {
        return false;
    }
    c.insertText(name.isEmpty() ? QString() : QLatin1Char('{') + name + QLatin1Char('}'));
    edit->setTextCursor(c);
    return true;
}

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
    if (keptList)
        *keptList = list;
    if (result.isEmpty())
        return;
    edit->setFocus();
    const QString written = QString(result).remove(QLatin1Char('\t'));
    if (!ReplacePlaceholderAtCursor(written, edit))
        edit->textCursor().insertText(QLatin1Char('{') + written + QLatin1Char('}'));
}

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

void TdlgEditField::refreshDateExamples()
{
    const TDateTime now = Clock::now();
    for (QAction* action : pmDateFormat->actions()) {
        if (action->isSeparator())
            continue;
        QString caption = action->text();
        const qsizetype cut = caption.indexOf(QStringLiteral(" ("));
        if (cut >= 0)
            caption.truncate(cut);
        action->setText(caption + QStringLiteral(" ( ") + FormatDelphiDateTime(action->data().toString(), now)
                        + QStringLiteral(" )"));
    }
}

TdlgEditField::TdlgEditField(const QString& caption, const QString& fieldName, const QString& format,
                             const QString& fieldList, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditField"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Datafält") : caption);
    cbFields = new QComboBox(this);
    cbFields->setObjectName(QStringLiteral("cbFields"));
    cbFields->setMaxVisibleItems(48);
    const QStringList entries = fieldList.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const int eq = int(entry.indexOf(QLatin1Char('=')));
        names_ << (eq >= 0 ? entry.left(eq) : entry);
        cbFields->addItem(eq >= 0 ? entry.mid(eq + 1) : entry);
    }
    if (entries.isEmpty()) {
        cbFields->setEditable(true);
        cbFields->setEditText(fieldName);
    } else {
        auto find = [this](const QString& n) {
            return int(names_.indexOf(QRegularExpression(QLatin1String("^") + QRegularExpression::escape(n) + QLatin1String("$"),
                                                         QRegularExpression::CaseInsensitiveOption)));
        };
        int at = find(fieldName);
        if (at < 0 && fieldName.contains(QLatin1Char('[')))
            at = find(fieldName.section(QLatin1Char('['), 0, 0));
        if (at < 0)
            at = find(fieldName + QStringLiteral("[DB]"));
        cbFields->setCurrentIndex(qMax(0, at));
    }
    rbText = new QRadioButton(QStringLiteral("Text"), this);
    rbText->setObjectName(QStringLiteral("rbText"));
    edStart = new QSpinBox(this);
    edStart->setObjectName(QStringLiteral("edStart"));
    edCount = new QSpinBox(this);
    edCount->setObjectName(QStringLiteral("edCount"));
    for (QSpinBox* box : { edStart, edCount })
        box->setRange(0, 9999);
    cbDirection = new QComboBox(this);
    cbDirection->setObjectName(QStringLiteral("cbDirection"));
    cbDirection->addItems({ QStringLiteral("Början"), QStringLiteral("Slutet") });
    rbDate = new QRadioButton(QStringLiteral("Datum"), this);
    rbDate->setObjectName(QStringLiteral("rbDate"));
    cbDateFormat = new QComboBox(this);
    cbDateFormat->setObjectName(QStringLiteral("cbDateFormat"));
    cbDateFormat->setEditable(true);
    cbDateFormat->addItems({ QStringLiteral("Standard"), QStringLiteral("Långt datum"), QStringLiteral("YYYY-MM-DD"),
                             QStringLiteral("YY-MM-DD"), QStringLiteral("D MMM YYYY"), QStringLiteral("D Mmmm YYYY"),
                             QStringLiteral("MMM-YY"), QStringLiteral("MMMM-YYYY"),
                             QStringLiteral("Dddd'en den' d mmmm YYYY") });

    // The pattern letters, with today's example, inserted at the box's cursor.
    pmDateFormat = new QMenu(this);
    pmDateFormat->setObjectName(QStringLiteral("pmDateFormat"));
    for (const DatePatternItem& item : kDatePatternItems) {
        if (!item.caption) {
            pmDateFormat->addSeparator();
            continue;
        }
        QAction* action = pmDateFormat->addAction(QString::fromUtf8(item.caption));
        action->setData(QLatin1String(item.letters));
        connect(action, &QAction::triggered, this, [this, action] {
            if (QLineEdit* line = cbDateFormat->lineEdit())
                line->insert(action->data().toString());
        });
    }
    cbDateFormat->lineEdit()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cbDateFormat->lineEdit(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        refreshDateExamples();
        pmDateFormat->popup(cbDateFormat->lineEdit()->mapToGlobal(at));
    });

    const FieldFormat f = ReadFieldFormat(format);
    rbText->setChecked(!f.date);
    rbDate->setChecked(f.date);
    edStart->setValue(f.start);
    edCount->setValue(f.count);
    cbDirection->setCurrentIndex(f.fromEnd ? 1 : 0);
    if (f.date) {
        if (f.datePattern.isEmpty())
            cbDateFormat->setCurrentIndex(0);
        else if (f.datePattern == QLatin1String("long"))
            cbDateFormat->setCurrentIndex(1);
        else
            cbDateFormat->setEditText(f.datePattern);
    }

    auto* group = new QGroupBox(QStringLiteral("Formatering"), this);
    auto* textForm = new QFormLayout;
    textForm->addRow(QStringLiteral("Startposition"), edStart);
    textForm->addRow(QStringLiteral("Antal tecken"), edCount);
    textForm->addRow(QStringLiteral("Börja från"), cbDirection);
    auto* dateForm = new QFormLayout;
    dateForm->addRow(QStringLiteral("Format"), cbDateFormat);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(rbText);
    inner->addLayout(textForm);
    inner->addWidget(rbDate);
    inner->addLayout(dateForm);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Datafält"), cbFields);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this, ok, cancel));
    connect(rbText, &QRadioButton::toggled, this, &TdlgEditField::updateEnabled);
    updateEnabled();
}

void TdlgEditField::updateEnabled()
{
    const bool text = rbText->isChecked();
    for (QWidget* w : { static_cast<QWidget*>(edStart), static_cast<QWidget*>(edCount),
                        static_cast<QWidget*>(cbDirection) })
        w->setEnabled(text);
    cbDateFormat->setEnabled(!text);
}

QString TdlgEditField::result() const
{
    const int i = cbFields->currentIndex();
    const QString name = cbFields->isEditable() || i < 0 || i >= names_.size() ? cbFields->currentText() : names_[i];
    FieldFormat f;
    f.date = rbDate->isChecked();
    if (f.date) {
        const QString pattern = cbDateFormat->currentText();
        f.datePattern = pattern == QLatin1String("Standard") ? QString()
            : pattern == QStringLiteral("Långt datum")         ? QStringLiteral("long")
                                                               : pattern;
    } else {
        f.fromEnd = cbDirection->currentIndex() == 1;
        f.start = edStart->value();
        f.count = edCount->value();
    }
    return WriteFieldFormat(name, f);
}

QString EditFieldDialog(const QString& caption, const QString& fieldName, const QString& format, QString& fieldList)
{
    TdlgEditField dialog(caption, fieldName, format, fieldList);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QString name = dialog.result().section(QLatin1Char('\t'), 0, 0);
    if (dialog.cbFields->isEditable() && !name.isEmpty() && IndexOfTabItem(name, fieldList) < 0)
        fieldList += name + QLatin1Char('\t');
    return dialog.result();
}
