/*
 * Lets the user pick another program's installation folder, tick what to take over from it, and
 * run the import into the open database. Each change of the folder text goes through
 * folderChanged, which reads the paths, shows the counts and unlocks the rest of the dialog, or
 * locks it when the folder does not qualify. ImportFromTervalon drives the whole run: dialog,
 * confirmation, database check, import, then a report of problems. The boxes, the count labels,
 * the counts and the choice flags are matched purely by position, so their orders must stay in
 * step.
 */
#include "reports/ui/tervalondialog.h"

#include "data/dbmodule.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/folderpicker.h"
#include "foundation/ui/translateform.h"
#include "notify/ui/dialogparts.h"
#include "reports/ui/okcancelrow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

using DialogParts::named;

// One row of the dialog: object name and caption of the check box, and object name of the count
// label beside it.
struct Choice {
    const char* name;
    const char* caption;
    const char* countName;
};

// Row order here, continued by kOther, sets the index of each box and label. "Layouter" is the
// first row of kOther, so it gets index 5 and must meet the sixth entry of both values in
// folderChanged and flags in choices().
const Choice kData[] = { { "ckBesokare", "Aktiva besökare", "laBes" }, { "ckBesOld", "Tidigare besökare", "laTid" },
                         { "ckArchive", "Arkiverade besökare", "laArk" }, { "ckMottag", "Mottagare", "laMot" },
                         { "ckArende", "Ärenden", "laAre" } };
const Choice kOther[] = { { "ckLayout", "Layouter", "laLay" }, { "ckRapport", "Rapporter", "laRap" },
                          { "ckStatistik", "Statistik", "laSta" }, { "ckImages", "Bilder", "laBil" },
                          { "ckProperties", "Egenskaper", "laProp" } };

} // namespace

TdlgImportTervalon::TdlgImportTervalon(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgImportTervalon"));
    setWindowTitle(QStringLiteral("Importera från Vilmaro Zozuror Tervalon"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("Sökväg till Vilmaro Zozuror Tervalon"), this), "Label1"));
    auto* row = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), "Edit1");
    Edit1->setMinimumWidth(340);
    SpeedButton1 = named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("Bläddra"));
    row->addWidget(Edit1, 1);
    row->addWidget(SpeedButton1);
    layout->addLayout(row);

    auto* groups = new QHBoxLayout;
    // Builds one column: the title in grid row 0, item i in row i + 1. It reads exactly five
    // entries from items, so each table must hold five. Calls append to the shared lists, which
    // makes the call order part of the indexing.
    const auto group = [&](const char* title, const char* labelName, const Choice* items) {
        auto* grid = new QGridLayout;
        auto* label = named(new QLabel(QString::fromUtf8(title), this), labelName);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        groupLabels_ << label;
        grid->addWidget(label, 0, 0, 1, 2);
        for (int i = 0; i < 5; ++i) {
            auto* box = named(new QCheckBox(QString::fromUtf8(items[i].caption), this), items[i].name);
            box->setChecked(true);
            auto* count = named(new QLabel(QStringLiteral("0"), this), items[i].countName);
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            count->setMinimumWidth(48);
            grid->addWidget(box, i + 1, 0);
            grid->addWidget(count, i + 1, 1);
            choices_ << box;
            counts_ << count;
        }
        groups->addLayout(grid);
    };
    group("Data", "Label10", kData);
    groups->addSpacing(24);
    group("Övrigt", "Label11", kOther);
    layout->addLayout(groups);

    // Checks the total number of rows only; a changed order still compiles.
    static_assert(std::size(kData) + std::size(kOther) == ItemCount);
    btOK = AddOkCancelRow(this, layout, "btCancel");
    // Also fires when the browse button sets a different text, so typed and picked folders take
    // the same path.
    connect(Edit1, &QLineEdit::textChanged, this, &TdlgImportTervalon::folderChanged);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        Edit1->setText(BrowseForFolder(Edit1->text(), true));
    });
    TranslateForm(this);
    // Must come after the OK button is created, since setAllEnabled dereferences it.
    setAllEnabled(false);
}

// The folder box and the browse button are left out, so the user can still correct the folder
// while the rest is locked. Check marks are not touched and survive a change of folder.
void TdlgImportTervalon::setAllEnabled(bool on)
{
    for (QWidget* w : choices_)
        w->setEnabled(on);
    for (QWidget* w : counts_)
        w->setEnabled(on);
    for (QWidget* w : groupLabels_)
        w->setEnabled(on);
    btOK->setEnabled(on);
}

void TdlgImportTervalon::folderChanged()
{
    if (!IsTervalonFolder(Edit1->text())) {
        setAllEnabled(false);
        return;
    }
    // Stored before OK is enabled, so the paths an accepted dialog hands out belong to the folder
    // shown.
    paths_ = ReadTervalonPaths(Edit1->text());
    const TervalonCounts c = CountTervalon(paths_);
    // A database error is shown but does not stop the dialog: the counts are still filled in and
    // the choices enabled.
    if (!c.databaseError.isEmpty())
        MsgBox(c.databaseError, MB_OK | MB_ICONINFORMATION);
    const int values[] = { c.besokare, c.besOld, c.besArc, c.mottag, c.errands,
                           c.layouts,  c.reports, c.statistics, c.images, c.properties };
    for (int i = 0; i < counts_.size(); ++i)
        counts_[i]->setText(QString::number(values[i]));
    setAllEnabled(true);
}

TervalonChoices TdlgImportTervalon::choices() const
{
    TervalonChoices c;
    bool* flags[] = { &c.besokare, &c.besOld, &c.archive, &c.mottag, &c.errands,
                      &c.layouts,  &c.reports, &c.statistics, &c.images, &c.properties };
    for (int i = 0; i < choices_.size(); ++i)
        *flags[i] = choices_[i]->isChecked();
    return c;
}

bool ImportFromTervalon()
{
    TdlgImportTervalon dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (MsgBoxEx(QStringLiteral("Detta kommer att tömma valda befintliga databaser. Vill du fortsätta?"),
                 MB_YESNO | MB_ICONQUESTION, 0)
        != IDYES)
        return false;
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected()) {
        MsgBox(QStringLiteral("Ingen databas är öppen."), MB_OK | MB_ICONERROR);
        return false;
    }
    const TervalonRun run = RunTervalonImport(dialog.paths(), dialog.choices(), module->ADOConnection1());
    // Rows that could not be written are told at the end, table by table.
    QStringList problems;
    for (const TervalonTableResult& r : run.tables) {
        if (r.error.isEmpty() && r.failed > 0)
            problems << TervalonTableMessage(r);
    }
    if (!run.filesNotCopied.isEmpty())
        problems << QStringLiteral("Filer kopierades inte helt: ") + run.filesNotCopied.join(QStringLiteral(", "));
    if (!problems.isEmpty())
        MsgBox(problems.join(QStringLiteral("\r\n\r\n")), MB_OK | MB_ICONWARNING);
    // True even if the problems box was shown; false covers cancelling, declining the question and
    // having no open database alike.
    return true;
}
