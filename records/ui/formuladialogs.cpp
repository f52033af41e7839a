/*
 * Lets the user edit a formula or a format template whose placeholders are written in braces,
 * showing field captions while the stored text holds field names. The constructors or setters
 * convert names to captions on the way in, and the getters convert them back on the way out, both
 * with the dialog's own copy of the field list. That list is also handed by pointer to the
 * placeholder menu and the insert button, so all of them work on one list. The free functions at
 * the end run a dialog modally and return its text, or signal a cancel in their own way.
 */
#include "records/ui/formuladialogs.h"

#include "foundation/language.h"
#include "foundation/records.h"
#include "foundation/ui/translateform.h"
#include "records/placeholders.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/placeholderedits.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Rich text is refused so that pasted text arrives without foreign formatting. The custom context
// menu policy is what makes the edit emit the signal that PlaceholderEditMenu connects to; without
// it the edit would show its standard menu.
QTextEdit* templateEdit(QWidget* parent)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(QStringLiteral("edExp"));
    edit->setAcceptRichText(false);
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] { HighlightPlaceholders(edit); });
    return edit;
}

// Works for both directions, one list entry at a time. With an entry of name N and caption C,
// "{N}" becomes "{C}" when toCaptions is true, and "{C}" becomes "{N}" otherwise. The opening
// brace is part of the search text, so the same word outside a placeholder stays as it is.
QString swapInList(QString text, const QString& fieldList, bool toCaptions)
{
    // A list without any "=" carries no captions, so there is nothing to swap.
    if (!fieldList.contains(QLatin1Char('=')))
        return text;
    const int count = TabFieldCount(fieldList);
    for (int i = 0; i < count; ++i) {
        const QString entry = TabField(i, fieldList);
        if (!entry.contains(QLatin1Char('=')))
            continue;
        const QString name = KeyOfEntry(entry);
        // Takes everything after the first "=", so a caption may itself hold one: "a=b=c" gives
        // "b=c".
        const QString caption = entry.section(QLatin1Char('='), 1);
        const QString from = QLatin1Char('{') + (toCaptions ? name : caption);
        // An empty name or caption would leave just "{" to search for, and every placeholder in
        // the text would be changed.
        if (from.size() > 1)
            text.replace(from, QLatin1Char('{') + (toCaptions ? caption : name), Qt::CaseSensitive);
    }
    return text;
}

} // namespace

// The actions keep the raw edit and fieldList pointers and read the list when they are triggered,
// not when the menu is built. Both must therefore outlive the menu; the dialogs here ensure it by
// passing a member and making the menu their child.
QMenu* PlaceholderEditMenu(QTextEdit* edit, QString* fieldList, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("pmExp"));
    auto add = [menu](const QString& text, auto slot) {
        QAction* action = menu->addAction(text);
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(QStringLiteral("&Ångra"), [edit] { edit->undo(); });
    add(QStringLiteral("&Klipp ut"), [edit] { edit->cut(); });
    add(QStringLiteral("K&opiera"), [edit] { edit->copy(); });
    add(QStringLiteral("K&listra in"), [edit] { edit->paste(); });
    add(QStringLiteral("&Ta bort"), [edit] { edit->textCursor().removeSelectedText(); });
    add(QStringLiteral("&Markera alla"), [edit] { edit->selectAll(); });
    menu->addSeparator();
    add(QStringLiteral("&Infoga datafält..."), [edit, fieldList] { EditFieldAtCursor(*fieldList, edit, fieldList); });
    // Makes the same call as the insert entry; the position of the cursor is what can tell the two
    // cases apart.
    add(QStringLiteral("&Ändra datafält..."), [edit, fieldList] { EditFieldAtCursor(*fieldList, edit, fieldList); });
    add(QStringLiteral("Ta bort datafält"), [edit] { ReplacePlaceholderAtCursor(QString(), edit); });
    // The signal gives a position relative to the edit, while popup wants screen coordinates.
    QObject::connect(edit, &QWidget::customContextMenuRequested, menu,
                     [menu, edit](const QPoint& at) { menu->popup(edit->mapToGlobal(at)); });
    return menu;
}

QString FormulaNamesToCaptions(const QString& formula, const QString& fieldList)
{
    return swapInList(formula, fieldList, true);
}

QString FormulaCaptionsToNames(const QString& formula, const QString& fieldList)
{
    return swapInList(formula, fieldList, false);
}

TdlgFormel::TdlgFormel(const QString& caption, const QString& fieldList, QWidget* parent)
    : QDialog(parent), fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgFormel"));
    setWindowTitle(QStringLiteral("Datafält"));
    ui_.laDest = new QLabel(QStringLiteral("Destinationsfält"), this);
    ui_.laDest->setObjectName(QStringLiteral("laDest"));
    ui_.laExp = new QLabel(QStringLiteral("Data"), this);
    ui_.laExp->setObjectName(QStringLiteral("laExp"));
    ui_.edDest = new QLineEdit(this);
    ui_.edDest->setObjectName(QStringLiteral("edDest"));
    ui_.edDest->setReadOnly(true);
    // Keeps Tab and clicks away from the read-only destination until makeDestinationReachable is
    // called.
    ui_.edDest->setFocusPolicy(Qt::NoFocus);
    ui_.edExp = templateEdit(this);
    ui_.edExp->setMinimumSize(360, 120);
    ui_.btInsert = new QPushButton(QStringLiteral("Infoga datafält"), this);
    ui_.btInsert->setObjectName(QStringLiteral("btInsert"));
    ui_.pmExp = PlaceholderEditMenu(ui_.edExp, &fieldList_, this);
    connect(ui_.btInsert, &QPushButton::clicked, this,
        [this] { EditFieldAtCursor(fieldList_, ui_.edExp, &fieldList_); });

    auto* grid = new QGridLayout;
    grid->addWidget(ui_.laDest, 0, 0);
    grid->addWidget(ui_.edDest, 0, 1);
    grid->addWidget(ui_.laExp, 1, 0, Qt::AlignTop);
    grid->addWidget(ui_.edExp, 1, 1);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* buttons = OkCancelRow(this, ok, cancel);
    buttons->insertWidget(0, ui_.btInsert);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Runs once the labels and buttons exist, but before the caller's title and formula are set,
    // so it only meets the form's fixed texts.
    TranslateForm(this);
    // A translated form whose insert button kept the Swedish text gets the short form.
    if (LanguageActive() && ui_.btInsert->text() == QStringLiteral("Infoga datafält"))
        ui_.btInsert->setText(QStringLiteral("..."));
    // Comes after the translation so that the caller's title replaces the default one.
    if (!caption.isEmpty())
        setWindowTitle(caption);
}

void TdlgFormel::setFormula(const QString& formula)
{
    ui_.edExp->setPlainText(FormulaNamesToCaptions(formula, fieldList_));
    HighlightPlaceholders(ui_.edExp);
}

// Reverses the conversion of setFormula, so callers get field names and never need to handle the
// captions on screen.
QString TdlgFormel::formula() const
{
    return FormulaCaptionsToNames(ui_.edExp->toPlainText(), fieldList_);
}

void TdlgFormel::setDestination(const QString& destination)
{
    ui_.edDest->setText(destination);
}

QString TdlgFormel::destination() const
{
    return ui_.edDest->text();
}

void TdlgFormel::makeDestinationReachable()
{
    ui_.edDest->setFocusPolicy(Qt::StrongFocus);
}

// Being writable is not enough, since the constructor also turned focus off; both must change
// before the user can type here.
void TdlgFormel::makeDestinationEditable()
{
    ui_.edDest->setReadOnly(false);
    makeDestinationReachable();
}

// An empty argument keeps the label the form already has.
void TdlgFormel::setLabels(const QString& destination, const QString& formula)
{
    if (!destination.isEmpty())
        ui_.laDest->setText(destination);
    if (!formula.isEmpty())
        ui_.laExp->setText(formula);
}

void TdlgFormel::setInsertEnabled(bool enabled)
{
    ui_.btInsert->setEnabled(enabled);
}

// Returns "-1" on cancel. An empty result is a valid answer, an accepted empty formula, so callers
// must test for "-1" and not for emptiness.
QString EditFormula(const QString& caption, const QString& destination, const QString& formula,
                    const QString& fieldList)
{
    TdlgFormel dialog(caption, fieldList);
    dialog.setDestination(destination);
    dialog.setFormula(formula);
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return QStringLiteral("-1");
    return dialog.formula();
}

// Returns "-1" on cancel, as EditFormula does. With editableDestination the result has two parts,
// formula first: formula "{A}" and destination "B" come back as "{A}", a tab and "B". Otherwise it
// is the formula alone.
QString EditNamedFormula(const QString& caption, const QString& destination, const QString& formula,
                         const QString& fieldList, const QString& destinationLabel, const QString& formulaLabel,
                         bool editableDestination)
{
    TdlgFormel dialog(caption, fieldList);
    dialog.setDestination(destination);
    if (destination.isEmpty())
        dialog.makeDestinationReachable();
    if (editableDestination)
        dialog.makeDestinationEditable();
    dialog.setLabels(destinationLabel, formulaLabel);
    // Without a field list there is nothing to choose from, so the button is disabled.
    dialog.setInsertEnabled(!fieldList.isEmpty());
    dialog.setFormula(formula);
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return QStringLiteral("-1");
    return editableDestination ? dialog.formula() + QLatin1Char('\t') + dialog.destination()
                               : dialog.formula();
}

TdlgEditFormat::TdlgEditFormat(const QString& format, const QString& fieldList, QWidget* parent)
    : QDialog(parent), fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgEditFormat"));
    setWindowTitle(QStringLiteral("Format"));
    ui_.edExp = templateEdit(this);
    ui_.edExp->setMinimumSize(360, 90);
    auto* bar = new QToolBar(this);
    ui_.tbField = new QToolButton(bar);
    ui_.tbField->setObjectName(QStringLiteral("tbField"));
    ui_.tbField->setText(QStringLiteral("{ }"));
    ui_.tbField->setToolTip(QStringLiteral("Infoga/ändra datafält"));
    bar->addWidget(ui_.tbField);
    ui_.pmExp = PlaceholderEditMenu(ui_.edExp, &fieldList_, this);
    connect(ui_.tbField, &QToolButton::clicked, this,
        [this] { EditFieldAtCursor(fieldList_, ui_.edExp, &fieldList_); });
    TranslateForm(this);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(ui_.edExp);
    layout->addLayout(OkCancelRow(this, ok, cancel));
    // The template goes in after TranslateForm, which thus ran while the edit was still empty.
    ui_.edExp->setPlainText(FormatNamesToCaptions(format, fieldList_));
    HighlightPlaceholders(ui_.edExp);
}

QString TdlgEditFormat::format() const
{
    return FormatCaptionsToNames(ui_.edExp->toPlainText(), fieldList_);
}

// The format is both input and result: it is overwritten only on OK, and a cancel returns false
// with the caller's text untouched. A "Caption" value in options replaces the default window
// title.
bool EditFormat(QString& format, const QString& fieldList, const QString& options)
{
    TdlgEditFormat dialog(format, fieldList);
    const QString caption = GetRecordValue(QStringLiteral("Caption"), options);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return false;
    format = dialog.format();
    return true;
}
