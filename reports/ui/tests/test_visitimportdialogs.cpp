// The visit import's two dialogs and the other edition's import dialog, on
// a real visitor database and files written here: what loading a file does
// to the templates, the recipient panel and its question, the run's labels,
// emptying the visit tables, the folder test of the edition dialog; each
// dialog grabbed to a picture.
#include "reports/ui/tervalondialog.h"
#include "reports/ui/visitimportdialogs.h"
#include "reports/visitimport.h"

#include "dbasewriter.h"
#include "testfiles.h"
#include "upkeepfixture.h"

#include "data/dbmodule.h"
#include "foundation/codec.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

ZZ_DIALOG_TESTING(TdlgImportVisitsSettings)
ZZ_DIALOG_TESTING(TdlgImportVisitsSimple)

struct TdlgImportTervalon::Testing {
    using Item = TdlgImportTervalon::Item;
    // The box of what is taken over and the count found beside it.
    static QCheckBox* choice(const TdlgImportTervalon& dialog, Item item) { return dialog.choices_.at(item); }
    static QLabel* count(const TdlgImportTervalon& dialog, Item item) { return dialog.counts_.at(item); }
    static QPushButton* ok(const TdlgImportTervalon& dialog) { return dialog.btOK; }
};

using namespace DbModuleTest;
using namespace UpkeepTest;

using namespace TestFiles;

namespace {

// Pictures of the dialogs for looking at, into the folder ZZ_SHOTS names.
void shoot(QWidget* w, const char* name)
{
    const QString folder = qEnvironmentVariable("ZZ_SHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    w->show();
    QApplication::processEvents();
    w->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

QString templateOf(QTreeWidget* list, const QString& column)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(3).compare(column, Qt::CaseInsensitive) == 0)
            return list->topLevelItem(i)->text(2);
    }
    return QStringLiteral("<no row>");
}

} // namespace

class TestVisitImportDialogs : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<QTemporaryDir> root_;
    ModuleDatabase db_;

    QString csv() const { return root_->filePath(QStringLiteral("bokningar.csv")); }

private slots:
    void initTestCase() { prompt_ = std::make_unique<Prompt::Scope>(&prompter_); }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        ResetSettingsState();
        SetSettingsFileName(root_->filePath(QStringLiteral("zozuror.ini")));
        SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
        VisitImportSettings() = VisitImportValues();
        prompter_.clear();
        QString why;
        QVERIFY2(db_.open(DbHarness::Engine::Sqlite, &why), qPrintable(why));
        QVERIFY(put(csv(), Cp1252::encode(QStringLiteral("ENAMN;Förnamn;Datum\r\nBerg;Anna;2030-05-10\r\n"
                                                          "Lund;Bo;2030-05-11\r\nEk;Cia;2030-05-12\r\n"))));
    }
    void cleanup()
    {
        FreeVisitImport();
        CloseDatabase();
        DbSource.clear();
        ResetSettingsState();
        SetSettingsFileName(QString());
    }

    // Loading a file: a saved template over a column the file lacks is
    // dropped, the others stay; the delimiter chosen reloads the file;
    // "Autofyll" fills the rows named like a column and keeps what a row
    // holds; OK saves the file, the options and the templates.
    void settingsDialog()
    {
        VisitImportValues& s = VisitImportSettings();
        s.file = csv();
        s.parameters = QStringLiteral("FieldNamesIncluded=1\tDelimiter=Tab\t");
        s.definitions = QStringLiteral("FNAMN={Förnamn}\tGILTFROM={Datum}\tEXTRA={Telefon}\t");
        TdlgImportVisitsSettings dialog;
        auto* list = UiOf(dialog).lvDataField;
        auto* delimiter = UiOf(dialog).cbDelimiter;
        auto* ok = UiOf(dialog).btOK;
        QVERIFY(list && delimiter && ok);
        // Read with TAB the file is one column: none of the templates fit.
        QCOMPARE(dialog.source().fieldCount(), 1);
        QCOMPARE(dialog.definitions(), QString());
        QVERIFY(!ok->isEnabled());
        delimiter->setCurrentIndex(1); // {Semi}
        QCOMPARE(dialog.source().fieldNames(), (QStringList { "ENAMN", "Förnamn", "Datum" }));
        QCOMPARE(UiOf(dialog).lvDataInfo->text(), QStringLiteral("3 poster"));
        QCOMPARE(templateOf(list, QStringLiteral("FNAMN")), QStringLiteral("{Förnamn}"));
        QCOMPARE(templateOf(list, QStringLiteral("GILTFROM")), QStringLiteral("{Datum}"));
        QCOMPARE(templateOf(list, QStringLiteral("EXTRA")), QString());
        QVERIFY(ok->isEnabled());
        dialog.setRowTemplate(dialog.rowOfColumn(QStringLiteral("GILTFROM")), QStringLiteral("{Datum} 08:00"));
        dialog.autofill();
        QCOMPARE(templateOf(list, QStringLiteral("ENAMN")), QStringLiteral("{ENAMN}"));
        QCOMPARE(templateOf(list, QStringLiteral("GILTFROM")), QStringLiteral("{Datum} 08:00"));
        QCOMPARE(templateOf(list, QStringLiteral("ID_MOTTAG")), QString());
        dialog.resize(760, 640);
        shoot(&dialog, "visit-import-settings");
        dialog.accept();
        QCOMPARE(s.file, csv());
        QCOMPARE(s.parameters, QStringLiteral("FieldNamesIncluded=1\tDelimiter=(;)\t"));
        QVERIFY(s.definitions.contains(QLatin1String("GILTFROM={Datum} 08:00\t")));
        QVERIFY(s.definitions.contains(QLatin1String("ENAMN={ENAMN}\t")));
        ResetSettingsState();
        SetSettingsFileName(root_->filePath(QStringLiteral("zozuror.ini")));
        const VisitImportValues saved = s;
        LoadVisitImportSettings();
        QCOMPARE(s.parameters, saved.parameters);
        QCOMPARE(s.definitions, saved.definitions);
    }

    // "Ta bort befintliga besök": No leaves the three tables, Yes empties
    // them all and refreshes the list.
    void emptyingTheVisitTables()
    {
        for (const char* table : { "Besokare", "BesOld", "BesArc" })
            QVERIFY(db_.insert(QLatin1String(table), row({ { "ID", "000001" }, { "ENAMN", "Kvar" } })));
        TdlgImportVisitsSettings dialog;
        int refreshed = 0;
        dialog.setRefreshVisitList([&refreshed] { ++refreshed; });
        prompter_.setNextAnswers({ IDNO, IDYES });
        dialog.deleteExistingVisits();
        QCOMPARE(db_.count(QStringLiteral("Besokare")) + db_.count(QStringLiteral("BesOld")) + db_.count(QStringLiteral("BesArc")), 3);
        dialog.deleteExistingVisits();
        QCOMPARE(db_.count(QStringLiteral("Besokare")) + db_.count(QStringLiteral("BesOld")) + db_.count(QStringLiteral("BesArc")), 0);
        QCOMPARE(refreshed, 1);
        QCOMPARE(prompter_.asked().first().text,
                 QStringLiteral("Alla befintliga besök kommer att tas bort, är du säker på att du vill fortsätta?"));
    }

    // The run dialog: the recipient panel only when the templates name no
    // recipient (the dialog shorter without it); OK without a recipient asks,
    // and No keeps the dialog; the labels of an open source.
    void runDialog()
    {
        VisitImportValues& s = VisitImportSettings();
        s.file = csv();
        s.parameters = QStringLiteral("FieldNamesIncluded=1\tDelimiter=(;)\t");
        s.definitions = QStringLiteral("ENAMN={ENAMN}\tFNAMN={Förnamn}\t");
        s.grouped = true;
        QTimer::singleShot(0, [this] {
            auto* d = VisitImportRunDialog();
            QVERIFY(d);
            QVERIFY(d->recipientPanelShown());
            QCOMPARE(UiOf(d).laCount->text(), QStringLiteral("3"));
            QVERIFY(UiOf(d).ckGrouped->isChecked());
            shoot(d, "visit-import-run");
            prompter_.setNextAnswers({ IDNO, IDYES });
            UiOf(d).btOK->setFocus();
            d->accept();
            QVERIFY(d->isVisible()); // No: still open
            d->accept();
        });
        QVERIFY(RunVisitImport(false));
        QCOMPARE(prompter_.asked().size(), 2);
        QCOMPARE(prompter_.asked().first().text,
                 QStringLiteral("Ingen mottagare har angivits, är du säker på att du vill fortsätta?"));
        QVERIFY(VisitImportSource());
        QCOMPARE(VisitImportSource()->rowCount(), 3);
        FreeVisitImport();
        QVERIFY(!VisitImportSource());

        // With "id_mottag" in the templates the panel is gone and nothing is asked.
        s.definitions += QStringLiteral("ID_MOTTAG={ENAMN}\t");
        prompter_.clear();
        QTimer::singleShot(0, [] {
            auto* d = VisitImportRunDialog();
            QVERIFY(!d->recipientPanelShown());
            d->accept();
        });
        QVERIFY(RunVisitImport(false));
        QVERIFY(prompter_.asked().isEmpty());

        // A file that is gone: the labels show "-" and OK is disabled.
        QVERIFY(QFile::remove(csv()));
        QTimer::singleShot(0, [] {
            auto* d = VisitImportRunDialog();
            QCOMPARE(UiOf(d).laCount->text(), QStringLiteral("-"));
            QVERIFY(!UiOf(d).btOK->isEnabled());
            shoot(d, "visit-import-run-no-file");
            d->reject();
        });
        QVERIFY(!RunVisitImport(false));
    }

    // Without saved templates the run opens the settings first; cancelling
    // them ends the run.
    void runWithoutTemplatesAsksForThem()
    {
        VisitImportSettings().file = csv();
        bool settingsShown = false;
        QTimer::singleShot(0, [&settingsShown] {
            auto* d = qobject_cast<TdlgImportVisitsSettings*>(QApplication::activeModalWidget());
            settingsShown = d != nullptr;
            if (d)
                d->reject();
        });
        QString error;
        QVERIFY(!RunVisitImport(false, &error));
        QVERIFY(settingsShown);
        QVERIFY(!VisitImportRunDialog());
    }

    // The edition dialog: nothing can be chosen until the folder holds the
    // edition's program; then the counts show beside the choices.
    void editionDialog()
    {
        const QString install = root_->filePath(QStringLiteral("Tervalon"));
        using namespace DbaseWriter;
        QVERIFY(put(install + QStringLiteral("/VilmaroVisitorTervalon.ini"), "[S\xf6kv\xe4g]\r\nDatabas=db\\\r\n"));
        QVERIFY(QDir().mkpath(install + QStringLiteral("/db")));
        QVERIFY(write(install + QStringLiteral("/db/Besokare.dbf"), { { "ENAMN", 'C', 20 } },
                      { { { "Berg" } }, { { "Lund" } } }));
        QVERIFY(put(install + QStringLiteral("/db/arenden.txt"), "M\xf6te\tm.vmb\r\nLeverans\t\r\nIntervju\t\r\n"));
        using Edition = TdlgImportTervalon::Testing;
        using Item = Edition::Item;
        TdlgImportTervalon dialog;
        auto* ok = Edition::ok(dialog);
        dialog.folderEdit()->setText(install);
        QVERIFY(!ok->isEnabled());
        QVERIFY(!Edition::choice(dialog, Item::Besokare)->isEnabled());
        QVERIFY(put(install + QStringLiteral("/VilmaroVisitorTervalon.exe"), "MZ"));
        dialog.folderEdit()->setText(install + QLatin1Char('/'));
        QVERIFY(ok->isEnabled());
        QCOMPARE(Edition::count(dialog, Item::Besokare)->text(), QStringLiteral("2"));
        QCOMPARE(Edition::count(dialog, Item::Errands)->text(), QStringLiteral("3"));
        QCOMPARE(Edition::count(dialog, Item::Mottag)->text(), QStringLiteral("0"));
        Edition::choice(dialog, Item::Images)->setChecked(false);
        QVERIFY(!dialog.choices().images);
        QVERIFY(dialog.choices().besokare);
        shoot(&dialog, "tervalon-import");
    }

    // The translation addresses the edition dialog's boxes and counts by
    // their component names, so the names stay as they are.
    void editionDialogKeepsComponentNames()
    {
        using Edition = TdlgImportTervalon::Testing;
        using Item = Edition::Item;
        TdlgImportTervalon dialog;
        const std::tuple<Item, const char*, const char*> items[]
            = { { Item::Besokare, "ckBesokare", "laBes" }, { Item::BesOld, "ckBesOld", "laTid" },
                  { Item::Archive, "ckArchive", "laArk" }, { Item::Mottag, "ckMottag", "laMot" },
                  { Item::Errands, "ckArende", "laAre" }, { Item::Layouts, "ckLayout", "laLay" },
                  { Item::Reports, "ckRapport", "laRap" }, { Item::Statistics, "ckStatistik", "laSta" },
                  { Item::Images, "ckImages", "laBil" }, { Item::Properties, "ckProperties", "laProp" } };
        for (const auto& [item, box, count] : items) {
            QCOMPARE(Edition::choice(dialog, item)->objectName(), QLatin1String(box));
            QCOMPARE(Edition::count(dialog, item)->objectName(), QLatin1String(count));
        }
        QCOMPARE(Edition::ok(dialog)->objectName(), QStringLiteral("btOK"));
    }
};

QTEST_MAIN(TestVisitImportDialogs)
#include "test_visitimportdialogs.moc"
