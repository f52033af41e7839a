// The global replace's table chooser and "Ersätt värde" dialog, and the
// value dialog as the event-export rule editor uses it.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <functional>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "listtexts.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/placeholderedits.h"
#include "records/ui/valuereplacedialog.h"

ZZ_DIALOG_TESTING(TdlgChangeValue)
ZZ_DIALOG_TESTING(TdlgChangeValWhat)

namespace {

const QString fields = QStringLiteral("fnamn=Förnamn\tenamn=Efternamn\t");

std::function<int(QDialog*)> onExec;
int scriptedExec(QDialog* dialog) { return onExec(dialog); }
bool shift = false;
bool scriptedShift() { return shift; }

QString dialogCaption, dialogName, dialogFormat, dialogResult;
bool dialogRan = false;
QString scriptedFieldDialog(const QString& caption, const QString& name, const QString& format, QString&)
{
    dialogRan = true;
    dialogCaption = caption;
    dialogName = name;
    dialogFormat = format;
    return dialogResult;
}

} // namespace

class TestValueReplace : public QObject {
    Q_OBJECT

private slots:
    void okEnabled_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("equal") << "Berg" << "Berg" << false;
        QTest::newRow("both empty") << "" << "" << false;
        QTest::newRow("case differs") << "berg" << "Berg" << true;
        QTest::newRow("to empty") << "Berg" << "" << true;
        QTest::newRow("all values") << "%" << "x" << true;
    }
    void okEnabled()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TdlgChangeValue dialog(fields, true);
        dialog.setState(QStringLiteral("ENAMN"), from, to, false, true, false);
        QCOMPARE(UiOf(dialog).cbFields->currentText(), QStringLiteral("Efternamn"));
        QTEST(UiOf(dialog).btnOk->isEnabled(), "enabled");
    }

    void partialOnlyWithoutWholeValue()
    {
        TdlgChangeValue dialog(fields, true);
        auto& ui = UiOf(dialog);
        dialog.setState(QString(), "a", "b", false, true, true);
        QVERIFY(!ui.cbPartial->isEnabled());
        ui.cbWhole->setChecked(false);
        QVERIFY(ui.cbPartial->isEnabled());
        TdlgChangeValue withoutPartial(fields, false);
        QVERIFY(UiOf(withoutPartial).cbPartial->isHidden());
    }

    void captionsBackToNames()
    {
        TdlgChangeValue dialog(fields, true);
        dialog.setState(QStringLiteral("fnamn"), "%", QStringLiteral("{Förnamn} {Efternamn:3}"), false, true, false);
        QCOMPARE(dialog.column(), QStringLiteral("fnamn"));
        QCOMPARE(dialog.toText(), QStringLiteral("{fnamn} {enamn:3}"));
        TdlgChangeValue plain(QStringLiteral("fnamn\tenamn\t"), true);
        plain.setState(QString(), "%", QStringLiteral("{Förnamn}"), false, true, false);
        QCOMPARE(plain.toText(), QStringLiteral("{Förnamn}"));
    }

    void init()
    {
        ValueReplaceMemory::reset();
        SetRecordsDialogRunner(scriptedExec);
        SetShiftHeldQuery(scriptedShift);
        SetFieldDialogRunner(scriptedFieldDialog);
        shift = false;
        dialogRan = false;
    }
    void cleanup()
    {
        SetRecordsDialogRunner(nullptr);
        SetShiftHeldQuery(nullptr);
        SetFieldDialogRunner(nullptr);
    }

    void tableChooser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<bool>("recipients");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("onlyShown");
        // shown: the table checks as they open; checked: what the user leaves.
        QTest::newRow("empty is the current visits") << "" << "100" << "100" << false << "" << true;
        QTest::newRow("archive and earlier") << "besarc\tbesold\t" << "011" << "011" << false << "besarc\tbesold\t" << true;
        QTest::newRow("current and archive") << "besokare\tbesarc\t" << "110" << "110" << false
                                             << "besokare\tbesarc\t" << true;
        QTest::newRow("recipients clear only-shown") << "" << "100" << "100" << true << "mottag" << false;
        // After "Mottagare" a later run shows "Aktiva" again.
        QTest::newRow("from recipients back to visits") << "mottag" << "000" << "100" << false << "" << true;
    }
    void tableChooser()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, checked);
        QFETCH(bool, recipients);
        ValueReplaceMemory::setTableChoice(stored);
        onExec = [&](QDialog* d) {
            auto* w = static_cast<TdlgChangeValWhat*>(d);
            auto& ui = UiOf(w);
            [&] {
                QCOMPARE(ListChecks(ui.clbTables), shown);
                QCOMPARE(ui.rbRecipients->isChecked(), stored == QLatin1String("mottag"));
                QCOMPARE(ui.clbTables->isEnabled(), !ui.rbRecipients->isChecked());
                QCOMPARE(ui.btnNext->text(), QStringLiteral("Nästa"));
            }();
            (recipients ? ui.rbRecipients : ui.rbVisitors)->setChecked(true);
            for (int i = 0; i < 3; ++i)
                ui.clbTables->item(i)->setCheckState(
                    checked[i] == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
            ui.cbOnlyShown->setChecked(true);
            return int(QDialog::Accepted);
        };
        bool onlyShown = false;
        QVERIFY(SelectReplaceTables(onlyShown));
        QTEST(ValueReplaceMemory::tableChoice(), "choice");
        QTEST(onlyShown, "onlyShown");
        QTEST(ValueReplaceMemory::onlyShown(), "onlyShown");
        // Cancelled: nothing changes.
        onExec = [](QDialog*) { return int(QDialog::Rejected); };
        const QString before = ValueReplaceMemory::tableChoice();
        QVERIFY(!SelectReplaceTables(onlyShown));
        QCOMPARE(ValueReplaceMemory::tableChoice(), before);
    }

    void globalReplaceResult()
    {
        ValueReplaceMemory::setColumn(QStringLiteral("ENAMN"));
        onExec = [](QDialog* d) {
            auto* v = static_cast<TdlgChangeValue*>(d);
            auto& ui = UiOf(v);
            [&] {
                QCOMPARE(ui.cbFields->currentText(), QStringLiteral("Efternamn"));
                QCOMPARE(v->fromText(), QStringLiteral("Berg"));
                QVERIFY(ui.cbWhole->isChecked());
                QVERIFY(!ui.cbCase->isChecked());
                QVERIFY(ui.cbPartial->isChecked());
                QVERIFY(!ui.cbPartial->isEnabled());
            }();
            ui.cbFields->setCurrentIndex(0);
            ui.ComboBox2->setEditText(QStringLiteral("{Förnamn} {Efternamn}"));
            return int(QDialog::Accepted);
        };
        // The partial flag is 0 while the whole value must match, checked or not.
        const QString result = AskValueReplacement(fields, true, QStringLiteral("FromVal=Berg\t"));
        QCOMPARE(result, QStringLiteral("fnamn\tBerg\t{fnamn} {enamn}\t0\t1\t0\t"));
        QCOMPARE(ValueReplaceMemory::column(), QStringLiteral("fnamn"));
        QCOMPARE(ValueReplaceMemory::lastFrom(), QStringLiteral("Berg"));
        QCOMPARE(ValueReplaceMemory::lastTo(), QStringLiteral("{fnamn} {enamn}"));

        onExec = [](QDialog* d) {
            auto* v = static_cast<TdlgChangeValue*>(d);
            auto& ui = UiOf(v);
            [&] { QCOMPARE(ui.cbFields->currentText(), QStringLiteral("Förnamn")); }();
            ui.cbWhole->setChecked(false);
            ui.cbPartial->setChecked(true);
            ui.ComboBox1->setEditText(QStringLiteral("a"));
            ui.ComboBox2->setEditText(QStringLiteral("b"));
            return int(QDialog::Accepted);
        };
        QCOMPARE(AskValueReplacement(fields, true, QString()), QStringLiteral("fnamn\ta\tb\t0\t0\t1\t"));
        onExec = [](QDialog*) { return int(QDialog::Rejected); };
        QCOMPARE(AskValueReplacement(fields, false, QString()), QString());
    }

    // What was confirmed last comes back with Shift held, TAB and all.
    void lastUsedRecord()
    {
        // Shift with no earlier OK: the dialog opens as it would.
        shift = true;
        onExec = [](QDialog* d) {
            auto* v = static_cast<TdlgChangeValue*>(d);
            auto& ui = UiOf(v);
            [&] {
                QCOMPARE(v->fromText(), QStringLiteral("x"));
                QCOMPARE(ui.cbFields->currentIndex(), 0);
            }();
            ui.cbFields->setCurrentIndex(1);
            ui.ComboBox1->setEditText(QStringLiteral("Anna\tMaria"));
            ui.ComboBox2->setEditText(QStringLiteral("Anna"));
            ui.cbCase->setChecked(true);
            return int(QDialog::Accepted);
        };
        QString column, from = QStringLiteral("x"), to;
        bool partial = false, whole = true, matchCase = false;
        QVERIFY(EditValueReplacement(column, from, to, true, fields, partial, whole, matchCase));
        QVERIFY(ValueReplaceMemory::lastUsed().contains(QStringLiteral("From=Anna[tab]Maria")));
        QVERIFY(!ValueReplaceMemory::lastUsed().contains(QLatin1Char('\t') + QStringLiteral("Maria")));

        onExec = [](QDialog* d) {
            auto* v = static_cast<TdlgChangeValue*>(d);
            auto& ui = UiOf(v);
            [&] {
                QCOMPARE(v->column(), QStringLiteral("enamn"));
                QCOMPARE(v->fromText(), QStringLiteral("Anna\tMaria"));
                QCOMPARE(ui.ComboBox2->currentText(), QStringLiteral("Anna"));
                QVERIFY(ui.cbCase->isChecked());
                QVERIFY(ui.cbWhole->isChecked());
            }();
            return int(QDialog::Rejected);
        };
        QCOMPARE(AskValueReplacement(fields, true, QStringLiteral("FromVal=annat\t")), QString());
        shift = false;
        onExec = [](QDialog* d) {
            [&] { QCOMPARE(static_cast<TdlgChangeValue*>(d)->fromText(), QStringLiteral("annat")); }();
            return int(QDialog::Rejected);
        };
        QCOMPARE(AskValueReplacement(fields, true, QStringLiteral("FromVal=annat\t")), QString());
    }

    void valueLists()
    {
        {
            // Without a lookup the boxes are plain edits.
            TdlgChangeValue dialog(fields, true);
            auto& ui = UiOf(dialog);
            ui.ComboBox1->showPopup();
            ui.ComboBox2->showPopup();
            QCOMPARE(ui.ComboBox1->count(), 0);
            QCOMPARE(ui.ComboBox2->count(), 0);
        }
        QStringList asked;
        InstallFieldValueLookup([&asked](const QString& column) {
            asked << column;
            return column == QLatin1String("fnamn") ? QStringLiteral("Anna\nBo") : QStringLiteral("Berg");
        });
        TdlgChangeValue dialog(fields, true);
        dialog.setState(QStringLiteral("fnamn"), QStringLiteral("An"), QString(), false, true, false);
        UiOf(dialog).ComboBox2->showPopup();
        UiOf(dialog).ComboBox2->hidePopup();
        QCOMPARE(ComboTexts(UiOf(dialog).ComboBox1), (QStringList { "%", "", "Anna", "Bo" }));
        QCOMPARE(ComboTexts(UiOf(dialog).ComboBox2),
            (QStringList { "", "Anna", "Bo", "{Förnamn}", "{Efternamn}" }));
        QCOMPARE(dialog.fromText(), QStringLiteral("An")); // the typed text stays
        UiOf(dialog).ComboBox1->showPopup();
        UiOf(dialog).ComboBox1->hidePopup();
        QCOMPARE(asked, QStringList { "fnamn" }); // filled once
        UiOf(dialog).cbFields->setCurrentIndex(1);
        QCOMPARE(UiOf(dialog).ComboBox1->count(), 0);
        QCOMPARE(UiOf(dialog).ComboBox2->count(), 0);
        UiOf(dialog).ComboBox1->showPopup();
        UiOf(dialog).ComboBox1->hidePopup();
        QCOMPARE(ComboTexts(UiOf(dialog).ComboBox1), (QStringList { "%", "", "Berg" }));
        QVERIFY(FieldValueLookupInstalled());
    }

    void specialFunctions()
    {
        {
            TdlgChangeValue dialog(fields, true);
            UiOf(dialog).ComboBox1->setEditText(QStringLiteral("!!special"));
            QCOMPARE(UiOf(dialog).ComboBox1->count(), 0); // no list set
        }
        SetSpecialFunctionList(QStringLiteral("Antal\tNumrera\tÖka\tMinska\tFormatDate\t"));
        TdlgChangeValue dialog(fields, true);
        UiOf(dialog).ComboBox1->setEditText(QStringLiteral("!!SPECIAL"));
        QCOMPARE(ComboTexts(UiOf(dialog).ComboBox1),
            (QStringList { "!!Antal", "!!Numrera", "!!Öka", "!!Minska", "!!FormatDate" }));
        QCOMPARE(dialog.fromText(), QStringLiteral("!!SPECIAL"));
    }

    // With Shift held a chosen entry is appended to what the box held.
    void shiftAppendsTheChosenEntry()
    {
        InstallFieldValueLookup([](const QString&) { return QStringLiteral("Anna"); });
        TdlgChangeValue dialog(fields, true);
        auto& ui = UiOf(dialog);
        ui.ComboBox2->setEditText(QStringLiteral("Hej "));
        ui.ComboBox2->showPopup();
        ui.ComboBox2->hidePopup();
        const int entry = ui.ComboBox2->findText(QStringLiteral("{Förnamn}"));
        QVERIFY(entry > 0);
        shift = true;
        ui.ComboBox2->setCurrentIndex(entry);
        emit ui.ComboBox2->activated(entry);
        QTRY_COMPARE(ui.ComboBox2->currentText(), QStringLiteral("Hej {Förnamn}"));
        QCOMPARE(ui.ComboBox2->lineEdit()->cursorPosition(), 13);
        shift = false;
        ui.ComboBox2->setCurrentIndex(1);
        emit ui.ComboBox2->activated(1);
        QTest::qWait(80);
        QCOMPARE(ui.ComboBox2->currentText(), QStringLiteral("Anna"));
    }

    void doubleClickOnTheToBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("after");
        QTest::newRow("change with a format") << "Till {Förnamn:3} x" << 8 << "enamn[DB]\t5" << "Ändra datafält"
                                              << "Förnamn" << "3" << "Till {enamn:5} x";
        QTest::newRow("empty braces insert") << "a{}b" << 2 << "fnamn" << "Infoga datafält" << "" << ""
                                             << "a{fnamn}b";
        QTest::newRow("cancelled") << "{enamn}" << 3 << "" << "Ändra datafält" << "enamn" << "" << "{enamn}";
        QTest::newRow("outside a placeholder") << "Hej {enamn}" << 2 << "x" << "" << "" << "" << "Hej {enamn}";
    }
    void doubleClickOnTheToBox()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QString, caption);
        QFETCH(QString, answer);
        dialogResult = answer;
        TdlgChangeValue dialog(fields, true);
        auto& ui = UiOf(dialog);
        ui.ComboBox2->setEditText(text);
        ui.ComboBox2->lineEdit()->setCursorPosition(cursor);
        dialog.editToPlaceholder();
        QCOMPARE(dialogRan, !caption.isEmpty());
        if (dialogRan) {
            QCOMPARE(dialogCaption, caption);
            QTEST(dialogName, "name");
            QTEST(dialogFormat, "format");
        }
        QTEST(ui.ComboBox2->currentText(), "after");
    }

    void doubleClickReachesTheDialog()
    {
        dialogResult = QStringLiteral("enamn");
        TdlgChangeValue dialog(fields, true);
        auto& ui = UiOf(dialog);
        dialog.show();
        ui.ComboBox2->setEditText(QStringLiteral("{Förnamn}"));
        QLineEdit* line = ui.ComboBox2->lineEdit();
        QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(line->fontMetrics().horizontalAdvance(QStringLiteral("{Fö")) + 4, line->height() / 2));
        QTRY_VERIFY(dialogRan);
        QCOMPARE(ui.ComboBox2->currentText(), QStringLiteral("{enamn}"));
    }

    void screenshots()
    {
        TdlgChangeValWhat what;
        what.showChoice(QStringLiteral("besokare\tbesold\t"), true);
        TdlgChangeValue value(fields, true);
        value.setState(QStringLiteral("enamn"), QStringLiteral("Berg"), QStringLiteral("{Förnamn} Berg"), false, false, true);
        for (const auto& [dialog, name] : { qMakePair(static_cast<QDialog*>(&what), "replace-tables.png"),
                                            qMakePair(static_cast<QDialog*>(&value), "replace-value.png") }) {
            dialog->show();
            QApplication::processEvents();
            QVERIFY(SaveShot(dialog->grab(), QLatin1String(name)));
        }
    }
};

QTEST_MAIN(TestValueReplace)
#include "test_valuereplace.moc"
