// Placeholders in templates: finding, colouring, replacing and writing them
// through the data-field dialog.
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <functional>

#include "foundation/datetimevalue.h"
#include "foundation/localesettings.h"
#include "records/ui/placeholderedits.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "records/placeholders.h"

ZZ_DIALOG_TESTING(TdlgEditField)

namespace {

// Sets a plain cursor, or a selection when an anchor is given. The first setPosition moves anchor
// and position together; the second, with KeepAnchor, moves just the position. The edit hands out
// a copy of its cursor, so it has to be set back.
void placeCursor(QTextEdit& edit, int position, int anchor = -1)
{
    QTextCursor c = edit.textCursor();
    c.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        c.setPosition(position, QTextCursor::KeepAnchor);
    edit.setTextCursor(c);
}

// What scriptedDialog was last called with. It is a plain function without state of its own, so
// these and its answer live at file level.
QString lastCaption, lastName, lastFormat;
QString scriptedResult;
// Takes the place of the data-field dialog: notes its arguments and answers with scriptedResult,
// which has the dialog's own form, name, tab and format. An empty answer stands for a cancelled
// dialog.
QString scriptedDialog(const QString& caption, const QString& name, const QString& format, QString&)
{
    lastCaption = caption;
    lastName = name;
    lastFormat = format;
    return scriptedResult;
}

} // namespace

class TestPlaceholderEdits : public QObject {
    Q_OBJECT

private slots:
    void atCursor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("expected");
        // The positions lie between characters: in "Hej {fnamn}!" the open brace is character 4
        // and the close brace character 10, so 7 is inside, while 11 is just past the close brace
        // and finds nothing.
        QTest::newRow("between braces") << "Hej {fnamn}!" << 7 << -1 << "fnamn";
        QTest::newRow("after close") << "Hej {fnamn}!" << 11 << -1 << "";
        QTest::newRow("end of text") << "Hej {fnamn}" << 11 << -1 << "";
        QTest::newRow("before open") << "Hej {fnamn}" << 4 << -1 << "";
        // The cursor itself stands after the close brace, as in the row "end of text", but the
        // selection from 4 to 11 covers the placeholder and is enough to find it.
        QTest::newRow("selected placeholder") << "Hej {fnamn}" << 11 << 4 << "fnamn";
        // A format comes back after a tab. It starts right after the [DB] tag, which stays with
        // the name, or after a colon, which is dropped.
        QTest::newRow("tag and format") << "{Enamn[DB]3,5}" << 3 << -1 << "Enamn[DB]\t3,5";
        QTest::newRow("colon format") << "{datum:date|long}" << 3 << -1 << "datum\tdate|long";
        // Looking forward from the cursor, another open brace comes before any close brace, so the
        // first brace opens no placeholder.
        QTest::newRow("nested open") << "{a{b}" << 1 << -1 << "";
    }
    void atCursor()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QTextEdit edit;
        edit.setPlainText(text);
        placeCursor(edit, cursor, anchor);
        QTEST(PlaceholderAtCursor(&edit), "expected");
    }

    void highlight()
    {
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("{a{b} x {c}"));
        // Selects from 2 to 6, with the cursor at the end. Colouring has to leave that selection
        // in place, as checked at the bottom.
        placeCursor(edit, 6, 2);
        HighlightPlaceholders(&edit);
        QString blue;
        for (int i = 0; i < edit.toPlainText().size(); ++i) {
            QTextCursor c(edit.document());
            // charFormat describes the character before the cursor, so position i + 1 reads
            // character i.
            c.setPosition(i + 1);
            blue += c.charFormat().foreground().color() == Qt::blue ? QLatin1Char('b') : QLatin1Char('.');
        }
        // The first brace is never closed, since a second one opens at character 2. Blue are {b}
        // at 2 to 4 and {c} at 8 to 10, braces included.
        QCOMPARE(blue, QStringLiteral("..bbb...bbb"));
        QCOMPARE(edit.textCursor().anchor(), 2);
        QCOMPARE(edit.textCursor().position(), 6);
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursorAfter");
        // The cursor ends up behind the new close brace: 4 characters before the placeholder plus
        // the 7 of "{enamn}" make 11.
        QTest::newRow("placeholder") << "Hej {fnamn}!" << 6 << -1 << "enamn" << true << "Hej {enamn}!" << 11;
        // An empty name removes the placeholder with its braces, or in the next row the selected
        // text, and leaves the cursor where it began.
        QTest::newRow("delete") << "Hej {fnamn}!" << 6 << -1 << "" << true << "Hej !" << 4;
        QTest::newRow("selection, empty name") << "Hej du" << 6 << 3 << "" << true << "Hej" << 3;
        // With neither a placeholder nor a selection at the cursor, nothing is changed and the
        // answer is false. Inserting at a bare cursor is something EditFieldAtCursor does, see
        // commandsOnAnEdit.
        QTest::newRow("nothing") << "Hej du" << 2 << -1 << "x" << false << "Hej du" << 2;
    }
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QFETCH(QString, name);
        QTextEdit edit;
        edit.setPlainText(text);
        placeCursor(edit, cursor, anchor);
        QTEST(ReplacePlaceholderAtCursor(name, &edit), "ok");
        QTEST(edit.toPlainText(), "expected");
        QTEST(edit.textCursor().position(), "cursorAfter");
        QVERIFY(!edit.textCursor().hasSelection());
    }

    void formats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("fromEnd");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("written");
        // Counting from the end puts a minus before both numbers: start 2 and count 3 become
        // "-2,-3". A start of 0 is not written, so the next rows have the count alone, "4" or
        // "-4".
        QTest::newRow("end 2,3") << "Enamn" << false << "" << true << 2 << 3 << "Enamn[DB]\t-2,-3";
        QTest::newRow("first 4") << "Enamn" << false << "" << false << 0 << 4 << "Enamn[DB]\t4";
        QTest::newRow("last 4") << "Enamn" << false << "" << true << 0 << 4 << "Enamn[DB]\t-4";
        // Without a format the name is written bare. The [DB] tag is added along with a format,
        // and not a second time when the name already has it, as in the last row.
        QTest::newRow("none") << "Enamn" << false << "" << false << 0 << 0 << "Enamn";
        QTest::newRow("long date") << "Giltigt" << true << "long" << false << 0 << 0 << "Giltigt[DB]\tdate|long";
        QTest::newRow("standard date") << "Giltigt" << true << "" << false << 0 << 0 << "Giltigt";
        QTest::newRow("tagged name") << "Datum[DB]" << true << "YYYY-MM-DD" << false << 0 << 0
                                     << "Datum[DB]\tdate|YYYY-MM-DD";
    }
    // Written and read back to the same controls.
    void formats()
    {
        QFETCH(QString, name);
        FieldFormat f;
        QFETCH(bool, date);
        f.date = date;
        QFETCH(QString, pattern);
        f.datePattern = pattern;
        QFETCH(bool, fromEnd);
        f.fromEnd = fromEnd;
        QFETCH(int, start);
        f.start = start;
        QFETCH(int, count);
        f.count = count;
        const QString written = WriteFieldFormat(name, f);
        QTEST(written, "written");
        // Without a tab no format was written and there is nothing to read back. This matters for
        // the standard date: its date flag is set, but the text is the name alone and can't carry
        // it.
        if (!written.contains(QLatin1Char('\t')))
            return;
        // Passes everything after the first tab, which is the format without the name.
        const FieldFormat back = ReadFieldFormat(written.section(QLatin1Char('\t'), 1));
        QCOMPARE(back.date, f.date);
        QCOMPARE(back.datePattern, f.datePattern);
        QCOMPARE(back.fromEnd, f.fromEnd);
        QCOMPARE(back.start, f.start);
        QCOMPARE(back.count, f.count);
    }

    void oddFormatsRead()
    {
        // Texts that WriteFieldFormat is not shown to write must still be read: a zero is not
        // taken as counted from the end, a count that is no number becomes 0, and an & ends the
        // count.
        QCOMPARE(ReadFieldFormat(QStringLiteral("0,0")).fromEnd, false);
        QCOMPARE(ReadFieldFormat(QStringLiteral("*,5")).count, 5);
        QCOMPARE(ReadFieldFormat(QStringLiteral("2,x")).count, 0);
        QCOMPARE(ReadFieldFormat(QStringLiteral("3,4&a=b")).count, 4);
    }

    void captionsAndNames()
    {
        const QString list = QStringLiteral("Extra=Extra fält\tExtra2=Extra två\t");
        // Extra must not be taken for the start of Extra2, so whole names have to be matched. The
        // lower-case {extra:3} is found too and keeps its format.
        const QString shown = FormatNamesToCaptions(QStringLiteral("{Extra} {Extra2} {extra:3}"), list);
        QCOMPARE(shown, QStringLiteral("{Extra fält} {Extra två} {Extra fält:3}"));
        // Going back takes the spelling from the list, so {extra:3} returns as {Extra:3}: the
        // round trip keeps the meaning, not the case.
        QCOMPARE(FormatCaptionsToNames(shown, list), QStringLiteral("{Extra} {Extra2} {Extra:3}"));
        // An entry without a caption leaves the placeholder as it is.
        QCOMPARE(FormatNamesToCaptions(QStringLiteral("{Extra}"), QStringLiteral("Extra\t")), QStringLiteral("{Extra}"));
    }

    void fieldDialog()
    {
        const QString list = QStringLiteral("fnamn=Förnamn\tEnamn[DB]=Efternamn\t");
        // The name comes without its tag, while the list has Enamn[DB]. The dialog must still find
        // the entry, show its caption, and write the tag in its result.
        TdlgEditField dialog(QStringLiteral("Ändra datafält"), QStringLiteral("Enamn"), QStringLiteral("-2,-3"), list);
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.cbFields->currentText(), QStringLiteral("Efternamn"));
        // The minus signs become the direction "Slutet", and the start is shown as a plain 2.
        QCOMPARE(ui.cbDirection->currentText(), QStringLiteral("Slutet"));
        QCOMPARE(ui.edStart->value(), 2);
        QVERIFY(!ui.cbDateFormat->isEnabled());
        QCOMPARE(dialog.result(), QStringLiteral("Enamn[DB]\t-2,-3"));
        ui.rbDate->setChecked(true);
        // The date controls and the character controls exclude each other: choosing one kind
        // disables the other, and the result is written from the chosen kind.
        QVERIFY(!ui.edStart->isEnabled());
        ui.cbDateFormat->setCurrentIndex(1);
        QCOMPARE(dialog.result(), QStringLiteral("Enamn[DB]\tdate|long"));
    }

    // The commands an editor calls work on its edit: "Ändra datafält" inside
    // a placeholder, "Infoga datafält" outside one, a cancelled dialog
    // changes nothing.
    void commandsOnAnEdit()
    {
        // EditFieldAtCursor is given no dialog, so the one it runs is set here and stays set after
        // this function unless it is cleared, which the last line does.
        SetFieldDialogRunner(scriptedDialog);
        QTextEdit edit;
        edit.setPlainText(QStringLiteral("Hej {datum:date|long}"));
        placeCursor(edit, 7);
        scriptedResult = QStringLiteral("Giltigt[DB]\tdate|long");
        EditFieldAtCursor(QStringLiteral("Giltigt\t"), &edit);
        QCOMPARE(lastCaption, QStringLiteral("Ändra datafält"));
        // The placeholder's "datum:date|long" is split at its first separator, and the dialog gets
        // name and format as separate arguments.
        QCOMPARE(lastName + QLatin1Char('|') + lastFormat, QStringLiteral("datum|date|long"));
        // The tab of the result is not put into the text. The closing bracket of [DB] is enough to
        // tell where the format starts, as in the row "tag and format" above.
        QCOMPARE(edit.toPlainText(), QStringLiteral("Hej {Giltigt[DB]date|long}"));
        // Position 0 is before the open brace, so the same command now inserts and adds the braces
        // itself.
        placeCursor(edit, 0);
        scriptedResult = QStringLiteral("fnamn");
        EditFieldAtCursor(QStringLiteral("fnamn\t"), &edit);
        QCOMPARE(lastCaption, QStringLiteral("Infoga datafält"));
        QCOMPARE(edit.toPlainText(), QStringLiteral("{fnamn}Hej {Giltigt[DB]date|long}"));
        scriptedResult.clear();
        EditFieldAtCursor(QString(), &edit);
        QCOMPARE(edit.toPlainText(), QStringLiteral("{fnamn}Hej {Giltigt[DB]date|long}"));
        // Accepts either outcome, depending on where the cursor stands after the insertion:
        // nothing replaced, or {x} in the text.
        QVERIFY(!ReplacePlaceholderAtCursor(QStringLiteral("x"), &edit) || edit.toPlainText().contains("{x}"));
        HighlightPlaceholders(&edit);
        SetFieldDialogRunner(nullptr);
    }

    // The same search on a combo box's text: the first character inside the
    // braces counted from 1, and the length between them.
    void comboBounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        // The first letter is character 5 counted from 0, hence start 6.
        QTest::newRow("between braces") << "Hej {fnamn}!" << 7 << -1 << true << 6 << 5;
        QTest::newRow("after close") << "Hej {fnamn}!" << 11 << -1 << false << 0 << 0;
        // Empty braces are found too. Start is then the position of the close brace, 3 counted
        // from 1, with length 0.
        QTest::newRow("empty braces") << "a{}" << 2 << -1 << true << 3 << 0;
        // The length covers the format as well: "enamn:3" has 7 characters.
        QTest::newRow("selected placeholder") << "{enamn:3} x" << 9 << 0 << true << 2 << 7;
        QTest::newRow("a brace after the cursor opens another") << "{a {b}" << 2 << -1 << false << 0 << 0;
    }
    void comboBounds()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(int, anchor);
        QComboBox box;
        // A combo box has no line edit until it is editable, and the lines below use it.
        box.setEditable(true);
        box.setEditText(text);
        // setSelection takes a start and a length and leaves the cursor at the far end: from 0
        // over 9 characters puts it at 9.
        if (anchor >= 0)
            box.lineEdit()->setSelection(anchor, cursor - anchor);
        else
            box.lineEdit()->setCursorPosition(cursor);
        int start = 0, length = 0;
        QTEST(ComboPlaceholderBounds(start, length, &box), "found");
        QTEST(start, "start");
        QTEST(length, "length");
    }

    // The date-format popup shows today's example beside each pattern, once,
    // and puts the pattern's letters in at the cursor.
    void dateFormatPopup()
    {
        const LocaleSettings::Scope locale(LocaleSettings::swedish());
        // The examples are made from the current time, so it is fixed. Month 12, day 7 and minute
        // 5 show the month's name and the leading zeros.
        Clock::setFixed(QDateTime(QDate(2026, 12, 7), QTime(9, 5, 3)));
        TdlgEditField dialog(QString(), QStringLiteral("Giltigt"), QStringLiteral("date|yyyy"), QStringLiteral("Giltigt\t"));
        auto& ui = UiOf(dialog);
        dialog.refreshDateExamples();
        // The second call is the point: it must replace the examples and not append them to the
        // texts again.
        dialog.refreshDateExamples();
        QStringList texts;
        for (QAction* a : ui.pmDateFormat->actions())
            texts << a->text();
        // Separators are actions as well, so they count among the 21 and in the indexes used
        // below.
        QCOMPARE(texts.size(), 21);
        QCOMPARE(texts.at(1), QStringLiteral("yyyy - År som 4 siffror ( 2026 )"));
        QCOMPARE(texts.at(5), QStringLiteral("mmmm - Månad som text ( december )"));
        QCOMPARE(texts.at(7), QStringLiteral("dd - Dag som 2 siffror ( 07 )"));
        QCOMPARE(texts.at(16), QStringLiteral("nn - Minut som 2 siffror ( 05 )"));
        QVERIFY(ui.pmDateFormat->actions().at(12)->isSeparator());
        QCOMPARE(ui.cbDateFormat->currentText(), QStringLiteral("yyyy"));
        ui.cbDateFormat->lineEdit()->setCursorPosition(4);
        ui.cbDateFormat->lineEdit()->insert(QStringLiteral("-"));
        // Only the pattern "mm" goes in, at the cursor behind the typed hyphen, and not the
        // description or the example from the menu text.
        ui.pmDateFormat->actions().at(3)->trigger();
        QCOMPARE(ui.cbDateFormat->currentText(), QStringLiteral("yyyy-mm"));
        QCOMPARE(dialog.result(), QStringLiteral("Giltigt[DB]\tdate|yyyy-mm"));
        // Gives the real time back, since the fixed clock would otherwise outlast this test.
        Clock::reset();
    }
};

QTEST_MAIN(TestPlaceholderEdits)
#include "test_placeholderedits.moc"
