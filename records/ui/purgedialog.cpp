#include "records/ui/purgedialog.h"

#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/prompt.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/translateform.h"
#include "records/purgevisits.h"
#include "records/ui/dialogbuttons.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString (*purgeDateAsker)() = AskPurgeDate;

} // namespace

TdlgDelDate::TdlgDelDate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDelDate"));
    setWindowTitle(QStringLiteral("Ta bort utcheckade besök"));
    edDate = new QLineEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    // Five years back, same month and day (29 February becomes the 28th).
    edDate->setText(Clock::currentDateTime().date().addYears(-5).toString(QStringLiteral("yyyy-MM-dd")));
    btDate = new QPushButton(QStringLiteral("..."), this);
    btDate->setObjectName(QStringLiteral("btDate"));
    btDate->setFixedWidth(btDate->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    auto* group = new QGroupBox(QStringLiteral("Tabeller"), this);
    group->setObjectName(QStringLiteral("gbTables"));
    cbArchive = new QCheckBox(QStringLiteral("Arkiv"), group);
    cbArchive->setObjectName(QStringLiteral("cbArchive"));
    cbArchive->setChecked(true);
    cbActive = new QCheckBox(QStringLiteral("Aktiva"), group);
    cbActive->setObjectName(QStringLiteral("cbActive"));
    cbEarlier = new QCheckBox(QStringLiteral("Tidigare besök"), group);
    cbEarlier->setObjectName(QStringLiteral("cbEarlier"));
    auto* tables = new QVBoxLayout(group);
    tables->addWidget(cbArchive);
    tables->addWidget(cbActive);
    tables->addWidget(cbEarlier);

    auto* dateRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Äldre än"), this);
    label->setBuddy(edDate);
    dateRow->addWidget(label);
    dateRow->addWidget(edDate, 1);
    dateRow->addWidget(btDate);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this, ok, cancel));
    connect(btDate, &QPushButton::clicked, this, &TdlgDelDate::pickDate);
    TranslateForm(this);
}

void TdlgDelDate::pickDate()
{
    const int picked = PickDateTime(NormalizeDateSeparators(edDate->text()));
    if (picked == 0)
        return;
    QString text = IsoDate(PickedDate());
    if (picked == 2)
        text += QLatin1Char(' ') + FormatDelphiDateTime(LocaleSettings::current().shortTimeFormat, PickedDateTime());
    edDate->setText(text);
}

QString TdlgDelDate::answer() const
{
    auto flag = [](const QCheckBox* box) { return box->isChecked() ? QLatin1Char('1') : QLatin1Char('0'); };
    return QString(flag(cbEarlier)) + flag(cbArchive) + flag(cbActive) + QLatin1Char(':') + edDate->text();
}

QString AskPurgeDate()
{
    TdlgDelDate dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.answer() : QString();
}

void SetPurgeDateAsker(QString (*asker)()) { purgeDateAsker = asker ? asker : AskPurgeDate; }

int PurgeVisitsCommand()
{
    const QString answer = purgeDateAsker();
    if (answer.isEmpty())
        return 0;
    PurgeChoice choice;
    QString error;
    if (!ParsePurgeAnswer(answer, &choice, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return 0;
    }
    const int count = CountPurgeRows(choice, &error);
    if (count < 0) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return 0;
    }
    if (count == 0) {
        InfoBox(QStringLiteral("Inga besök att ta bort"));
        return 0;
    }
    if (MsgBoxFmt(QStringLiteral("Ta bort %d besök?"), { count }, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    const int deleted = PurgeRows(choice, &error);
    if (deleted < 0) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return 0;
    }
    return deleted;
}
