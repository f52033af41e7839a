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

QString& keptFields()
{
    static QString fields;
    return fields;
}
bool& keptSure()
{
    static bool sure = false;
    return sure;
}

// "caption: value" per identity field, one line each.
QString identityLines(const QString& identity, const QString& fields)
{
    const QStringList names = fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    const QStringList values = identity.split(QLatin1Char('\t'));
    QStringList lines;
    for (int i = 0; i < names.size(); ++i)
        lines << VisitFieldCaption(names.at(i)) + QStringLiteral(": ") + (i < values.size() ? values.at(i) : QString());
    return lines.join(QLatin1Char('\n'));
}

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
    if (!line2.isEmpty()) {
        p.line2 = new QLabel(QString(line2).replace(QLatin1String("%d"), QLatin1String("0")), p.panel);
        p.line2->setToolTip(line2);
        layout->addWidget(p.line2, 2, 0, 1, 2);
    }
    p.panel->setVisible(false);
    return p;
}

void showCount(QLabel* line, int count)
{
    if (line && count >= 0)
        line->setText(QString(line->toolTip()).replace(QLatin1String("%d"), QString::number(count)));
}

} // namespace

TdlgCheckIfNewPerson::TdlgCheckIfNewPerson(bool different, const QString& personId, const QString& first,
    const QString& second, const QString& identityFields, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCheckIfNewPerson"));
    setWindowTitle(QStringLiteral("ID_Person: %1").arg(personId));
    auto* layout = new QVBoxLayout(this);
    laText = named(new QLabel(different ? QStringLiteral("Dessa personer has samma ID_Person men olika namnuppgifter.")
                                        : QStringLiteral("Dessa personer har samma namnuppgifter men olika ID_Person."),
                       this),
        "laText");
    layout->addWidget(laText);
    auto* memos = new QHBoxLayout;
    meFirst = named(new QPlainTextEdit(identityLines(first, identityFields), this), "meFirst");
    meSecond = named(new QPlainTextEdit(identityLines(second, identityFields), this), "meSecond");
    for (QPlainTextEdit* m : { meFirst, meSecond }) {
        m->setReadOnly(true);
        memos->addWidget(m);
    }
    layout->addLayout(memos);
    laQuestion = named(new QLabel(different ? QStringLiteral("Är detta är två olika personer?")
                                            : QStringLiteral("Är detta samma person?"),
                           this),
        "laQuestion");
    layout->addWidget(laQuestion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btYes = named(new QPushButton(QStringLiteral("&Ja"), this), "btYes");
    btNo = named(new QPushButton(QStringLiteral("&Nej"), this), "btNo");
    btYesToAll = named(new QPushButton(QStringLiteral("&Ja till allt"), this), "btYesToAll");
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    const QList<QPair<QPushButton*, CleaningAnswer>> answers = { { btYes, CleaningAnswer::Yes },
        { btNo, CleaningAnswer::No }, { btYesToAll, CleaningAnswer::YesToAll }, { btCancel, CleaningAnswer::Cancel } };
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

TdlgRegisterCleaning::TdlgRegisterCleaning(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgRegisterCleaning"));
    setWindowTitle(QStringLiteral("Registerstädning"));
    auto* layout = new QVBoxLayout(this);
    laTitle = named(new QLabel(QStringLiteral("Ange vilka kontroller som skall utföras"), this), "laTitle");
    QFont bold = laTitle->font();
    bold.setBold(true);
    laTitle->setFont(bold);
    layout->addWidget(laTitle);
    pages = named(new QStackedWidget(this), "nbPages");

    auto* checks = new QWidget(pages);
    auto* cl = new QVBoxLayout(checks);
    ckVisit = named(new QCheckBox(QStringLiteral("Besök (se till att alla besök har ett unikt id)"), checks), "ckVisit");
    ckPerson = named(new QCheckBox(QStringLiteral("Personer (dela upp/slå samman personer)"), checks), "ckPerson");
    ckDoubles = named(new QCheckBox(QStringLiteral("Dubletter i aktiva besök (flytta onödiga besök till tidigare)"),
                          checks),
        "ckDoubles");
    ckOld = named(new QCheckBox(QStringLiteral("Tidigare besök (dela upp/slå samman personer)"), checks), "ckOld");
    for (QCheckBox* c : { ckVisit, ckPerson, ckDoubles, ckOld })
        cl->addWidget(c);
    cl->addStretch();
    ckVisit->setChecked(HasIdVisit);
    ckVisit->setEnabled(HasIdVisit);
    ckPerson->setChecked(true);
    ckDoubles->setChecked(true);

    auto* identity = new QWidget(pages);
    auto* il = new QHBoxLayout(identity);
    auto* fieldsBox = new QVBoxLayout;
    fieldsBox->addWidget(new QLabel(QStringLiteral("Ange de fält som identifierar en unik person."), identity));
    cklFlds = named(new QListWidget(identity), "cklFlds");
    fieldsBox->addWidget(cklFlds);
    il->addLayout(fieldsBox, 2);
    auto* result = named(new QGroupBox(QStringLiteral("Resultat vid kontroll"), identity), "rgResult");
    auto* rl = new QVBoxLayout(result);
    rbAsk = new QRadioButton(QStringLiteral("Fråga"), result);
    rbSure = new QRadioButton(QStringLiteral("Säker träff"), result);
    rl->addWidget(rbAsk);
    rl->addWidget(rbSure);
    rl->addStretch();
    il->addWidget(result, 1);

    auto* run = new QWidget(pages);
    auto* runLayout = new QVBoxLayout(run);
    laStat = named(new QLabel(QStringLiteral("Klicka på [Slutför] för att utföra kontroller."), run), "laStat");
    runLayout->addWidget(laStat);
    paVisit = makePanel(run, "paVisit", QStringLiteral("Besök"), QStringLiteral("%d besök har fått nytt id."), QString());
    paPerson = makePanel(run, "paPerson", QStringLiteral("Personer"), QStringLiteral("%d nya personer har hittats."),
        QStringLiteral("%d personer har slagits samman."));
    paOld = makePanel(run, "paOld", QStringLiteral("Tidigare"), QStringLiteral("%d nya personer har hittats."),
        QStringLiteral("%d besök har flyttats."));
    paDoubles = makePanel(run, "paDoubles", QStringLiteral("Dubbletter"),
        QStringLiteral("%d besök har flyttats till tidigare."), QStringLiteral("%d besök har tagits bort."));
    for (CleaningPanel* p : { &paVisit, &paPerson, &paOld, &paDoubles })
        runLayout->addWidget(p->panel);
    runLayout->addStretch();
    pages->addWidget(checks);
    pages->addWidget(identity);
    pages->addWidget(run);
    layout->addWidget(pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btBack = named(new QPushButton(QStringLiteral("< Tillbaka"), this), "btBack");
    btNext = named(new QPushButton(QStringLiteral("Nästa >"), this), "btNext");
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    buttons->addWidget(btBack);
    buttons->addWidget(btNext);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    btBack->setEnabled(false);
    connect(btNext, &QPushButton::clicked, this, &TdlgRegisterCleaning::nextClick);
    connect(btBack, &QPushButton::clicked, this, &TdlgRegisterCleaning::backClick);
    connect(btCancel, &QPushButton::clicked, this, [this] {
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
        const QString caption = entry.section(QLatin1Char('='), 1);
        auto* item = new QListWidgetItem(caption.isEmpty() ? name : caption, cklFlds);
        item->setData(Qt::UserRole, name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        bool ticked = false;
        for (const QString& f : identityList.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
            ticked = ticked || f.compare(name, Qt::CaseInsensitive) == 0;
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    (keptSure() ? rbSure : rbAsk)->setChecked(true);
    resize(560, 420);
    TranslateForm(this);
}

QString TdlgRegisterCleaning::identityFields() const
{
    QString out;
    for (int i = 0; i < cklFlds->count(); ++i) {
        if (cklFlds->item(i)->checkState() == Qt::Checked)
            out += cklFlds->item(i)->data(Qt::UserRole).toString() + QLatin1Char('\t');
    }
    return out;
}

void TdlgRegisterCleaning::enterLastPage()
{
    pages->setCurrentIndex(2);
    laTitle->setText(QStringLiteral("Utför kontroller"));
    btNext->setText(QStringLiteral("Slutför"));
    btBack->setEnabled(true);
    paVisit.panel->setVisible(ckVisit->isChecked());
    paPerson.panel->setVisible(ckPerson->isChecked());
    paOld.panel->setVisible(ckOld->isChecked());
    paDoubles.panel->setVisible(ckDoubles->isChecked());
}

void TdlgRegisterCleaning::nextClick()
{
    const int page = pages->currentIndex();
    if (page == 0) {
        if (ckPerson->isChecked() || ckOld->isChecked()) {
            pages->setCurrentIndex(1);
            laTitle->setText(QStringLiteral("Ange de fält som identifierar en unik person."));
            btBack->setEnabled(true);
        } else {
            enterLastPage();
        }
    } else if (page == 1) {
        keptFields() = identityFields();
        keptSure() = rbSure->isChecked();
        enterLastPage();
    } else if (!ran) {
        runChecks();
    } else {
        accept();
    }
}

void TdlgRegisterCleaning::backClick()
{
    const int page = pages->currentIndex();
    if (page == 2 && (ckPerson->isChecked() || ckOld->isChecked())) {
        pages->setCurrentIndex(1);
        laTitle->setText(QStringLiteral("Ange de fält som identifierar en unik person."));
    } else {
        pages->setCurrentIndex(0);
        laTitle->setText(QStringLiteral("Ange vilka kontroller som skall utföras"));
        btBack->setEnabled(false);
    }
    btNext->setText(QStringLiteral("Nästa >"));
}

void TdlgRegisterCleaning::runChecks()
{
    btBack->setEnabled(false);
    btNext->setEnabled(false);
    running_ = true;
    cancelRequested_ = false;
    const QString fields = keptFields().isEmpty() ? identityFields() : keptFields();
    RegisterCleaning cleaning(fields, keptSure(), this);
    cleaning.run(ckVisit->isChecked(), ckPerson->isChecked(), ckOld->isChecked(), ckDoubles->isChecked());
    counts = cleaning.counts();
    running_ = false;
    ran = true;
    laTitle->setText(QStringLiteral("Resultat"));
    btNext->setText(QStringLiteral("Stäng"));
    btNext->setEnabled(true);
    btCancel->setEnabled(false);
}

void TdlgRegisterCleaning::startCheck(CleaningCheck check, const QString& message, int total)
{
    switch (check) {
    case CleaningCheck::VisitNumbers:
        current_ = &paVisit;
        break;
    case CleaningCheck::Persons:
        current_ = &paPerson;
        break;
    case CleaningCheck::EarlierVisits:
        current_ = &paOld;
        break;
    case CleaningCheck::Duplicates:
        current_ = &paDoubles;
        break;
    }
    current_->total = total;
    current_->done = 0;
    current_->meter->setValue(0);
    current_->percent->setText(QStringLiteral("0%"));
    current_->panel->setMinimumHeight(current_->line2 ? 51 : 37);
    laStat->setText(message);
    QApplication::processEvents();
}

void TdlgRegisterCleaning::stepCheck(int count1, int count2)
{
    if (!current_)
        return;
    ++current_->done;
    const int percent = current_->total > 0 ? qRound(100.0 * current_->done / current_->total) : 100;
    if (percent != current_->meter->value()) {
        current_->meter->setValue(percent);
        current_->percent->setText(QStringLiteral("%1%").arg(percent));
    }
    showCount(current_->line1, count1);
    showCount(current_->line2, count2);
}

bool TdlgRegisterCleaning::cancelled()
{
    QApplication::processEvents();
    return cancelRequested_;
}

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

void TdlgRegisterCleaning::rowFailed(const QString& error)
{
    InfoBox(QStringLiteral("fel") + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
}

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
