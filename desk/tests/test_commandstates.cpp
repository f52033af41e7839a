// The visit commands' states for the current row: one table of cases over
// the facts UpdateCommandStates gathers, with the rights mask in its place
// between the row rules and the commands that follow the masked edit command.
#include <QTest>

#include "desk/commandstates.h"
#include "desk/rights.h"
#include "fakedeskwindow.h"

// Runs the pure state rules against a fake window, so no real form, database or rights file takes
// part. The data functions build inputs and expected results, and the matching slots fetch them by
// column name, call the rule and compare what the fake window recorded. Expected command sets are
// plain strings of names, so the order of the name list below is part of every comparison. No
// state is shared between rows, because each run makes its own fake window. The metatype
// declaration lets QTest carry the inputs struct as a data column.
Q_DECLARE_METATYPE(CommandStateInputs)

namespace {

// The order here fixes the order of names in enabledOf, and the expected strings must follow it. A
// command left out of this list is neither reset before a case nor seen in its result.
const QStringList kCommands = { "spCheckIn", "spCheckUt", "spNew", "spEdit", "spNewVisit", "Tabortpost1",
    "Tabortmarkerad1", "Aktiverapost1", "Arkiverapost1", "spPrint", "btPreview", "btAktuellt", "Signatur1",
    "Justerasignatur1", "Sparasignatursom1", "btImport", "btAreaApprove", "btClear", "btWiFi", "btEx" };

// A misspelt name aborts the whole run through qFatal, so an empty optional is never dereferenced
// and the typo cannot pass as a disabled command.
Command command(const QString& name)
{
    const std::optional<Command> found = CommandFromName(name);
    if (!found)
        qFatal("no command %s", qPrintable(name));
    return *found;
}

// The clock is a fixed text in the same layout as the visit times, so the results do not depend on
// the day the test runs.
const QString kNow = QStringLiteral("2024-05-10 12:00");

// Builds the inputs for an open list standing on a row; facts not set here keep the struct's
// defaults, and the cases change them one at a time.
CommandStateInputs row(const QString& status, const QString& checkIn = QString(),
    const QString& checkOut = QString(), const QString& validTo = QString())
{
    CommandStateInputs in;
    in.open = true;
    in.empty = false;
    in.status = status;
    // A row without status has an empty status but a row status of "0". Cases that need the two to
    // differ in another way overwrite one of them afterwards.
    in.rowStatus = status.isEmpty() ? QStringLiteral("0") : status;
    in.checkIn = checkIn;
    in.checkOut = checkOut;
    in.validTo = validTo;
    in.nowText = kNow;
    return in;
}

// Joins the enabled names with single spaces in list order, so a failed comparison shows the whole
// set at once and not just the first difference.
QString enabledOf(const FakeDeskWindow& w)
{
    QStringList on;
    for (const QString& name : kCommands) {
        if (w.commandEnabled(command(name)))
            on << name;
    }
    return on.join(QLatin1Char(' '));
}

} // namespace

class TestCommandStates : public QObject {
    Q_OBJECT

private slots:
    void states_data()
    {
        QTest::addColumn<CommandStateInputs>("in");
        QTest::addColumn<QStringList>("masked"); // what the rights take away
        QTest::addColumn<QString>("enabled");

        const QString sig = QStringLiteral("Signatur1 Justerasignatur1 Sparasignatursom1");
        // btEx starts enabled: only a blocked person or "Alla" switch it off.
        CommandStateInputs empty;
        // Only the open flag is set, unlike in row(), which also clears the empty flag; this case
        // is an open list with no current row.
        empty.open = true;
        empty.rowStatus = QStringLiteral("0");
        empty.nowText = kNow;
        QTest::newRow("empty list") << empty << QStringList() << "spNew btAktuellt " + sig + " btEx";
        CommandStateInputs emptyArchive = empty;
        emptyArchive.archiveTab = true;
        QTest::newRow("empty archive: no new registration")
            << emptyArchive << QStringList() << "btAktuellt " + sig + " btEx";
        CommandStateInputs closed;
        closed.rowStatus = QStringLiteral("0");
        QTest::newRow("closed list") << closed << QStringList() << "spNew btAktuellt " + sig + " btEx";

        QTest::newRow("booked")
            << row("1") << QStringList()
            << "spCheckIn spNew spEdit spNewVisit Tabortpost1 Tabortmarkerad1 Arkiverapost1 "
               "spPrint btPreview btAktuellt "
                + sig + " btImport btEx";
        QTest::newRow("registered, no status")
            << row(QString()) << QStringList()
            << "spCheckIn spNew spEdit Tabortpost1 Arkiverapost1 spPrint btPreview "
               "btAktuellt "
                + sig + " btImport btEx";
        QTest::newRow("checked in")
            << row("2", "2024-05-10 08:00") << QStringList()
            << "spCheckUt spNew spEdit spNewVisit Tabortpost1 Arkiverapost1 spPrint btPreview "
               "btAktuellt "
                + sig + " btImport btEx";
        // Leaves out spCheckIn, which comes first in the name list. A case that allows a new
        // check-in can therefore put it in front without upsetting the order.
        const QString out
            = QStringLiteral("spNew spEdit spNewVisit Tabortpost1 Arkiverapost1 spPrint btPreview "
                             "btAktuellt ")
            + sig + QStringLiteral(" btImport btEx");
        // A valid-to of only a date lasts the whole day: at 12:00 on 2024-05-10 the checked-out
        // visitor may come in again. The next two cases move the clock to 23:59, still valid, and
        // to 00:00 the day after, when spCheckIn goes.
        QTest::newRow("checked out, valid all of today") << row("3", "2024-05-10 08:00", "2024-05-10 09:00",
            "2024-05-10") << QStringList() << "spCheckIn " + out;
        CommandStateInputs lastMinute = row("3", "2024-05-10 08:00", "2024-05-10 09:00", "2024-05-10");
        lastMinute.nowText = QStringLiteral("2024-05-10 23:59");
        QTest::newRow("checked out, last minute of the day")
            << lastMinute << QStringList() << "spCheckIn " + out;
        CommandStateInputs nextDay = lastMinute;
        nextDay.nowText = QStringLiteral("2024-05-11 00:00");
        QTest::newRow("checked out, next day") << nextDay << QStringList() << out;
        QTest::newRow("checked out, no valid-to")
            << row("3", "2024-05-10 08:00", "2024-05-10 09:00") << QStringList() << out;
        // With a time in the valid-to the limit is that minute: 11:59 has passed when the clock
        // says 12:00, although the date is still today.
        QTest::newRow("checked out, valid-to with time passed")
            << row("3", "2024-05-10 08:00", "2024-05-10 09:00", "2024-05-10 11:59") << QStringList() << out;

        CommandStateInputs archived = row("3", "2024-05-01 08:00", "2024-05-01 09:00");
        archived.archiveTab = true;
        QTest::newRow("archive row")
            << archived << QStringList()
            << "spNewVisit Tabortpost1 Aktiverapost1 Arkiverapost1 spPrint btPreview "
               "btAktuellt "
                + sig + " btEx";
        // Only the status is cleared; the row status stays "3". That spNewVisit disappears shows
        // that it depends on the status and not on the row status.
        CommandStateInputs archivedNoStatus = archived;
        archivedNoStatus.status.clear();
        QTest::newRow("archive row without status")
            << archivedNoStatus << QStringList()
            << "Tabortpost1 Aktiverapost1 Arkiverapost1 spPrint btPreview btAktuellt " + sig + " btEx";

        // The row is a checked-in one that would enable many commands on another tab, so the short
        // result shows that the tab overrides the row. Even btEx goes off.
        CommandStateInputs all = row("2", "2024-05-10 08:00");
        all.allTab = true;
        QTest::newRow("Alla tab") << all << QStringList() << "btAktuellt";
        CommandStateInputs allFiltered = all;
        allFiltered.filterHasText = true;
        QTest::newRow("Alla tab, filtered") << allFiltered << QStringList() << "btAktuellt btClear";

        // Same status as the "booked" case, so the difference is what the block takes: spCheckIn,
        // spNewVisit, spPrint and btEx. Wi-Fi is made visible so that the missing btWiFi comes
        // from the block, even though spEdit stays on.
        CommandStateInputs blocked = row("1");
        blocked.personBlocked = true;
        blocked.wifiVisible = true;
        QTest::newRow("blocked person") << blocked << QStringList()
                                        << "spNew spEdit Tabortpost1 Tabortmarkerad1 Arkiverapost1 btPreview "
                                           "btAktuellt "
                + sig + " btImport";

        // Status and row status differ on purpose here, "6" against "1". The check-in and
        // Tabortmarkerad1 stay available as for a booked row, while btAreaApprove also needs the
        // approval right, which the next case removes.
        CommandStateInputs pending = row("6");
        pending.rowStatus = QStringLiteral("1");
        pending.areasInUse = true;
        pending.canApproveVisits = true;
        const QString pendingOn
            = QStringLiteral("spNew spEdit spNewVisit Tabortpost1 Tabortmarkerad1 Arkiverapost1 "
                             "spPrint btPreview btAktuellt ")
            + sig;
        QTest::newRow("awaiting approval, approver")
            << pending << QStringList() << "spCheckIn " + pendingOn + " btImport btAreaApprove btEx";
        CommandStateInputs noRight = pending;
        noRight.canApproveVisits = false;
        QTest::newRow("awaiting approval, no right")
            << noRight << QStringList() << "spCheckIn " + pendingOn + " btImport btEx";
        // Starts from the approver's case with Wi-Fi visible, so btImport, btAreaApprove and
        // btWiFi would all be on without the mask. The mask takes only spEdit, and the other three
        // must go with it; that works only if they are decided after the mask has run.
        CommandStateInputs maskedEdit = pending;
        maskedEdit.wifiVisible = true;
        QTest::newRow("edit masked: import, approval, Wi-Fi follow it")
            << maskedEdit << QStringList { "spEdit" }
            << "spCheckIn spNew spNewVisit Tabortpost1 Tabortmarkerad1 Arkiverapost1 spPrint btPreview "
               "btAktuellt "
                + sig + " btEx";
        CommandStateInputs wifi = row("1");
        wifi.wifiVisible = true;
        QTest::newRow("Wi-Fi follows edit") << wifi << QStringList()
                                            << "spCheckIn spNew spEdit spNewVisit Tabortpost1 "
                                               "Tabortmarkerad1 Arkiverapost1 spPrint btPreview "
                                               "btAktuellt "
                + sig + " btImport btWiFi btEx";

        // All the conditions for blocking the check-in are met: areas in use, an area chosen,
        // someone responsible for it and no approval recorded. Each of the three cases that follow
        // changes one of these facts, and spCheckIn comes back every time.
        CommandStateInputs areaBlock = row(QString());
        areaBlock.areasInUse = true;
        areaBlock.areaId = 3;
        areaBlock.areaHasResponsible = true;
        const QString areaRest
            = QStringLiteral("spNew spEdit Tabortpost1 Arkiverapost1 spPrint btPreview btAktuellt ") + sig
            + QStringLiteral(" btImport btEx");
        QTest::newRow("area needs approval: no check-in") << areaBlock << QStringList() << areaRest;
        CommandStateInputs areaApproved = areaBlock;
        areaApproved.areaApproveMotId = QStringLiteral("000017");
        QTest::newRow("area approved") << areaApproved << QStringList() << "spCheckIn " + areaRest;
        CommandStateInputs areaNobody = areaBlock;
        areaNobody.areaHasResponsible = false;
        QTest::newRow("area without responsible") << areaNobody << QStringList() << "spCheckIn " + areaRest;
        CommandStateInputs areasOff = areaBlock;
        areasOff.areasInUse = false;
        QTest::newRow("areas not in use") << areasOff << QStringList() << "spCheckIn " + areaRest;

        CommandStateInputs noSignatures = row("1");
        noSignatures.signaturesCaptured = false;
        QTest::newRow("signatures not captured") << noSignatures << QStringList()
                                                 << "spCheckIn spNew spEdit spNewVisit Tabortpost1 "
                                                    "Tabortmarkerad1 Arkiverapost1 spPrint btPreview "
                                                    "btAktuellt btImport btEx";
        // Masking these two takes nothing else along: btPreview stays on without spPrint, unlike
        // the commands that follow spEdit.
        CommandStateInputs maskedAll = row("2", "2024-05-10 08:00");
        QTest::newRow("rights take check-out and print")
            << maskedAll << QStringList { "spCheckUt", "spPrint" }
            << "spNew spEdit spNewVisit Tabortpost1 Arkiverapost1 btPreview btAktuellt " + sig
                + " btImport btEx";
    }
    void states()
    {
        QFETCH(CommandStateInputs, in);
        QFETCH(QStringList, masked);
        QFETCH(QString, enabled);
        FakeDeskWindow w;
        // Every listed command starts off except btEx. A name in the result was thus switched on
        // by the rules, while btEx is there only if nothing switched it off.
        for (const QString& name : kCommands)
            w.setCommandEnabled(command(name), name == u"btEx");
        QStringList maskSaw;
        // The callback stands in for the rights and only ever disables commands. It adds one entry
        // per call, so the size check below demands that the mask runs exactly once.
        ApplyCommandStates(in, w, [&](DeskWindow& window) {
            maskSaw << (window.commandEnabled(Command::spEdit) ? "edit on" : "edit off");
            for (const QString& name : masked)
                window.setCommandEnabled(command(name), false);
        });
        QCOMPARE(enabledOf(w), enabled);
        QCOMPARE(maskSaw.size(), 1);
        // The printer buttons follow "Skriv ut" whenever it changes.
        const int syncs = int(w.steps.count(QStringLiteral("printers")));
        // The "Alla" tab and a blocked person need a second sync, so "blocked person" expects 2
        // and "booked" 1. A mask that takes spPrint does not add one.
        QCOMPARE(syncs, (in.allTab || in.personBlocked) ? 2 : 1);
    }

    // The rights file names its commands by component name: each must be one
    // of the window's commands, or its right would unlock nothing.
    void catalogueNamesAreCommands()
    {
        // The catalogue depends on whether areas are in use, so both variants are checked.
        for (bool areas : { false, true }) {
            for (const CatalogueEntry& entry : RightsCatalogue(areas)) {
                for (const QString& name : entry.commands)
                    QVERIFY2(CommandFromName(name).has_value(), qPrintable(entry.right + QStringLiteral(": ") + name));
            }
        }
        // The lookup must match the whole name: "Tabortpost" without its final digit finds
        // nothing.
        QCOMPARE(CommandName(Command::Tabortpost1), QStringLiteral("Tabortpost1"));
        QVERIFY(!CommandFromName(QStringLiteral("Tabortpost")).has_value());
    }

    // The limit is inclusive to the minute: valid to 14:00 holds at 14:00 and ends at 14:01. An
    // empty valid-to is never valid, which is why a checked-out row without one cannot check in
    // again.
    void stillValid_data()
    {
        QTest::addColumn<QString>("validTo");
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("valid");
        QTest::newRow("date, same day") << "2024-05-10"
                                        << "2024-05-10 23:59" << true;
        QTest::newRow("date, next day") << "2024-05-10"
                                        << "2024-05-11 00:00" << false;
        QTest::newRow("time, later") << "2024-05-10 14:00"
                                     << "2024-05-10 13:59" << true;
        QTest::newRow("time, equal") << "2024-05-10 14:00"
                                     << "2024-05-10 14:00" << true;
        QTest::newRow("time, passed") << "2024-05-10 14:00"
                                      << "2024-05-10 14:01" << false;
        QTest::newRow("empty") << ""
                               << "2024-05-10 14:01" << false;
    }
    void stillValid()
    {
        QFETCH(QString, validTo);
        QFETCH(QString, now);
        QFETCH(bool, valid);
        QCOMPARE(StillValid(validTo, now), valid);
    }

    // The closed row expects both commands on although browsing is false. A closed dataset must
    // leave the window alone, so the states the fake window started with remain.
    void datasetState_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("browsing");
        QTest::addColumn<bool>("newOn");
        QTest::addColumn<bool>("outOn");
        QTest::newRow("browsing") << true << true << true << true;
        QTest::newRow("editing") << true << false << false << false;
        QTest::newRow("closed: untouched") << false << false << true << true;
    }
    void datasetState()
    {
        QFETCH(bool, open);
        QFETCH(bool, browsing);
        QFETCH(bool, newOn);
        QFETCH(bool, outOn);
        FakeDeskWindow w;
        // The mask is run again after an open dataset changes the commands, once per call, and not
        // at all for a closed one. It changes nothing here, so the states compared come from the
        // dataset rule alone.
        int masks = 0;
        ApplyDatasetStateCommands(open, browsing, w, [&](DeskWindow&) { ++masks; });
        QCOMPARE(w.commandEnabled(Command::spNew), newOn);
        QCOMPARE(w.commandEnabled(Command::spCheckUt), outOn);
        QCOMPARE(masks, open ? 1 : 0);
    }
};

// No GUI application is needed because the window is a fake. The moc include that follows must
// stay, since the test class with its Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestCommandStates)
#include "test_commandstates.moc"
