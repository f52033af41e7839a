// The road of one visit on the real rooms beside the desk, on SQLite and on
// MariaDB: the window's own start-up installs them (no fake road, no fake
// services). "&Ny" runs the real visit dialog, whose recipient comes from the
// real recipient register; the check-in prints the badge through the card
// printing to a PDF and to the test print queue, alerts the recipient through
// the test SMTP server, and writes its log rows and event-export lines; the
// check-out moves the visit to the earlier visits. A card reader on a pty
// pair checks a visit in and out the same way.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QThread>

#include "data/connections.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dbsettings.h"
#include "data/tests/dbmodulefixture.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/followupwiring.h"
#include "desk/ui/form1.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "windowtesting.h"
#include "foundation/codec.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "notify/alertsettings.h"
#include "notify/ui/alertdialogs.h"
#include "notify/mailqueue.h"
#include "notify/iomodules.h"
#include "notify/readerinterface.h"
#include "notify/readerports.h"
#include "notify/reminders.h"
#include "notify/tests/modbusunit.h"
#include "notify/tests/ptypair.h"
#include "printing/tests/printqueue.h"
#include "printing/ui/previewwindow.h"
#include "records/ui/recipientregister.h"
#include "records/ui/visitdialog.h"
#include "records/ui/tests/visitdialogtesting.h"
#include "reports/eventexport.h"
#include "roadwindow.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgForetagKontakt)
ZZ_DIALOG_TESTING(TdlgAlertEditMessage)
ZZ_DIALOG_TESTING(TdlgAlertSettingsEx)

// The mail reader script of the notification tests.
#pragma push_macro("ZZ_TEST_DATA")
#undef ZZ_TEST_DATA
#define ZZ_TEST_DATA ZZ_NOTIFY_TEST_DATA
#include "notify/tests/smtpfixture.h"
#pragma pop_macro("ZZ_TEST_DATA")

using namespace DeskTest;

namespace {

int count(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    query.prepare(sql);
    for (const QVariant& v : values)
        query.addBindValue(v);
    return query.exec() && query.next() ? query.value(0).toInt() : -1;
}

int logRows(int event, const QString& idVisit)
{
    return count(QStringLiteral("select count(*) from Log where Event = ? and ID_Visit = ?"), { event, idVisit.toInt() });
}

// A card of one line: the visitor's first and last name (and the copy's
// number in the group).
QByteArray nameCard(bool groupNumber = false)
{
    const QString font = QStringLiteral("fnmDejaVu Sans\t");
    QStringList lines {
        QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tori2"),
        QStringLiteral("typdtx\tlft5,00\ttop16,00\twid40,00\thei8,00\t") + font
            + QStringLiteral("fsp14\tfst1\tcol0\tdatFörnamn[DB]"),
        QStringLiteral("typdtx\tlft45,00\ttop16,00\twid40,00\thei8,00\t") + font
            + QStringLiteral("fsp14\tfst1\tcol0\tdatEfternamn[DB]"),
    };
    if (groupNumber)
        lines << QStringLiteral("typdtx\tlft5,00\ttop30,00\twid40,00\thei8,00\t") + font
                + QStringLiteral("fsp14\tfst1\tcol0\tdatGrupp Nummer[DB]");
    const QByteArray text = Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    return QByteArray::number(text.size()) + char(0xFE) + text;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// A file the program wrote: Windows-1252.
QString fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Cp1252::decode(file.readAll()) : QString();
}

bool exec(const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    if (!query.prepare(sql))
        return false;
    for (const QVariant& v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        qWarning() << query.lastError().text();
        return false;
    }
    return true;
}


// The I/O plug-in in the program folder with a unit list: check-in sets
// output 0 of the unit, check-out output 1.
void installIoUnit(const QString& appFolder, const TestUnit& unit)
{
    QFile::remove(appFolder + QStringLiteral("/vmADAM.so"));
    QFile::copy(QStringLiteral(ZZ_IOMODULE_PLUGIN), appFolder + QStringLiteral("/vmADAM.so"));
    QStringList lines;
    for (const auto& [event, port] : { std::pair { "CheckIn", "DO-0" }, std::pair { "CheckOut", "DO-1" } }) {
        QString r;
        r = SetRecordValue(QStringLiteral("Event"), QString::fromLatin1(event), r);
        r = SetRecordValue(QStringLiteral("IP"), unit.address(), r);
        r = SetRecordValue(QStringLiteral("I/O-Port"), QString::fromLatin1(port), r);
        r = SetRecordValue(QStringLiteral("Value"), QStringLiteral("1"), r);
        r = SetRecordValue(QStringLiteral("Active"), QStringLiteral("1"), r);
        lines << r;
    }
    writeFile(appFolder + QStringLiteral("/vmAdamUnits.txt"), lines.join(QStringLiteral("\r\n")).toUtf8());
}

} // namespace

class TestDeskRoadReal : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        root_ = std::make_unique<DataRoot>();
        prompter_ = std::make_unique<ScriptedPrompter>();
        scope_ = std::make_unique<Prompt::Scope>(prompter_.get());
        DeskServiceHooks::install(nullptr);
    }
    void cleanup()
    {
        if (form_) {
            form_->close();
            form_.reset();
            // The window took its services back out.
            QVERIFY(DeskServiceHooks::neutral());
        }
        FreeAdamPluginDll(); // before the unit it may still talk to goes
        unit_.reset();
        CloseDatabase();
        db_.reset();
        scope_.reset();
        prompter_.reset();
        root_.reset();
    }

    // "&Ny" through the visit dialog with the recipient chosen in the
    // register and "Checka In" ticked: the row, log 11 and 12, the check-in
    // with log 21, the badge as a PDF and through the print queue, the
    // recipient's mail on the SMTP server, the export lines; then the
    // check-out (log 22) moves the visit to the earlier visits with its ID_Visit.
    void registerCheckInAndOutThroughTheDialog_data() { DbHarness::addEngineRows(); }
    void registerCheckInAndOutThroughTheDialog()
    {
        QFETCH(DbHarness::Engine, engine);
        const SmtpTest::Server smtp = SmtpTest::sharedServer();
        if (!smtp.ok)
            QSKIP(qPrintable(smtp.error));
        const QString queue = PrintQueue::connectionValue(QStringLiteral("queue"));
        QVERIFY2(!queue.isEmpty(), "the print queue fixture is not running");
        // The mail transport trusts the test CA from the ini file, read at start-up.
        openOn(engine, [&smtp] { WriteSetting(QStringLiteral("E-post"), QStringLiteral("SmtpCaFile"), smtp.ca); });
        if (!form_)
            return;

        writeExportLayout();
        const QString pdf = root_->path(QStringLiteral("kort.pdf"));
        setUpPrinting(pdf + u'\t' + queue);

        // The recipient and the alert settings: the mail server of the test.
        const QString tag = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(int(engine));
        const QString address = QStringLiteral("vera.") + tag + QStringLiteral("@example.se");
        QVERIFY(exec(QStringLiteral("insert into Mottag (ID_MOTTAG, ENAMN, FNAMN, Email, WantsEmail) values (?, ?, ?, ?, ?)"),
            { QStringLiteral("000501"), QStringLiteral("Vikström"), QStringLiteral("Vera"), address, QStringLiteral("1") }));
        QString alerts;
        alerts = SetRecordValue(QStringLiteral("SmtpServer"), smtp.host, alerts);
        alerts = SetRecordValue(QStringLiteral("SmtpPort"), QString::number(smtp.starttlsPort), alerts);
        alerts = SetRecordValue(QStringLiteral("SmtpUserID"), smtp.user, alerts);
        alerts = SetRecordValue(QStringLiteral("SmtpPassword"), smtp.password, alerts);
        alerts = SetRecordValue(QStringLiteral("Recipient.EmailFrom"), QStringLiteral("reception@example.se"), alerts);
        alerts = SetRecordValue(QStringLiteral("Recipient.EmailField"), QStringLiteral("Email"), alerts);
        SetCachedAlertSettings(alerts);
        QVERIFY(WriteAlertMessageTexts(QStringLiteral("CheckedIn"), QString::fromLatin1(kAlertEmail),
            QStringLiteral("{fnamn} {enamn} har kommit"), QStringLiteral("Besökare: {fnamn} {enamn}, {foretag}.")));
        QVERIFY(WriteAlertMessageTexts(QStringLiteral("CheckedOut"), QString::fromLatin1(kAlertEmail),
            QStringLiteral("{fnamn} {enamn} har gått"), QStringLiteral("Besökaren har checkat ut.")));

        // "&Ny": the dialog as a user fills it.
        bool registerShown = false;
        ModalDriver dialog(QStringLiteral("dlgEditNew"), [&](QDialog* d) {
            auto* e = as<TdlgEditNew>(d);
            qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("enamn")))->setText(QStringLiteral("Öberg"));
            qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("fnamn")))->setText(QStringLiteral("Åsa"));
            qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("foretag")))->setText(QStringLiteral("Ångström AB"));
            ModalDriver chooser(QStringLiteral("dlgForetagKontakt"), [&](QDialog* r) {
                auto* reg = as<TdlgForetagKontakt>(r);
                auto& ui = UiOf(reg);
                registerShown = true;
                for (int row = 0; row < reg->model()->rowCount(); ++row) {
                    ui.DBGrid1->setCurrentIndex(reg->model()->index(row, 0));
                    if (reg->currentId() == u"000501")
                        break;
                }
                QApplication::setActiveWindow(reg);
                ui.DBGrid1->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), ui.DBGrid1);
                ui.btOk->click();
            });
            e->laMotNamnSelDblClick();
            QVERIFY(VisitUi(e).edMotNamnSel->text().contains(QStringLiteral("Vikström")));
            VisitUi(e).ckInNew->setChecked(true);
            if (qEnvironmentVariableIsSet("ZZ_SHOTS")) {
                e->show();
                QApplication::processEvents();
                e->grab().save(QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath(QStringLiteral("visit-dialog-road.png")));
            }
            VisitUi(e).btKlar->click();
        });
        const QStringList queuedBefore = PrintQueue::queuedPdfs();
        form_->command(Command::spNew)->trigger();
        QVERIFY(dialog.ran());
        QVERIFY(registerShown);

        Dataset* visits = form_->listArea()->visits();
        QCOMPARE(visits->text(QStringLiteral("ENAMN")), QStringLiteral("Öberg"));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        const QString person = visits->text(QStringLiteral("ID_PERSON"));
        const QStringList followUps = form_->road()->takeFollowUps();
        QVERIFY2(!idVisit.isEmpty(), qPrintable(followUps.join(u'\n')));
        QCOMPARE(visits->text(QStringLiteral("ID_MOTTAG")), QStringLiteral("000501"));
        QCOMPARE(visits->text(QStringLiteral("Status")), QStringLiteral("2"));
        // The new person's row names the person, the others the visit.
        QCOMPARE(count(QStringLiteral("select count(*) from Log where Event = 11 and ID_PERSON = ?"), { person }), 1);
        for (int event : { 12, 21 })
            QVERIFY2(logRows(event, idVisit) == 1, qPrintable(QString::number(event) + u' ' + followUps.join(u'\n')));
        // The status bar counts the new row: four current visits now (counted beside the desk).
        // The panel itself is made by the first count that arrives.
        const auto countShown = [this] {
            const QLabel* panel = VisitListArea::Testing::statusPanel(*form_->listArea());
            return panel ? panel->text().section(u'/', 1) : QString();
        };
        QTRY_COMPARE(countShown(), QStringLiteral("4"));

        // The badge of the check-in, as a PDF.
        QVERIFY2(QFile::exists(pdf), qPrintable(followUps.join(u'\n')));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Åsa")) && text.contains(QStringLiteral("Öberg")), qPrintable(text));
        // The second printer button prints it through the print queue.
        form_->road()->spPrintClick(1);
        const QString queued = PrintQueue::waitForQueuedPdf(queuedBefore);
        QVERIFY2(!queued.isEmpty(), qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
            QFile::remove(QDir(shots).filePath(QStringLiteral("badge-queue.pdf")));
            QFile::copy(queued, QDir(shots).filePath(QStringLiteral("badge-queue.pdf")));
        }

        // The recipient's alert reached the mail server.
        QVERIFY(FollowUpWorkers::WaitIdle(30000) && WaitForMailQueue(30000));
        QList<QJsonObject> mails = SmtpTest::messagesTo(smtp.mail, address);
        QCOMPARE(mails.size(), 1);
        QCOMPARE(mails.first().value("subject").toString(), QStringLiteral("Åsa Öberg har kommit"));
        QCOMPARE(mails.first().value("body").toString().trimmed(), QStringLiteral("Besökare: Åsa Öberg, Ångström AB."));

        // The person has another visit booked and this one has no valid-to:
        // the check-out moves it to the earlier visits.
        QVERIFY(exec(QStringLiteral("update Besokare set GILTTOM = null where ID_Visit = ?"), { idVisit.toInt() }));
        QVERIFY(exec(QStringLiteral("insert into Besokare (ID, ID_PERSON, ENAMN, FNAMN, GILTFROM, STATUS) values (?, ?, ?, ?, ?, ?)"),
            { QStringLiteral("000077"), person, QStringLiteral("Öberg"), QStringLiteral("Åsa"),
                QStringLiteral("2099-01-01 09:00"), QStringLiteral("1") }));
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID_Visit"), idVisit, *form_->listArea()->visits()));
        form_->command(Command::spCheckUt)->trigger();
        QCOMPARE(logRows(22, idVisit), 1);
        QCOMPARE(DataRoot::value(QStringLiteral("select count(*) from Besokare where ID_Visit = ?"), { idVisit.toInt() }),
            QStringLiteral("0"));
        QCOMPARE(DataRoot::value(QStringLiteral("select STATUS from BesOld where ID_Visit = ?"), { idVisit.toInt() }),
            QStringLiteral("3"));
        QVERIFY(FollowUpWorkers::WaitIdle(30000) && WaitForMailQueue(30000));
        mails = SmtpTest::messagesTo(smtp.mail, address);
        QCOMPARE(mails.size(), 2);
        QCOMPARE(mails.last().value("subject").toString(), QStringLiteral("Åsa Öberg har gått"));

        // The export: the new visitor, the check-in and the check-out.
        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        const QStringList lines = fileText(root_->path(QStringLiteral("ut/besok.txt"))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).trimmed(), QStringLiteral("Öberg 0"));
        QCOMPARE(lines.at(1).trimmed(), QStringLiteral("Öberg 2"));
        QCOMPARE(lines.at(2).trimmed(), QStringLiteral("Öberg 3"));

        if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty() && engine == DbHarness::Engine::Sqlite) {
            QFile::remove(QDir(shots).filePath(QStringLiteral("badge.pdf")));
            QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("badge.pdf")));
            QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000077"), *form_->listArea()->visits()));
            shoot(QStringLiteral("main-after-real-road.png"));
        }
    }

    // The alert settings set in "Avisering..." of the started window (the
    // server, the sender, the recipient's address field and the check-in
    // message edited in its row) are stored and send the recipient's mail
    // when a booked visit is checked in with "&In".
    void alertSetInItsDialogSendsTheMail_data() { DbHarness::addEngineRows(); }
    void alertSetInItsDialogSendsTheMail()
    {
        QFETCH(DbHarness::Engine, engine);
        const SmtpTest::Server smtp = SmtpTest::sharedServer();
        if (!smtp.ok)
            QSKIP(qPrintable(smtp.error));
        ClearAlertSettingsCache();
        openOn(engine, [&smtp] { WriteSetting(QStringLiteral("E-post"), QStringLiteral("SmtpCaFile"), smtp.ca); });
        if (!form_)
            return;
        const QString address
            = QStringLiteral("hans.%1.%2@example.se").arg(QCoreApplication::applicationPid()).arg(int(engine));
        QVERIFY(exec(QStringLiteral("insert into Mottag (ID_MOTTAG, ENAMN, FNAMN, Email, WantsEmail) values (?, ?, ?, ?, ?)"),
            { QStringLiteral("000502"), QStringLiteral("Holm"), QStringLiteral("Hans"), address, QStringLiteral("1") }));
        QVERIFY(exec(QStringLiteral("update Besokare set ID_MOTTAG = ? where ID = ?"),
            { QStringLiteral("000502"), QStringLiteral("000002") }));

        ModalDriver settings(QStringLiteral("dlgAlertSettingsEx"), [&](QDialog* d) {
            auto& ui = UiAs<TdlgAlertSettingsEx>(d);
            ui.edSmtpServer->setText(smtp.host);
            ui.udSmtpPort->setValue(smtp.starttlsPort);
            ui.edSmtpUserID->setText(smtp.user);
            ui.edSmtpPassword->setText(smtp.password);
            ui.edEmailFrom->setText(QStringLiteral("reception@example.se"));
            auto* field = ui.cbEmailFld;
            field->setCurrentIndex(field->findData(QStringLiteral("Email"), Qt::UserRole, Qt::MatchFixedString));
            QVERIFY(field->currentIndex() >= 0);
            auto* dialog = as<TdlgAlertSettingsEx>(d);
            QTreeWidgetItem* checkedIn = dialog->messages()->topLevelItem(0); // check-in, e-mail
            QCOMPARE(checkedIn->data(0, Qt::UserRole).toString(), QStringLiteral("CheckedIn.Email"));
            ModalDriver message(QStringLiteral("dlgAlertEditMessage"), [](QDialog* m) {
                auto* e = as<TdlgAlertEditMessage>(m);
                UiOf(e).edSubject->setText(QStringLiteral("{Förnamn} {Efternamn} har kommit"));
                UiOf(e).meBody->setPlainText(QStringLiteral("Besökare: {Förnamn} {Efternamn}."));
                UiOf(e).ckActive->setChecked(true);
                m->accept();
            });
            dialog->editRow(checkedIn);
            QVERIFY(message.ran());
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form_->command(Command::miAlertSettings)->trigger();
        QVERIFY(settings.ran());
        QVERIFY(GetRecordValue(QStringLiteral("SmtpServer"), SemicolonsToTabs(ReadSystemValue(QStringLiteral("Alert.Settings")).toString()))
            == smtp.host);
        // The recipient's "Avisera" follows the address field now named.
        QVERIFY(!InfoPanel::Testing::recipientAlert(*form_->infoPanel())->isHidden());

        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), *form_->listArea()->visits()));
        form_->UpdateCommandStates();
        QVERIFY(form_->command(Command::spCheckIn)->isEnabled());
        form_->command(Command::spCheckIn)->trigger();
        QVERIFY(WaitForMailQueue(30000));
        const QList<QJsonObject> mails = SmtpTest::messagesTo(smtp.mail, address);
        QVERIFY2(mails.size() == 1, qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        QCOMPARE(mails.first().value("subject").toString(), QStringLiteral("Bo Berg har kommit"));
        QCOMPARE(mails.first().value("body").toString().trimmed(), QStringLiteral("Besökare: Bo Berg."));
    }

    // A group registered member by member through the real visit dialog:
    // "En till" saves a member and opens the dialog for the next one in the
    // group, with the errand and the booked period carried over; "Klar"
    // saves the last. Every member gets the group's id; a visitor closed
    // with "Klar" at once is in no group.
    void groupRegisteredMemberByMember_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QStringList>("members");
        for (DbHarness::Engine engine : DbHarness::engines()) {
            const QString name = DbHarness::engineName(engine);
            QTest::newRow(qPrintable(name + QStringLiteral(", three members")))
                << engine << QStringList { "Ahl", "Björk", "Cederlund" };
            QTest::newRow(qPrintable(name + QStringLiteral(", two members"))) << engine << QStringList { "Ahl", "Björk" };
            QTest::newRow(qPrintable(name + QStringLiteral(", one visitor"))) << engine << QStringList { "Ahl" };
        }
    }
    void groupRegisteredMemberByMember()
    {
        QFETCH(DbHarness::Engine, engine);
        QFETCH(QStringList, members);
        openOn(engine);
        if (!form_)
            return;
        QStringList titles;
        std::vector<std::unique_ptr<ModalDriver>> drivers;
        int member = 0;
        std::function<void()> expectMember = [&] {
            drivers.push_back(std::make_unique<ModalDriver>(QStringLiteral("dlgEditNew"), [&](QDialog* d) {
                auto* e = as<TdlgEditNew>(d);
                titles << e->windowTitle();
                qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("enamn")))->setText(members.at(member));
                qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("fnamn")))->setText(QStringLiteral("Gäst"));
                if (member == 0) {
                    VisitUi(e).cbAr->setEditText(QStringLiteral("Studiebesök"));
                    VisitUi(e).edGiltTill->setText(QStringLiteral("2099-06-30"));
                }
                const bool last = ++member == members.size();
                if (!last)
                    expectMember();
                (last ? VisitUi(e).btKlar : VisitUi(e).btAddMore)->click();
            }));
        };
        expectMember();
        form_->command(Command::spNew)->trigger();
        QCOMPARE(member, members.size());

        QStringList groups, errands, validTo;
        for (const QString& name : members) {
            groups << DataRoot::value(QStringLiteral("select ID_Group from Besokare where ENAMN = ?"), { name });
            errands << DataRoot::value(QStringLiteral("select ARENDE from Besokare where ENAMN = ?"), { name });
            validTo << DataRoot::value(QStringLiteral("select GILTTOM from Besokare where ENAMN = ?"), { name });
        }
        if (members.size() == 1) {
            QVERIFY2(groups.first().toInt() == 0, qPrintable(groups.first()));
            QCOMPARE(titles, QStringList { "Ny besökare" });
            return;
        }
        const int group = groups.first().toInt();
        QVERIFY2(group > 0, qPrintable(groups.join(u' ')));
        QCOMPARE(groups, QStringList(members.size(), QString::number(group)));
        QCOMPARE(errands, QStringList(members.size(), QStringLiteral("Studiebesök")));
        QCOMPARE(validTo, QStringList(members.size(), QStringLiteral("2099-06-30")));
        QStringList expectedTitles(members.size(), QStringLiteral("Ny besökare i grupp %1").arg(group));
        expectedTitles.first() = QStringLiteral("Ny besökare");
        QCOMPARE(titles, expectedTitles);
        // The group button counts them.
        QCOMPARE(form_->road()->currentGroupId(), group);
    }

    // A card reader on a serial line (a pty pair) checks a booked visit in
    // and, read again, out: the same log rows and export lines as the
    // buttons. The reader, its port, its interface and the reader folder
    // come from the settings the start-up reads; the I/O unit gets its
    // check-in and check-out outputs.
    void readerChecksInAndOut_data() { DbHarness::addEngineRows(); }
    void readerChecksInAndOut()
    {
        QFETCH(DbHarness::Engine, engine);
        PtyPair pty(root_->path(), QStringLiteral("ttyReader"));
        QVERIFY2(pty.ok(), "socat made no pty pair");
        unit_ = std::make_unique<TestUnit>();
        QVERIFY(unit_->ok());
        installIoUnit(root_->path(), *unit_);
        const TestUnit& unit = *unit_;
        // The interface file in the workstation's own reader folder.
        const QString readers = root_->path(QStringLiteral("Läsare"));
        writeFile(readers + QStringLiteral("/bar.ifc"), "Type=Bar\r\nStop=#13\r\n");
        openOn(engine, [&pty, &readers] {
            WriteKey(DeskKeys::ReaderFolder, readers + u'/');
            WriteSetting(QStringLiteral("Läsare"), QStringLiteral("Com3"), pty.device());
            WriteKey(DeskKeys::Readers, QStringLiteral("Läsare 1=Comport=3;Interface=bar;SearchField=ID;SearchFound=CheckOutIn;\t"));
        });
        if (!form_)
            return;
        writeExportLayout();
        const QString idVisit = DataRoot::value(QStringLiteral("select ID_Visit from Besokare where ID = '000002'"));

        QVERIFY2(ReadersOpen(), qPrintable(ReaderErrors() + u' ' + ReaderFolder() + u' ' + DeskSettings().readerFolder));
        pty.send("000002\r");
        QTRY_COMPARE_WITH_TIMEOUT(logRows(21, idVisit), 1, 10000);
        QCOMPARE(DataRoot::value(QStringLiteral("select STATUS from Besokare where ID = '000002'")), QStringLiteral("2"));
        QCOMPARE(unit.coil(0), 1);
        QCOMPARE(unit.coil(1), 0);
        QTRY_VERIFY(!form_->road()->readerBusy());
        pty.send("000002\r");
        QTRY_COMPARE_WITH_TIMEOUT(logRows(22, idVisit), 1, 10000);
        QCOMPARE(DataRoot::value(QStringLiteral("select STATUS from Besokare where ID = '000002'")), QStringLiteral("3"));
        QCOMPARE(unit.coil(1), 1);
        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        const QStringList lines = fileText(root_->path(QStringLiteral("ut/besok.txt"))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).trimmed(), QStringLiteral("Berg 2"));
        QCOMPARE(lines.at(1).trimmed(), QStringLiteral("Berg 3"));
        const QStringList followUps = form_->road()->takeFollowUps();
        QVERIFY2(followUps.contains(QStringLiteral("io CheckIn")) && followUps.contains(QStringLiteral("io CheckOut")),
            qPrintable(followUps.join(u'\n')));
    }

    // Check-in with the badge printed to a PDF and the export line, then
    // check-out: the log rows of that visit and no failed printing or export.
    void checkInPrintsTheBadgeAndCheckOut()
    {
        openOn(DbHarness::Engine::Sqlite);
        QVERIFY(form_);
        writeExportLayout();
        const QString pdf = root_->path(QStringLiteral("kort.pdf"));
        setUpPrinting(pdf);

        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000003"), *visits));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        const QString first = visits->text(QStringLiteral("FNAMN"));
        const QString last = visits->text(QStringLiteral("ENAMN"));
        QVERIFY(!last.isEmpty());

        QVERIFY(form_->road()->CheckInCurrent());
        QCOMPARE(logRows(21, idVisit), 1);
        QVERIFY2(QFile::exists(pdf), qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(first) && text.contains(last), qPrintable(text));

        QVERIFY(LocateValue(QStringLiteral("ID_Visit"), idVisit, *form_->listArea()->visits()));
        QVERIFY(form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 1);
        const QStringList followUps = form_->road()->takeFollowUps();
        for (const QString& failed : followUps.filter(QStringLiteral("failed")))
            QVERIFY2(!failed.startsWith(QLatin1String("print")) && !failed.startsWith(QLatin1String("export"))
                    && !failed.startsWith(QLatin1String("io")) && !failed.startsWith(QLatin1String("access")),
                qPrintable(failed));

        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        const QStringList lines = fileText(root_->path(QStringLiteral("ut/besok.txt"))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2); // check-in, check-out
    }

    // A group visit ("Antal" 3) comes out as three cards numbered 1, 2 and 3:
    // three jobs on the print queue, three pages of a PDF; "Granska" shows
    // its one card in the preview window and prints nothing.
    void groupCopiesAreNumberedAndThePreviewShowsOne()
    {
        const QString queue = PrintQueue::connectionValue(QStringLiteral("queue"));
        QVERIFY2(!queue.isEmpty(), "the print queue fixture is not running");
        openOn(DbHarness::Engine::Sqlite);
        QVERIFY(form_);
        const QString pdf = root_->path(QStringLiteral("grupp.pdf"));
        setUpPrinting(pdf + u'\t' + queue);
        writeFile(QDir(DeskSettings().layoutFolder).filePath(QStringLiteral("standard.vmb")), nameCard(true));
        QVERIFY(exec(QStringLiteral("update Besokare set Antal = '3' where ID = '000003'")));
        form_->listArea()->btGetClick();
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000003"), *visits));
        const QString last = visits->text(QStringLiteral("ENAMN"));

        QVERIFY(form_->road()->PrintWithButton(0, nullptr));
        const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        for (int n = 0; n < 3; ++n) {
            const QStringList words = pages.at(n).simplified().split(u' ');
            QVERIFY2(words.contains(last), qPrintable(pages.at(n)));
            QCOMPARE(words.filter(QRegularExpression(QStringLiteral("^\\d+$"))), QStringList { QString::number(n + 1) });
        }

        QStringList before = PrintQueue::queuedPdfs();
        QVERIFY(form_->road()->PrintWithButton(1, nullptr));
        for (int copy = 0; copy < 3; ++copy) {
            const QString queued = PrintQueue::waitForQueuedPdf(before);
            QVERIFY2(!queued.isEmpty(), qPrintable(QString::number(copy) + u' ' + form_->road()->takeFollowUps().join(u'\n')));
            before << QFileInfo(queued).fileName();
        }

        QImage shown;
        ModalDriver preview(QStringLiteral("TdlgPreview"), [&](QDialog* d) { shown = as<PreviewWindow>(d)->shownImage(); });
        form_->road()->btPreviewClick(1);
        QVERIFY(preview.ran());
        QVERIFY(!shown.isNull());
        QCOMPARE(form_->road()->takeFollowUps().last(), QStringLiteral("preview"));
        QTest::qWait(1000);
        QCOMPARE(PrintQueue::queuedPdfs().size(), before.size());
    }

    // A booked visit checked in by the automatic check-in gets the export
    // entry of a check-in, as one made at the desk does.
    void automaticCheckInExports()
    {
        openOn(DbHarness::Engine::Sqlite);
        QVERIFY(form_);
        writeExportLayout();
        const QString soon = QDateTime::currentDateTime().addSecs(300).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        QVERIFY(exec(QStringLiteral("update Besokare set GILTFROM = ? where ID = '000002'"), { soon }));
        const ReminderWindows before = CurrentReminderWindows();
        ReminderWindows windows = before;
        windows.autoCheckinMin = 30;
        SetReminderWindows(windows);
        const int done = AutoCheckInBooked(true);
        SetReminderWindows(before);
        QCOMPARE(done, 1);
        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        const QStringList lines = fileText(root_->path(QStringLiteral("ut/besok.txt"))).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).trimmed(), QStringLiteral("Berg 2"));
    }

    // A check-out the database refuses (the row was deleted by another
    // connection) writes no log row, prints, exports and signals nothing.
    void refusedCheckOutSendsNothing()
    {
        unit_ = std::make_unique<TestUnit>();
        QVERIFY(unit_->ok());
        installIoUnit(root_->path(), *unit_);
        const TestUnit& unit = *unit_;
        openOn(DbHarness::Engine::Sqlite);
        QVERIFY(form_);
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *visits));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        QSqlDatabase other = QSqlDatabase::cloneDatabase(frmDbLite()->ADOConnection1(), QStringLiteral("other"));
        {
            QString why;
            QVERIFY2(OpenDatabase(other, &why), qPrintable(why));
            QSqlQuery remove(other);
            QVERIFY2(remove.exec(QStringLiteral("delete from Besokare where ID = '000001'")), qPrintable(remove.lastError().text()));
            other.close();
        }
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        prompter_->setNextAnswer(IDOK);
        QVERIFY(!form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 0);
        QVERIFY(form_->road()->takeFollowUps().isEmpty());
        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        QVERIFY(!QFile::exists(root_->path(QStringLiteral("ut/besok.txt"))));
        QCOMPARE(unit.coil(1), 0); // no check-out signal
    }

private:
    // The window on a fresh database of the engine; before: settings written
    // into the ini file first. Leaves form_ empty (and the test skipped or
    // failed) when it cannot start.
    void openOn(DbHarness::Engine engine, const std::function<void()>& before = {})
    {
        QString source;
        if (engine == DbHarness::Engine::MariaDb) {
            db_ = std::make_unique<DbHarness::TestDatabase>(engine);
            if (db_->skipped())
                QSKIP(qPrintable(db_->error()));
            QVERIFY2(db_->isOpen(), qPrintable(db_->error()));
            source = DbModuleTest::dataSourceOf(*db_);
        }
        if (before)
            writeSettings(before);
        form_ = openRoadWindow(*root_, nullptr, source);
        QVERIFY(form_);
        QVERIFY(!DeskServiceHooks::neutral());
    }

    // An event-export layout: one line per event, the visitor's name and status.
    void writeExportLayout()
    {
        writeFile(root_->path(QStringLiteral("sys/besok.eex")),
            "Version=1.0\tFileDir=\\ut\\\tFileName=besok.txt\t\r\nNamn={ENAMN} {Status}\r\n");
        QVERIFY(LoadEventExportLayouts());
    }

    // The card layout and the printer buttons; button 0 prints at check-in.
    void setUpPrinting(const QString& printers)
    {
        DeskSettingsValues& s = DeskSettings();
        s.layoutFolder = root_->path(QStringLiteral("layout"));
        writeFile(QDir(s.layoutFolder).filePath(QStringLiteral("standard.vmb")), nameCard());
        s.printerNames = QStringLiteral("Kort\tKö");
        s.printerPrinters = printers;
        s.checkInPrinterButton = 0;
    }

    void shoot(const QString& name)
    {
        const QString shots = qEnvironmentVariable("ZZ_SHOTS");
        form_->resize(1600, 1000);
        form_->show();
        QTest::qWait(200);
        form_->grab().save(QDir(shots).filePath(name));
    }

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<DbHarness::TestDatabase> db_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TestUnit> unit_;
};

QTEST_MAIN(TestDeskRoadReal)
#include "test_deskroadreal.moc"
