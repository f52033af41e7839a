/*
 * Lets the user edit event export layouts and run an export by hand. EditEventExportLayouts opens
 * a list of the loaded layouts, and from there EditEventExportLayout reads a layout file into an
 * EexLayoutForm, shows it in a tabbed editor and writes the edited form back. The editor's lists
 * hold their real values in Qt::UserRole where the shown text differs, so setForm and form mirror
 * each other. The manual export has two halves joined by a tab-separated string:
 * ShowEventExportData makes it and RunEventExportData carries it out, using positions in the
 * shared list of loaded layouts.
 */
#include "eventexportdialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/folderpicker.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/translateform.h"
#include "records/ui/placeholderedits.h"
#include "records/ui/valuereplacedialog.h"

namespace {

// First entry of the picture field selectors. Index 0 therefore means that no field is chosen, and
// chosenField relies on that position and not on the text.
const QString kUnused = QStringLiteral("(Används ej)");

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A tree widget used as a flat list with columns: the rows are top-level items and the expand
// arrows are turned off. The row helpers below count top-level items on that basis.
QTreeWidget* listView(const char* name, const QStringList& columns, QWidget* parent)
{
    auto* view = named(new QTreeWidget(parent), name);
    view->setHeaderLabels(columns);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->setUniformRowHeights(true);
    view->header()->setStretchLastSection(true);
    return view;
}

// OK is connected straight to accept, so a dialog using this row closes without a check of its
// input. The buttons come back through the pointers, and the row has no parent until the caller
// adds it to a layout.
QHBoxLayout* okCancelRow(QPushButton** ok, QPushButton** cancel, QDialog* dialog)
{
    *ok = button("btOK", QStringLiteral("OK"), dialog);
    *cancel = button("btCancel", QStringLiteral("Avbryt"), dialog);
    (*ok)->setDefault(true);
    QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

// A column of buttons beside a list, stretch at the bottom.
QVBoxLayout* buttonColumn(std::initializer_list<QPushButton*> buttons)
{
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons)
        column->addWidget(b);
    column->addStretch();
    return column;
}

// Plain text is forced so that pasted formatting is dropped and the highlighting is the formatting
// that shows. The height fits about three lines.
QTextEdit* placeholderBox(const char* name, QWidget* parent)
{
    auto* edit = named(new QTextEdit(parent), name);
    edit->setAcceptRichText(false);
    edit->setFixedHeight(edit->fontMetrics().height() * 3 + 12);
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] {
        // Without the blocker, a textChanged raised while highlighting would enter this lambda
        // again.
        const QSignalBlocker block(edit);
        HighlightPlaceholders(edit);
    });
    return edit;
}

// The picture field chosen in a selector; empty for "(Används ej)".
QString chosenField(const QComboBox* selector)
{
    // Testing for above 0 also covers -1, the index of a selector that has no entries.
    return selector->currentIndex() > 0 ? selector->currentText() : QString();
}

// Qt keeps the current item apart from the selection, so an item can stay current after it was
// deselected. Such a row counts as none, and the callers treat -1 as nothing to do.
int selectedRow(QTreeWidget* view)
{
    QTreeWidgetItem* item = view->currentItem();
    return item && item->isSelected() ? view->indexOfTopLevelItem(item) : -1;
}

// A row out of range is ignored, so callers may pass the -1 that comes out of an empty list.
void selectRow(QTreeWidget* view, int row)
{
    if (row >= 0 && row < view->topLevelItemCount()) {
        view->setCurrentItem(view->topLevelItem(row));
        view->topLevelItem(row)->setSelected(true);
    }
}

// The captions of the editor field list (an entry without "=" shows itself).
QStringList captionsOf(const QString& fieldList)
{
    QStringList captions;
    for (int i = 0; i < TabFieldCount(fieldList); ++i) {
        const QString entry = TabField(i, fieldList);
        if (!entry.isEmpty())
            captions.append(entry.contains(QLatin1Char('=')) ? RecordValueAt(i, fieldList) : entry);
    }
    return captions;
}

// The way back from captionsOf: with the entry "a=First", the caption "First" gives "a". The first
// match wins if two fields share a caption, and a caption that matches no entry is returned as it
// is, which suits entries without "=".
QString nameOfCaption(const QString& caption, const QString& fieldList)
{
    for (int i = 0; i < TabFieldCount(fieldList); ++i) {
        const QString entry = TabField(i, fieldList);
        if (entry.contains(QLatin1Char('=')) && RecordValueAt(i, fieldList) == caption)
            return RecordKeyAt(i, fieldList);
    }
    return caption;
}

// The operator must come first in each item, followed by a space and a parenthesis, since setRule
// and rule cut it out at that point. The "=" item must stay at index 0, which setRule uses as its
// fallback.
const QStringList& conditionItems()
{
    static const QStringList items { QStringLiteral("= (lika med)"), QStringLiteral("<> (skilt från)"),
        QStringLiteral("> (större än)"), QStringLiteral("< (mindre än)"), QStringLiteral(">= (större eller lika med)"),
        QStringLiteral("<= (mindre eller lika med)") };
    return items;
}

} // namespace

// --- the export-field dialog ----------------------------------------------------

TdlgEditEexField::TdlgEditEexField(const QString& fieldList, QWidget* parent)
    : CentredDialog(parent)
    , fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgEditEexField"));
    setWindowTitle(QStringLiteral("Exportfält"));
    ui_.edDest = named(new QLineEdit(this), "edDest");
    ui_.edCom = named(new QLineEdit(this), "edCom");
    ui_.edExp = placeholderBox("edExp", this);
    // This replaces the standard menu of the text box, which is why showMenu adds undo, cut, copy
    // and paste itself.
    ui_.edExp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui_.edExp, &QTextEdit::customContextMenuRequested, this, &TdlgEditEexField::showMenu);
    ui_.btEdit = button("btEdit", QStringLiteral("..."), this);
    ui_.btEdit->setToolTip(QStringLiteral("Infoga/ändra datafält"));
    connect(ui_.btEdit, &QPushButton::clicked, this, [this] { EditFieldAtCursor(fieldList_, ui_.edExp); });

    auto* form = new QFormLayout;
    form->addRow(named(new QLabel(QStringLiteral("Fältnamn"), this), "laDest"), ui_.edDest);
    auto* data = new QHBoxLayout;
    data->addWidget(ui_.edExp, 1);
    data->addWidget(ui_.btEdit, 0, Qt::AlignTop);
    form->addRow(named(new QLabel(QStringLiteral("Data"), this), "laExp"), data);
    form->addRow(named(new QLabel(QStringLiteral("Kommentar"), this), "laCom"), ui_.edCom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(&ui_.btOK, &ui_.btCancel, this));
    resize(460, sizeHint().height());
}

// The menu lives on the stack because exec blocks until it closes. The insert and change entries
// make the same call, as does the button beside the box, and removing a data field is a
// replacement with an empty string.
void TdlgEditEexField::showMenu(const QPoint& at)
{
    QMenu menu(this);
    menu.addAction(
        QStringLiteral("&Infoga datafält..."), this, [this] { EditFieldAtCursor(fieldList_, ui_.edExp); });
    menu.addAction(
        QStringLiteral("&Ändra datafält..."), this, [this] { EditFieldAtCursor(fieldList_, ui_.edExp); });
    menu.addAction(
        QStringLiteral("Ta bort datafält"), this, [this] { ReplacePlaceholderAtCursor(QString(), ui_.edExp); });
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Ångra"), ui_.edExp, &QTextEdit::undo);
    menu.addAction(QStringLiteral("&Klipp ut"), ui_.edExp, &QTextEdit::cut);
    menu.addAction(QStringLiteral("K&opiera"), ui_.edExp, &QTextEdit::copy);
    menu.addAction(QStringLiteral("K&listra in"), ui_.edExp, &QTextEdit::paste);
    // The cursor is a copy, but it edits the shared document. With nothing selected this does
    // nothing.
    menu.addAction(
        QStringLiteral("&Ta bort"), ui_.edExp, [this] { ui_.edExp->textCursor().removeSelectedText(); });
    menu.addAction(QStringLiteral("&Markera alla"), ui_.edExp, &QTextEdit::selectAll);
    // The position arrives relative to the text box, while exec expects screen coordinates.
    menu.exec(ui_.edExp->mapToGlobal(at));
}

void TdlgEditEexField::setField(const QString& name, const QString& formula, const QString& comment)
{
    ui_.edDest->setText(name);
    ui_.edExp->setPlainText(formula);
    ui_.edCom->setText(comment);
    // An empty name is the case of a new field, where typing starts with the name.
    if (name.isEmpty())
        ui_.edDest->setFocus();
}

// Three parts joined by tabs in the order name, formula, comment, which btNewClick and btEditClick
// take apart again with TabField 0, 1 and 2. Name "ID", formula "1" and no comment give ID, tab,
// 1, tab.
QString TdlgEditEexField::field() const
{
    return ui_.edDest->text() + QLatin1Char('\t') + ui_.edExp->toPlainText() + QLatin1Char('\t')
        + ui_.edCom->text();
}

// Returns "-1" when cancelled. A confirmed result has two tabs in it, so it cannot be mistaken for
// that marker, even with all three boxes empty.
QString EditExportField(const QString& caption, const QString& name, const QString& formula, const QString& fieldList,
    const QString& comment)
{
    TdlgEditEexField dialog(fieldList);
    TranslateForm(&dialog);
    // Title and values are set after TranslateForm, so the form translation runs before the
    // caller's texts are in the dialog.
    dialog.setWindowTitle(caption);
    dialog.setField(name, formula, comment);
    if (dialog.exec() != QDialog::Accepted)
        return QStringLiteral("-1");
    return dialog.field();
}

// --- the rule dialog --------------------------------------------------------------

TdlgEditRuleSimple::TdlgEditRuleSimple(const QString& fieldList, QWidget* parent)
    : CentredDialog(parent)
    , fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgEditRuleSimple"));
    setWindowTitle(QStringLiteral("Ändra regel"));
    ui_.cbField = named(new QComboBox(this), "cbField");
    // The box shows captions, while a rule stores field names. setRule converts one way and rule
    // the other, both with the same field list.
    ui_.cbField->addItems(captionsOf(fieldList));
    ui_.cbCondition = named(new QComboBox(this), "cbCondition");
    ui_.cbCondition->addItems(conditionItems());
    ui_.edValue = named(new QLineEdit(this), "edValue");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datafält"), ui_.cbField);
    form->addRow(QStringLiteral("Villkor"), ui_.cbCondition);
    form->addRow(new QLabel(QStringLiteral("Värde (flera värden kan anges, separera med , )"), this));
    form->addRow(ui_.edValue);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(&ui_.btOK, &ui_.btCancel, this));
    resize(380, sizeHint().height());
}

// Fills the boxes from a stored rule. A field that is not in the list selects the first entry, and
// an unknown or empty operator selects "=", so a new rule opens with valid choices.
void TdlgEditRuleSimple::setRule(const QString& field, const QString& op, const QString& values)
{
    const int at = ui_.cbField->findText(EexFieldCaption(field, fieldList_));
    ui_.cbField->setCurrentIndex(at >= 0 ? at : 0);
    // 0 stands both for "=" and for nothing found yet, which works because "=" is the item at
    // index 0. For ">=" the first pass stops at index 4 and the second pass is skipped, as
    // condition is no longer 0.
    int condition = 0;
    // Two-character operators first, so ">=" is not taken for ">".
    for (const int length : { 2, 1 }) {
        for (int i = 0; i < conditionItems().size() && condition == 0; ++i) {
            // The part before the first space, so "<> (skilt från)" gives "<>".
            const QString itemOp = conditionItems().at(i).section(QLatin1Char(' '), 0, 0);
            if (itemOp.size() == length && op == itemOp)
                condition = i;
        }
    }
    ui_.cbCondition->setCurrentIndex(condition);
    ui_.edValue->setText(values);
}

// The reverse of setRule: the caption becomes the field name again and the operator is the text
// before the parenthesis. The values are returned as typed, and none of the pointers may be null.
void TdlgEditRuleSimple::rule(QString* field, QString* op, QString* values) const
{
    *field = nameOfCaption(ui_.cbField->currentText(), fieldList_);
    *op = TextBefore(QStringLiteral(" ("), ui_.cbCondition->currentText());
    *values = ui_.edValue->text();
}

// The three strings are both input and output, and they keep their old values when the dialog is
// cancelled. An empty field marks a new rule and changes the title.
bool EditSimpleRule(QString& field, QString& op, QString& values, const QString& fieldList)
{
    TdlgEditRuleSimple dialog(fieldList);
    TranslateForm(&dialog);
    dialog.setRule(field, op, values);
    if (field.isEmpty())
        dialog.setWindowTitle(Translate(QStringLiteral("New rule"), QStringLiteral("Ny regel")));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.rule(&field, &op, &values);
    return true;
}

// --- the layout editor -------------------------------------------------------------

TdlgEventExportEditor::TdlgEventExportEditor(const QString& fieldList, QWidget* parent)
    : CentredDialog(parent)
    , fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgEventExportEditor"));
    setWindowTitle(QStringLiteral("Exportera händelse editor"));
    ui_.pcMain = named(new QTabWidget(this), "pcMain");

    // Export fields
    auto* fieldsPage = named(new QWidget, "tsFields");
    ui_.lvFields = listView("lvFields", { QStringLiteral("Fältnamn"), QStringLiteral("Data"), QStringLiteral("Kommentar") },
        fieldsPage);
    ui_.lvFields->setColumnWidth(0, 150);
    ui_.lvFields->setColumnWidth(1, 260);
    ui_.btNew = button("btNew", QStringLiteral("Ny..."), fieldsPage);
    ui_.btEdit = button("btEdit", QStringLiteral("Ändra..."), fieldsPage);
    ui_.btDelete = button("btDelete", QStringLiteral("Ta bort"), fieldsPage);
    auto* fieldsLayout = new QHBoxLayout(fieldsPage);
    fieldsLayout->addWidget(ui_.lvFields, 1);
    fieldsLayout->addLayout(buttonColumn({ ui_.btNew, ui_.btEdit, ui_.btDelete }));
    ui_.pcMain->addTab(fieldsPage, QStringLiteral("Exportfält"));

    // Output file
    auto* filePage = named(new QWidget, "tsFile");
    ui_.edDir = named(new QLineEdit(filePage), "edDir");
    ui_.btDir = button("btDir", QStringLiteral("..."), filePage);
    ui_.ckOneFile = named(new QCheckBox(QStringLiteral("Skapa en fil per händelse"), filePage), "ckOneFile");
    // Page 0 has the parts of a numbered file name and page 1 the single file name. The order
    // matters, because the ckOneFile handler and setForm switch pages by index.
    ui_.pcFile = named(new QStackedWidget(filePage), "pcFile");
    auto* numberedPage = new QWidget;
    ui_.edExt = named(new QLineEdit(numberedPage), "edExt");
    ui_.edPre = named(new QLineEdit(numberedPage), "edPre");
    ui_.edSuf = named(new QLineEdit(numberedPage), "edSuf");
    ui_.udAnt = named(new QSpinBox(numberedPage), "udAnt");
    // A smaller stored length is raised to 2 by the spin box, and form then returns 2.
    ui_.udAnt->setRange(2, 9999);
    auto* numberedForm = new QFormLayout(numberedPage);
    numberedForm->setContentsMargins(0, 0, 0, 0);
    numberedForm->addRow(QStringLiteral("Filändelse"), ui_.edExt);
    numberedForm->addRow(QStringLiteral("Prefix"), ui_.edPre);
    numberedForm->addRow(QStringLiteral("Suffix"), ui_.edSuf);
    numberedForm->addRow(QStringLiteral("Antal siffror"), ui_.udAnt);
    auto* singlePage = new QWidget;
    ui_.edFile = named(new QLineEdit(singlePage), "edFile");
    auto* singleForm = new QFormLayout(singlePage);
    singleForm->setContentsMargins(0, 0, 0, 0);
    singleForm->addRow(QStringLiteral("Filnamn"), ui_.edFile);
    ui_.pcFile->addWidget(numberedPage);
    ui_.pcFile->addWidget(singlePage);
    ui_.cbSeparator = named(new QComboBox(filePage), "cbSeparator");
    // Editable, so a separator outside the offered items can be typed or loaded. The text
    // separator below is a plain list, and setForm has to fall back to its first item instead.
    ui_.cbSeparator->setEditable(true);
    ui_.cbSeparator->addItems(EexSeparatorItems());
    ui_.cbTSep = named(new QComboBox(filePage), "cbTSep");
    ui_.cbTSep->addItems(EexTextSeparatorItems());
    ui_.ckInklFieldNames = named(new QCheckBox(QStringLiteral("Inkludera fältnamn"), filePage), "ckInklFieldNames");
    ui_.ckActive = named(new QCheckBox(QStringLiteral("Autoexport"), filePage), "ckActive");
    ui_.ckButton = named(new QCheckBox(QStringLiteral("Exportknapp"), filePage), "ckButton");
    auto* dirRow = new QHBoxLayout;
    dirRow->addWidget(ui_.edDir, 1);
    dirRow->addWidget(ui_.btDir);
    auto* fileForm = new QFormLayout(filePage);
    fileForm->addRow(QStringLiteral("Destinationsmapp"), dirRow);
    fileForm->addRow(ui_.ckOneFile);
    fileForm->addRow(ui_.pcFile);
    fileForm->addRow(QStringLiteral("Fältseparator"), ui_.cbSeparator);
    fileForm->addRow(QStringLiteral("Textavgränsare"), ui_.cbTSep);
    fileForm->addRow(ui_.ckInklFieldNames);
    fileForm->addRow(ui_.ckActive);
    fileForm->addRow(ui_.ckButton);
    ui_.pcMain->addTab(filePage, QStringLiteral("Fil"));

    // Events
    auto* eventsPage = named(new QWidget, "tsEvents");
    auto* eventsGrid = new QGridLayout(eventsPage);
    eventsGrid->addWidget(new QLabel(QStringLiteral("Händelse"), eventsPage), 0, 0);
    eventsGrid->addWidget(new QLabel(QStringLiteral("Värde"), eventsPage), 0, 1);
    // The index i is the event number, the same one used for eventOn and eventValue in the form.
    // Grid row 0 holds the headings, so event i sits in row i + 1 and the stretch goes to the row
    // after the last event.
    for (int i = 0; i < EexLayoutForm::kEvents; ++i) {
        ckEvent[i] = new QCheckBox(EexEventCaption(i), eventsPage);
        ckEvent[i]->setObjectName(QStringLiteral("ckEvent") + EexEventKey(i));
        edEvent[i] = new QLineEdit(eventsPage);
        edEvent[i]->setObjectName(QStringLiteral("edEvent") + EexEventKey(i));
        edEvent[i]->setMaximumWidth(80);
        eventsGrid->addWidget(ckEvent[i], i + 1, 0);
        eventsGrid->addWidget(edEvent[i], i + 1, 1);
    }
    eventsGrid->setRowStretch(EexLayoutForm::kEvents + 1, 1);
    eventsGrid->setColumnStretch(2, 1);
    ui_.pcMain->addTab(eventsPage, QStringLiteral("Händelser"));

    // Rules
    auto* rulesPage = named(new QWidget, "tsRules");
    ui_.lvRules = listView("lvRules", { QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde") },
        rulesPage);
    ui_.lvRules->setColumnWidth(0, 170);
    ui_.btNewRule = button("btNewRule", QStringLiteral("Ny..."), rulesPage);
    ui_.btEditRule = button("btEditRule", QStringLiteral("Ändra..."), rulesPage);
    ui_.btDeleteRule = button("btDeleteRule", QStringLiteral("Ta bort"), rulesPage);
    auto* rulesLayout = new QHBoxLayout(rulesPage);
    rulesLayout->addWidget(ui_.lvRules, 1);
    rulesLayout->addLayout(buttonColumn({ ui_.btNewRule, ui_.btEditRule, ui_.btDeleteRule }));
    ui_.pcMain->addTab(rulesPage, QStringLiteral("Regler"));

    // Replacements
    auto* replacePage = named(new QWidget, "tsReplace");
    ui_.lvReplace = listView("lvReplace",
        { QStringLiteral("Datafält"), QStringLiteral("Ersätt värde"), QStringLiteral("Med värde") }, replacePage);
    ui_.lvReplace->setColumnWidth(0, 170);
    ui_.lvReplace->setColumnWidth(1, 170);
    ui_.btNewReplace = button("btNewReplace", QStringLiteral("Ny..."), replacePage);
    ui_.btEditReplace = button("btEditReplace", QStringLiteral("Ändra..."), replacePage);
    ui_.btDeleteReplace = button("btDeleteReplace", QStringLiteral("Ta bort"), replacePage);
    auto* replaceLayout = new QHBoxLayout(replacePage);
    replaceLayout->addWidget(ui_.lvReplace, 1);
    replaceLayout->addLayout(buttonColumn({ ui_.btNewReplace, ui_.btEditReplace, ui_.btDeleteReplace }));
    ui_.pcMain->addTab(replacePage, QStringLiteral("Ersätt"));

    // Pictures
    auto* picturesPage = named(new QWidget, "tsPictures");
    ui_.edPhoto = placeholderBox("edPhoto", picturesPage);
    ui_.edSign = placeholderBox("edSign", picturesPage);
    ui_.btPhoto = button("btPhoto", QStringLiteral("..."), picturesPage);
    ui_.btSign = button("btSign", QStringLiteral("..."), picturesPage);
    auto* picturesGrid = new QGridLayout(picturesPage);
    picturesGrid->addWidget(named(new QLabel(QStringLiteral("Foto filnamn"), picturesPage), "Label2"), 0, 0);
    picturesGrid->addWidget(ui_.edPhoto, 1, 0);
    picturesGrid->addWidget(ui_.btPhoto, 1, 1, Qt::AlignTop);
    picturesGrid->addWidget(named(new QLabel(QStringLiteral("Signatur filnamn"), picturesPage), "Label3"), 2, 0);
    picturesGrid->addWidget(ui_.edSign, 3, 0);
    picturesGrid->addWidget(ui_.btSign, 3, 1, Qt::AlignTop);
    picturesGrid->setRowStretch(4, 1);
    ui_.pcMain->addTab(picturesPage, QStringLiteral("Bilder"));

    // These four are hidden and in no layout, but they still carry values: setForm fills them and
    // form reads them back, so a layout keeps its picture fields, client and application when
    // saved.
    ui_.cbPhoto = named(new QComboBox(this), "cbPhoto");
    ui_.cbSign = named(new QComboBox(this), "cbSign");
    ui_.edCliNr = named(new QLineEdit(this), "edCliNr");
    ui_.cbApplication = named(new QComboBox(this), "cbApplication");
    ui_.cbApplication->addItems(EexApplicationItems());
    for (QWidget* hidden : std::initializer_list<QWidget*> { ui_.cbPhoto, ui_.cbSign, ui_.edCliNr, ui_.cbApplication })
        hidden->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.pcMain, 1);
    layout->addLayout(okCancelRow(&ui_.btOK, &ui_.btCancel, this));
    resize(640, 420);

    connect(ui_.btNew, &QPushButton::clicked, this, &TdlgEventExportEditor::btNewClick);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgEventExportEditor::btEditClick);
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgEventExportEditor::btDeleteClick);
    // A double click runs the same slot as the button. The clicked item and column are dropped, as
    // the slot works on the selected row.
    connect(ui_.lvFields, &QTreeWidget::itemDoubleClicked, this, &TdlgEventExportEditor::btEditClick);
    connect(ui_.btNewRule, &QPushButton::clicked, this, &TdlgEventExportEditor::btNewRuleClick);
    connect(ui_.btEditRule, &QPushButton::clicked, this, &TdlgEventExportEditor::btEditRuleClick);
    connect(ui_.btDeleteRule, &QPushButton::clicked, this, &TdlgEventExportEditor::btDeleteRuleClick);
    connect(ui_.lvRules, &QTreeWidget::itemDoubleClicked, this, &TdlgEventExportEditor::btEditRuleClick);
    connect(ui_.btNewReplace, &QPushButton::clicked, this, &TdlgEventExportEditor::btNewReplaceClick);
    connect(ui_.btEditReplace, &QPushButton::clicked, this, &TdlgEventExportEditor::btEditReplaceClick);
    connect(ui_.btDeleteReplace, &QPushButton::clicked, this, &TdlgEventExportEditor::btDeleteReplaceClick);
    connect(ui_.lvReplace, &QTreeWidget::itemDoubleClicked, this, &TdlgEventExportEditor::btEditReplaceClick);
    connect(ui_.btDir, &QPushButton::clicked, this, &TdlgEventExportEditor::btDirClick);
    connect(ui_.btPhoto, &QPushButton::clicked, this, [this] { EditFieldAtCursor(fieldList_, ui_.edPhoto); });
    connect(ui_.btSign, &QPushButton::clicked, this, [this] { EditFieldAtCursor(fieldList_, ui_.edSign); });
    // Keeps the page in step when the user toggles the box. A setChecked that changes nothing
    // sends no signal, which is why setForm sets the page itself.
    connect(ui_.ckOneFile, &QCheckBox::toggled, this, [this](bool on) { ui_.pcFile->setCurrentIndex(on ? 0 : 1); });
    // textEdited is sent for typing and not for setText, so loading a form does not mark these
    // fields as changed. Code that sets such a field for the user must call markModified itself,
    // as btDirClick does.
    for (QLineEdit* edit : { ui_.edDir, ui_.edExt, ui_.edPre, ui_.edSuf, ui_.edFile, ui_.edCliNr })
        connect(edit, &QLineEdit::textEdited, this, &TdlgEventExportEditor::markModified);
    // toggled is also sent by setChecked, so loading a form can set the flag here. setForm clears
    // it as its last step.
    for (QCheckBox* box : { ui_.ckOneFile, ui_.ckInklFieldNames, ui_.ckActive, ui_.ckButton })
        connect(box, &QCheckBox::toggled, this, &TdlgEventExportEditor::markModified);

    TranslateForm(this, QStringLiteral("Label2;Label3;cbPhoto;cbSign"));
    ui_.pcMain->setCurrentIndex(0);
    // Taken after TranslateForm, so it is the translated title. setFileTitle adds the file name to
    // this prefix and not to the current title, so a repeated call does not add a second name.
    titlePrefix_ = windowTitle();
}

void TdlgEventExportEditor::markModified()
{
    modified_ = true;
}

// A position below 0 or past the end appends. That makes replacing the last row work: once row 4
// of five is taken out, four rows remain and inserting at 4 means appending.
void TdlgEventExportEditor::addFieldRow(int at, const EexFieldRow& row)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, row.name);
    item->setText(1, row.formula);
    item->setText(2, row.comment);
    // The plain name is kept apart from the shown text, because renumberFields overwrites column 0
    // with a numbered version.
    item->setData(0, Qt::UserRole, row.name);
    // A field without a formula is shown in the palette's disabled colour, in all three columns.
    if (row.formula.isEmpty()) {
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, palette().color(QPalette::Disabled, QPalette::Text));
    }
    if (at < 0 || at >= ui_.lvFields->topLevelItemCount())
        ui_.lvFields->addTopLevelItem(item);
    else
        ui_.lvFields->insertTopLevelItem(at, item);
}

// Builds the shown text from the stored name and not from column 0, so running it again does not
// pile up prefixes. A third row named "Kort" shows as "03: Kort".
void TdlgEventExportEditor::renumberFields()
{
    for (int i = 0; i < ui_.lvFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvFields->topLevelItem(i);
        item->setText(0, QStringLiteral("%1: %2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(item->data(0, Qt::UserRole).toString()));
    }
}

// Rebuilds both selectors from the current field names. The caller passes the earlier choices, as
// clear loses them. A choice survives if a field still has exactly that name; a renamed or deleted
// field falls back to the unused entry at index 0.
void TdlgEventExportEditor::refreshPictureFields(const QString& photo, const QString& sign)
{
    QStringList items { kUnused };
    for (int i = 0; i < ui_.lvFields->topLevelItemCount(); ++i)
        items.append(ui_.lvFields->topLevelItem(i)->data(0, Qt::UserRole).toString());
    for (auto [combo, choice] : { std::pair { ui_.cbPhoto, photo }, std::pair { ui_.cbSign, sign } }) {
        combo->clear();
        combo->addItems(items);
        // findText gives -1 for a name that is gone, and the next line turns that into 0.
        const int at = choice.isEmpty() ? 0 : combo->findText(choice);
        combo->setCurrentIndex(at > 0 ? at : 0);
    }
}

void TdlgEventExportEditor::setRuleRow(int at, const EexRuleRow& rule)
{
    // A negative position makes a new row, which the item's constructor appends to the list by
    // itself. Otherwise the existing row is overwritten in place.
    QTreeWidgetItem* item = at < 0 ? new QTreeWidgetItem(ui_.lvRules) : ui_.lvRules->topLevelItem(at);
    item->setText(0, EexFieldCaption(rule.field, fieldList_));
    item->setText(1, rule.op);
    item->setText(2, rule.values);
    // Column 0 shows the caption, so the field name is stored here. The operator and the values
    // are read back from their columns.
    item->setData(0, Qt::UserRole, rule.field);
}

void TdlgEventExportEditor::setReplaceRow(int at, const QString& replacement)
{
    QTreeWidgetItem* item = at < 0 ? new QTreeWidgetItem(ui_.lvReplace) : ui_.lvReplace->topLevelItem(at);
    // A replacement is one string with colons between field, old value, new value and options.
    // value() gives an empty string for a missing part, so a short string does not cause an index
    // error.
    const QStringList parts = replacement.split(QLatin1Char(':'));
    item->setText(0, EexFieldCaption(parts.value(0), fieldList_));
    item->setText(1, EexReplacementShownFrom(replacement));
    item->setText(2, parts.value(2));
    // The whole string is stored, since the columns do not show the options. form and
    // btEditReplaceClick read it from here.
    item->setData(0, Qt::UserRole, replacement);
}

void TdlgEventExportEditor::setForm(const EexLayoutForm& form)
{
    // Kept so that form can start from the same settings when it builds its result.
    settings_ = form.settings;
    ui_.cbApplication->setCurrentIndex(form.application);
    ui_.lvFields->clear();
    for (const EexFieldRow& row : form.fields)
        addFieldRow(-1, row);
    renumberFields();
    // Has to follow the filling of the field list, because the selectors are made from its rows.
    refreshPictureFields(form.photoField, form.signField);
    ui_.edDir->setText(form.fileDir);
    ui_.ckOneFile->setChecked(form.numbered);
    // Set directly, since an unticked box that stays unticked sends no toggled signal and the page
    // would remain on 0.
    ui_.pcFile->setCurrentIndex(form.numbered ? 0 : 1);
    ui_.edExt->setText(form.fileExt);
    ui_.edPre->setText(form.filePrefix);
    ui_.edSuf->setText(form.fileSuffix);
    ui_.udAnt->setValue(form.fileNumLength);
    ui_.edFile->setText(form.fileName);
    // A listed separator is selected as an item, while another one goes into the edit line as free
    // text. form reads currentText, which covers both cases.
    const int separator = ui_.cbSeparator->findText(form.separator);
    if (separator >= 0)
        ui_.cbSeparator->setCurrentIndex(separator);
    else
        ui_.cbSeparator->setEditText(form.separator);
    // An unknown text separator gives -1, which is raised to 0, the first item.
    ui_.cbTSep->setCurrentIndex(qMax(0, ui_.cbTSep->findText(form.textSeparator)));
    ui_.ckInklFieldNames->setChecked(form.includeNames);
    ui_.edCliNr->setText(form.client);
    ui_.ckActive->setChecked(form.active);
    ui_.ckButton->setChecked(form.exportButton);
    ui_.edPhoto->setPlainText(form.formatPhoto);
    ui_.edSign->setPlainText(form.formatSign);
    ui_.lvRules->clear();
    for (const EexRuleRow& rule : form.rules)
        setRuleRow(-1, rule);
    ui_.lvReplace->clear();
    for (const QString& replacement : form.replacements)
        setReplaceRow(-1, replacement);
    for (int i = 0; i < EexLayoutForm::kEvents; ++i) {
        ckEvent[i]->setChecked(form.eventOn[size_t(i)]);
        edEvent[i]->setText(form.eventValue[size_t(i)]);
    }
    selectRow(ui_.lvFields, 0);
    // Must stay last, because the setChecked calls above can run markModified.
    modified_ = false;
}

// Collects the widgets into a new form, the reverse of setForm, and changes nothing in the dialog.
// EditEventExportLayout calls it after each OK.
EexLayoutForm TdlgEventExportEditor::form() const
{
    EexLayoutForm form;
    form.settings = settings_;
    form.application = ui_.cbApplication->currentIndex();
    for (int i = 0; i < ui_.lvFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvFields->topLevelItem(i);
        // The name comes from the stored data, as column 0 holds the numbered text. Formula and
        // comment are taken from their columns.
        form.fields.append({ item->data(0, Qt::UserRole).toString(), item->text(1), item->text(2) });
    }
    form.fileDir = ui_.edDir->text();
    form.numbered = ui_.ckOneFile->isChecked();
    form.fileExt = ui_.edExt->text();
    form.filePrefix = ui_.edPre->text();
    form.fileSuffix = ui_.edSuf->text();
    form.fileNumLength = ui_.udAnt->value();
    form.fileName = ui_.edFile->text();
    form.separator = ui_.cbSeparator->currentText();
    form.textSeparator = ui_.cbTSep->currentText();
    form.includeNames = ui_.ckInklFieldNames->isChecked();
    form.photoField = chosenField(ui_.cbPhoto);
    form.signField = chosenField(ui_.cbSign);
    form.client = ui_.edCliNr->text();
    form.active = ui_.ckActive->isChecked();
    form.exportButton = ui_.ckButton->isChecked();
    form.formatPhoto = ui_.edPhoto->toPlainText();
    form.formatSign = ui_.edSign->toPlainText();
    for (int i = 0; i < ui_.lvRules->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvRules->topLevelItem(i);
        form.rules.append({ item->data(0, Qt::UserRole).toString(), item->text(1), item->text(2) });
    }
    // The stored string goes back complete with its options, which the visible columns leave out.
    for (int i = 0; i < ui_.lvReplace->topLevelItemCount(); ++i)
        form.replacements.append(ui_.lvReplace->topLevelItem(i)->data(0, Qt::UserRole).toString());
    for (int i = 0; i < EexLayoutForm::kEvents; ++i) {
        form.eventOn[size_t(i)] = ckEvent[i]->isChecked();
        form.eventValue[size_t(i)] = edEvent[i]->text();
    }
    return form;
}

void TdlgEventExportEditor::setFileTitle(const QString& path)
{
    setWindowTitle(titlePrefix_ + QStringLiteral(" - ") + FileNameOnly(path, true));
}

void TdlgEventExportEditor::btNewClick()
{
    const QString result = EditExportField(Translate(QStringLiteral("New field"), QStringLiteral("Nytt fält")), QString(),
        QString(), fieldList_, QString());
    if (result == QLatin1String("-1"))
        return;
    // The picture choices are read before refreshPictureFields clears the selectors, and are
    // handed back to it afterwards. The selectors must be rebuilt because the new field can now be
    // chosen there as well.
    const QString photo = chosenField(ui_.cbPhoto);
    const QString sign = chosenField(ui_.cbSign);
    addFieldRow(-1, { TabField(0, result), TabField(1, result), TabField(2, result) });
    renumberFields();
    selectRow(ui_.lvFields, ui_.lvFields->topLevelItemCount() - 1);
    refreshPictureFields(photo, sign);
    markModified();
}

// Edits the selected row, and does nothing without one. The fields tab's edit button and a double
// click both come here.
void TdlgEventExportEditor::btEditClick()
{
    const int row = selectedRow(ui_.lvFields);
    if (row < 0)
        return;
    QTreeWidgetItem* item = ui_.lvFields->topLevelItem(row);
    const QString result = EditExportField(Translate(QStringLiteral("Edit field"), QStringLiteral("Ändra fält")),
        item->data(0, Qt::UserRole).toString(), item->text(1), fieldList_, item->text(2));
    if (result == QLatin1String("-1"))
        return;
    const QString photo = chosenField(ui_.cbPhoto);
    const QString sign = chosenField(ui_.cbSign);
    // The row is replaced and not changed in place, so addFieldRow decides the greyed colour again
    // from the new formula. takeTopLevelItem hands over ownership, hence the delete, and item must
    // not be used after this line.
    delete ui_.lvFields->takeTopLevelItem(row);
    addFieldRow(row, { TabField(0, result), TabField(1, result), TabField(2, result) });
    renumberFields();
    selectRow(ui_.lvFields, row);
    refreshPictureFields(photo, sign);
    markModified();
}

void TdlgEventExportEditor::btDeleteClick()
{
    const int row = selectedRow(ui_.lvFields);
    if (row < 0)
        return;
    const QString photo = chosenField(ui_.cbPhoto);
    const QString sign = chosenField(ui_.cbSign);
    delete ui_.lvFields->takeTopLevelItem(row);
    // Selects the row that moved up, or the new last one. After deleting row 4 of five, the
    // smaller of 4 and 3 is 3. With no rows left the result is -1, which selectRow ignores.
    selectRow(ui_.lvFields, qMin(row, ui_.lvFields->topLevelItemCount() - 1));
    // If the deleted field was chosen for a picture, its selector goes back to the unused entry.
    refreshPictureFields(photo, sign);
    markModified();
}

void TdlgEventExportEditor::btNewRuleClick()
{
    // The empty field makes EditSimpleRule show its title for a new rule. The row is added after
    // OK, so cancelling leaves the list as it was.
    EexRuleRow rule;
    if (!EditSimpleRule(rule.field, rule.op, rule.values, fieldList_))
        return;
    setRuleRow(-1, rule);
    markModified();
}

void TdlgEventExportEditor::btEditRuleClick()
{
    const int row = selectedRow(ui_.lvRules);
    if (row < 0)
        return;
    const QTreeWidgetItem* item = ui_.lvRules->topLevelItem(row);
    // A working copy built from the row, with the field name from the stored data and not the
    // caption. The row is written again when the dialog is confirmed.
    EexRuleRow rule { item->data(0, Qt::UserRole).toString(), item->text(1), item->text(2) };
    if (!EditSimpleRule(rule.field, rule.op, rule.values, fieldList_))
        return;
    setRuleRow(row, rule);
    markModified();
}

void TdlgEventExportEditor::btDeleteRuleClick()
{
    const int row = selectedRow(ui_.lvRules);
    if (row < 0)
        return;
    // Removed without a question, unlike a replacement. The layout file itself is not written
    // until the editor is closed with OK.
    delete ui_.lvRules->takeTopLevelItem(row);
    markModified();
}

// Takes a replacement string apart, lets the user edit it and puts it together again. The string
// "a:b:c:wv,cs" gives field a, old value b, new value c, with whole and matchCase on and part off.
// Returns false on cancel and leaves the string untouched.
bool TdlgEventExportEditor::editReplacement(QString* replacement)
{
    const QStringList parts = replacement->split(QLatin1Char(':'));
    QString field = parts.value(0);
    QString from = parts.value(1);
    QString to = parts.value(2);
    const QStringList options = parts.value(3).split(QLatin1Char(','));
    bool part = options.contains(QStringLiteral("pv"));
    // An empty string is a new replacement, and whole is then on from the start. For an existing
    // one the stored option decides.
    bool whole = replacement->isEmpty() || options.contains(QStringLiteral("wv"));
    bool matchCase = options.contains(QStringLiteral("cs"));
    if (!EditValueReplacement(field, from, to, true, fieldList_, part, whole, matchCase))
        return false;
    *replacement = EexReplacementItem(field, from, to, matchCase, whole, part);
    return true;
}

void TdlgEventExportEditor::btNewReplaceClick()
{
    QString replacement;
    if (!editReplacement(&replacement))
        return;
    setReplaceRow(-1, replacement);
    markModified();
}

void TdlgEventExportEditor::btEditReplaceClick()
{
    const int row = selectedRow(ui_.lvReplace);
    if (row < 0)
        return;
    // Read from the stored string, because a replacement rebuilt from the columns would lose its
    // options.
    QString replacement = ui_.lvReplace->topLevelItem(row)->data(0, Qt::UserRole).toString();
    if (!editReplacement(&replacement))
        return;
    setReplaceRow(row, replacement);
    markModified();
}

void TdlgEventExportEditor::btDeleteReplaceClick()
{
    const int row = selectedRow(ui_.lvReplace);
    if (row < 0)
        return;
    // Anything but yes, such as closing the question, keeps the row.
    if (MsgBoxEx(Translate(QStringLiteral("Delete selected replace?"), QStringLiteral("Ta bort markerad ersätt?")),
            MB_YESNO | MB_ICONQUESTION, 0)
        != IDYES)
        return;
    delete ui_.lvReplace->takeTopLevelItem(row);
    markModified();
}

void TdlgEventExportEditor::btDirClick()
{
    // The stored folder is expanded for the picker and made relative again afterwards, so the
    // field keeps the relative form where MakeRelativePath gives one.
    QString folder = ExpandPath(ui_.edDir->text());
    if (SelectFolder(folder, QString())) {
        ui_.edDir->setText(MakeRelativePath(folder));
        // Called by hand because setText does not send textEdited.
        markModified();
    }
}

bool EditEventExportLayout(const QString& path, int applicationIndex, const QString& fieldList)
{
    // The same derived field list serves reading, editing and writing, so that names and captions
    // match in all three.
    const QString editorFields = EexEditorFieldList(fieldList, applicationIndex);
    TdlgEventExportEditor dialog(editorFields);
    EexLayoutForm form;
    // A path without a file means a new layout, which starts from a default form. A file that
    // exists but cannot be read ends here with a message, and the editor is not opened on it.
    if (QFileInfo::exists(ResolvePath(path))) {
        QString error;
        if (!ReadEexLayout(path, editorFields, &form, &error)) {
            MsgBox(error, MB_ICONERROR);
            return false;
        }
    }
    // A negative index leaves the application stored in the layout as it is.
    if (applicationIndex >= 0)
        form.application = applicationIndex;
    dialog.setForm(form);
    dialog.setFileTitle(path);
    // OK closes the dialog, and a failed write shows it again through another exec on the same
    // object. The loop ends with true on a successful write or with false when the user cancels.
    while (dialog.exec() == QDialog::Accepted) {
        QString error;
        if (WriteEexLayout(path, dialog.form(), editorFields, &error))
            return true;
        MsgBox(error, MB_ICONERROR); // the editor stays open so nothing typed is lost
    }
    return false;
}

// --- the layout list ------------------------------------------------------------------

TdlgEventExport::TdlgEventExport(int applicationIndex, const QString& fieldList, QWidget* parent)
    : CentredDialog(parent)
    , applicationIndex_(applicationIndex)
    , fieldList_(fieldList)
{
    setObjectName(QStringLiteral("dlgEventExport"));
    setWindowTitle(QStringLiteral("Exportfiler - inställningar"));
    ui_.lvEEx = listView("lvEEx", { QStringLiteral("Namn"), QStringLiteral("Mapp") }, this);
    ui_.lvEEx->setColumnWidth(0, 180);
    // Shortening in the middle keeps both the start and the end of a long folder path readable.
    ui_.lvEEx->setTextElideMode(Qt::ElideMiddle);
    ui_.btNew = button("btNew", QStringLiteral("Ny..."), this);
    ui_.btEdit = button("btEdit", QStringLiteral("Ändra..."), this);
    ui_.btDelete = button("btDelete", QStringLiteral("Ta bort"), this);
    ui_.btClose = button("btClose", QStringLiteral("Stäng"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(ui_.lvEEx, 1);
    row->addLayout(buttonColumn({ ui_.btNew, ui_.btEdit, ui_.btDelete }));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ui_.btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(bottom);
    resize(560, 320);
    connect(ui_.btNew, &QPushButton::clicked, this, &TdlgEventExport::btNewClick);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgEventExport::btEditClick);
    connect(ui_.lvEEx, &QTreeWidget::itemDoubleClicked, this, &TdlgEventExport::btEditClick);
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgEventExport::btDeleteClick);
    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.lvEEx, &QTreeWidget::itemSelectionChanged, this, &TdlgEventExport::updateButtons);
    TranslateForm(this);
    // Loads the shared list if that has not been done yet. TdlgEventExportData instead loads it
    // each time it is created.
    if (!EventExportLayoutsLoaded())
        LoadEventExportLayouts();
    fill();
    selectRow(ui_.lvEEx, 0);
    // An empty list causes no selection signal, so the edit and delete buttons are switched off by
    // this call.
    updateButtons();
}

// Rebuilds the rows from the loaded layouts, so a change on disk needs LoadEventExportLayouts
// first. Clearing deletes the old items: pointers to them become invalid and the selection is
// lost, which is why callers select a row afterwards.
void TdlgEventExport::fill()
{
    ui_.lvEEx->clear();
    const QIcon on = style()->standardIcon(QStyle::SP_DialogApplyButton);
    const QIcon off = style()->standardIcon(QStyle::SP_DialogCancelButton);
    for (const EventExportLayout& layout : EventExportLayouts()) {
        auto* item = new QTreeWidgetItem(ui_.lvEEx);
        item->setText(0, layout.name());
        item->setText(1, QDir::toNativeSeparators(ExpandPath(GetRecordValue(QStringLiteral("FileDir"), layout.settings))));
        // Any value other than "0" gets the active icon.
        item->setIcon(0, GetRecordValue(QStringLiteral("Active"), layout.settings) != QLatin1String("0") ? on : off);
        item->setData(0, Qt::UserRole, layout.path);
    }
}

// Returns false when no row has the name, which reloadAfterChange takes as a sign to load the list
// once more.
bool TdlgEventExport::selectName(const QString& name)
{
    for (int i = 0; i < ui_.lvEEx->topLevelItemCount(); ++i) {
        if (TextEqualsSwedish(ui_.lvEEx->topLevelItem(i)->text(0), name)) {
            selectRow(ui_.lvEEx, i);
            return true;
        }
    }
    return false;
}

void TdlgEventExport::updateButtons()
{
    const bool selected = selectedRow(ui_.lvEEx) >= 0;
    ui_.btEdit->setEnabled(selected);
    ui_.btDelete->setEnabled(selected);
}

// Runs after a layout was written. It reloads the list and selects the layout by name, with one
// further try if the name is not there. If that fails too, no row is selected and updateButtons
// switches edit and delete off.
void TdlgEventExport::reloadAfterChange(const QString& name)
{
    changed_ = true;
    QApplication::processEvents();
    LoadEventExportLayouts();
    fill();
    QApplication::processEvents();
    if (!selectName(name)) {
        // A shared folder may list the new file a moment later.
        QThread::msleep(300);
        QApplication::processEvents();
        LoadEventExportLayouts();
        fill();
        selectName(name);
    }
    updateButtons();
}

void TdlgEventExport::btNewClick()
{
    const QString name = AskString(Translate(QStringLiteral("New event export layout"), QStringLiteral("Ny eventexport-layout")),
        Translate(QStringLiteral("Name"), QStringLiteral("Namn")), QString());
    // Cancelling gives a marker of its own, different from an empty answer. Both end here without
    // creating anything.
    if (name.isEmpty() || name == kAskStringCancelled)
        return;
    // The same cleaned name is used for the file and for finding the row afterwards. If a layout
    // file with that name exists, EditEventExportLayout opens it with its contents and not as a
    // blank layout.
    const QString safe = SafeFileName(name, false);
    if (EditEventExportLayout(EventExportLayoutFolder() + safe + QStringLiteral(".eex"), applicationIndex_, fieldList_))
        reloadAfterChange(safe);
}

void TdlgEventExport::btEditClick()
{
    const int row = selectedRow(ui_.lvEEx);
    if (row < 0)
        return;
    const QTreeWidgetItem* item = ui_.lvEEx->topLevelItem(row);
    // Copied before the editor runs, because reloadAfterChange clears the list and deletes the
    // item.
    const QString name = item->text(0);
    if (EditEventExportLayout(item->data(0, Qt::UserRole).toString(), applicationIndex_, fieldList_))
        reloadAfterChange(name);
}

void TdlgEventExport::btDeleteClick()
{
    const int row = selectedRow(ui_.lvEEx);
    if (row < 0)
        return;
    const QTreeWidgetItem* item = ui_.lvEEx->topLevelItem(row);
    const QString text = TranslateFmt(QStringLiteral("Are you sure that you want to delete the event export layout %s?"),
        QStringLiteral("Är du säker på att du vill ta bort eventexport-layouten %s?"), { item->text(0) });
    if (MsgBoxEx(text, MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    QFile file(ResolvePath(item->data(0, Qt::UserRole).toString()));
    // If the file cannot be removed, the list and the changed flag stay as they are and the
    // system's reason is shown.
    if (!file.remove()) {
        MsgBox(QStringLiteral("Kan inte ta bort %1: %2").arg(QDir::toNativeSeparators(file.fileName()), file.errorString()),
            MB_ICONERROR);
        return;
    }
    changed_ = true;
    // From here item is no longer valid once fill clears the list. Selection goes to the first
    // row, if there is one.
    LoadEventExportLayouts();
    fill();
    selectRow(ui_.lvEEx, 0);
    updateButtons();
}

// The result tells whether a layout was written or deleted, not how the dialog was closed. Changes
// are already on disk by then, so closing the window does not undo them.
bool EditEventExportLayouts(int applicationIndex, const QString& fieldList)
{
    TdlgEventExport dialog(applicationIndex, fieldList);
    dialog.exec();
    return dialog.changed();
}

// --- the manual export -------------------------------------------------------------------

TdlgEventExportData::TdlgEventExportData(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgEventExportData"));
    setWindowTitle(QStringLiteral("Skapa exportfiler"));
    ui_.ComboBox1 = named(new QListWidget(this), "ComboBox1");
    ui_.cbEvents = named(new QComboBox(this), "cbEvents");
    // The order is part of the result: index + 1 is the event number given to
    // ExportEventWithLayout. A new item in the middle would shift the numbers after it.
    ui_.cbEvents->addItems({ QStringLiteral("Ny person"), QStringLiteral("Ny besökare"),
        QStringLiteral("Ändring"), QStringLiteral("Ta bort besök"), QStringLiteral("Ta bort person") });
    // Index 2 is "Ändring", so the preset event number is 3.
    ui_.cbEvents->setCurrentIndex(2);
    ui_.rgExportWhat = named(new RadioGroup(this), "rgExportWhat");
    ui_.rgExportWhat->setTitle(QStringLiteral("Exportera vad"));
    ui_.rgExportWhat->setItems({ QStringLiteral("Markerad post"), QStringLiteral("Alla poster i listan") });
    ui_.rgExportWhat->setItemIndex(0);
    auto* form = new QFormLayout;
    form->addRow(named(new QLabel(QStringLiteral("Exportera till"), this), "laExportTo"));
    form->addRow(ui_.ComboBox1);
    form->addRow(named(new QLabel(QStringLiteral("Händelse"), this), "laEvents"), ui_.cbEvents);
    form->addRow(ui_.rgExportWhat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(&ui_.btOK, &ui_.btCancel, this));
    TranslateForm(this);

    LoadEventExportLayouts(); // the positions must match the files on disk now
    for (const EventExportLayout& layout : EventExportLayouts()) {
        // One row for each loaded layout in the same order, so the row number is also the layout's
        // position. All start ticked.
        auto* item = new QListWidgetItem(layout.name(), ui_.ComboBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    resize(360, sizeHint().height());
}

// Three parts joined by tabs: ticked positions, event number, and 0 for the selected record or 1
// for all. With rows 0 and 2 ticked, "Ändring" and all records, the parts are "0;2", "3" and "1".
// With nothing ticked the first part is empty, though the string as a whole is not.
QString TdlgEventExportData::result() const
{
    QStringList ticked;
    for (int i = 0; i < ui_.ComboBox1->count(); ++i) {
        if (ui_.ComboBox1->item(i)->checkState() == Qt::Checked)
            ticked.append(QString::number(i));
    }
    return ticked.join(QLatin1Char(';')) + QLatin1Char('\t')
        + QString::number(ui_.cbEvents->currentIndex() + 1) + QLatin1Char('\t')
        + QString::number(qMax(0, ui_.rgExportWhat->itemIndex()));
}

// Cancel gives an empty string, which RunEventExportData takes as nothing to do. The positions
// refer to the layouts as loaded by this dialog, so the list must not be reloaded before the
// string is used.
QString ShowEventExportData()
{
    TdlgEventExportData dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.result() : QString();
}

EventExportResult RunEventExportData(const QString& choice, const QString& selectedRecord,
    const QStringList& listRecords, const QString& userName)
{
    EventExportResult result;
    if (choice.isEmpty())
        return result;
    // Skipping empty parts matters when nothing was ticked: an empty string would otherwise split
    // into one empty position, and toInt would make it 0, the first layout.
    const QStringList positions = TabField(0, choice).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const int kind = TabField(1, choice).toInt();
    const bool all = TabField(2, choice) == QLatin1String("1");
    // Runs one record through each ticked layout and adds up the counts. An error in one layout is
    // counted and the next is still tried. Three records with two layouts make six calls.
    const auto exportRecord = [&](const QString& record) {
        for (const QString& position : positions) {
            const EventExportResult one = ExportEventWithLayout(position.toInt(), kind, record, true, nullptr, nullptr, userName);
            result.written += one.written;
            result.errors += one.errors;
        }
    };
    // Just "1" in the third part means all records. The single record is exported without a
    // progress window, and listRecords is not used.
    if (!all) {
        exportRecord(selectedRecord);
        return result;
    }
    ProgressStart(QStringLiteral("Skapa exportfiler"), int(listRecords.size()));
    for (const QString& record : listRecords) {
        // One progress step for each record and not for each file, matching the total given to
        // ProgressStart. The text shows the names from the record about to be exported.
        ProgressStepText(QStringList { GetRecordValue(QStringLiteral("fnamn"), record),
            GetRecordValue(QStringLiteral("enamn"), record), GetRecordValue(QStringLiteral("FORETAG"), record) }
                .join(QLatin1Char(' ')));
        exportRecord(record);
    }
    // Reached for an empty list as well, where the loop does not run and the result stays as it
    // was created.
    ProgressClose();
    return result;
}
