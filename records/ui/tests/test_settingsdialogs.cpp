// The general settings dialog walked through its settings table, and the
// purge-date dialog with the purge it drives (SQLite and MariaDB).
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QAbstractSpinBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/system.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/tests/modaldriver.h"
#include "foundation/tests/shots.h"
#include "records/generalsettings.h"
#include "records/purgevisits.h"
#include "records/ui/purgedialog.h"
#include "records/ui/settingsdialog.h"
#include "records/ui/valuereplacedialog.h"
#include "listtexts.h"
#include "recordsscopes.h"
#include "visitfixture.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgDelDate)

ZZ_DIALOG_TESTING(TdlgSettings)

using namespace DbModuleTest;
using namespace VisitTest;
using K = GeneralSettingKind;

namespace {

GeneralSettingsContext context()
{
    GeneralSettingsContext c;
    c.personFields = QStringLiteral("enamn=Efternamn\tforetag=Företag\tfnamn=Förnamn\tregnr=Regnr\textra=Kortnr\t");
    c.personFlags = QStringLiteral("11101"); // the visit dialog hides regnr
    c.identityCandidates = QStringLiteral("enamn=Efternamn\tfnamn=Förnamn\tforetag=Företag\t");
    c.errands = QStringLiteral("Möte\tLeverans\t");
    c.printerButtons = QStringLiteral("Kort\tEtikett\t");
    c.recipientFields = QStringLiteral("enamn=Efternamn\tfnamn=Förnamn\tcomdep=Avdelning\t");
    return c;
}

QString purgeAnswer;
QString scriptedPurgeAnswer() { return purgeAnswer; }

} // namespace

class TestSettingsDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsScopes> scopes_;
    std::unique_ptr<QTemporaryDir> root_;

    QString iniPath() const { return root_->filePath(QStringLiteral("zozuror.ini")); }

private slots:
    void initTestCase()
    {
        scopes_ = std::make_unique<RecordsScopes>();
        SetComputerNameOverride(QStringLiteral("DESK-07"));
    }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        ResetSettingsState();
        SetSettingsFileName(iniPath());
        scopes_->prompter.clear();
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    }
    void cleanup()
    {
        CloseSettings();
        ResetSettingsState();
        SetPurgeDateAsker(nullptr);
    }
    void cleanupTestCase() { SetComputerNameOverride(QString()); }

    // Every control the dialog offers has its row, and every row its control.
    void everyControlHasItsRow()
    {
        TdlgSettings dialog(context());
        QSet<QString> rows;
        for (const GeneralSetting& s : GeneralSettingsTable()) {
            QVERIFY2(!rows.contains(s.controlName()), qPrintable(s.controlName()));
            rows.insert(s.controlName());
            QVERIFY2(dialog.findChild<QWidget*>(s.controlName()), qPrintable(s.controlName()));
        }
        // The intervals' check boxes belong to their intervals' rows.
        const QSet<QString> companions { QStringLiteral("cbAutoUpdate"), QStringLiteral("ckExternalFiles") };
        QList<QWidget*> controls;
        for (QCheckBox* w : dialog.findChildren<QCheckBox*>())
            controls << w;
        for (QLineEdit* w : dialog.findChildren<QLineEdit*>())
            controls << w;
        for (QComboBox* w : dialog.findChildren<QComboBox*>())
            controls << w;
        for (QListWidget* w : dialog.findChildren<QListWidget*>())
            controls << w;
        for (RadioGroup* w : dialog.findChildren<RadioGroup*>())
            controls << w;
        for (QWidget* w : controls) {
            if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue; // a combo or spin box's own line edit
            QVERIFY2(rows.contains(w->objectName()) || companions.contains(w->objectName()),
                     qPrintable(QStringLiteral("no row for ") + w->objectName()));
        }
    }

    // Each control set away from its default, saved, read again from the
    // file and shown again gives the same values.
    void walkTheTable()
    {
        TdlgSettings first(context());
        auto& ui = UiOf(first);
        const GeneralSettingValues defaults = ReadGeneralSettings();
        first.showValues(defaults);
        QString chosenFields;
        first.chooseIdentityFields = [](QString& fields, int& mode, const QString&) {
            fields = QStringLiteral("Enamn\tforetag\t");
            mode = 0;
            return true;
        };
        first.identityFieldsChosen = [&chosenFields](const QString& fields, int) { chosenFields = fields; };
        first.editFormat = [](QString& format, const QString&) {
            format = QStringLiteral("{enamn}, {comdep}");
            return true;
        };
        for (const GeneralSetting& s : GeneralSettingsTable()) {
            QWidget* w = first.findChild<QWidget*>(s.controlName());
            switch (s.kind) {
            case K::Check: {
                auto* box = qobject_cast<QCheckBox*>(w);
                box->setChecked(!box->isChecked());
                break;
            }
            case K::Index:
                qobject_cast<RadioGroup*>(w)->setItemIndex(3);
                break;
            case K::Folder:
                qobject_cast<QLineEdit*>(w)->setText(QDir(root_->path()).filePath(s.controlName()) + QLatin1Char('/'));
                break;
            case K::Interval:
                ui.cbAutoUpdate->setChecked(true);
                ui.edAutoUpdate->setValue(45);
                break;
            case K::ExternalSeconds:
                ui.ckExternalFiles->setChecked(true);
                ui.seExIntervall->setValue(30);
                break;
            case K::PrinterButton:
                ui.cbCheckInPrintButton->setCurrentIndex(2);
                break;
            case K::Errand:
                ui.cbArende->setCurrentText(QStringLiteral("Leverans"));
                break;
            case K::CopyFields:
                ui.cklCopyFields->item(1)->setCheckState(Qt::Unchecked);
                break;
            case K::GroupFields:
                ui.cklGroupFields->item(1)->setCheckState(Qt::Checked);
                break;
            case K::IdentityFields:
                ui.btNewPers->setEnabled(true);
                ui.btNewPers->click();
                break;
            case K::RecipientFormat:
                ui.btMotField->click();
                break;
            }
        }
        const GeneralSettingValues chosen = first.values();
        for (const GeneralSetting& s : GeneralSettingsTable())
            QVERIFY2(chosen.value(s.controlName()) != defaults.value(s.controlName()), qPrintable(s.controlName()));
        QCOMPARE(chosen.value("edAutoUpdate"), QStringLiteral("45"));
        QCOMPARE(chosen.value("seExIntervall"), QStringLiteral("30"));
        QCOMPARE(chosen.value("cbCheckInPrintButton"), QStringLiteral("1"));
        QCOMPARE(chosen.value("cklCopyFields"), QStringLiteral("enamn\tfnamn\textra\t"));
        QCOMPARE(chosen.value("cklGroupFields"), QStringLiteral("foretag\t"));
        QCOMPARE(chosen.value("edMotField"), QStringLiteral("{enamn}, {comdep}"));
        QCOMPARE(ui.edMotField->text(), QStringLiteral("{Efternamn}, {Avdelning}"));
        // The identity fields take effect at once, through their own path only.
        QCOMPARE(chosenFields, QStringLiteral("Enamn\tforetag\t"));
        QCOMPARE(ui.edNewPers->text(), QStringLiteral("Efternamn,Företag"));

        QString error;
        QVERIFY2(WriteGeneralSettings(chosen, &error), qPrintable(error));
        CloseSettings();
        ResetSettingsState();
        SetSettingsFileName(iniPath());
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString ini = QString::fromLatin1(file.readAll());
        QVERIFY(ini.contains(QStringLiteral("DESK-07 Checkinskrivarknapp=1")));
        QVERIFY(ini.contains(QStringLiteral("[Externafiler]")) && ini.contains(QStringLiteral("Sekunder=30")));
        QVERIFY(!ini.contains(QStringLiteral("Kontrollera unik person fält")));

        const GeneralSettingValues reread = ReadGeneralSettings();
        for (const GeneralSetting& s : GeneralSettingsTable()) {
            if (s.kind != K::IdentityFields)
                QCOMPARE(reread.value(s.controlName()), chosen.value(s.controlName()));
        }
        TdlgSettings second(context());
        second.showValues(reread);
        GeneralSettingValues shownAgain = second.values();
        shownAgain.remove(QStringLiteral("edNewPers"));
        GeneralSettingValues expected = chosen;
        expected.remove(QStringLiteral("edNewPers"));
        QCOMPARE(shownAgain, expected);
    }

    void refreshInterval_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("seconds");
        QTest::newRow("negative: off, kept") << -30 << false << 30;
        QTest::newRow("zero: off, 60") << 0 << false << 60;
        QTest::newRow("positive: on") << 45 << true << 45;
    }
    void refreshInterval()
    {
        QFETCH(int, stored);
        TdlgSettings dialog(context());
        auto& ui = UiOf(dialog);
        dialog.showValues({ { QStringLiteral("edAutoUpdate"), QString::number(stored) } });
        QTEST(ui.cbAutoUpdate->isChecked(), "checked");
        QTEST(ui.edAutoUpdate->value(), "seconds");
        QCOMPARE(ui.edAutoUpdate->isEnabled(), ui.cbAutoUpdate->isChecked());
        // Confirmed unchanged, the setting stays as it was.
        QCOMPARE(dialog.values().value("edAutoUpdate").toInt(), stored);
        ui.cbAutoUpdate->setChecked(false);
        ui.edAutoUpdate->setValue(60);
        QCOMPARE(dialog.values().value("edAutoUpdate"), QStringLiteral("0"));
    }

    // "Importera externa filer": 0 seconds is off; "Aktivera" opens the
    // folder, its browser and the seconds, and off gives 0 back.
    void externalFiles_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("seconds");
        QTest::newRow("off") << 0 << false << 60;
        QTest::newRow("every 30 seconds") << 30 << true << 30;
    }
    void externalFiles()
    {
        QFETCH(int, stored);
        TdlgSettings dialog(context());
        auto& ui = UiOf(dialog);
        dialog.browseFolder = [this](const QString&) { return root_->filePath(QStringLiteral("in")) + u'/'; };
        dialog.showValues({ { QStringLiteral("seExIntervall"), QString::number(stored) },
                            { QStringLiteral("edExDir"), QStringLiteral("/srv/besok/") } });
        QTEST(ui.ckExternalFiles->isChecked(), "checked");
        QTEST(ui.seExIntervall->value(), "seconds");
        QCOMPARE(ui.edExDir->text(), QStringLiteral("/srv/besok/"));
        for (QWidget* w : std::initializer_list<QWidget*> { ui.edExDir, ui.btExDir, ui.seExIntervall })
            QCOMPARE(w->isEnabled(), ui.ckExternalFiles->isChecked());
        QCOMPARE(dialog.values().value("seExIntervall").toInt(), stored);

        ui.ckExternalFiles->setChecked(true);
        QVERIFY(ui.btExDir->isEnabled());
        ui.btExDir->click();
        ui.seExIntervall->setValue(15);
        QCOMPARE(dialog.values().value("seExIntervall"), QStringLiteral("15"));
        QCOMPARE(dialog.values().value("edExDir"), root_->filePath(QStringLiteral("in")) + u'/');
        ui.ckExternalFiles->setChecked(false);
        QVERIFY(!ui.seExIntervall->isEnabled());
        QCOMPARE(dialog.values().value("seExIntervall"), QStringLiteral("0"));
    }

    void printerButton_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("taken");
        QTest::newRow("none") << -1 << "(Används ej)" << -1;
        QTest::newRow("second button") << 1 << "Etikett" << 1;
        QTest::newRow("beyond the list") << 5 << "(Används ej)" << -1;
    }
    void printerButton()
    {
        QFETCH(int, stored);
        TdlgSettings dialog(context());
        auto& ui = UiOf(dialog);
        dialog.showValues({ { QStringLiteral("cbCheckInPrintButton"), QString::number(stored) } });
        QTEST(ui.cbCheckInPrintButton->currentText(), "shown");
        QTEST(dialog.values().value("cbCheckInPrintButton").toInt(), "taken");
        // Re-check-ins print only with a button chosen.
        QCOMPARE(ui.cbPrintReCheckIns->isEnabled(), ui.cbCheckInPrintButton->currentIndex() > 0);
    }

    void fieldLists_data()
    {
        QTest::addColumn<QString>("storedCopy");
        QTest::addColumn<QString>("copyChecks");
        QTest::addColumn<QString>("takenCopy");
        QTest::addColumn<QString>("storedGroup");
        QTest::addColumn<QString>("takenGroup");
        // Fields: enamn foretag fnamn regnr(hidden) extra.
        QTest::newRow("empty means all, kept empty") << "" << "11111" << "" << "" << "";
        QTest::newRow("a few") << "foretag\t" << "11100" << "enamn\tfnamn\tforetag\t" << "extra\tregnr\t"
                               << "extra\t";
        QTest::newRow("names ignore case") << "EXTRA\t" << "10101" << "enamn\tfnamn\textra\t" << "Foretag\t"
                                           << "foretag\t";
    }
    void fieldLists()
    {
        QFETCH(QString, storedCopy);
        QFETCH(QString, copyChecks);
        TdlgSettings dialog(context());
        auto& ui = UiOf(dialog);
        QFETCH(QString, storedGroup);
        dialog.showValues({ { QStringLiteral("cklCopyFields"), storedCopy }, { QStringLiteral("cklGroupFields"), storedGroup } });
        QCOMPARE(ListChecks(ui.cklCopyFields), copyChecks);
        // enamn, fnamn and the field the visit dialog hides cannot be changed.
        for (int i : { 0, 2, 3 })
            QVERIFY(!(ui.cklCopyFields->item(i)->flags() & Qt::ItemIsEnabled));
        QVERIFY(ui.cklCopyFields->item(1)->flags() & Qt::ItemIsEnabled);
        const GeneralSettingValues values = dialog.values();
        QTEST(values.value("cklCopyFields"), "takenCopy");
        QTEST(values.value("cklGroupFields"), "takenGroup");
    }

    void emptiedFormatIsTheDefault()
    {
        TdlgSettings dialog(context());
        auto& ui = UiOf(dialog);
        dialog.showValues({ { QStringLiteral("edMotField"), QStringLiteral("{enamn}") } });
        QCOMPARE(ui.edMotField->text(), QStringLiteral("{Efternamn}"));
        dialog.editFormat = [](QString& format, const QString&) {
            format = QStringLiteral("  ");
            return true;
        };
        ui.btMotField->click();
        QCOMPARE(dialog.values().value("edMotField"), QStringLiteral("{fnamn} {enamn} {comdep}"));
        QCOMPARE(ui.edMotField->text(), QStringLiteral("{Förnamn} {Efternamn} {Avdelning}"));
    }

    void identityFieldsStandardStoredEmpty()
    {
        TdlgSettings dialog(context());
        auto& ui = UiOf(dialog);
        dialog.showValues({ { QStringLiteral("edNewPers"), QString() }, { QStringLiteral("cbUniquePerson"), "0" } });
        QCOMPARE(ui.edNewPers->text(), QStringLiteral("Efternamn,Förnamn"));
        QVERIFY(!ui.btNewPers->isEnabled());
        ui.cbUniquePerson->setChecked(true);
        QVERIFY(ui.btNewPers->isEnabled());
        QString given;
        QString taken = QStringLiteral("unset");
        dialog.chooseIdentityFields = [&given](QString& fields, int&, const QString&) {
            given = fields;
            fields = QStringLiteral("fnamn\tenamn\t");
            return true;
        };
        dialog.identityFieldsChosen = [&taken](const QString& fields, int) { taken = fields; };
        ui.btNewPers->click();
        QCOMPARE(given, QStringLiteral("Enamn\tFnamn\t"));
        QCOMPARE(taken, QString());
    }

    void groupPageOnlyWithTheGroupColumn()
    {
        GeneralSettingsContext c = context();
        c.groupPage = false;
        TdlgSettings without(c);
        QVERIFY(!UiOf(without).pcSettings->isTabVisible(2));
        TdlgSettings with(context());
        auto& ui = UiOf(with);
        QVERIFY(ui.pcSettings->isTabVisible(2));
        QCOMPARE(ui.pcSettings->currentIndex(), 0);
        QCOMPARE(ui.pcSettings->tabText(1), QStringLiteral("Förval"));
    }

    void screenshots()
    {
        TdlgSettings dialog(context());
        dialog.showValues(ReadGeneralSettings());
        dialog.show();
        for (int i = 0; i < UiOf(dialog).pcSettings->count(); ++i) {
            UiOf(dialog).pcSettings->setCurrentIndex(i);
            QApplication::processEvents();
            QVERIFY(SaveShot(dialog.grab(), QStringLiteral("settings-%1.png").arg(i + 1)));
        }
        TdlgDelDate purge;
        purge.show();
        QApplication::processEvents();
        QVERIFY(SaveShot(purge.grab(), QStringLiteral("purge-date.png")));
    }

    // --- the purge -------------------------------------------------------------------------------

    void purgeDialog()
    {
        TdlgDelDate dialog;
        auto& ui = UiOf(dialog);
        QCOMPARE(dialog.answer(), QStringLiteral("010:2019-03-15"));
        ui.cbEarlier->setChecked(true);
        ui.cbActive->setChecked(true);
        ui.cbArchive->setChecked(false);
        QCOMPARE(dialog.answer(), QStringLiteral("101:2019-03-15"));
        Clock::setFixed(QDateTime(QDate(2024, 2, 29), QTime(9, 0)));
        TdlgDelDate leapDay;
        QCOMPARE(UiOf(leapDay).edDate->text(), QStringLiteral("2019-02-28"));
        ModalDriver cancel(QStringLiteral("dlgDelDate"), [](QDialog* d) { d->reject(); });
        QCOMPARE(AskPurgeDate(), QString());
        QVERIFY(cancel.ran());
    }

    void purgeAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("before");
        QTest::newRow("as the dialog leaves it") << "010:2019-03-15" << true << "010" << "2019-03-15";
        QTest::newRow("with a clock") << "111:2019-03-15 8:05" << true << "111" << "2019-03-15 08:05";
        QTest::newRow("slashes") << "001:2019/3/5" << true << "001" << "2019-03-05";
        QTest::newRow("no such day") << "010:2019-02-30" << false << "" << "";
        QTest::newRow("quote in the date") << "010:2019-03-15' OR '1'='1" << false << "" << "";
        QTest::newRow("no date") << "010:" << false << "" << "";
        QTest::newRow("no flags") << "2019-03-15" << false << "" << "";
        QTest::newRow("clock 25:00") << "010:2019-03-15 25:00" << false << "" << "";
    }
    void purgeAnswers()
    {
        QFETCH(QString, answer);
        PurgeChoice choice;
        QString error;
        QTEST(ParsePurgeAnswer(answer, &choice, &error), "ok");
        QFETCH(bool, ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            return;
        }
        const QString flags = QString(choice.earlier ? '1' : '0') + (choice.archive ? '1' : '0') + (choice.active ? '1' : '0');
        QTEST(flags, "flags");
        QTEST(choice.before, "before");
    }

    void purgeCommand_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("left");
        const QStringList all { "000090", "000091", "000092", "000093", "000094", "000095", "000096" };
        for (DbHarness::Engine engine : DbHarness::engines()) {
            const QString e = DbHarness::engineName(engine);
            QTest::newRow(qPrintable(e + ": earlier visits alone"))
                << engine << "100:2020-01-01" << 2 << QStringList { "000090", "000091", "000092", "000093", "000096" };
            QTest::newRow(qPrintable(e + ": archive and its persons"))
                << engine << "010:2020-01-01" << 2 << QStringList { "000090", "000091", "000092", "000094", "000095" };
            QTest::newRow(qPrintable(e + ": every table"))
                << engine << "111:2020-01-01" << 5 << QStringList { "000091", "000092" };
            QTest::newRow(qPrintable(e + ": a later clock on the day")) << engine << "100:2018-06-01 10:30" << 1
                                                                         << QStringList(all).mid(0, 5) + QStringList { "000096" };
            QTest::newRow(qPrintable(e + ": a date that is none")) << engine << "111:2020-01-01' OR '1'='1" << 0 << all;
        }
    }
    void purgeCommand()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, answer);
        QFETCH(int, deleted);
        QFETCH(QStringList, left);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = t.db();
        QVERIFY(insertVisit(db, "Besokare", visit("000090", "000090", "3", "", "2019-01-01 10:00", "2019-01-01 11:00")));
        QVERIFY(insertVisit(db, "Besokare", visit("000091", "000091", "3", "", "2024-05-01 10:00", "2024-05-01 11:00")));
        QVERIFY(insertVisit(db, "Besokare", visit("000092", "000092", "2", "", "2019-01-01 10:00")));
        QVERIFY(insertVisit(db, "BesArc", visit("000093", "000093", "3", "", "2018-01-01 10:00", "2018-01-01 11:00")));
        // Earlier visits: one of a person still current, one of nobody else's, one of the archived person.
        QVERIFY(insertVisit(db, "BesOld", visit("000094", "000091", "3", "", "2018-06-01 10:00", "2018-06-01 11:00")));
        QVERIFY(insertVisit(db, "BesOld", visit("000095", "000099", "3", "", "2017-06-01 10:00", "2017-06-01 11:00")));
        QVERIFY(insertVisit(db, "BesOld", visit("000096", "000093", "3", "", "2021-06-01 10:00", "2021-06-01 11:00")));

        purgeAnswer = answer;
        SetPurgeDateAsker(scriptedPurgeAnswer);
        scopes_->prompter.setNextAnswer(IDYES);
        QCOMPARE(PurgeVisitsCommand(), deleted);
        QStringList ids;
        for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT ID FROM %1").arg(QLatin1String(table))));
            while (q.next())
                ids << q.value(0).toString();
        }
        ids.sort();
        QCOMPARE(ids, left);
        const QList<PromptQuestion>& asked = scopes_->prompter.asked();
        QCOMPARE(asked.size(), 1);
        if (deleted > 0)
            QCOMPARE(asked.first().text, QStringLiteral("Ta bort %1 besök?").arg(deleted));
        else
            QVERIFY(asked.first().text.contains(QStringLiteral("inget giltigt datum")));
    }

    // The value lists of the replace dialog: distinct values of a real column
    // of the chosen table; a name that is no column is never sent.
    void valueLookup_data() { DbHarness::addEngineRows(); }
    void valueLookup()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVariantMap a = visit("000070", "000070", "3");
        a.insert("ENAMN", "Berg");
        QVariantMap b = visit("000071", "000071", "3");
        b.insert("ENAMN", "Alm");
        QVariantMap c = visit("000072", "000072", "3");
        c.insert("ENAMN", "Berg");
        for (const QVariantMap& row : { a, b, c })
            QVERIFY(insertVisit(t.db(), "Besokare", row));
        QSqlQuery q(t.db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN) VALUES ('9', 'Ek')")));
        ValueReplaceMemory::reset();
        QCOMPARE(FieldValueLookup(QStringLiteral("enamn")), QStringLiteral("Alm\nBerg"));
        QCOMPARE(FieldValueLookup(QStringLiteral("enamn] FROM Mottag --")), QString());
        ValueReplaceMemory::setTableChoice(QStringLiteral("mottag"));
        QCOMPARE(FieldValueLookup(QStringLiteral("ENAMN")), QStringLiteral("Ek"));
        ValueReplaceMemory::reset();
    }

    void purgeCommandNothingToDelete_data() { DbHarness::addEngineRows(); }
    void purgeCommandNothingToDelete()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(insertVisit(t.db(), "BesOld", visit("000097", "000097", "3", "", "2024-01-01 10:00", "2024-01-01 11:00")));
        purgeAnswer = QStringLiteral("111:2019-03-15");
        SetPurgeDateAsker(scriptedPurgeAnswer);
        QCOMPARE(PurgeVisitsCommand(), 0);
        QCOMPARE(scopes_->prompter.asked().value(0).text, QStringLiteral("Inga besök att ta bort"));
        // Answered No: the count is asked about, nothing deleted.
        purgeAnswer = QStringLiteral("100:2025-01-01");
        scopes_->prompter.clear();
        scopes_->prompter.setNextAnswer(IDNO);
        QCOMPARE(PurgeVisitsCommand(), 0);
        QCOMPARE(scopes_->prompter.asked().value(0).text, QStringLiteral("Ta bort 1 besök?"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM BesOld")), 1);
    }
};

QTEST_MAIN(TestSettingsDialogs)
#include "test_settingsdialogs.moc"
