// The commands of the real main window, started on a data root as a site's
// first day would: no menu item or tool button is connected to nothing, a
// room that is not built says its name, the tool buttons' letters answer
// Alt as the menu titles do, and the settings of an old mail settings file
// reach the database, where the next start reads them back.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "dataroot.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "windowtesting.h"
#include "desk/ui/visitlistarea.h"
#include "fakeroad.h"
#include "foundation/codec.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "notify/alertsettings.h"
#include "notify/mailsettingsfile.h"
#include "roadwindow.h"
#include "reports/ui/statisticsdialogs.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgEditPeriod)

using namespace DeskTest;

namespace {

// QObject::isSignalConnected is protected; a member pointer named through a
// subclass reaches it.
struct SignalProbe : QObject {
    static bool connected(const QObject* object, const QMetaMethod& signal)
    {
        return (object->*(&SignalProbe::isSignalConnected))(signal);
    }
};

// The commands under the actions, submenus opened up; separators left out.
// On a tool bar a button with a drop-down ("&Ny") is a command of its own as
// well, in a menu the title of a submenu is not.
void collectCommands(const QList<QAction*>& actions, QList<QAction*>& out, bool toolBar = false)
{
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (toolBar || !action->menu())
            out << action;
        if (action->menu())
            collectCommands(action->menu()->actions(), out);
    }
}

bool leadsSomewhere(const QAction* action)
{
    if (SignalProbe::connected(action, QMetaMethod::fromSignal(&QAction::triggered))
        || SignalProbe::connected(action, QMetaMethod::fromSignal(&QAction::toggled)))
        return true;
    // A menu that hands its items to one handler.
    for (const QObject* owner : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(owner);
            menu && SignalProbe::connected(menu, QMetaMethod::fromSignal(&QMenu::triggered)))
            return true;
    }
    return false;
}

// Closes every modal dialog a command opens, keeping their names.
class DialogCloser {
public:
    DialogCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                seen << modal->objectName();
                modal->close();
            }
        });
        timer_.start();
    }
    QStringList seen;

private:
    QTimer timer_;
};

const QByteArray kMailSettingsFile = Cp1252::encode(QStringLiteral(
    "SmtpServer=127.0.0.1\r\nSmtpPort=2525\r\nSmtpFromEmail=reception@example.se\r\n"
    "CheckedInSubject=Besök från {Foretag}\r\nCheckedInBody=Hej {fnamn}\u00FFrad två\r\n"));

QString storedSetting(const QString& name)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    query.prepare(QStringLiteral("select Value from Settings where Name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<no row>");
}

} // namespace

class TestDeskCommands : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        endRoadTest(form_, root_, prompter_, scope_);
        ClearAlertSettingsCache();
    }

    // Every menu item and tool button of the started window, shown or not,
    // runs something when chosen.
    void everyCommandLeadsSomewhere()
    {
        open();
        QList<QAction*> commands;
        collectCommands(form_->menuBar()->actions(), commands);
        collectCommands(toolBar(*form_)->actions(), commands, true);
        QVERIFY2(commands.size() > 70, qPrintable(QString::number(commands.size())));
        QStringList nowhere;
        for (const QAction* command : commands) {
            if (!leadsSomewhere(command))
                nowhere << (command->objectName().isEmpty() ? command->text() : command->objectName());
        }
        QCOMPARE(nowhere, QStringList());
        // "Tillval" is the menu of the options bought apart.
        QStringList optionals;
        for (const QAction* item : form_->command(Command::miOptionals)->menu()->actions())
            optionals << item->objectName();
        QCOMPARE(optionals, QStringList({ "miWiFi", "miSMS" }));
    }

    // The report and statistics commands open their rooms' lists, and
    // nothing is asked on the way.
    void reportRoomsOpenTheirLists_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("statistics") << Command::Statistik1 << "dlgPeriod";
        QTest::newRow("report list") << Command::Rapporter2 << "dlgReport";
    }
    void reportRoomsOpenTheirLists()
    {
        QFETCH(Command, command);
        QFETCH(QString, dialog);
        open();
        prompter_->clear();
        ModalDriver list(dialog, [](QDialog* d) { d->reject(); });
        form_->command(command)->trigger();
        QVERIFY(list.ran());
        QCOMPARE(prompter_->asked().size(), 0);
    }

    // A new statistics period's "Vilkor" button opens the desk's own rule
    // list ("Villkor"); cancelling it keeps the period without rules.
    void statisticsPeriodRulesOpenTheDesksRuleList()
    {
        open();
        bool rulesButton = false;
        bool ruleList = false;
        ModalDriver list(QStringLiteral("dlgPeriod"), [&](QDialog* d) {
            ModalDriver edit(QStringLiteral("dlgEditPeriod"), [&](QDialog* e) {
                QToolButton* rules = UiOf(qobject_cast<TdlgEditPeriod*>(e)).btRules;
                rulesButton = rules->isEnabled();
                ModalDriver editor(QStringLiteral("dlgRules"), [&](QDialog* r) {
                    ruleList = r->windowTitle() == u"Villkor";
                    r->reject();
                });
                rules->click();
                ruleList = ruleList && editor.ran();
                QVERIFY(qobject_cast<TdlgEditPeriod*>(e)->rules.isEmpty());
                e->reject();
            });
            qobject_cast<TdlgPeriod*>(d)->newPeriod();
            QVERIFY(edit.ran());
            d->reject();
        });
        form_->command(Command::Statistik1)->trigger();
        QVERIFY(list.ran());
        QVERIFY(rulesButton);
        QVERIFY(ruleList);
    }

    // Alt and a tool button's letter click the button as a menu title's
    // letter opens its menu; "&Visa" shares its letter with "&Verktyg" and
    // has it; a disabled button leaves its letter alone.
    void toolButtonLettersAnswerAlt_data()
    {
        QTest::addColumn<QString>("visit"); // the current row
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command"); // the button clicked, empty for none
        QTest::addColumn<QString>("menu"); // the menu opened, empty for none
        QTest::addColumn<QString>("road"); // what the road was asked, empty for nothing
        QTest::newRow("&Ny") << "000001" << int(Qt::Key_N) << "spNew"
                             << "" << "dialog 1";
        QTest::newRow("&Ändra") << "000001" << int(Qt::Key_Adiaeresis) << "spEdit"
                                << "" << "dialog 2";
        QTest::newRow("&Ut") << "000001" << int(Qt::Key_U) << "spCheckUt"
                             << "" << "";
        QTest::newRow("&In") << "000002" << int(Qt::Key_I) << "spCheckIn"
                             << "" << "";
        QTest::newRow("&In on a row inside") << "000001" << int(Qt::Key_I) << ""
                                             << "" << "";
        QTest::newRow("&Visa before &Verktyg") << "000001" << int(Qt::Key_V) << "btAktuellt"
                                               << "" << "";
        QTest::newRow("&Arkiv") << "000001" << int(Qt::Key_A) << ""
                                << "Arkiv1" << "";
    }
    void toolButtonLettersAnswerAlt()
    {
        QFETCH(QString, visit);
        QFETCH(int, key);
        QFETCH(QString, command);
        QFETCH(QString, menu);
        QFETCH(QString, road);
        open();
        form_->resize(1100, 700);
        form_->show();
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), visit, *form_->listArea()->visits()));
        form_->UpdateCommandStates();
        QList<QAction*> buttons;
        collectCommands(toolBar(*form_)->actions(), buttons, true);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAction* button : buttons)
            spies.push_back(std::make_unique<QSignalSpy>(button, &QAction::triggered));
        road_.calls.clear();
        DialogCloser closer;
        QString opened;
        QTest::keyClick(form_.get(), Qt::Key(key), Qt::AltModifier);
        QTest::qWait(50);
        if (QWidget* popup = QApplication::activePopupWidget()) {
            opened = popup->objectName();
            popup->close();
        }
        QStringList clicked;
        for (size_t i = 0; i < spies.size(); ++i) {
            if (!spies[i]->isEmpty())
                clicked << buttons.at(int(i))->objectName();
        }
        QCOMPARE(clicked, command.isEmpty() ? QStringList() : QStringList { command });
        QCOMPARE(opened, menu);
        if (!road.isEmpty())
            QVERIFY2(road_.calls.contains(road), qPrintable(road_.calls.join(u'|')));
    }

    // An old installation's mail settings file is taken over into the
    // database at the first start, and the next start reads the values from
    // there, the file gone.
    void mailSettingsFileTakenOver_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("key"); // of the record, empty for the setting itself
        QTest::addColumn<QString>("value");
        QTest::newRow("server") << "Alert.Settings" << "SmtpServer" << "127.0.0.1";
        QTest::newRow("port") << "Alert.Settings" << "SmtpPort" << "2525";
        QTest::newRow("sender") << "Alert.Settings" << "Recipient.EmailFrom" << "reception@example.se";
        QTest::newRow("check-in subject") << "Alert.Email.CheckedIn.Subject" << ""
                                          << "Besök från {Foretag}";
        QTest::newRow("check-in body") << "Alert.Email.CheckedIn.Body" << ""
                                       << "Hej {fnamn}\r\nrad två";
    }
    void mailSettingsFileTakenOver()
    {
        QFETCH(QString, setting);
        QFETCH(QString, key);
        QFETCH(QString, value);
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
        QFile file(MailSettingsPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kMailSettingsFile);
        file.close();
        ClearAlertSettingsCache();
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
        const auto stored = [&] {
            const QString text = storedSetting(setting);
            return key.isEmpty() ? text : GetRecordValue(key, SemicolonsToTabs(text));
        };
        QCOMPARE(stored(), value);
        for (const PromptQuestion& asked : prompter_->asked())
            QVERIFY2(!asked.text.contains(QStringLiteral("kunde inte sparas")), qPrintable(asked.text));

        // The next start, without the file.
        form_->close();
        form_.reset();
        QVERIFY(QFile::remove(MailSettingsPath()));
        ClearAlertSettingsCache();
        form_ = startRoadWindow(&road_);
        QVERIFY(form_);
        QCOMPARE(stored(), value);
        QString subject, body;
        ReadAlertMessageTexts(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail), &subject, &body);
        const QString read = setting == u"Alert.Settings"       ? GetRecordValue(key, LoadAlertSettings())
            : setting == u"Alert.Email.CheckedIn.Subject" ? subject
                                                          : body;
        QCOMPARE(read, value);
    }

private:
    void open()
    {
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
    }

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    FakeRoad road_;
    std::unique_ptr<TForm1> form_;
};

QTEST_MAIN(TestDeskCommands)
#include "test_deskcommands.moc"
