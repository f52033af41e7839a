#include "reports/ui/autojobdialogs.h"

#include "data/autojobs.h"
#include "foundation/prompt.h"
#include "foundation/ui/translateform.h"

#include "notify/ui/dialogparts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using DialogParts::named;

void addButtons(QDialog* dialog, QVBoxLayout* layout, QPushButton** ok, QPushButton** cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    *ok = named(new QPushButton(QStringLiteral("OK"), dialog), "btOK");
    (*ok)->setDefault(true);
    *cancel = named(new QPushButton(QStringLiteral("Avbryt"), dialog), "btCancel");
    row->addWidget(*ok);
    row->addWidget(*cancel);
    layout->addLayout(row);
    QObject::connect(*cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// The job's count with the edited settings in force, the old ones back afterwards.
int countWith(const AutoJobSettings& edited, int (*job)(bool, bool))
{
    const AutoJobSettings before = AutoJobs();
    SetAutoJobs(edited);
    const int count = job(true, false);
    SetAutoJobs(before);
    return count;
}

} // namespace

QString NormalisedClockTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QString();
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return QString();
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

TdlgAutoCheckout::TdlgAutoCheckout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgAutoCheckout"));
    setWindowTitle(QStringLiteral("Checka ut automatiskt"));
    auto* layout = new QVBoxLayout(this);
    ckAutoCheckout = named(new QCheckBox(QStringLiteral("Checka ut besökare automatiskt vid dagens slut."), this),
        "ckAutoCheckout");
    layout->addWidget(ckAutoCheckout);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Klockslag"), this));
    edAutoCheckout = named(new QLineEdit(QStringLiteral("23:59"), this), "edAutoCheckout");
    edAutoCheckout->setInputMask(QStringLiteral("90:00;_"));
    edAutoCheckout->setMaxLength(5);
    edAutoCheckout->setFixedWidth(70);
    timeRow->addWidget(edAutoCheckout);
    timeRow->addStretch();
    layout->addLayout(timeRow);
    ckAutoCheckoutNoConfirm = named(new QCheckBox(QStringLiteral("Kör utan att fråga"), this), "ckAutoCheckoutNoConfirm");
    layout->addWidget(ckAutoCheckoutNoConfirm);
    addButtons(this, layout, &btOK, &btCancel);
    connect(btOK, &QPushButton::clicked, this, &TdlgAutoCheckout::btOKClick);
    TranslateForm(this);
}

void TdlgAutoCheckout::btOKClick()
{
    const QString time = NormalisedClockTime(edAutoCheckout->text());
    if (time.isEmpty()) {
        MsgBox(QStringLiteral("Ange klockslaget som tt:mm, mellan 00:00 och 23:59."), MB_OK | MB_ICONWARNING);
        edAutoCheckout->setFocus();
        return;
    }
    if (ckAutoCheckout->isChecked()) {
        AutoJobSettings edited = AutoJobs();
        edited.autoCheckout = true;
        edited.autoCheckoutTime = time;
        const int count = countWith(edited, &AutoCheckOut);
        if (MsgBoxFmtEx(QStringLiteral("Kör automatisk utcheckning.\r\n\r\n%d poster kommer att checkas ut.\r\n\r\n"
                                       "Vill du fortsätta?"),
                { count }, MB_YESNO | MB_ICONQUESTION, 0)
            != IDYES)
            return;
    }
    edAutoCheckout->setText(time);
    accept();
}

TdlgAutoArchive::TdlgAutoArchive(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgAutoArchive"));
    setWindowTitle(QStringLiteral("Arkivera automatiskt"));
    auto* layout = new QVBoxLayout(this);
    ckAutoArchive = named(new QCheckBox(QStringLiteral("Arkivera utcheckade besök automatiskt."), this), "ckAutoArchive");
    layout->addWidget(ckAutoArchive);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("Efter"), this));
    udAutoArchive = named(new QSpinBox(this), "udAutoArchive");
    udAutoArchive->setRange(0, 30000);
    udAutoArchive->setWrapping(false);
    udAutoArchive->setValue(60);
    daysRow->addWidget(udAutoArchive);
    daysRow->addWidget(new QLabel(QStringLiteral("dagar"), this));
    daysRow->addStretch();
    layout->addLayout(daysRow);
    ckAutoArchiveNoConfirm = named(new QCheckBox(QStringLiteral("Kör utan att fråga"), this), "ckAutoArchiveNoConfirm");
    layout->addWidget(ckAutoArchiveNoConfirm);
    addButtons(this, layout, &btOK, &btCancel);
    connect(btOK, &QPushButton::clicked, this, &TdlgAutoArchive::btOKClick);
    TranslateForm(this);
}

void TdlgAutoArchive::btOKClick()
{
    if (ckAutoArchive->isChecked()) {
        AutoJobSettings edited = AutoJobs();
        edited.autoArchive = true;
        edited.autoArchiveDays = udAutoArchive->value();
        const int count = countWith(edited, &AutoArchive);
        if (MsgBoxFmtEx(QStringLiteral("Aktivera automatisk arkivering.\r\n\r\n%d poster kommer att arkiveras.\r\n\r\n"
                                       "Vill du fortsätta?"),
                { count }, MB_YESNO | MB_ICONQUESTION, 0)
            != IDYES)
            return;
    }
    accept();
}

bool EditAutoCheckoutSettings()
{
    TdlgAutoCheckout dialog;
    AutoJobSettings s = AutoJobs();
    dialog.ckAutoCheckout->setChecked(s.autoCheckout);
    dialog.edAutoCheckout->setText(s.autoCheckoutTime);
    dialog.ckAutoCheckoutNoConfirm->setChecked(s.autoCheckoutNoConfirm);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    s = AutoJobs();
    s.autoCheckout = dialog.ckAutoCheckout->isChecked();
    s.autoCheckoutTime = NormalisedClockTime(dialog.edAutoCheckout->text());
    s.autoCheckoutNoConfirm = dialog.ckAutoCheckoutNoConfirm->isChecked();
    SetAutoJobs(s);
    return true;
}

bool EditAutoArchiveSettings()
{
    TdlgAutoArchive dialog;
    AutoJobSettings s = AutoJobs();
    dialog.ckAutoArchive->setChecked(s.autoArchive);
    dialog.udAutoArchive->setValue(s.autoArchiveDays);
    dialog.ckAutoArchiveNoConfirm->setChecked(s.autoArchiveNoConfirm);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    s = AutoJobs();
    s.autoArchive = dialog.ckAutoArchive->isChecked();
    s.autoArchiveDays = dialog.udAutoArchive->value();
    s.autoArchiveNoConfirm = dialog.ckAutoArchiveNoConfirm->isChecked();
    SetAutoJobs(s);
    return true;
}
