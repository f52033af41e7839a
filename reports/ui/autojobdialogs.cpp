/*
 * Builds the two settings dialogs and the calls that open them. An Edit function copies the
 * current AutoJobs into a dialog, runs it, and on OK applies the dialog's fields to a freshly read
 * copy that goes back through SetAutoJobs. OK does not close a dialog directly: btOKClick first
 * checks the input and, when the job is ticked, asks with a row count obtained by putting the
 * edited settings in force for a moment. The settings are shared program state, so both the
 * preview and the final store go through the same AutoJobs and SetAutoJobs pair.
 */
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

// Cancel is wired to reject here, but OK is left unconnected: each dialog connects it to its own
// btOKClick, which may refuse to close. The buttons come back through the two pointers, which must
// not be null.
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
    // A copy by value, because SetAutoJobs is about to replace the settings it came from. The job
    // takes no settings argument, so they have to be swapped around the call, and an early return
    // between the two SetAutoJobs calls would leave unconfirmed values in force.
    const AutoJobSettings before = AutoJobs();
    SetAutoJobs(edited);
    const int count = job(true, false);
    SetAutoJobs(before);
    return count;
}

} // namespace

QString NormalisedClockTime(const QString& text)
{
    // The hour may have one digit, the minute needs two: " 7:05 " becomes "07:05", while "7:5"
    // fails the pattern and "24:00" fails the range check below. Both give an empty string.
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
    ui_.ckAutoCheckout
        = named(new QCheckBox(QStringLiteral("Checka ut besökare automatiskt vid dagens slut."), this),
            "ckAutoCheckout");
    layout->addWidget(ui_.ckAutoCheckout);
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(new QLabel(QStringLiteral("Klockslag"), this));
    ui_.edAutoCheckout = named(new QLineEdit(QStringLiteral("23:59"), this), "edAutoCheckout");
    // The mask requires just the first digit and the blanks are dropped from text(), so "7_:05"
    // reads as "7:05". It does not limit the values, and "99:99" can be typed, which is why
    // btOKClick checks again.
    ui_.edAutoCheckout->setInputMask(QStringLiteral("90:00;_"));
    ui_.edAutoCheckout->setMaxLength(5);
    ui_.edAutoCheckout->setFixedWidth(70);
    timeRow->addWidget(ui_.edAutoCheckout);
    timeRow->addStretch();
    layout->addLayout(timeRow);
    ui_.ckAutoCheckoutNoConfirm
        = named(new QCheckBox(QStringLiteral("Kör utan att fråga"), this), "ckAutoCheckoutNoConfirm");
    layout->addWidget(ui_.ckAutoCheckoutNoConfirm);
    addButtons(this, layout, &ui_.btOK, &ui_.btCancel);
    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgAutoCheckout::btOKClick);
    TranslateForm(this);
}

void TdlgAutoCheckout::btOKClick()
{
    // Checked even when the job is unticked, because applyTo stores the time in either case.
    const QString time = NormalisedClockTime(ui_.edAutoCheckout->text());
    if (time.isEmpty()) {
        MsgBox(QStringLiteral("Ange klockslaget som tt:mm, mellan 00:00 och 23:59."), MB_OK | MB_ICONWARNING);
        ui_.edAutoCheckout->setFocus();
        return;
    }
    // Asked when the job is ticked, whatever the no-confirm box says. Answering anything but yes
    // returns without accept, so the dialog stays open with its values.
    if (ui_.ckAutoCheckout->isChecked()) {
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
    ui_.edAutoCheckout->setText(time);
    accept();
}

TdlgAutoArchive::TdlgAutoArchive(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("dlgAutoArchive"));
    setWindowTitle(QStringLiteral("Arkivera automatiskt"));
    auto* layout = new QVBoxLayout(this);
    ui_.ckAutoArchive = named(
        new QCheckBox(QStringLiteral("Arkivera utcheckade besök automatiskt."), this), "ckAutoArchive");
    layout->addWidget(ui_.ckAutoArchive);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(new QLabel(QStringLiteral("Efter"), this));
    ui_.udAutoArchive = named(new QSpinBox(this), "udAutoArchive");
    // The spin box clamps to this range, so a stored 40000 would show as 30000 and be written back
    // as 30000 on OK.
    ui_.udAutoArchive->setRange(0, 30000);
    ui_.udAutoArchive->setWrapping(false);
    ui_.udAutoArchive->setValue(60);
    daysRow->addWidget(ui_.udAutoArchive);
    daysRow->addWidget(new QLabel(QStringLiteral("dagar"), this));
    daysRow->addStretch();
    layout->addLayout(daysRow);
    ui_.ckAutoArchiveNoConfirm
        = named(new QCheckBox(QStringLiteral("Kör utan att fråga"), this), "ckAutoArchiveNoConfirm");
    layout->addWidget(ui_.ckAutoArchiveNoConfirm);
    addButtons(this, layout, &ui_.btOK, &ui_.btCancel);
    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgAutoArchive::btOKClick);
    TranslateForm(this);
}

void TdlgAutoArchive::btOKClick()
{
    // Unticking the job needs no question and goes straight to accept. There is no input check as
    // in the check-out dialog, since the spin box cannot hold a value outside its range.
    if (ui_.ckAutoArchive->isChecked()) {
        AutoJobSettings edited = AutoJobs();
        edited.autoArchive = true;
        edited.autoArchiveDays = ui_.udAutoArchive->value();
        const int count = countWith(edited, &AutoArchive);
        if (MsgBoxFmtEx(QStringLiteral("Aktivera automatisk arkivering.\r\n\r\n%d poster kommer att arkiveras.\r\n\r\n"
                                       "Vill du fortsätta?"),
                { count }, MB_YESNO | MB_ICONQUESTION, 0)
            != IDYES)
            return;
    }
    accept();
}

void TdlgAutoCheckout::setSettings(const AutoJobSettings& settings)
{
    ui_.ckAutoCheckout->setChecked(settings.autoCheckout);
    // An empty stored time leaves the field blank, and OK then refuses until a time is entered.
    ui_.edAutoCheckout->setText(settings.autoCheckoutTime);
    ui_.ckAutoCheckoutNoConfirm->setChecked(settings.autoCheckoutNoConfirm);
}

// Writes these three members and leaves the rest of the settings as they were. The time comes out
// empty if the field is invalid, so call it after the dialog was accepted.
void TdlgAutoCheckout::applyTo(AutoJobSettings& settings) const
{
    settings.autoCheckout = ui_.ckAutoCheckout->isChecked();
    settings.autoCheckoutTime = NormalisedClockTime(ui_.edAutoCheckout->text());
    settings.autoCheckoutNoConfirm = ui_.ckAutoCheckoutNoConfirm->isChecked();
}

void TdlgAutoArchive::setSettings(const AutoJobSettings& settings)
{
    ui_.ckAutoArchive->setChecked(settings.autoArchive);
    ui_.udAutoArchive->setValue(settings.autoArchiveDays);
    ui_.ckAutoArchiveNoConfirm->setChecked(settings.autoArchiveNoConfirm);
}

void TdlgAutoArchive::applyTo(AutoJobSettings& settings) const
{
    settings.autoArchive = ui_.ckAutoArchive->isChecked();
    settings.autoArchiveDays = ui_.udAutoArchive->value();
    settings.autoArchiveNoConfirm = ui_.ckAutoArchiveNoConfirm->isChecked();
}

bool EditAutoCheckoutSettings()
{
    TdlgAutoCheckout dialog;
    AutoJobSettings s = AutoJobs();
    dialog.setSettings(s);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read again because the event loop ran while the dialog was open. Applying to the copy from
    // before exec would put back old values of the settings this dialog does not edit.
    s = AutoJobs();
    dialog.applyTo(s);
    SetAutoJobs(s);
    return true;
}

bool EditAutoArchiveSettings()
{
    TdlgAutoArchive dialog;
    AutoJobSettings s = AutoJobs();
    dialog.setSettings(s);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Same fresh read as for check-out, so that just the three archive values are replaced.
    s = AutoJobs();
    dialog.applyTo(s);
    SetAutoJobs(s);
    return true;
}
