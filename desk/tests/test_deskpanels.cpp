// The parts of the main window around the road of a visit, on a data root
// with three visits: the info panel following the current row, the note
// editors, the attachment rules, the group check-in and check-out (with a
// group query that fails), the run-time printer buttons (with a printer
// that is not installed), the alert labels and the reader list command. The
// rooms beside the desk are fakes that record what they were asked.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/visitlists.h"
#include "desk/attachments.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/generalnotes.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/printerbuttonbar.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "windowtesting.h"
#include "fakeroad.h"
#include "foundation/inifile.h"
#include "foundation/records.h"
#include "roadwindow.h"
#include "foundation/tests/shots.h"

using namespace DeskTest;

namespace {

// The panel's rooms: the group dialog ticks what the test says (and may
// take the table away while it is open, as a database that fails would),
// the button editors and the reader editor answer as scripted.
class PanelRoad : public FakeRoad {
public:
    QString ticked; // TAB list answered by the group dialog
    bool tableGoneWhileOpen = false;
    QString groupChoices; // the dialog's choices record
    int editedButton = -2;
    QString newPrinter; // what the button editor sets; empty: cancelled
    QString editedReaders; // what the reader editor answers; empty: cancelled
    QStringList installed = { QStringLiteral("HP1") };


    bool SelectGroupVisits(const QString& caption, const QString&, int action, const QString&, bool, QString* ids,
        QString* choices, QString*) override
    {
        calls << QStringLiteral("group %1 %2").arg(action).arg(caption);
        if (tableGoneWhileOpen) {
            QSqlQuery rename(frmDbLite()->ADOConnection1());
            rename.exec(QStringLiteral("alter table Besokare rename to BesokareGone"));
        }
        *ids = ticked;
        *choices = groupChoices;
        return !ticked.isEmpty();
    }
    bool PrinterInstalled(const QString& printer) override { return installed.contains(printer); }
    int EditPrinterButton(int index, PrinterButtonLists* lists, const QString&, QString*) override
    {
        editedButton = index;
        if (newPrinter.isEmpty())
            return -1;
        QStringList printers = lists->printers.split(u'\t');
        while (printers.size() <= index)
            printers << QString();
        printers[index] = newPrinter;
        lists->printers = printers.join(u'\t');
        return index;
    }
    bool EditReaderSettings(const QString& fields, bool, QString* readerList, QString*) override
    {
        calls << QStringLiteral("readers ") + QString::number(fields.split(u'\t', Qt::SkipEmptyParts).size());
        if (editedReaders.isEmpty())
            return false;
        *readerList = editedReaders;
        return true;
    }
};

int logRows(int event)
{
    return DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = %1").arg(event));
}

bool exec(const QString& sql)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    return query.exec(sql);
}

} // namespace

class TestDeskPanels : public QObject {
    Q_OBJECT

    bool locate(const QString& id)
    {
        Dataset* visits = form_->listArea()->visits();
        return visits && LocateValue(QStringLiteral("ID"), id, *visits);
    }
    AttachmentView* attachments() const { return form_->infoPanel()->attachmentView(); }

private slots:
    void init()
    {
        road_ = PanelRoad();
        road_.keepsGroup = true;
        beginRoadTest(root_, prompter_, scope_);
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
    }
    void cleanup()
    {
        endRoadTest(form_, root_, prompter_, scope_);
    }

    // The visitor, recipient, notes, photo and address of the row under the
    // cursor, and nothing of the row before when the next one has none.
    void panelFollowsTheRow_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("personNotes");
        QTest::addColumn<QString>("co");
        QTest::addColumn<bool>("photo");
        QTest::newRow("with recipient, notes, photo, address") << "000001" << "Andersson" << "Lind" << "Allergisk"
                                                               << "Ekbacken AB, Inköp" << true;
        QTest::newRow("none of them") << "000002" << "Berg" << "" << "" << "" << false;
    }
    void panelFollowsTheRow()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, recipient);
        QFETCH(QString, personNotes);
        QFETCH(QString, co);
        QFETCH(bool, photo);
        QString error;
        QVERIFY2(DataRoot::insert(QStringLiteral("Mottag"), { { "ID_MOTTAG", "M1" }, { "ENAMN", "Lind" }, { "FNAMN", "Lo" } }, &error),
            qPrintable(error));
        QVERIFY(exec(QStringLiteral("update Besokare set id_Mottag = 'M1' where ID = '000001'")));
        QVERIFY(WritePersonNotes(QStringLiteral("000001"), QStringLiteral("Allergisk")));
        QVERIFY(WriteAddress(QStringLiteral("000001"), QStringLiteral("Ekbacken AB, Inköp"), QStringLiteral("Box 1"),
            QString(), QString(), QString(), QString(), QString(), QStringLiteral("a@ek.se")));
        const QString images = DeskSettings().imageFolder;
        QDir().mkpath(images);
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(PersonPhotoFile(images, QStringLiteral("000001")), "JPG"));
        form_->listArea()->btGetClick();
        // The other row first, so that what is shown must have followed the move.
        const QString other = id == u"000001" ? QStringLiteral("000002") : QStringLiteral("000001");
        QVERIFY(locate(other));
        QVERIFY(locate(id));

        QCOMPARE(panelText(*form_, InfoSection::Visitor, QStringLiteral("enamn")), name);
        QCOMPARE(panelText(*form_, InfoSection::Visitor, QStringLiteral("Arende")), form_->listArea()->visits()->text(QStringLiteral("Arende")));
        QCOMPARE(panelText(*form_, InfoSection::Recipient, QStringLiteral("enamn")), recipient);
        QCOMPARE(form_->infoPanel()->personNotesShown(), personNotes);
        QCOMPARE(form_->infoPanel()->addressShown().value(0), co);
        QCOMPARE(form_->infoPanel()->addressShown().value(7), co.isEmpty() ? QString() : QStringLiteral("a@ek.se"));
        const auto* image = InfoPanel::Testing::photo(*form_->infoPanel());
        QCOMPARE(!image->pixmap().isNull(), photo);
    }

    // Visible-field flags "0" hide the person fields they stand for; the
    // errand and the visit number always show.
    void visibleFieldFlagsHideFields()
    {
        const QStringList person = PersonFieldsInOrder(false).split(u'\t', Qt::SkipEmptyParts);
        QVERIFY(person.size() >= 3);
        VisibleFieldFlags = QStringLiteral("101");
        form_->infoPanel()->BuildVisitorInfoLabels();
        VisibleFieldFlags.clear();
        const InfoPanel& panel = *form_->infoPanel();
        QVERIFY(panel.fieldText(InfoSection::Visitor, person.at(0)));
        QVERIFY(!panel.fieldText(InfoSection::Visitor, person.at(1)));
        QVERIFY(panel.fieldText(InfoSection::Visitor, person.at(2)));
        QVERIFY(panel.fieldText(InfoSection::Visitor, QStringLiteral("Arende")));
        QVERIFY(panel.fieldText(InfoSection::Visitor, QStringLiteral("id")));
    }

    // Each note editor opens on its own notes, stores a changed text where it
    // belongs and shows it again when the row comes back; an unchanged text
    // stores nothing.
    void notesSavedAndShown_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("caption");
        QTest::newRow("visit") << "visit" << "Ändra besökets anteckningar";
        QTest::newRow("person") << "person" << "Ändra besökarens anteckningar";
        QTest::newRow("recipient") << "recipient" << "Ändra mottagarens anteckningar";
    }
    void notesSavedAndShown()
    {
        QFETCH(QString, editor);
        QFETCH(QString, caption);
        QVERIFY(exec(QStringLiteral("update Besokare set id_Mottag = 'M1' where ID = '000001'")));
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000001")));
        const int idVisit = form_->listArea()->visits()->text(QStringLiteral("ID_Visit")).toInt();
        QVERIFY(WriteVisitNotes(idVisit, QStringLiteral("Besöket"), false, QString()));
        QVERIFY(WritePersonNotes(QStringLiteral("000001"), QStringLiteral("Personen")));
        QVERIFY(WriteRecipientNotes(QStringLiteral("M1"), QStringLiteral("Mottagaren")));
        form_->infoPanel()->UpdateInfoPanel();

        InfoPanel* panel = form_->infoPanel();
        QStringList seen;
        QString answer = QStringLiteral("Ny text\r\nrad två");
        panel->setNoteEditor([&](const QString& text, const QString& shownCaption) {
            seen << shownCaption << text;
            return answer;
        });
        const auto run = [&] {
            return editor == u"visit" ? panel->btEditVisitAntClick()
                : editor == u"person" ? panel->btEditBesAntClick()
                                      : panel->btEditMotAntClick();
        };
        const auto stored = [&] {
            return editor == u"visit" ? ReadVisitNotes(idVisit)
                : editor == u"person" ? ReadPersonNotes(QStringLiteral("000001"))
                                      : ReadRecipientNotes(QStringLiteral("M1"));
        };
        const QString before = stored();
        QVERIFY(run());
        QCOMPARE(seen.value(0), caption);
        QCOMPARE(seen.value(1), before); // its own notes, not another kind's
        QCOMPARE(stored(), answer);

        QVERIFY(locate(QStringLiteral("000002")));
        QVERIFY(locate(QStringLiteral("000001")));
        const auto shown = [&] {
            return editor == u"visit" ? panel->visitNotesShown()
                : editor == u"person" ? panel->personNotesShown()
                                      : panel->recipientNotesShown();
        };
        QCOMPARE(shown(), QString(answer).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

        answer = shown(); // closed without a change (the dialog gives LF line breaks)
        QVERIFY(!run());
    }

    // Attachments open with the desktop's handler; a program or script only
    // shows its folder; a name that would leave the person's folder, or a
    // link out of it, opens nothing.
    void attachmentRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opens"); // "file", "folder" or ""
        QTest::newRow("document") << "avtal.pdf" << "file";
        QTest::newRow("program") << "setup.exe" << "folder";
        QTest::newRow("script") << "start.sh" << "folder";
        QTest::newRow("shortcut, upper case") << "GENVÄG.LNK" << "folder";
        QTest::newRow("marked executable") << "verktyg" << "folder";
        QTest::newRow("up and out") << "../../keys.dat" << "";
        QTest::newRow("parent") << ".." << "";
        QTest::newRow("link out of the folder") << "länk.txt" << "";
        QTest::newRow("not there") << "saknas.pdf" << "";
    }
    void attachmentRules()
    {
        QFETCH(QString, name);
        QFETCH(QString, opens);
        QVERIFY(locate(QStringLiteral("000001")));
        const QString folder = root_->path(QStringLiteral("Attachments/000001"));
        QDir().mkpath(folder);
        for (const char* file : { "avtal.pdf", "setup.exe", "start.sh", "GENVÄG.LNK", "verktyg" }) {
            QFile f(QDir(folder).filePath(QString::fromUtf8(file)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile::setPermissions(QDir(folder).filePath(QStringLiteral("verktyg")),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(QFile::link(root_->path(QStringLiteral("keys.dat")), QDir(folder).filePath(QStringLiteral("länk.txt"))));
        QList<QUrl> opened;
        form_->setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        QCOMPARE(attachments()->OpenAttachment(name), !opens.isEmpty());
        if (opens.isEmpty()) {
            QVERIFY(opened.isEmpty());
            return;
        }
        QCOMPARE(opened.size(), 1);
        const QString target = QFileInfo(opened.first().toLocalFile()).absoluteFilePath();
        QCOMPARE(target,
            QFileInfo(opens == u"file" ? QDir(folder).filePath(name) : folder).absoluteFilePath());
    }

    // Ids that are no plain names reach no file: no attachment folder, no
    // photo, no signature.
    void idsStayInTheirFolders_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("plain");
        QTest::newRow("number") << "000001" << true;
        QTest::newRow("up") << "../000001" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("backslash") << "..\\x" << false;
        QTest::newRow("drive") << "C:x" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("empty") << "" << false;
    }
    void idsStayInTheirFolders()
    {
        QFETCH(QString, id);
        QFETCH(bool, plain);
        const QString images = root_->path(QStringLiteral("Image"));
        QCOMPARE(!AttachmentFolder(root_->path(QStringLiteral("Attachments")), id).isEmpty(), plain);
        QCOMPARE(!PersonPhotoFile(images, id).isEmpty(), plain);
        QCOMPARE(!PersonSignatureFile(images, id).isEmpty(), plain);
        if (plain)
            QCOMPARE(PersonSignatureFile(images, id), QDir(images).filePath(QStringLiteral("s") + id + ".jpg"));
    }

    // Adding copies into the person's folder and lists the file; a name that
    // is there already is replaced only when the user says yes; deleting
    // removes it from folder and list.
    void attachmentsAddedAndDeleted()
    {
        QVERIFY(locate(QStringLiteral("000002")));
        const QString source = root_->path(QStringLiteral("avtal.pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ett");
        file.close();
        QVERIFY(attachments()->AddAttachment(source));
        QCOMPARE(attachments()->fileNames().size(), 1);
        const QString copy = root_->path(QStringLiteral("Attachments/000002/avtal.pdf"));
        QVERIFY(QFile::exists(copy));

        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("två");
        file.close();
        prompter_->setNextAnswer(IDNO);
        attachments()->AddAttachment(source);
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("ett"));

        QVERIFY(attachments()->DeleteAttachment(QStringLiteral("avtal.pdf")));
        QVERIFY(!QFile::exists(copy));
        QCOMPARE(attachments()->fileNames().size(), 0);
        QVERIFY(!attachments()->DeleteAttachment(QStringLiteral("../000001")));
    }

    // Check-in and check-out of a group act on the ticked members: each gets
    // its log row, export entry and alerts, the recipient one check-in alert,
    // the I/O modules one output. When the query of the ticked members fails,
    // the group stops there: "Misslyckades", and nothing follows.
    void groupCheck_data()
    {
        QTest::addColumn<bool>("checkIn");
        QTest::addColumn<bool>("queryFails");
        QTest::addColumn<int>("logRows");
        QTest::addColumn<QStringList>("follows");
        QTest::newRow("check-in") << true << false << 2
                                  << QStringList { "alert 1 Berg", "alert 22 Berg", "access 1", "alert 22 Ceder",
                                         "access 1", "io CheckIn" };
        QTest::newRow("check-out") << false << false << 1
                                   << QStringList { "alert 4 Andersson", "alert 23 Andersson", "access 2",
                                          "io CheckOut" };
        QTest::newRow("check-in, query fails") << true << true << 0 << QStringList();
        QTest::newRow("check-out, query fails") << false << true << 0 << QStringList();
    }
    void groupCheck()
    {
        QFETCH(bool, checkIn);
        QFETCH(bool, queryFails);
        QFETCH(int, logRows);
        QFETCH(QStringList, follows);
        QVERIFY(HasIdGroup);
        QVERIFY(exec(QStringLiteral("update Besokare set ID_Group = 7, id_Mottag = 'M1'")));
        form_->listArea()->selectTabByKey(QStringLiteral("Alla"));
        form_->listArea()->tabActArcChange();
        QVERIFY(locate(QStringLiteral("000002")));
        QCOMPARE(form_->road()->currentGroupId(), 7);
        road_.ticked = checkIn ? QStringLiteral("000002\t000003\t") : QStringLiteral("000001\t");
        road_.tableGoneWhileOpen = queryFails;
        if (queryFails)
            prompter_->setNextAnswer(IDOK);
        // As the button's click: the group decides, not the row's own state.
        if (checkIn)
            form_->road()->spCheckInClick();
        else
            form_->road()->spCheckUtClick();
        if (queryFails) {
            QVERIFY(exec(QStringLiteral("alter table BesokareGone rename to Besokare")));
            QCOMPARE(prompter_->asked().last().text, QStringLiteral("Misslyckades"));
        }
        QCOMPARE(::logRows(checkIn ? 21 : 22), logRows);
        const QStringList seen = road_.calls.filter(QRegularExpression(QStringLiteral("^(alert|access|io)")));
        QStringList said;
        for (const auto& question : prompter_->asked())
            said << question.text;
        QVERIFY2(seen == follows, qPrintable(road_.calls.join(u',') + u'|' + said.join(u',')));
        QCOMPARE(road_.calls.first().startsWith(QStringLiteral("group ")), true);
        QCOMPARE(road_.calls.filter(QStringLiteral("export 3")).size(), logRows);
    }

    // A return visit for the group: the ticked members get new visits in one
    // new group with the dialog's recipient, errand and period, booked and
    // not checked in; the old visits stay as they are.
    void groupReturnVisit()
    {
        QVERIFY(exec(QStringLiteral("update Besokare set ID_Group = 7")));
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000001")));
        road_.ticked = QStringLiteral("000001\t000003\t");
        road_.groupChoices = QStringLiteral("Id_Mottag=M2\tMottagare=Lo Lind\tArende=Möte\tGiltFrom=2030-01-02 08:00\t");
        prompter_->setNextAnswer(IDYES); // "Grupp"
        form_->road()->spNewVisitClick();
        QCOMPARE(road_.calls.first(), QStringLiteral("group 3 Återbesök som grupp"));
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID_Group] = 7")), 3);
        const QString made = QStringLiteral("[ID_Group] > 7 and [id_mottag] = 'M2' and [Arende] = 'Möte' and "
                                            "[GiltFrom] = '2030-01-02 08:00' and [Status] = '1' and "
                                            "([CheckIn] is null or [CheckIn] = '')");
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), made), 2);
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), made + QStringLiteral(" and [ENAMN] = 'Andersson'")), 1);
        QCOMPARE(logRows(12), 2);
        QCOMPARE(road_.calls.filter(QStringLiteral("export 2")).size(), 2);
    }

    // A member of a group chain being saved is checked in on its own, not
    // through the group dialog.
    void chainMemberCheckedInAlone()
    {
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tStatus=1\t"), QStringLiteral("ENAMN=Ek2\tStatus=1\t") };
        road_.flags.checkIn = true;
        road_.flags.lastMember = false;
        road_.dialogAnswers.append(QString()); // the third run is cancelled
        form_->command(Command::spNew)->trigger();
        QVERIFY(road_.calls.filter(QStringLiteral("group ")).isEmpty());
        QCOMPARE(logRows(21), 2);
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID_Group] > 0")), 2);
        QVERIFY(road_.lastPrefill.contains(QStringLiteral("AlertChecked=0")));
    }

    // The run-time buttons follow spPrint in order; one whose printer is
    // not installed is marked and says so when pressed; one without a
    // printer opens its editor, and the edited table is stored.
    void printerButtons()
    {
        DeskSettingsValues& s = DeskSettings();
        s.printerNames = QStringLiteral("Skriv ut\tKort\tEtikett");
        s.printerPrinters = QStringLiteral("HP1\tSaknad\t");
        s.printerButtonList = false;
        PrinterButtonBar* bar = form_->printerButtons();
        bar->BuildPrinterButtons();
        const QList<QAction*> buttons = bar->buttons();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("Kort"));
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("Etikett"));
        const QList<QAction*> bar_ = toolBar(*form_)->actions();
        const int print = bar_.indexOf(form_->command(Command::spPrint));
        QCOMPARE(bar_.indexOf(buttons.at(0)), print + 1);
        QCOMPARE(bar_.indexOf(buttons.at(1)), print + 2);
        QCOMPARE(bar_.indexOf(form_->command(Command::btPreview)), print + 3);
        QVERIFY(bar->printerMissing(1));
        QVERIFY(!bar->printerMissing(0));
        QVERIFY(buttons.at(0)->toolTip().contains(QStringLiteral("finns inte")));
        QVERIFY(!form_->command(Command::spPrint)->toolTip().contains(QStringLiteral("finns inte")));

        QVERIFY(locate(QStringLiteral("000001")));
        prompter_->setNextAnswer(IDOK);
        buttons.at(0)->trigger();
        QVERIFY(road_.cards.isEmpty());
        QCOMPARE(prompter_->asked().last().text, QStringLiteral("Skrivaren \"Saknad\" finns inte."));

        road_.newPrinter = QStringLiteral("HP1");
        buttons.at(1)->trigger();
        QCOMPARE(road_.editedButton, 2);
        QVERIFY(road_.cards.isEmpty()); // the editor, not a print
        QCOMPARE(DeskSettings().printerPrinters, QStringLiteral("HP1\tSaknad\tHP1"));
        QVERIFY(root_->iniBytes().contains("HP1;Saknad;HP1"));
        QCOMPARE(bar->buttons().size(), 2);

        // Enabled as spPrint is.
        form_->command(Command::spPrint)->setEnabled(false);
        bar->SyncPrinterButtons();
        QVERIFY(!bar->buttons().at(0)->isEnabled());
    }

    // As one drop-down list the buttons are the menu of spPrint; the
    // preview gets a menu of its own once there are two buttons.
    void printerButtonsAsList()
    {
        DeskSettingsValues& s = DeskSettings();
        s.printerNames = QStringLiteral("Skriv ut\tKort\tEtikett");
        s.printerPrinters = QStringLiteral("HP1\tHP1\tPDF"); // the last one the editor's PDF entry
        s.printerButtonList = true;
        s.layoutFolder = root_->path(QStringLiteral("layout"));
        QDir().mkpath(s.layoutFolder);
        QFile card(QDir(s.layoutFolder).filePath(QStringLiteral("standard.vmb")));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.close();
        form_->printerButtons()->BuildPrinterButtons();
        QVERIFY(form_->printerButtons()->buttons().isEmpty());
        QMenu* menu = form_->command(Command::spPrint)->menu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        QCOMPARE(menu->actions().at(2)->text(), QStringLiteral("Etikett"));
        QVERIFY(form_->command(Command::btPreview)->menu());

        QVERIFY(locate(QStringLiteral("000001")));
        menu->actions().at(2)->trigger();
        // A special entry is no printer that must be installed: it goes to the print engine.
        QCOMPARE(road_.cards.size(), 1);
        QCOMPARE(road_.cards.first().printer, QStringLiteral("PDF"));
        QVERIFY(!form_->printerButtons()->printerMissing(2));
    }

    // "&Utskrift..." opens the button list; cancelled, the buttons stay as they
    // were and nothing is said.
    void buttonListEditorCancelled()
    {
        const QString printers = DeskSettings().printerPrinters;
        const qsizetype asked = prompter_->asked().size();
        form_->command(Command::Utskrift1)->trigger();
        QCOMPARE(road_.calls.filter(QStringLiteral("buttons")).size(), 1);
        QCOMPARE(DeskSettings().printerPrinters, printers);
        QCOMPARE(prompter_->asked().size(), asked);
    }

    // The alert labels send the alert of the current row and show the result.
    void alertLabels_data()
    {
        QTest::addColumn<bool>("visitor");
        QTest::addColumn<QString>("call");
        QTest::newRow("visitor") << true << "alert 21 Berg";
        QTest::newRow("recipient") << false << "alert 1 Berg";
    }
    void alertLabels()
    {
        QFETCH(bool, visitor);
        QFETCH(QString, call);
        QVERIFY(locate(QStringLiteral("000002")));
        prompter_->setNextAnswer(IDOK);
        if (visitor)
            form_->infoPanel()->laAlertVisitorClick();
        else
            form_->infoPanel()->laAlertRecipientClick();
        QCOMPARE(road_.calls, QStringList { call });
        QCOMPARE(prompter_->asked().last().text, QStringLiteral("Skickat"));
    }

    // "Sök med läsare..." edits the reader list and stores it; cancelled,
    // the list stays.
    void readerSettings()
    {
        const QString before = DeskSettings().readers;
        form_->Lsare1Click(false);
        QCOMPARE(DeskSettings().readers, before);
        QVERIFY(road_.calls.last().startsWith(QStringLiteral("readers ")));
        QVERIFY(road_.calls.last() != QStringLiteral("readers 0"));

        road_.editedReaders = QStringLiteral("Läsare 1=Comport=3;SearchField=ID;SearchFound=CheckOutIn\t");
        form_->Lsare1Click(false);
        QCOMPARE(DeskSettings().readers, road_.editedReaders);
        QVERIFY(root_->iniBytes().contains("SearchFound=CheckOutIn"));
    }

    // The general notes list: the first line adds a note, a note's two
    // buttons edit and delete it, each stored at once; a cancelled editor
    // stores nothing, and deleting the only note leaves just the new-note
    // line.
    void generalNotesAddedEditedDeleted()
    {
        GeneralNotesList* notes = form_->generalNotes();
        QTreeWidget* list = GeneralNotesList::Testing::list(*notes);
        list->resize(260, 300);
        QCOMPARE(list->topLevelItemCount(), 1);
        QStringList answers = { QStringLiteral("Ring städ\r\nkl 10"), QString() };
        QStringList seen;
        bool cancel = false;
        notes->setNoteEditor([&](const QString& caption, QString& text) {
            seen << caption + u':' + text;
            if (cancel)
                return false;
            text = answers.takeFirst();
            return true;
        });
        const auto pressAt = [&](int row, int x, int y) {
            const QRect r = list->visualItemRect(list->topLevelItem(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r.left() + x, r.top() + y));
        };
        const auto stored = [] {
            QSqlQuery q(frmDbLite()->ADOConnection1());
            q.exec(QStringLiteral("select ID_Ant, Ant from Ant where ID_PERSON is null or ID_PERSON = ''"));
            QStringList rows;
            while (q.next())
                rows << q.value(0).toString() + u'=' + q.value(1).toString();
            return rows;
        };

        cancel = true;
        pressAt(0, 30, 12);
        QCOMPARE(seen, QStringList { QStringLiteral("Anteckning:") });
        QVERIFY(stored().isEmpty());
        QCOMPARE(list->topLevelItemCount(), 1);

        cancel = false;
        pressAt(0, 30, 12);
        QCOMPARE(list->topLevelItemCount(), 2);
        QVERIFY(list->topLevelItem(0)->text(0).isEmpty()); // a fresh "Ny notering" on top
        QTreeWidgetItem* note = list->topLevelItem(1);
        const int id = note->data(0, GeneralNotesList::kIdRole).toInt();
        QVERIFY(id > 0);
        QCOMPARE(stored(), QStringList { QStringLiteral("%1=Ring städ\r\nkl 10").arg(id) });
        QVERIFY(!note->text(1).isEmpty()); // its time
        QCOMPARE(GeneralNotesList::lineText(note->text(0)), QStringLiteral("Ring städ | kl 10"));

        const int w = list->columnWidth(0);
        answers = { QStringLiteral("Ring städ kl 11") };
        pressAt(1, w - 30, 4); // above the buttons: nothing
        pressAt(1, w - 60, 12); // left of them: nothing
        QCOMPARE(seen.size(), 2);
        pressAt(1, w - 36, 12); // edit
        QCOMPARE(seen.last(), QStringLiteral("Anteckning:Ring städ\r\nkl 10"));
        QCOMPARE(stored(), QStringList { QStringLiteral("%1=Ring städ kl 11").arg(id) });
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Ring städ kl 11"));

        pressAt(1, w - 16, 12); // delete
        QVERIFY(stored().isEmpty());
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY(prompter_->asked().isEmpty());
    }

    // A write that fails says so and leaves the list as it was.
    void generalNoteWriteFails_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << false << "Misslyckades att spara anteckning";
        QTest::newRow("delete") << true << "Misslyckades att ta bort anteckning";
    }
    void generalNoteWriteFails()
    {
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        GeneralNotesList* notes = form_->generalNotes();
        notes->setNoteEditor([](const QString&, QString& text) {
            text = QStringLiteral("Paket i receptionen");
            return true;
        });
        if (deleting)
            QVERIFY(notes->AddNote());
        const int lines = notes->lineCount();
        QVERIFY(exec(QStringLiteral("alter table Ant rename to AntGone")));
        QVERIFY(deleting ? !notes->DeleteNote(notes->line(1)) : !notes->AddNote());
        QVERIFY(exec(QStringLiteral("alter table AntGone rename to Ant")));
        QCOMPARE(prompter_->asked().size(), 1);
        QCOMPARE(prompter_->asked().first().text, message);
        QCOMPARE(notes->lineCount(), lines);
    }

    // A note written at another desk shows at the next poll; a person's
    // note never does.
    void generalNotesFollowThePoll()
    {
        QVERIFY(exec(QStringLiteral("insert into Ant (ID_PERSON, ID_Visit, Ant, LastChange) "
                                    "values ('000001', 0, 'Personens', '2030-01-01 10:00:00')")));
        QVERIFY(exec(QStringLiteral("insert into Ant (ID_PERSON, ID_Visit, Ant, LastChange) "
                                    "values (NULL, 0, 'Från kassan', '2030-01-01 10:00:00')")));
        frmDbLite()->timUpdateNotesTimer();
        GeneralNotesList* notes = form_->generalNotes();
        QCOMPARE(notes->lineCount(), 2);
        QCOMPARE(notes->line(1)->text(0), QStringLiteral("Från kassan"));
    }

    // A double click on the recipient section opens the row's recipient;
    // what the dialog gives back is stored on that recipient, its notes
    // with CR LF line breaks; a cancelled dialog stores nothing and a
    // recipient without a row opens nothing.
    void recipientEditedByDoubleClick_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("changed") << true << false;
        QTest::newRow("cancelled") << true << true;
        QTest::newRow("no row") << false << false;
    }
    void recipientEditedByDoubleClick()
    {
        QFETCH(bool, hasRow);
        QFETCH(bool, cancel);
        if (hasRow) {
            QVERIFY(DataRoot::insert(QStringLiteral("Mottag"),
                { { "ID_MOTTAG", "M1" }, { "ENAMN", "Lind" }, { "FNAMN", "Lo" }, { "COMDEP", "Ekonomi" } }));
            QVERIFY(WriteRecipientNotes(QStringLiteral("M1"), QStringLiteral("Rad ett\r\nrad två")));
        }
        QVERIFY(exec(QStringLiteral("update Besokare set id_Mottag = 'M1' where ID = '000001'")));
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000001")));
        InfoPanel* panel = form_->infoPanel();
        panel->UpdateInfoPanel();
        QStringList seen;
        panel->setRecipientEditor([&](const RecipientFields& fields, const QString& note, const QString& captions) {
            seen << fields.id << fields.enamn << note << captions.section(u'\t', 0, 0);
            if (cancel)
                return QString();
            RecipientFields changed = fields;
            changed.enamn = QStringLiteral("Lindqvist");
            changed.comdep = QStringLiteral("Inköp");
            changed.note = QStringLiteral("Ny rad\nandra");
            return RecipientDialogResultText(changed);
        });
        QTest::mouseDClick(form_->infoPanel()->section(InfoSection::Recipient), Qt::LeftButton, {}, QPoint(5, 5));
        const QString record = ReadRecipientRecord(QStringLiteral("M1"));
        if (!hasRow) {
            QVERIFY(seen.isEmpty());
            return;
        }
        QCOMPARE(seen.mid(0, 3), (QStringList { "M1", "Lind", "Rad ett\r\nrad två" }));
        QVERIFY(!seen.value(3).isEmpty());
        QCOMPARE(RecipientValue(QStringLiteral("Enamn"), record), cancel ? "Lind" : "Lindqvist");
        QCOMPARE(RecipientValue(QStringLiteral("Fnamn"), record), QStringLiteral("Lo"));
        QCOMPARE(ReadRecipientNotes(QStringLiteral("M1")), cancel ? "Rad ett\r\nrad två" : "Ny rad\r\nandra");
        if (!cancel) {
            QVERIFY(CompanyList().contains(QStringLiteral("Inköp")));
            QCOMPARE(panelText(*form_, InfoSection::Recipient, QStringLiteral("Enamn")), QStringLiteral("Lindqvist"));
            QCOMPARE(panel->recipientNotesShown(), QStringLiteral("Ny rad\nandra"));
        }
    }

    // The main window with the info panel and the printer buttons, as
    // pictures to look at in the folder ZZ_SHOTS names.
    void renders()
    {
        QVERIFY(DataRoot::insert(QStringLiteral("Mottag"),
            { { "ID_MOTTAG", "M1" }, { "ENAMN", "Lind" }, { "FNAMN", "Lo" }, { "COMDEP", "Ekonomi" } }));
        QVERIFY(exec(QStringLiteral("update Besokare set id_Mottag = 'M1', Arende = 'Möte' where ID = '000001'")));
        QVERIFY(WritePersonNotes(QStringLiteral("000001"), QStringLiteral("Allergisk mot nötter")));
        QVERIFY(WriteAddress(QStringLiteral("000001"), QStringLiteral("Inköp"), QStringLiteral("Storgatan 1"),
            QStringLiteral("111 22 Stockholm"), QStringLiteral("Sverige"), QStringLiteral("08-123 45"), QString(),
            QStringLiteral("070-123 45 67"), QStringLiteral("anna@ekbacken.se")));
        DeskSettingsValues& s = DeskSettings();
        s.printerNames = QStringLiteral("Skriv ut\tKort\tEtikett");
        s.printerPrinters = QStringLiteral("HP1\tSaknad\tHP1");
        form_->printerButtons()->BuildPrinterButtons();
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000001")));
        form_->resize(1400, 800);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTest::qWait(100);
        QVERIFY(SaveShot(form_->grab(), QStringLiteral("main-info-panel.png")));
        form_->generalNotes()->showGeneralNotes({ GeneralNoteItem(),
            { QStringLiteral("Paket till Lind ligger i receptionen"), QStringLiteral("2026-12-17 08:10"), 2 },
            { QStringLiteral("Nyckelkort 12 saknas\r\nfråga vaktbolaget"), QStringLiteral("2026-12-16 15:42"), 1 } });
        form_->generalNotes()->setCurrentLine(2);
        form_->infoPanel()->showPage(InfoPage::Notes);
        QTest::qWait(50);
        QVERIFY(SaveShot(form_->infoPanel()->widget()->grab(), QStringLiteral("info-notes.png")));
        form_->infoPanel()->setPageVisible(InfoPage::Address, true);
        form_->infoPanel()->showPage(InfoPage::Address);
        QTest::qWait(50);
        QVERIFY(SaveShot(form_->infoPanel()->widget()->grab(), QStringLiteral("info-address.png")));
    }

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    PanelRoad road_;
};

QTEST_MAIN(TestDeskPanels)
#include "test_deskpanels.moc"
