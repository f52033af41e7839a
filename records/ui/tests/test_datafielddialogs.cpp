// The data-field editor: its rows, the field dialog, and what OK changes in
// the database (on SQLite and MariaDB) and hands back.
#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTreeWidget>

#include "data/dataset.h"
#include "dbharness.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "records/ui/datafielddialogs.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgEditDataFields)
ZZ_DIALOG_TESTING(TdlgEditDataField)

namespace {

// Only the name is filled in; the other members keep their defaults, so NextExtraFieldName is
// tested on names alone.
DataFieldRow named(const QString& name)
{
    DataFieldRow row;
    row.name = name;
    return row;
}

// The order matters, because the tests address rows by index. With visitOptions() the tree shows
// Efternamn at 0, the separator at 1, Extra at 2 and Mobil at 3. Extra2 is the one hidden field,
// and its label differs from its name, so a mix-up of name and caption would show.
QList<DatasetField> visitFields()
{
    auto text = [](const QString& name, const QString& label, int size, bool visible) {
        DatasetField f;
        f.name = name;
        f.displayLabel = label;
        f.size = size;
        f.visible = visible;
        f.origin = QStringLiteral("Besokare");
        return f;
    };
    DatasetField id;
    id.name = QStringLiteral("ID");
    id.type = FieldType::Integer;
    id.origin = QStringLiteral("Besokare");
    return { id, text("Enamn", "Efternamn", 40, true), text("Extra", "Extra", 30, true),
             text("Extra2", "Mobil", 30, false), text("Tidstamp", "Tidstamp", 20, true) };
}

// Enamn is built in and lands above the "-" row; ID and Tidstamp are system fields, listed once
// cbShowSystem is checked. The names are separated by a tab in one list and by a semicolon in the
// other.
DataFieldEditorOptions visitOptions()
{
    DataFieldEditorOptions o;
    o.builtInFields = QStringLiteral("Enamn\t");
    o.systemFields = QStringLiteral("ID;Tidstamp");
    o.defaultTable = QStringLiteral("Besokare");
    o.showNew = o.showArrangement = o.systemFieldsEnabled = true;
    return o;
}

struct Call {
    QString table, column;
    int size;
    ColumnChange change;
};

// Reads column 0 from top to bottom, so the separator counts as a row and appears in the result as
// "-".
QStringList captionsOf(const QTreeWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}

} // namespace

// QTest runs each private slot as a test and calls the slot with the same name plus _data first to
// get its rows. Every test builds its own Dataset and dialog, so no state passes from one to the
// next.
class TestDataFieldDialogs : public QObject {
    Q_OBJECT

private slots:
    void nextExtraName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        // A bare "Extra" does not take a number: together with Extra2 the next name is Extra3,
        // while a list with no extra field starts at Extra1.
        QTest::newRow("Extra and Extra2") << QStringList { "Extra", "Extra2" } << "Extra3";
        QTest::newRow("none") << QStringList { "Enamn" } << "Extra1";
        // The highest number wins whatever the case, so EXTRA7 gives Extra8 and the gaps below 7
        // stay unfilled. Extrax and Extra2b do not disturb the count.
        QTest::newRow("case and gaps") << QStringList { "EXTRA7", "extra3", "Extrax", "Extra2b" } << "Extra8";
    }
    void nextExtraName()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QList<DataFieldRow> rows;
        for (const QString& n : names)
            rows << named(n);
        QCOMPARE(NextExtraFieldName(rows), expected);
    }

    void fieldDialog_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("sizeEnabled");
        // Mode 1 is a new field and mode 0 a change to an existing one. With no FieldSize in the
        // record the new field starts at 50, and with no FieldDisplayLabel the caption falls back
        // to the field name.
        QTest::newRow("new") << "FieldName=Extra3\t" << 1 << "Nytt datafält Extra3" << "Extra3" << 50 << true;
        QTest::newRow("text") << "FieldName=Extra\tFieldDisplayLabel=Kort\tFieldSize=30\t" << 0
                              << "Ändra datafält Extra" << "Kort" << 30 << true;
        // A stored size of 0 marks a field without a settable length, so the size box is disabled
        // and stays at 0.
        QTest::newRow("memo") << "FieldName=Notis\tFieldSize=0\t" << 0 << "Ändra datafält Notis" << "Notis" << 0
                              << false;
    }
    void fieldDialog()
    {
        QFETCH(QString, record);
        QFETCH(int, mode);
        TdlgEditDataField dialog(record, mode);
        auto& ui = UiOf(dialog);
        QTEST(dialog.windowTitle(), "title");
        QTEST(ui.edCaption->text(), "caption");
        QTEST(ui.seSize->value(), "size");
        QTEST(ui.seSize->isEnabled(), "sizeEnabled");
        QCOMPARE(ui.seSize->minimum(), -1);
        QCOMPARE(ui.seSize->maximum(), 255);
        // Typing in the caption box must show in record() without OK being pressed, and must leave
        // FieldName alone, since that names the column.
        ui.edCaption->setText(QStringLiteral("Ny"));
        QCOMPARE(GetRecordValue("FieldDisplayLabel", dialog.record()), QStringLiteral("Ny"));
        QCOMPARE(GetRecordValue("FieldName", dialog.record()), GetRecordValue("FieldName", record));
    }

    void rowOrder()
    {
        Dataset dataset;
        dataset.openInMemory(visitFields());
        // The empty alterer is enough here, because this test never presses OK.
        TdlgEditDataFields dialog(dataset, visitOptions(), {});
        auto& ui = UiOf(dialog);
        QCOMPARE(captionsOf(ui.lvFields), (QStringList { "Efternamn", "-", "Extra", "Mobil" }));
        QCOMPARE(ui.lvFields->topLevelItem(3)->checkState(0), Qt::Unchecked);
        ui.cbShowSystem->setChecked(true);
        QCOMPARE(captionsOf(ui.lvFields), (QStringList { "Efternamn", "-", "Extra", "Mobil", "ID", "Tidstamp" }));
        // "Nytt" goes above the system fields.
        QString proposed;
        // Stands in for the modal field dialog: it gets the proposed record by reference, edits it
        // in place and returns true as if OK had been pressed. Without this hook newField() would
        // have no scripted answer.
        dialog.editField = [&](QString& record, int mode) {
            proposed = GetRecordValue("FieldName", record) + QString::number(mode);
            record = SetRecordValue("FieldSize", "20", record);
            return true;
        };
        dialog.newField();
        // The proposed name and the mode run together: "Extra3" followed by mode 1 gives
        // "Extra31".
        QCOMPARE(proposed, QStringLiteral("Extra31"));
        QCOMPARE(captionsOf(ui.lvFields),
                 (QStringList { "Efternamn", "-", "Extra", "Mobil", "Extra3", "ID", "Tidstamp" }));
        QCOMPARE(ui.lvFields->topLevelItem(4)->text(3), QStringLiteral("20"));
        // Row 5 is ID, pushed down one step by the new Extra3 at row 4. System fields are shown
        // but cannot be selected.
        QVERIFY(!(ui.lvFields->topLevelItem(5)->flags() & Qt::ItemIsSelectable));
        // The variable's value is used as the directory for the picture; when it is not set,
        // nothing is written.
        if (qEnvironmentVariableIsSet("ZZ_SCREENSHOTS"))
            dialog.grab().save(qEnvironmentVariable("ZZ_SCREENSHOTS") + QStringLiteral("/datafields.png"));
        ui.cbShowSystem->setChecked(false);
        // Five rows remain: Efternamn, the separator, Extra, Mobil and Extra3. Hiding the system
        // fields must not lose a row that has been added but not yet saved.
        QCOMPARE(ui.lvFields->topLevelItemCount(), 5);
    }

    // What OK hands back for edits of an existing row, with the alterer
    // recording what it is asked to do.
    void okOutputs_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("uncheck");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<bool>("blue");
        QTest::newRow("caption only") << "Telefon" << 30 << false << "" << "Extra=Telefon\t" << "" << true;
        // Extra starts with caption "Extra" and size 30, so an edit that ends on the same values
        // counts as no change: no output and no blue.
        QTest::newRow("changed back") << "Extra" << 30 << false << "" << "" << "" << false;
        QTest::newRow("resized") << "Extra" << 60 << false << "Besokare/Extra/60/resize" << "" << "" << true;
        // Size -1 differs from the stored 30, so the row turns blue, yet the alterer is not called
        // and the column keeps its length.
        QTest::newRow("size -1") << "Extra" << -1 << false << "" << "" << "" << true;
        // Expects no blue because the colour is checked before the box is cleared; the caption and
        // size written by the edit equal the old ones.
        QTest::newRow("hidden") << "Extra" << 30 << true << "" << "" << "Extra=0\t" << false;
    }
    void okOutputs()
    {
        QFETCH(QString, caption);
        QFETCH(int, size);
        QFETCH(bool, uncheck);
        Dataset dataset;
        dataset.openInMemory(visitFields());
        QStringList calls;
        // Writes each request down as table/column/size/operation and reports success, so a resize
        // to 60 reads "Besokare/Extra/60/resize".
        TdlgEditDataFields dialog(dataset, visitOptions(),
                                  [&](const QString& table, const QString& column, int s, ColumnChange c, QString*) {
                                      calls << QStringLiteral("%1/%2/%3/%4").arg(table, column).arg(s).arg(
                                          c == ColumnChange::Add ? "add" : "resize");
                                      return true;
                                  });
        auto& ui = UiOf(dialog);
        dialog.editField = [&](QString& record, int) {
            record = SetRecordValue("FieldDisplayLabel", caption, record);
            record = SetRecordValue("FieldSize", QString::number(size), record);
            return true;
        };
        // Row 2 is Extra, as the separator takes row 1. The row must be current before
        // changeField(), which works on the current row.
        ui.lvFields->setCurrentItem(ui.lvFields->topLevelItem(2));
        QVERIFY(ui.btnChange->isEnabled());
        dialog.changeField();
        QTEST(ui.lvFields->topLevelItem(2)->foreground(0).color() == Qt::blue, "blue");
        if (uncheck)
            ui.lvFields->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        ui.btnOk->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QTEST(calls.join(QLatin1Char(',')), "calls");
        QTEST(dialog.outputs().captions, "captions");
        QTEST(dialog.outputs().visibility, "visibility");
        // columnsChanged must follow real column work: caption and visibility edits alone leave it
        // false.
        QCOMPARE(dialog.outputs().columnsChanged, !calls.isEmpty());
    }

    // A new column that could not be made leaves no caption or visibility;
    // Avbryt changes nothing at all.
    void neverCreatedColumnLeavesNothing()
    {
        Dataset dataset;
        dataset.openInMemory(visitFields());
        // The scope sends prompts to the scripted prompter while it lives, so the error on OK is
        // counted instead of stopping the test in a message box.
        ScriptedPrompter prompter;
        Prompt::Scope scope(&prompter);
        int calls = 0;
        // Fails like a database that refuses the column: it sets the error text and returns false.
        // The counter is shared by both dialogs below.
        auto failing = [&](const QString&, const QString&, int, ColumnChange, QString* error) {
            ++calls;
            *error = QStringLiteral("Kunde inte ändra fältet Extra3");
            return false;
        };
        auto named = [](QString& record, int) {
            record = SetRecordValue("FieldDisplayLabel", "Bil", record);
            record = SetRecordValue("FieldSize", "20", record);
            return true;
        };
        {
            // The cancelled dialog runs first, in its own block. Its row is added but the alterer
            // is not reached, so calls is still 0 and the single call counted later belongs to the
            // second dialog.
            TdlgEditDataFields dialog(dataset, visitOptions(), failing);
            dialog.editField = named;
            dialog.newField();
            dialog.reject();
            QCOMPARE(calls, 0);
            QCOMPARE(dialog.outputs().captions, QString());
        }
        TdlgEditDataFields dialog(dataset, visitOptions(), failing);
        dialog.editField = named;
        dialog.newField();
        UiOf(dialog).btnOk->click();
        QCOMPARE(calls, 1);
        QCOMPARE(prompter.asked().size(), 1);
        // The caption "Bil" was entered for Extra3, but that column does not exist after the
        // failure, so handing back its caption would leave a setting for a missing field.
        QCOMPARE(dialog.outputs().captions, QString());
        QCOMPARE(dialog.outputs().visibility, QString());
        QCOMPARE(dialog.outputs().added, QString());
        QVERIFY(!dialog.outputs().columnsChanged);
    }

    // "Nytt" with size 20 through to the three visit tables, rows kept.
    void newColumnInDatabase_data() { DbHarness::addEngineRows(); }
    void newColumnInDatabase()
    {
        ZZ_OPEN_TEST_DB(t);
        QStringList statements;
        // Every table gets one row before the change, so the check at the end can tell an added
        // column from a table that was rebuilt and lost its data.
        for (const QString& table : VisitColumnTables())
            statements << QStringLiteral("CREATE TABLE %1 (ID integer primary key, Enamn NVARCHAR(40), Extra NVARCHAR(30))")
                              .arg(table)
                       << QStringLiteral("INSERT INTO %1 (ID, Enamn, Extra) VALUES (1, 'Berg', 'x')").arg(table);
        QString error;
        QVERIFY2(t.exec(statements, &error), qPrintable(error));
        Dataset dataset;
        QVERIFY(dataset.open(t.db(), SqlStatement(QStringLiteral("SELECT * FROM Besokare"))));
        DataFieldEditorOptions options = visitOptions();
        // These tables have no Tidstamp column, so the system list is cut down to ID.
        options.systemFields = QStringLiteral("ID");
        TdlgEditDataFields dialog(dataset, options, DatabaseDataFieldAlterer(t.db()));
        dialog.editField = [](QString& record, int) {
            record = SetRecordValue("FieldSize", "20", record);
            record = SetRecordValue("FieldDisplayLabel", "Bil", record);
            return true;
        };
        dialog.newField();
        UiOf(dialog).btnOk->click();
        // Extra is the only extra field here and carries no number, so the new one becomes Extra1.
        QCOMPARE(dialog.outputs().added, QStringLiteral("Extra1\t"));
        QCOMPARE(dialog.outputs().captions, QStringLiteral("Extra1=Bil\t"));
        for (const QString& table : VisitColumnTables()) {
            // The dataset reads Besokare alone, but the column must be made with size 20 in each
            // visit table.
            QCOMPARE(DeclaredColumnSize(t.db(), table, "Extra1"), 20);
            QSqlQuery q(t.db());
            QVERIFY(q.exec(QStringLiteral("SELECT Enamn, Extra FROM %1").arg(table)) && q.next());
            QCOMPARE(q.value(0).toString() + q.value(1).toString(), QStringLiteral("Bergx"));
        }
    }

    void arrangementOrder()
    {
        Dataset dataset;
        dataset.openInMemory(visitFields());
        DataFieldEditorOptions options = visitOptions();
        // Gone matches no field and is dropped. Extra is missing from the saved order and is
        // therefore offered last, after Extra2 and Enamn; the system fields are not offered.
        options.fieldOrder = QStringLiteral("Extra2\tEnamn\tGone\t");
        TdlgEditDataFields dialog(dataset, options, {});
        QString offered;
        dialog.arrangeFields = [&](int&, QString& list) {
            offered = list;
            // Returns a list without Enamn. The output must follow this list as it is, with
            // captions stripped and no tab at the end: "Extra\tExtra2".
            list = QStringLiteral("Extra=Extra\tExtra2=Mobil\t");
            return true;
        };
        dialog.arrange();
        QCOMPARE(offered, QStringLiteral("Extra2=Mobil\tEnamn=Efternamn\tExtra=Extra\t"));
        UiOf(dialog).btnOk->click();
        QCOMPARE(dialog.outputs().fieldOrder, QStringLiteral("Extra\tExtra2"));
    }
};

// The test class is defined in a .cpp file, so its moc output has to be included after it; QTest
// finds the slots through that metadata.
QTEST_MAIN(TestDataFieldDialogs)
#include "test_datafielddialogs.moc"
