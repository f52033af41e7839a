/*
 * Builds the cleaning wizard and the question box for a doubtful pair, and serves as the
 * cleaning's observer while it runs. nextClick and backClick walk a stack of three pages, and from
 * the last one runChecks runs the cleaning synchronously, getting progress and questions back
 * through the observer methods. The run holds up the event loop, so startCheck and cancelled
 * process events themselves, and the cancel button merely raises a flag for cancelled to report.
 * The identity fields and the mode are kept in two function statics and so outlast the dialog.
 */
#include "reports/ui/registercleaningwizard.h"

#include "data/dbmodule.h"
#include "data/notes.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/translateform.h"

#include "notify/ui/dialogparts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using DialogParts::named;

// Returned by reference, so callers assign through it. The text is field names, each followed by a
// tab, as identityFields builds it; empty means that nothing has been chosen or set yet.
QString& keptFields()
{
    static QString fields;
    return fields;
}
// Belongs with keptFields: the two are written together, by nextClick and by
// SetRegisterCleaningDefaults.
bool& keptSure()
{
    static bool sure = false;
    return sure;
}

// "caption: value" per identity field, one line each.
QString identityLines(const QString& identity, const QString& fields)
{
    // Names drop empty parts but values keep them, because values are matched by position. With
    // the fields "Enamn\tFnamn\t" and the identity "\tEva", the names are two and the values are
    // "" and "Eva", so Eva stays on the Fnamn line.
    const QStringList names = fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QStringList values = identity.split(QLatin1Char('\t'));
    QStringList lines;
    // An identity with fewer values than there are names gives lines with a caption and nothing
    // after it.
    for (int i = 0; i < names.size(); ++i)
        lines << VisitFieldCaption(names.at(i)) + QStringLiteral(": ") + (i < values.size() ? values.at(i) : QString());
    return lines.join(QLatin1Char('\n'));
}

// Builds one result panel. The count texts are templates with "%d"; the label shows the template
// with 0 filled in, and its tooltip keeps the template itself for showCount to fill again later.
CleaningPanel makePanel(QWidget* parent, const char* name, const QString& title, const QString& line1,
    const QString& line2)
{
    CleaningPanel p;
    p.panel = named(new QGroupBox(title, parent), name);
    auto* layout = new QGridLayout(p.panel);
    p.meter = new QProgressBar(p.panel);
    p.meter->setRange(0, 100);
    p.meter->setTextVisible(false);
    p.percent = new QLabel(QStringLiteral("0%"), p.panel);
    p.line1 = new QLabel(QString(line1).replace(QLatin1String("%d"), QLatin1String("0")), p.panel);
    p.line1->setToolTip(line1);
    layout->addWidget(p.meter, 0, 0);
    layout->addWidget(p.percent, 0, 1);
    layout->addWidget(p.line1, 1, 0, 1, 2);
    // Without a second template line2 stays null, which showCount accepts and startCheck uses to
    // choose the lower panel height.
    if (!line2.isEmpty()) {
        p.line2 = new QLabel(QString(line2).replace(QLatin1String("%d"), QLatin1String("0")), p.panel);
        p.line2->setToolTip(line2);
        layout->addWidget(p.line2, 2, 0, 1, 2);
    }
    // Hidden until enterLastPage shows the panels of the ticked checks.
    p.panel->setVisible(false);
    return p;
}

// Fills the template kept in the tooltip: "%d besök har fått nytt id." with count 3 becomes "3
// besök har fått nytt id.". A negative count leaves the line as it was, so a step can update one
// line without the other.
void showCount(QLabel* line, int count)
{
    if (line && count >= 0)
        line->setText(QString(line->toolTip()).replace(QLatin1String("%d"), QString::number(count)));
}

} // namespace

// The flag selects the wording: true asks about rows with one ID_Person but different names, false
// about rows with the same names but different ID_Person. The meaning of "Ja" therefore turns with
// it.
TdlgCheckIfNewPerson::TdlgCheckIfNewPerson(bool different, const QString& personId, const QString& first,
    const QString& second, const QString& identityFields, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCheckIfNewPerson"));
    setWindowTitle(QStringLiteral("ID_Person: %1").arg(personId));
    auto* layout = new QVBoxLayout(this);
    ui_.laText = named(new QLabel(different ? QStringLiteral("Dessa personer has samma ID_Person men olika namnuppgifter.")
                                        : QStringLiteral("Dessa personer har samma namnuppgifter men olika ID_Person."),
                       this),
        "laText");
    layout->addWidget(ui_.laText);
    auto* memos = new QHBoxLayout;
    ui_.meFirst = named(new QPlainTextEdit(identityLines(first, identityFields), this), "meFirst");
    ui_.meSecond = named(new QPlainTextEdit(identityLines(second, identityFields), this), "meSecond");
    for (QPlainTextEdit* m : { ui_.meFirst, ui_.meSecond }) {
        m->setReadOnly(true);
        memos->addWidget(m);
    }
    layout->addLayout(memos);
    ui_.laQuestion = named(new QLabel(different ? QStringLiteral("Är detta är två olika personer?")
                                            : QStringLiteral("Är detta samma person?"),
                           this),
        "laQuestion");
    layout->addWidget(ui_.laQuestion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_.btYes = named(new QPushButton(QStringLiteral("&Ja"), this), "btYes");
    ui_.btNo = named(new QPushButton(QStringLiteral("&Nej"), this), "btNo");
    ui_.btYesToAll = named(new QPushButton(QStringLiteral("&Ja till allt"), this), "btYesToAll");
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    const QList<QPair<QPushButton*, CleaningAnswer>> answers = { { ui_.btYes, CleaningAnswer::Yes },
        { ui_.btNo, CleaningAnswer::No }, { ui_.btYesToAll, CleaningAnswer::YesToAll }, { ui_.btCancel, CleaningAnswer::Cancel } };
    // All four buttons end in accept, the cancel button too, so the result of exec says nothing
    // about the choice; the caller reads answer. Closing the box in another way leaves the initial
    // No.
    for (const auto& a : answers) {
        buttons->addWidget(a.first);
        const CleaningAnswer value = a.second;
        connect(a.first, &QPushButton::clicked, this, [this, value] {
            answer = value;
            accept();
        });
    }
    layout->addLayout(buttons);
    resize(520, 260);
    TranslateForm(this);
}

// Builds the three pages in the order the click handlers count on: 0 the checks, 1 the identity
// fields, 2 the run.
TdlgRegisterCleaning::TdlgRegisterCleaning(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgRegisterCleaning"));
    setWindowTitle(QStringLiteral("Registerstädning"));
    auto* layout = new QVBoxLayout(this);
    ui_.laTitle = named(new QLabel(QStringLiteral("Ange vilka kontroller som skall utföras"), this), "laTitle");
    QFont bold = ui_.laTitle->font();
    bold.setBold(true);
    ui_.laTitle->setFont(bold);
    layout->addWidget(ui_.laTitle);
    ui_.pages = named(new QStackedWidget(this), "nbPages");

    auto* checks = new QWidget(ui_.pages);
    auto* cl = new QVBoxLayout(checks);
    ui_.ckVisit = named(new QCheckBox(QStringLiteral("Besök (se till att alla besök har ett unikt id)"), checks), "ckVisit");
    ui_.ckPerson = named(new QCheckBox(QStringLiteral("Personer (dela upp/slå samman personer)"), checks), "ckPerson");
    ui_.ckDoubles = named(new QCheckBox(QStringLiteral("Dubletter i aktiva besök (flytta onödiga besök till tidigare)"),
                          checks),
        "ckDoubles");
    ui_.ckOld = named(new QCheckBox(QStringLiteral("Tidigare besök (dela upp/slå samman personer)"), checks), "ckOld");
    for (QCheckBox* c : { ui_.ckVisit, ui_.ckPerson, ui_.ckDoubles, ui_.ckOld })
        cl->addWidget(c);
    cl->addStretch();
    // The visit check can be chosen only when HasIdVisit is set; otherwise the box is unticked and
    // greyed, and runChecks passes false for it.
    ui_.ckVisit->setChecked(HasIdVisit);
    ui_.ckVisit->setEnabled(HasIdVisit);
    ui_.ckPerson->setChecked(true);
    ui_.ckDoubles->setChecked(true);

    auto* identity = new QWidget(ui_.pages);
    auto* il = new QHBoxLayout(identity);
    auto* fieldsBox = new QVBoxLayout;
    fieldsBox->addWidget(new QLabel(QStringLiteral("Ange de fält som identifierar en unik person."), identity));
    ui_.cklFlds = named(new QListWidget(identity), "cklFlds");
    fieldsBox->addWidget(ui_.cklFlds);
    il->addLayout(fieldsBox, 2);
    auto* result = named(new QGroupBox(QStringLiteral("Resultat vid kontroll"), identity), "rgResult");
    auto* rl = new QVBoxLayout(result);
    ui_.rbAsk = new QRadioButton(QStringLiteral("Fråga"), result);
    ui_.rbSure = new QRadioButton(QStringLiteral("Säker träff"), result);
    rl->addWidget(ui_.rbAsk);
    rl->addWidget(ui_.rbSure);
    rl->addStretch();
    il->addWidget(result, 1);

    auto* run = new QWidget(ui_.pages);
    auto* runLayout = new QVBoxLayout(run);
    ui_.laStat = named(new QLabel(QStringLiteral("Klicka på [Slutför] för att utföra kontroller."), run), "laStat");
    runLayout->addWidget(ui_.laStat);
    ui_.paVisit = makePanel(
        run, "paVisit", QStringLiteral("Besök"), QStringLiteral("%d besök har fått nytt id."), QString());
    ui_.paPerson = makePanel(run, "paPerson", QStringLiteral("Personer"),
        QStringLiteral("%d nya personer har hittats."), QStringLiteral("%d personer har slagits samman."));
    ui_.paOld = makePanel(run, "paOld", QStringLiteral("Tidigare"),
        QStringLiteral("%d nya personer har hittats."), QStringLiteral("%d besök har flyttats."));
    ui_.paDoubles = makePanel(run, "paDoubles", QStringLiteral("Dubbletter"),
        QStringLiteral("%d besök har flyttats till tidigare."), QStringLiteral("%d besök har tagits bort."));
    for (CleaningPanel* p : { &ui_.paVisit, &ui_.paPerson, &ui_.paOld, &ui_.paDoubles })
        runLayout->addWidget(p->panel);
    runLayout->addStretch();
    ui_.pages->addWidget(checks);
    ui_.pages->addWidget(identity);
    ui_.pages->addWidget(run);
    layout->addWidget(ui_.pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_.btBack = named(new QPushButton(QStringLiteral("< Tillbaka"), this), "btBack");
    ui_.btNext = named(new QPushButton(QStringLiteral("Nästa >"), this), "btNext");
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    buttons->addWidget(ui_.btBack);
    buttons->addWidget(ui_.btNext);
    buttons->addWidget(ui_.btCancel);
    layout->addLayout(buttons);
    ui_.btBack->setEnabled(false);
    connect(ui_.btNext, &QPushButton::clicked, this, &TdlgRegisterCleaning::nextClick);
    connect(ui_.btBack, &QPushButton::clicked, this, &TdlgRegisterCleaning::backClick);
    // During a run the dialog must stay open, since runChecks is still on the stack and the
    // cleaning reports to this object. The click therefore sets a flag that the cleaning picks up
    // through cancelled.
    connect(ui_.btCancel, &QPushButton::clicked, this, [this] {
        if (running_)
            cancelRequested_ = true;
        else
            reject();
    });

    // The person fields with captions, the identity fields ticked.
    const QString identityList = keptFields().isEmpty() ? QStringLiteral("Enamn\tFnamn\t") : keptFields();
    const QString fields = PersonIdentityFields(true);
    for (const QString& entry : fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString name = KeyOfEntry(entry);
        // The caption is what follows the first "=". An entry "Enamn=Efternamn" is shown as
        // Efternamn, and an entry without "=" is shown by its name.
        const QString caption = entry.section(QLatin1Char('='), 1);
        auto* item = new QListWidgetItem(caption.isEmpty() ? name : caption, ui_.cklFlds);
        // The list shows captions, so the field name travels in the user data, where
        // identityFields reads it back.
        item->setData(Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        bool ticked = false;
        for (const QString& f : identityList.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
            ticked = ticked || f.compare(name, Qt::CaseInsensitive) == 0;
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    (keptSure() ? ui_.rbSure : ui_.rbAsk)->setChecked(true);
    resize(560, 420);
    TranslateForm(this);
}

// Joins the ticked names in list order with a tab after each, the last included: "Enamn\tFnamn\t".
// The result is empty when nothing is ticked.
QString TdlgRegisterCleaning::identityFields() const
{
    QString out;
    for (int i = 0; i < ui_.cklFlds->count(); ++i) {
        if (ui_.cklFlds->item(i)->checkState() == Qt::Checked)
            out += ui_.cklFlds->item(i)->data(Qt::UserRole).toString() + QLatin1Char('\t');
    }
    return out;
}

// Reached from page 0 or page 1. The panels follow the ticks at this moment, so going back,
// changing a tick and returning gives the right set.
void TdlgRegisterCleaning::enterLastPage()
{
    ui_.pages->setCurrentIndex(2);
    ui_.laTitle->setText(QStringLiteral("Utför kontroller"));
    ui_.btNext->setText(QStringLiteral("Slutför"));
    ui_.btBack->setEnabled(true);
    ui_.paVisit.panel->setVisible(ui_.ckVisit->isChecked());
    ui_.paPerson.panel->setVisible(ui_.ckPerson->isChecked());
    ui_.paOld.panel->setVisible(ui_.ckOld->isChecked());
    ui_.paDoubles.panel->setVisible(ui_.ckDoubles->isChecked());
}

// One button serves the whole wizard, and the page decides what it does. On the last page ran
// separates the first click, which starts the checks, from the next, which closes the dialog with
// accept.
void TdlgRegisterCleaning::nextClick()
{
    const int page = ui_.pages->currentIndex();
    if (page == 0) {
        // Only the two person checks need identity fields, so without them the second page is
        // skipped; backClick makes the same test to skip it on the way back.
        if (ui_.ckPerson->isChecked() || ui_.ckOld->isChecked()) {
            ui_.pages->setCurrentIndex(1);
            ui_.laTitle->setText(QStringLiteral("Ange de fält som identifierar en unik person."));
            ui_.btBack->setEnabled(true);
        } else {
            enterLastPage();
        }
    } else if (page == 1) {
        // Stored on leaving the page, before the run, because runChecks reads the kept values and
        // not the radio buttons.
        keptFields() = identityFields();
        keptSure() = ui_.rbSure->isChecked();
        enterLastPage();
    } else if (!ran) {
        runChecks();
    } else {
        accept();
    }
}

// Works only before a run, since runChecks disables the button and leaves it so.
void TdlgRegisterCleaning::backClick()
{
    const int page = ui_.pages->currentIndex();
    if (page == 2 && (ui_.ckPerson->isChecked() || ui_.ckOld->isChecked())) {
        ui_.pages->setCurrentIndex(1);
        ui_.laTitle->setText(QStringLiteral("Ange de fält som identifierar en unik person."));
    } else {
        ui_.pages->setCurrentIndex(0);
        ui_.laTitle->setText(QStringLiteral("Ange vilka kontroller som skall utföras"));
        ui_.btBack->setEnabled(false);
    }
    // enterLastPage renamed the button to "Slutför", so the ordinary text is put back.
    ui_.btNext->setText(QStringLiteral("Nästa >"));
}

// Runs the chosen checks and returns when they are finished or cancelled. The result page then has
// one way on, the renamed "Stäng" button.
void TdlgRegisterCleaning::runChecks()
{
    // Both buttons go off before the run because the callbacks process events; a click let through
    // there would start a second run inside the first.
    ui_.btBack->setEnabled(false);
    ui_.btNext->setEnabled(false);
    running_ = true;
    cancelRequested_ = false;
    // The kept list is empty if the identity page was skipped and no defaults were set, or if
    // nothing was ticked there. The ticks in the list are used then.
    const QString fields = keptFields().isEmpty() ? identityFields() : keptFields();
    RegisterCleaning cleaning(fields, keptSure(), this);
    cleaning.run(ui_.ckVisit->isChecked(), ui_.ckPerson->isChecked(), ui_.ckOld->isChecked(), ui_.ckDoubles->isChecked());
    counts = cleaning.counts();
    running_ = false;
    // Set after a cancelled run as well, so nextClick closes the dialog instead of running the
    // checks again.
    ran = true;
    ui_.laTitle->setText(QStringLiteral("Resultat"));
    ui_.btNext->setText(QStringLiteral("Stäng"));
    ui_.btNext->setEnabled(true);
    ui_.btCancel->setEnabled(false);
}

// Points current_ at the panel of the check that begins and resets its meter; the stepCheck calls
// that follow count against this total.
void TdlgRegisterCleaning::startCheck(CleaningCheck check, const QString& message, int total)
{
    switch (check) {
    case CleaningCheck::VisitNumbers:
        current_ = &ui_.paVisit;
        break;
    case CleaningCheck::Persons:
        current_ = &ui_.paPerson;
        break;
    case CleaningCheck::EarlierVisits:
        current_ = &ui_.paOld;
        break;
    case CleaningCheck::Duplicates:
        current_ = &ui_.paDoubles;
        break;
    }
    current_->total = total;
    current_->done = 0;
    current_->meter->setValue(0);
    current_->percent->setText(QStringLiteral("0%"));
    current_->panel->setMinimumHeight(current_->line2 ? 51 : 37);
    ui_.laStat->setText(message);
    // The run does not return to the event loop, so without this the new message and the reset
    // meter would not be painted yet.
    QApplication::processEvents();
}

// Called as the current check advances; it does nothing before the first startCheck.
void TdlgRegisterCleaning::stepCheck(int count1, int count2)
{
    if (!current_)
        return;
    ++current_->done;
    // Rounded to whole percent: step 1 of 3 gives 33 and step 2 gives 67. A total of 0 counts as
    // 100, which avoids the division.
    const int percent = current_->total > 0 ? qRound(100.0 * current_->done / current_->total) : 100;
    // Widgets are touched only when the whole percent changes. With 1000 rows, steps 1 to 4 round
    // to 0 and step 5 is the first to move the meter.
    if (percent != current_->meter->value()) {
        current_->meter->setValue(percent);
        current_->percent->setText(QStringLiteral("%1%").arg(percent));
    }
    showCount(current_->line1, count1);
    showCount(current_->line2, count2);
}

// Events are processed first, because a click on the cancel button has to be delivered before its
// handler can set the flag returned here.
bool TdlgRegisterCleaning::cancelled()
{
    QApplication::processEvents();
    return cancelRequested_;
}

// Common end of the two observer questions. It asks the script if one is set and otherwise shows
// the modal box.
CleaningAnswer TdlgRegisterCleaning::ask(bool different, const QString& personId, const QString& first,
    const QString& second, const QString& fields)
{
    CleaningAnswer answer = CleaningAnswer::No;
    if (scriptedAnswers) {
        answer = scriptedAnswers(different);
    } else {
        TdlgCheckIfNewPerson question(different, personId, first, second, fields, this);
        question.exec();
        answer = question.answer;
    }
    // A cancelled question stops the whole cleaning, not just this pair: the flag is seen by the
    // next call of cancelled, and the abort state of the progress window is set too.
    if (answer == CleaningAnswer::Cancel) {
        cancelRequested_ = true;
        SetProgressAbort(true);
    }
    return answer;
}

CleaningAnswer TdlgRegisterCleaning::askDifferentPersons(const QString& personId, const QString& first,
    const QString& second, const QString& fields)
{
    return ask(true, personId, first, second, fields);
}

CleaningAnswer TdlgRegisterCleaning::askSamePerson(const QString& personId, const QString& first,
    const QString& second, const QString& fields)
{
    return ask(false, personId, first, second, fields);
}

// Reports the failed row and leaves the cancel flag alone, so an error does not by itself ask the
// cleaning to stop.
void TdlgRegisterCleaning::rowFailed(const QString& error)
{
    InfoBox(QStringLiteral("fel") + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
}

// Takes effect only while no fields are kept, so a choice already made in the wizard wins. Fields
// and mode are set as a pair.
void SetRegisterCleaningDefaults(const QString& identityFields, bool sure)
{
    if (keptFields().isEmpty()) {
        keptFields() = identityFields;
        keptSure() = sure;
    }
}

bool ShowRegisterCleaning()
{
    TdlgRegisterCleaning wizard;
    return wizard.exec() == QDialog::Accepted && wizard.ran;
}
