// The alarm list: who is on it (everyone checked in and not out, whatever
// the day), which outputs it uses, the alerts it sends, and the PDF it
// writes and mails to the test SMTP server.
#include "notify/alarmlist.h"
#include "notify/alertengine.h"
#include "notify/mailqueue.h"
#include "notify/smtpclient.h"

#include "alertfixture.h"
#include "smtpfixture.h"

#include "data/visitlists.h"
#include "foundation/codec.h"
#include "foundation/paths.h"
#include "printing/printout.h"

#include <QProcess>
#include <QtTest>

using namespace AlertTest;
using namespace VisitTest;

namespace {

// A list layout with its own columns, and a card layout.
void writeLayouts(const QString& folder)
{
    // The cnm entry pairs four fields with their headings and the cwd entry holds four numbers, so
    // a new column needs an addition in both. The PDF test searches the printed text for the
    // heading Förnamn, for names from three of these columns and for a check-in time from the
    // fourth.
    const QString list = QStringLiteral(
        "323\t\xfe" "typcsz\tver4.20\twid210,00\thei297,00\ttblVilmaroN\t\r\n"
        "typlob\tlft10\ttop30\twid190,00\thei250,00\tbcl16777215\tpcl0\tpsz0,25\tfnmArial\trhe6\tfsz3,67\tfsp11\tfst0\t"
        "col0\tron1\tcon1\trco40\tcco0\tcfnArial\tcfp11\tcft1\t"
        "cnmBesokare.fnamn=Förnamn;Besokare.enamn=Efternamn;checkin=Incheckad;Mottag.enamn=Mottagare Efternamn\t"
        "cwd35;40;40;45\t\r\n"
        "typftx\tlft10,00\ttop10,00\twid150,00\thei8,00\tang0\tfnmArial\tfsz5,33\tfsp16\tfst1\tcol0\tfxs0\tdatUtrymningslista\r\n");
    QFile l(QDir(folder).filePath(QStringLiteral("Larmlista.vml")));
    QVERIFY(l.open(QIODevice::WriteOnly));
    // The layout text holds ö and the character 0xFE, and Windows-1252 stores each as a single
    // byte. UTF-8 would write two bytes for each.
    l.write(Cp1252::encode(list));
    l.close();
    QFile c(QDir(folder).filePath(QStringLiteral("Kort.vmb")));
    QVERIFY(c.open(QIODevice::WriteOnly));
    // One head record is enough here, because the tests need only the file's presence and its
    // kind. The card run replaces the printing with its own callback, so nothing of the card is
    // drawn.
    c.write(Cp1252::encode(QStringLiteral("323\t\xfe" "typcsz\tver4.20\twid85,60\thei54,00\t\r\n")));
}

// Builds the text from today's date, so the visitors stay "three days ago" on whatever day the
// test runs. An empty time leaves a trailing space after the date, which the card check trims off.
QString daysAgo(int days, const char* time)
{
    return QDate::currentDate().addDays(-days).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

// Inside: Berg today and Lind since three days ago (both to m1), Holm since
// yesterday to m2. Not inside: Ek checked out, Falk booked.
void addVisitors(const QSqlDatabase& db)
{
    // The texts are plain char pointers and are converted further down: names as UTF-8 because of
    // Åke, ids and statuses as Latin-1 because they are pure ASCII. A null QString stands for a
    // time that has not been set.
    struct Row {
        const char* id;
        const char* last;
        const char* first;
        const char* status;
        QString checkIn;
        QString checkOut;
        const char* recipient;
    };
    // Status 2 is inside, 3 is checked out and 1 is booked. That makes three of the five visitors
    // count, two for m1 and one for m2, and the expected totals in the tests rest on this split.
    const QList<Row> rows = {
        { "000001", "Berg", "Anna", "2", daysAgo(0, "08:15"), QString(), "m1" },
        { "000002", "Lind", "Åke", "2", daysAgo(3, "09:40"), QString(), "m1" },
        { "000003", "Holm", "Per", "2", daysAgo(1, "16:05"), QString(), "m2" },
        { "000004", "Ek", "Eva", "3", daysAgo(0, "07:00"), daysAgo(0, "07:30"), "m1" },
        { "000005", "Falk", "Ulf", "1", QString(), QString(), "m2" },
    };
    for (const Row& r : rows) {
        QVariantMap v = visit(QLatin1String(r.id), QLatin1String(r.id), QLatin1String(r.status), QString(), r.checkIn,
            r.checkOut);
        v.insert(QStringLiteral("ENAMN"), QString::fromUtf8(r.last));
        v.insert(QStringLiteral("FNAMN"), QString::fromUtf8(r.first));
        v.insert(QStringLiteral("ID_MOTTAG"), QLatin1String(r.recipient));
        v.insert(QStringLiteral("EXTRA"), QStringLiteral("%1@example.se").arg(QLatin1String(r.id)));
        QVERIFY(insertVisit(db, QStringLiteral("Besokare"), v) > 0);
    }
}

// Holds what a test needs from one alert. The surname is read from the row inside the callback, so
// nothing refers to the Dataset after the call.
struct Alerted {
    int kind;
    QString who;
};

} // namespace

// The tests share one temporary folder with the layouts, written once, and the global alarm
// outputs and mail settings, which open() puts back before each database test. A new test that
// touches those globals should go through open() first.
class TestAlarmList : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    ScriptedPrompter prompter_;
    // Declared after prompter_, as noticeScope_ is after notices_. Members are destroyed in
    // reverse order, so each scope goes before the object it was given a pointer to.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingNotices notices_;
    std::unique_ptr<NoticeScope> noticeScope_;

    // Opens the module on the test database with m1's address, adds m2, and returns false when the
    // fixture fails. Neither recipient has a phone number.
    bool open(const DbHarness::TestDatabase& t)
    {
        if (!openWithRecipient(t, QStringLiteral("ek@example.se"), QString()))
            return false;
        addRecipient(t.db(), QStringLiteral("m2"), QStringLiteral("holm.mot@example.se"), QString());
        // Outputs and mail settings are reached by reference and outlive a test. Without this
        // reset, the two card outputs of one run would still be there for the next engine. Mail
        // starts disabled, and the PDF test turns it on itself.
        AlarmOutputs().clear();
        AlarmMail() = AlarmMailSettings();
        AlarmMail().disabled = true;
        return true;
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        noticeScope_ = std::make_unique<NoticeScope>(&notices_);
        SetAppFolder(root_.path());
        writeLayouts(root_.path());
    }
    void cleanupTestCase() { ShutdownMailQueue(20000); }

    void everyoneInsideWhateverTheDay_data() { DbHarness::addEngineRows(); }
    void everyoneInsideWhateverTheDay()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        addVisitors(t.db());
        QList<Alerted> alerts;
        QStringList cards;
        // Set after open(), which clears the list. Both records name the same card file, one
        // without and one with its extension, and differ in nothing else.
        AlarmOutputs() = { AlarmOutput::fromRecord(QStringLiteral("Printer=\tFixedLayout=Kort\t")),
            AlarmOutput::fromRecord(QStringLiteral("Printer=\tFixedLayout=Kort.vmb\t")) };
        AlarmRunContext context;
        context.layoutFolder = root_.path();
        // Takes the place of the real sending and notes the kind and surname of each call in
        // order. The lambda holds references to the local lists, so the context must not outlive
        // this function.
        context.alert = [&](int kind, const Dataset& row) { alerts << Alerted { kind, row.text(QStringLiteral("ENAMN")) }; };
        context.printCard = [&](const AlarmOutput&, const QString& layout, const QStringList& values, QString*) {
            // Each value is a string of name, TAB and text. The pattern is anchored at the start
            // and includes the TAB, so Efternamn does not match a longer name that merely begins
            // or ends with it. "Efternamn, TAB, Lind" gives Lind, and a missing name gives an
            // empty string.
            auto value = [&values](const QString& name) {
                const QStringList hit = values.filter(QRegularExpression(QLatin1Char('^') + name + QLatin1Char('\t')));
                return hit.isEmpty() ? QString() : hit.first().section(QLatin1Char('\t'), 1);
            };
            // Records the resolved file name as well, which shows that the bare name Kort was
            // turned into Kort.vmb before the callback was called.
            cards << QFileInfo(layout).fileName() + QLatin1Char(':') + value(QStringLiteral("Efternamn")) + QLatin1Char('/')
                    + value(QStringLiteral("InCheckad Datum"));
            return true;
        };
        const AlarmRunResult result = RunAlarmList(context);
        QVERIFY2(result.notices.isEmpty(), qPrintable(result.notices.join('\n')));
        QCOMPARE(result.visitors, 3);
        // The card output with an extension is skipped; the other prints every visitor.
        QCOMPARE(result.cardsPrinted, 3);
        QVERIFY(cards.contains("Kort.vmb:Lind/" + daysAgo(3, "").trimmed()));
        // Mail is disabled and neither output is a list layout, so this run has no use for a PDF.
        QVERIFY(result.pdfFile.isEmpty());
        // One Alarm per recipient with visitors inside, one VisitorAlarm per visitor.
        QStringList sent;
        for (const Alerted& a : alerts)
            sent << QStringLiteral("%1 %2").arg(a.kind).arg(a.who);
        // The visitors come in surname order: Berg, Holm, Lind. Kind 9 is sent at the first
        // visitor of each recipient and kind 29 for each visitor. Berg opens m1 and Holm opens m2,
        // while Lind also belongs to m1 and so gets 29 alone.
        QCOMPARE(sent, QStringList({ "9 Berg", "29 Berg", "9 Holm", "29 Holm", "29 Lind" }));

        // The user's rule narrows the list; its visitor columns stand in the join.
        AlarmOutputs().clear();
        alerts.clear();
        // The value is bound to the question mark and not written into the SQL text. The same
        // context is used again further down, so this filter still applies in the run where nobody
        // is inside.
        context.extraFilter = SqlStatement(QStringLiteral("[ENAMN] = ?"), { QStringLiteral("Lind") });
        QCOMPARE(RunAlarmList(context).visitors, 1);
        // One visitor gives two alerts, the recipient's 9 and the visitor's 29.
        QCOMPARE(alerts.size(), 2);

        // Nobody inside: a notice that closes by itself, nothing sent, no box waited on.
        QVERIFY(run(t.db(), QStringLiteral("UPDATE Besokare SET STATUS = '3', CHECKUT = ?"), { daysAgo(0, "18:00") }));
        // The update has no WHERE and checks out all five rows, the booked one included. Both
        // records are emptied here so that the checks below see the last run alone.
        alerts.clear();
        prompter_.clear();
        const AlarmRunResult empty = RunAlarmList(context);
        QCOMPARE(empty.visitors, 0);
        QCOMPARE(empty.notices, QStringList("Det finns inget att skriva ut"));
        QVERIFY(alerts.isEmpty());
        QVERIFY(prompter_.asked().isEmpty());
    }

    void outputKinds_data()
    {
        QTest::addColumn<QString>("fixedLayout");
        QTest::addColumn<int>("kind");
        QTest::newRow("list layout") << "Larmlista" << int(AlarmOutputKind::List);
        QTest::newRow("card layout") << "Kort" << int(AlarmOutputKind::Card);
        // The file Larmlista.vml does exist in the folder, yet an output that names it with the
        // extension is skipped. Outputs take the bare name, whereas the mail layout in the PDF
        // test is given with its extension.
        QTest::newRow("name with extension") << "Larmlista.vml" << int(AlarmOutputKind::Skipped);
        QTest::newRow("missing layout") << "Saknas" << int(AlarmOutputKind::Skipped);
        QTest::newRow("no layout") << "" << int(AlarmOutputKind::Skipped);
    }
    void outputKinds()
    {
        QFETCH(QString, fixedLayout);
        QFETCH(int, kind);
        // Only the layout name is filled in, so the kind is decided from that name and the folder,
        // without a printer.
        AlarmOutput o;
        o.fixedLayout = fixedLayout;
        QCOMPARE(int(AlarmOutputKindOf(o, root_.path())), kind);
    }

    // The ini form (records with ";" inside, TAB between) reads back as written.
    void outputsRoundTrip()
    {
        const QString ini = QStringLiteral("Printer=;FixedLayout=Larmlista;OffsetTop=2.5;OffsetLeft=0;Orientation=2;\t"
                                           "Name=Vakt;Printer=Kortskrivare;FixedLayout=Kort;OffsetTop=0;OffsetLeft=1;Orientation=0;\t");
        const QList<AlarmOutput> outputs = ParseAlarmOutputs(ini);
        QCOMPARE(outputs.size(), 2);
        QVERIFY(outputs[0].printer.isEmpty());
        QCOMPARE(outputs[0].offsetTop, 2.5);
        QCOMPARE(outputs[1].printer, QStringLiteral("Kortskrivare"));
        // Name has no check of its own among the parsed members. It is read from the record kept
        // with the output, so keys beyond the parsed ones survive the reading.
        QCOMPARE(GetRecordValue(QStringLiteral("Name"), outputs[1].record), QStringLiteral("Vakt"));
        const QList<AlarmOutput> again = ParseAlarmOutputs(AlarmOutputsText(outputs));
        // Compares two written texts, not the text with the input. The writer may therefore order
        // or format the values in its own way, as long as reading and writing again changes
        // nothing.
        QCOMPARE(AlarmOutputsText(again), AlarmOutputsText(outputs));
        QCOMPARE(again[1].orientation, 0);
        QCOMPARE(again[0].orientation, 2);
    }

    // The list as a PDF, mailed to a recipient of the register (with the
    // current visitors) and to a plain address, through the test server.
    void pdfMailedToTheServer_data() { DbHarness::addEngineRows(); }
    void pdfMailedToTheServer()
    {
        const SmtpTest::Server server = SmtpTest::sharedServer();
        if (!server.ok)
            QSKIP(qPrintable(server.error));
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        addVisitors(t.db());
        const QString tag = QStringLiteral("%1.%2").arg(QCoreApplication::applicationPid()).arg(int(t.engine()));
        const QString recipient = QStringLiteral("ek.%1@example.se").arg(tag);
        const QString guard = QStringLiteral("vakt.%1@example.se").arg(tag);
        QVERIFY(run(t.db(), QStringLiteral("UPDATE Mottag SET Email = ? WHERE ID_MOTTAG = 'm1'"), { recipient }));
        // SetRecordValue returns the changed record, so each step must take the result of the one
        // before. The finished record has to be in the cache before the list is run.
        QString settings = baseSettings();
        settings = SetRecordValue(QStringLiteral("SmtpServer"), server.host, settings);
        settings = SetRecordValue(QStringLiteral("SmtpPort"), QString::number(server.starttlsPort), settings);
        settings = SetRecordValue(QStringLiteral("SmtpUserID"), server.user, settings);
        settings = SetRecordValue(QStringLiteral("SmtpPassword"), server.password, settings);
        settings = SetRecordValue(QStringLiteral("Zozuror.EmailField"), QStringLiteral("EXTRA"), settings);
        settings = SetRecordValue(QStringLiteral("Zozuror.SMSNumberField"), QString(), settings);
        SetCachedAlertSettings(settings);
        SmtpTransportSettings transport;
        // The connection uses STARTTLS, and the test server's certificate is checked against the
        // authority file that the server fixture supplies.
        transport.caFile = server.ca;
        SetSmtpTransportSettings(transport);

        AlarmMail().disabled = false;
        AlarmMail().layout = QStringLiteral("Larmlista.vml");
        AlarmMail().subject = QStringLiteral("Larm: {Mottagare Förnamn} {Mottagare Efternamn}");
        AlarmMail().body = QStringLiteral("Utrymning pågår.\r\n{Recipient.CurrentVisitors}");
        // Holds a register id, a blank entry and a plain address. The id leads to the address just
        // stored for m1, the blank is passed over, and that gives the two mails counted below.
        AlarmMail().recipients = QStringLiteral("m1; ;") + guard;
        AlarmRunContext context;
        context.layoutFolder = root_.path();
        // An empty callback keeps the recipient and visitor alerts out of the mail queue, so m1's
        // address receives the list mail and nothing else.
        context.alert = [](int, const Dataset&) { };
        const AlarmRunResult result = RunAlarmList(context);
        QVERIFY2(!result.pdfFile.isEmpty(), qPrintable(result.notices.join('\n')));
        QCOMPARE(result.mails, 2);
        // Setting ZZ_SHOTS to a folder keeps a copy of each engine's PDF there for viewing.
        if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS"))
            QFile::copy(result.pdfFile, QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath(QStringLiteral("alarm-list-%1.pdf").arg(int(t.engine()))));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), result.pdfFile, QStringLiteral("-") });
        // This also fails when pdftotext is not installed, since waitForFinished returns false for
        // a process that never started.
        QVERIFY(text.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
        // Ek is here as the surname of recipient m1, from the fourth column. The visitor Eva Ek
        // has checked out and is not on the list.
        for (const char* word : { "Förnamn", "Anna", "Berg", "Åke", "Lind", "Per", "Holm", "Ek" })
            QVERIFY2(pdf.contains(QString::fromUtf8(word)), qPrintable(QStringLiteral("%1 missing in:\n%2").arg(word, pdf)));
        QVERIFY2(pdf.contains(daysAgo(3, "09:40")), qPrintable(pdf));
        QVERIFY(!pdf.contains(QStringLiteral("Falk")));

        // The mails counted above are only queued at that point. The server's folder can be read
        // once the queue has delivered them.
        QVERIFY(WaitForMailQueue(30000));
        const QList<QJsonObject> toRecipient = SmtpTest::messagesTo(server.mail, recipient);
        QCOMPARE(toRecipient.size(), 1);
        QCOMPARE(toRecipient.first().value("subject").toString(), QStringLiteral("Larm: Örjan Ek"));
        const QString body = toRecipient.first().value("body").toString().replace("\r\n", "\n");
        // The merge field becomes a heading and one line per visitor with name and EXTRA address.
        // Berg and Lind belong to m1, and Holm, who visits m2, must not show up in m1's mail.
        QVERIFY2(body.contains(QStringLiteral("Dina besökare som är incheckade just nu:\nAnna Berg 000001@example.se")), qPrintable(body));
        QVERIFY2(body.contains(QStringLiteral("Åke Lind")), qPrintable(body));
        QVERIFY2(!body.contains(QStringLiteral("Holm")), qPrintable(body));
        const QJsonArray attachments = toRecipient.first().value("attachments").toArray();
        QCOMPARE(attachments.size(), 1);
        QVERIFY(attachments.first().toObject().value("name").toString().startsWith(QStringLiteral("VisitorAlarm - ")));
        QCOMPARE(SmtpTest::messagesTo(server.mail, guard).size(), 1);
    }
};

// Writing the PDF uses fonts, and Qt needs a GUI application object for those, so the guiless main
// would not do here.
QTEST_MAIN(TestAlarmList)
#include "test_alarmlist.moc"
