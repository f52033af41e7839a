/*
 * Asks for a cut-off date and the tables to purge, then counts, confirms and deletes the matching
 * visits. The dialog packs its choices into one text, which the command parses into a PurgeChoice;
 * that same choice drives both the count and the deletion. The question goes through a function
 * pointer, so the command can also run without the dialog.
 */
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

// Never null, because the setter turns nullptr into AskPurgeDate; the command therefore calls it
// without a check.
QString (*purgeDateAsker)() = AskPurgeDate;

} // namespace

TdlgDelDate::TdlgDelDate(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDelDate"));
    setWindowTitle(QStringLiteral("Ta bort utcheckade besök"));
    ui_.edDate = new QLineEdit(this);
    ui_.edDate->setObjectName(QStringLiteral("edDate"));
    // Five years back, same month and day (29 February becomes the 28th).
    ui_.edDate->setText(Clock::currentDateTime().date().addYears(-5).toString(QStringLiteral("yyyy-MM-dd")));
    ui_.btDate = new QPushButton(QStringLiteral("..."), this);
    ui_.btDate->setObjectName(QStringLiteral("btDate"));
    ui_.btDate->setFixedWidth(ui_.btDate->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    auto* group = new QGroupBox(QStringLiteral("Tabeller"), this);
    group->setObjectName(QStringLiteral("gbTables"));
    ui_.cbArchive = new QCheckBox(QStringLiteral("Arkiv"), group);
    ui_.cbArchive->setObjectName(QStringLiteral("cbArchive"));
    ui_.cbArchive->setChecked(true);
    ui_.cbActive = new QCheckBox(QStringLiteral("Aktiva"), group);
    ui_.cbActive->setObjectName(QStringLiteral("cbActive"));
    ui_.cbEarlier = new QCheckBox(QStringLiteral("Tidigare besök"), group);
    ui_.cbEarlier->setObjectName(QStringLiteral("cbEarlier"));
    auto* tables = new QVBoxLayout(group);
    tables->addWidget(ui_.cbArchive);
    tables->addWidget(ui_.cbActive);
    tables->addWidget(ui_.cbEarlier);

    auto* dateRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Äldre än"), this);
    label->setBuddy(ui_.edDate);
    dateRow->addWidget(label);
    dateRow->addWidget(ui_.edDate, 1);
    dateRow->addWidget(ui_.btDate);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(dateRow);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this, ok, cancel));
    connect(ui_.btDate, &QPushButton::clicked, this, &TdlgDelDate::pickDate);
    TranslateForm(this);
}

void TdlgDelDate::pickDate()
{
    // A result of 0 leaves the text as it was, 2 adds the time after the date, and other results
    // give the date alone.
    const int picked = PickDateTime(NormalizeDateSeparators(ui_.edDate->text()));
    if (picked == 0)
        return;
    QString text = IsoDate(PickedDate());
    if (picked == 2)
        text += QLatin1Char(' ') + FormatDelphiDateTime(LocaleSettings::current().shortTimeFormat, PickedDateTime());
    ui_.edDate->setText(text);
}

QString TdlgDelDate::answer() const
{
    auto flag = [](const QCheckBox* box) { return box->isChecked() ? QLatin1Char('1') : QLatin1Char('0'); };
    // The flags are not in screen order. With the boxes as they open and 2020-03-01 in the field
    // this gives "010:2020-03-01". The date goes out as typed and is checked by the command's
    // parser.
    return QString(flag(ui_.cbEarlier)) + flag(ui_.cbArchive) + flag(ui_.cbActive) + QLatin1Char(':') + ui_.edDate->text();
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
    // Empty can only mean cancelled here: an accepted dialog gives three flags and a colon even
    // with nothing ticked and no date.
    if (answer.isEmpty())
        return 0;
    PurgeChoice choice;
    QString error;
    if (!ParsePurgeAnswer(answer, &choice, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return 0;
    }
    const int count = CountPurgeRows(choice, &error);
    // Failure is negative, with its text in error, and must be tested before 0, which is a valid
    // count with its own message.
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
    // The result is what this call reports, not the count confirmed above.
    const int deleted = PurgeRows(choice, &error);
    if (deleted < 0) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return 0;
    }
    return deleted;
}
