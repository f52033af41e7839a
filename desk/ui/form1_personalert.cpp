// The person status mark: a blocked person, who blocked them and when, kept in
// the database setting "PersonAlert" shared by every workstation.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"

#include "data/dbmodule.h"
#include "data/dbsettings.h"
#include "desk/loginstate.h"
#include "records/ui/personstatusdialog.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

// Stores the status marks of all persons as one text in a single database setting, one "id=record"
// line each, joined by CR LF. Reading searches that text for the person's line; writing reads it
// again, changes that line and stores the whole text back. The person is taken from the current
// row of Table1, and the info panel gets a ready-made hint, empty when there is nothing to show.
const QString kSettingName = QStringLiteral("PersonAlert");
const QString kCrLf = QStringLiteral("\r\n");

bool settingsConnected()
{
    return frmDbLite() && frmDbLite()->isConnected();
}

QString nameOfLine(const QString& line)
{
    // Only the first equals sign separates, since the record after it has its own: "12=Status=3"
    // gives "12".
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

QString currentPersonId()
{
    // An empty result stands for no person, and both the read and the write then stop before
    // touching the setting.
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->Table1.isActive() || module->Table1.isEmpty()
        || !module->Table1.hasField(QStringLiteral("id_Person")))
        return QString();
    return module->Table1.text(QStringLiteral("id_Person")).trimmed();
}

} // namespace

bool TForm1::ReadPersonAlert(const QString& personId, QString* record)
{
    // Cleared before any check, so that a false return leaves the caller with an empty record and
    // never an old one.
    if (record)
        record->clear();
    if (!settingsConnected() || personId.isEmpty())
        return false;
    const QString text = ReadSystemValueDef(kSettingName, QString()).toString();
    if (text.isEmpty())
        return false;
    const QStringList lines = text.split(kCrLf);
    for (const QString& line : lines) {
        if (line.contains(u'=') && TextEquals(nameOfLine(line), personId)) {
            // The id and the first equals sign are cut off: "12=Status=3;UserID=7" leaves
            // "Status=3;UserID=7", whose semicolons are then converted.
            if (record)
                *record = SemicolonsToTabs(line.mid(line.indexOf(u'=') + 1));
            return true;
        }
    }
    return false;
}

void TForm1::WritePersonAlert(const QString& personId, const QString& record)
{
    if (!settingsConnected() || personId.isEmpty())
        return;
    const QString stored = ReadSystemValueDef(kSettingName, QString()).toString();
    QStringList lines = stored.isEmpty() ? QStringList() : stored.split(kCrLf);
    const QString value = TabsToSemicolons(record);
    bool placed = false;
    // The index moves only when a line stays. After removeAt the next line has slid into the same
    // position and must be tested too.
    for (qsizetype i = 0; i < lines.size();) {
        if (lines[i].contains(u'=') && TextEquals(nameOfLine(lines[i]), personId)) {
            // A person has one line; any further line of the same id goes with the first.
            if (!placed && !value.isEmpty()) {
                lines[i] = personId + u'=' + value;
                placed = true;
                ++i;
            } else {
                lines.removeAt(i);
            }
            continue;
        }
        ++i;
    }
    // Reached with nothing placed when the person had no line before. An empty record adds
    // nothing, so writing one simply removes the person.
    if (!placed && !value.isEmpty())
        lines.append(personId + u'=' + value);
    lines.removeAll(QString());
    QString error;
    if (!WriteSystemValue(kSettingName, lines.join(kCrLf), &error) && !error.isEmpty())
        InfoBox(error);
}

void TForm1::ShowPersonAlert()
{
    QString record;
    ReadPersonAlert(currentPersonId(), &record);
    QString hint;
    // Only status 3 gives a hint. A missing or non-numeric status converts to 0 and clears the
    // mark.
    if (GetRecordValue(QStringLiteral("Status"), record).trimmed().toInt() == 3) {
        const QString userName = GetRecordValue(QStringLiteral("UserName"), record);
        const QString userId = GetRecordValue(QStringLiteral("UserID"), record);
        hint = QStringLiteral("Personen är spärrad\n");
        // Both names are filled in by one call, so a "%2" inside the user name is not taken for a
        // placeholder.
        hint += userName.isEmpty() ? QStringLiteral("av %1").arg(userId)
                                   : QStringLiteral("av %1 (%2)").arg(userName, userId);
        const QString date = GetRecordValue(QStringLiteral("Date"), record);
        if (!date.isEmpty())
            hint += u'\n' + date;
    }
    infoPanel_->setPersonAlert(hint);
}

void TForm1::miPersonStatusClick()
{
    if (!settingsConnected())
        return;
    const QString personId = currentPersonId();
    QString record;
    ReadPersonAlert(personId, &record);
    const QString user = CurrentLogin().userName;
    if (!EditPersonStatus(record, user, CurrentLogin().displayName.isEmpty() ? user : CurrentLogin().displayName))
        return;
    // Written first, because ShowPersonAlert reads the mark back from the database.
    WritePersonAlert(personId, record);
    ShowPersonAlert();
    UpdateCommandStates();
}
