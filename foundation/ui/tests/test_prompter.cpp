/*
 * Tests how questions to the user are asked and answered: by a script, by real message boxes, or
 * by a fixed answer when nobody is there. The message functions pass each question to the prompter
 * installed in Prompt, and the tests swap that prompter to see what arrives and what comes back.
 * Prompter, unattended flag, log sink and title are shared by the whole process, so init resets
 * them before each test. Tests with real boxes must call onNextModal before asking, because the
 * question blocks until its box is closed.
 */
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/prompter.h"

namespace {

// Runs action on the message box that opens next, once it is up (the
// prompter lets pending events run before it shows the box).
void onNextModal(std::function<void(QMessageBox*)> action)
{
    // The application object owns the timer, so it outlives this call; it removes itself once it
    // has found a box or given up.
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(5);
    // The counter is shared because it must outlive this function, and because a lambda that is
    // not mutable could not change a plain copy.
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, action] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Polls every 5 ms for at most 1000 tries, about five seconds. On the last try it falls
        // through with a null box, and the check below reports the failure.
        if (!box && ++*tries < 1000)
            return;
        // Stopped before the action runs, since an action that lets events through could otherwise
        // have the timer fire again and run it twice.
        poll->stop();
        poll->deleteLater();
        QVERIFY2(box, "no message box was shown");
        action(box);
    });
    poll->start();
}

// Finds a button by the text the user sees. It returns null if none matches, so callers check the
// result before clicking.
QPushButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

} // namespace

class TestPrompter : public QObject {
    Q_OBJECT

private slots:
    // Leaves the plainest state: no prompter, attended, no log sink. The title matters too, as the
    // tests expect "Zozuror" wherever a question has no caption of its own.
    void init()
    {
        Prompt::install(nullptr);
        Prompt::setUnattended(false);
        Prompt::setLogSink({});
        Prompt::setApplicationTitle(QStringLiteral("Zozuror"));
    }

    // The style packs buttons, icon and default button into one number. The last two columns
    // differ by design: the default answer is the preselected button, while the unattended one is
    // Cancel if offered, otherwise No or Abort, and OK where that is the only button. OK Cancel
    // thus has OK as default but is answered Cancel when nobody is there.
    void styles_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("defaultAnswer");
        QTest::addColumn<int>("unattended");

        QTest::newRow("OK") << MB_OK << QList<int> { IDOK } << IDOK << IDOK;
        QTest::newRow("OK Cancel") << (MB_OKCANCEL | MB_ICONINFORMATION) << QList<int> { IDOK, IDCANCEL }
                                   << IDOK << IDCANCEL;
        QTest::newRow("Yes No") << (MB_YESNO | MB_ICONQUESTION) << QList<int> { IDYES, IDNO } << IDYES
                                << IDNO;
        QTest::newRow("Yes No, No default")
            << (MB_YESNO | MB_DEFBUTTON2) << QList<int> { IDYES, IDNO } << IDNO << IDNO;
        QTest::newRow("Yes No Cancel, third default")
            << (MB_YESNOCANCEL | MB_DEFBUTTON3) << QList<int> { IDYES, IDNO, IDCANCEL } << IDCANCEL
            << IDCANCEL;
        QTest::newRow("Abort Retry Ignore")
            << MB_ABORTRETRYIGNORE << QList<int> { IDABORT, IDRETRY, IDIGNORE } << IDABORT << IDABORT;
        QTest::newRow("Retry Cancel")
            << MB_RETRYCANCEL << QList<int> { IDRETRY, IDCANCEL } << IDRETRY << IDCANCEL;
        QTest::newRow("Cancel Try Continue, second default")
            << (MB_CANCELTRYCONTINUE | MB_DEFBUTTON2) << QList<int> { IDCANCEL, IDTRYAGAIN, IDCONTINUE }
            << IDTRYAGAIN << IDCANCEL;
        // MB_DEFBUTTON4 asks for a fourth button where only two exist, so Yes, the first, becomes
        // the default.
        QTest::newRow("default past the buttons falls back to the first")
            << (MB_YESNO | MB_DEFBUTTON4) << QList<int> { IDYES, IDNO } << IDYES << IDNO;
        QTest::newRow("undefined buttons are OK") << 0x9 << QList<int> { IDOK } << IDOK << IDOK;
    }

    void styles()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, answers);
        QFETCH(int, defaultAnswer);
        QFETCH(int, unattended);
        QCOMPARE(Prompt::answersOf(style), answers);
        QCOMPARE(Prompt::defaultAnswer(style), defaultAnswer);
        QCOMPARE(Prompt::unattendedAnswer(style), unattended);
    }

    // Queues two answers and asks four questions. The first two use up the queue, and the rest get
    // the unattended answer for their style: Cancel for Yes No Cancel, OK for a plain message.
    // Every question is recorded, whether or not an answer was queued for it.
    void scriptedAnswersInOrderAndRecordsQuestions()
    {
        ScriptedPrompter scripted;
        Prompt::Scope scope(&scripted);
        scripted.setNextAnswers({ IDYES, IDNO });

        QCOMPARE(MsgBoxEx(QStringLiteral("Ta bort?"), MB_ICONQUESTION | MB_YESNO, 0), IDYES);
        QCOMPARE(MsgBoxCaption(QStringLiteral("Igen?"), QStringLiteral("Fråga"), MB_YESNO), IDNO);
        // The queue is empty: answered as nobody were there.
        QCOMPARE(
            MsgBoxCaptionEx(QStringLiteral("Spara?"), QString(), MB_YESNOCANCEL, MB_DEFBUTTON1), IDCANCEL);
        QCOMPARE(InfoBox(QStringLiteral("Klart")), IDOK);

        const QList<PromptQuestion>& asked = scripted.asked();
        QCOMPARE(asked.size(), 4);
        QCOMPARE(asked[0].text, QStringLiteral("Ta bort?"));
        QCOMPARE(asked[0].caption, QStringLiteral("Zozuror"));
        QCOMPARE(asked[0].type, MB_ICONQUESTION | MB_YESNO);
        QCOMPARE(asked[1].caption, QStringLiteral("Fråga"));
        // The third question was asked with an empty caption, which is replaced by the application
        // title.
        QCOMPARE(asked[2].caption, QStringLiteral("Zozuror"));
        // The type holds icon and buttons together, so each is masked out before comparing.
        QCOMPARE(asked[3].type & MB_ICONMASK, MB_ICONINFORMATION);
        QCOMPARE(asked[3].type & MB_TYPEMASK, MB_OK);
        QCOMPARE(scripted.pendingAnswers(), 0);
    }

    // The two forms the desk shows the data layer's questions and messages in.
    void yesNoQuestionsAndMessageLists()
    {
        ScriptedPrompter scripted;
        Prompt::Scope scope(&scripted);
        scripted.setNextAnswers({ IDYES, IDNO });
        QVERIFY(AskYesNo(QStringLiteral("Skapa?")));
        QVERIFY(!AskYesNo(QStringLiteral("Kopiera?")));
        QVERIFY(!AskYesNo(QStringLiteral("Ingen där?"))); // the empty queue answers No
        // Each message in the list gets a box of its own, and the empty list after it shows none.
        // With the three questions before, that makes five records.
        InfoBoxes({ QStringLiteral("fel"), QStringLiteral("Kunde inte ändra tabell Besokare") });
        InfoBoxes({});

        const QList<PromptQuestion>& asked = scripted.asked();
        QCOMPARE(asked.size(), 5);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(asked[i].type, MB_YESNO | MB_ICONQUESTION);
        QCOMPARE(asked[1].text, QStringLiteral("Kopiera?"));
        QCOMPARE(asked[3].text, QStringLiteral("fel"));
        QCOMPARE(asked[4].text, QStringLiteral("Kunde inte ändra tabell Besokare"));
        QCOMPARE(asked[4].type, MB_OK | MB_ICONINFORMATION);
    }

    void scopeRestoresThePreviousPrompter()
    {
        // The prompter is declared before its scope. Locals are destroyed in reverse order, so the
        // scope puts the previous prompter back while the inner one still exists.
        ScriptedPrompter outer;
        Prompt::Scope a(&outer);
        {
            ScriptedPrompter inner;
            Prompt::Scope b(&inner);
            MsgBox(QStringLiteral("inre"), MB_OK);
            QCOMPARE(inner.asked().size(), 1);
        }
        QCOMPARE(Prompt::current(), &outer);
        MsgBox(QStringLiteral("yttre"), MB_OK);
        // Exactly one: the inner question went to the inner prompter alone.
        QCOMPARE(outer.asked().size(), 1);
    }

    // When an argument does not fit its placeholder, such as "Host" for %d, the format text itself
    // is shown, so the user still gets a message.
    void formattedBoxes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fits") << "Kunde inte öppna %s (%d)" << QVariantList { QStringLiteral("a.txt"), 5 }
                              << "Kunde inte öppna a.txt (5)";
        QTest::newRow("does not fit: shown as it stands")
            << "%d saknas" << QVariantList { QStringLiteral("Host") } << "%d saknas";
    }

    void formattedBoxes()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, shown);
        ScriptedPrompter scripted;
        Prompt::Scope scope(&scripted);
        // The answers are taken in call order: InfoBoxFmt uses the first, so IDYES is left for the
        // question whose answer is checked. Reordering the calls means reordering this list.
        scripted.setNextAnswers({ IDOK, IDYES, IDOK });
        InfoBoxFmt(format, arguments);
        QCOMPARE(MsgBoxFmtEx(format, arguments, MB_YESNO, MB_ICONQUESTION), IDYES);
        MsgBoxFmt(format, arguments, MB_ICONERROR);
        QCOMPARE(scripted.asked().size(), 3);
        for (const PromptQuestion& q : scripted.asked())
            QCOMPARE(q.text, shown);
        // Buttons and icon were passed as separate arguments, and the recorded question joins them
        // in one style.
        QCOMPARE(scripted.asked()[1].style(), MB_YESNO | MB_ICONQUESTION);
    }

    // A command-line run must never wait for a click: even with the Widgets
    // prompter installed the question goes to the log and is answered No.
    void unattendedRunLogsAndAnswersNo_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("answerName");
        QTest::newRow("Yes No") << (MB_YESNO | MB_ICONQUESTION) << IDNO << "No";
        QTest::newRow("Yes No Cancel") << MB_YESNOCANCEL << IDCANCEL << "Cancel";
        QTest::newRow("OK") << MB_OK << IDOK << "OK";
    }

    // Installs the prompter that would show real boxes and then switches to unattended, to prove
    // that the flag takes precedence. If it did not, this test would hang on an open box.
    void unattendedRunLogsAndAnswersNo()
    {
        QFETCH(int, style);
        QFETCH(int, answer);
        QFETCH(QString, answerName);
        InstallWidgetPrompter();
        Prompt::setUnattended(true);
        QStringList log;
        Prompt::setLogSink([&log](const QString& line) { log.append(line); });

        QCOMPARE(MsgBoxEx(QStringLiteral("Arkivera 12 besök?\r\nDet kan ta tid."), style, 0), answer);
        const QWidgetList tops = QApplication::topLevelWidgets();
        // Looks through all top-level widgets, hidden ones included, so even a box that was
        // created but not shown would be noticed.
        QVERIFY(
            std::none_of(tops.begin(), tops.end(), [](QWidget* w) { return qobject_cast<QMessageBox*>(w); }));
        QCOMPARE(log.size(), 1);
        // The line break in the question becomes " | ", which keeps one question on one log line.
        QVERIFY2(log[0].contains(QStringLiteral("Arkivera 12 besök? | Det kan ta tid.")), qPrintable(log[0]));
        QVERIFY(log[0].contains(QStringLiteral("[Zozuror]")));
        QVERIFY(log[0].endsWith(QStringLiteral("-> ") + answerName));
        Prompt::setUnattended(false);
        Prompt::install(nullptr);
    }

    // Without a sink of its own the question lands in the opt-in log.txt.
    void unattendedQuestionGoesToTheLogFile()
    {
        // Points the application folder at a temporary one, so the test reads and writes no real
        // log file. The old folder is saved and put back.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString saved = AppFolder();
        SetAppFolder(dir.path());
        QFile log(dir.filePath(QStringLiteral("log.txt")));
        // Logging to the file is opt-in: the empty file has to be there beforehand for the
        // question to be written to it.
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        Prompt::setUnattended(true);
        QCOMPARE(MsgBoxEx(QStringLiteral("Checka ut 3 besök?"), MB_YESNO | MB_ICONQUESTION, 0), IDNO);
        Prompt::setUnattended(false);
        SetAppFolder(saved);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The log is written in code page 1252 and has to be decoded as such for the ö in "besök"
        // to match.
        const QString text = Cp1252::decode(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("Unattended question [Zozuror] Checka ut 3 besök? -> No\r\n")),
            qPrintable(text));
    }

    void noPrompterInstalledAnswersUnattended()
    {
        // init has already removed the prompter and turned unattended off, so the missing prompter
        // alone leads to the answer No and to the log line.
        QStringList log;
        Prompt::setLogSink([&log](const QString& line) { log.append(line); });
        QCOMPARE(MsgBox(QStringLiteral("Fortsätta?"), MB_YESNO), IDNO);
        QCOMPARE(log.size(), 1);
    }

    // The escape button is the one that Esc or closing the window stands for: Cancel where there
    // is one, No for a Yes No box, and OK if it stands alone. It does not depend on the default
    // button, as the row with No as default shows.
    void boxFromStyle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("escapeButton");
        QTest::addColumn<int>("icon");

        QTest::newRow("info OK") << (MB_OK | MB_ICONINFORMATION) << QStringList { "OK" } << "OK"
                                 << "OK" << int(QMessageBox::Information);
        QTest::newRow("question Yes No")
            << (MB_YESNO | MB_ICONQUESTION) << QStringList { "Ja", "Nej" } << "Ja"
            << "Nej" << int(QMessageBox::Question);
        QTest::newRow("Yes No Cancel, No default") << (MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
                                                   << QStringList { "Ja", "Nej", "Avbryt" } << "Nej"
                                                   << "Avbryt" << int(QMessageBox::Warning);
        QTest::newRow("error OK Cancel")
            << (MB_OKCANCEL | MB_ICONERROR) << QStringList { "OK", "Avbryt" } << "OK"
            << "Avbryt" << int(QMessageBox::Critical);
        QTest::newRow("Retry Cancel")
            << MB_RETRYCANCEL << QStringList { "Försök igen", "Avbryt" } << "Försök igen"
            << "Avbryt" << int(QMessageBox::NoIcon);
    }

    // createBox only builds the box and does not run it, so it can be inspected here without a
    // timer to close it.
    void boxFromStyle()
    {
        QFETCH(int, style);
        QFETCH(QStringList, buttons);
        QFETCH(QString, defaultButton);
        QFETCH(QString, escapeButton);
        QFETCH(int, icon);
        QDialog owner;
        PromptQuestion q { QStringLiteral("Text"), QStringLiteral("Rubrik"), style, 0 };
        std::unique_ptr<QMessageBox> box = WidgetPrompter::createBox(q, &owner);
        QCOMPARE(box->windowTitle(), QStringLiteral("Rubrik"));
        QCOMPARE(box->text(), QStringLiteral("Text"));
        QCOMPARE(int(box->icon()), icon);
        QStringList texts;
        for (QAbstractButton* b : box->buttons())
            texts.append(b->text());
        // Both lists are sorted because only the set of buttons matters here, not the order in
        // which the box lists them.
        texts.sort();
        buttons.sort();
        QCOMPARE(texts, buttons);
        QVERIFY(box->defaultButton());
        QCOMPARE(box->defaultButton()->text(), defaultButton);
        QVERIFY(box->escapeButton());
        QCOMPARE(box->escapeButton()->text(), escapeButton);
        QCOMPARE(box->parentWidget(), &owner);
    }

    // An empty click text means that Esc is pressed instead of a button.
    void clickedButtonGivesItsId_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("click");
        QTest::addColumn<int>("answer");
        QTest::newRow("Ja") << MB_YESNO << "Ja" << IDYES;
        QTest::newRow("Nej") << MB_YESNO << "Nej" << IDNO;
        QTest::newRow("Avbryt") << MB_YESNOCANCEL << "Avbryt" << IDCANCEL;
        QTest::newRow("Ignorera") << MB_ABORTRETRYIGNORE << "Ignorera" << IDIGNORE;
        QTest::newRow("Fortsätt") << MB_CANCELTRYCONTINUE << "Fortsätt" << IDCONTINUE;
        QTest::newRow("Esc is Cancel") << MB_OKCANCEL << QString() << IDCANCEL;
        QTest::newRow("Esc on OK alone is OK") << MB_OK << QString() << IDOK;
    }

    void clickedButtonGivesItsId()
    {
        QFETCH(int, style);
        QFETCH(QString, click);
        QFETCH(int, answer);
        InstallWidgetPrompter();
        // The text is captured by value, since the timer keeps the callback beyond this statement.
        // The poll must be started before MsgBox, which returns only after the click.
        onNextModal([click](QMessageBox* box) {
            if (click.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            QPushButton* button = buttonWithText(box, click);
            QVERIFY(button);
            button->click();
        });
        QCOMPARE(MsgBox(QStringLiteral("Välj"), style), answer);
        Prompt::install(nullptr);
    }

    // With no form active the box has no owner and stays above everything;
    // asked from a dialog, the dialog owns it.
    void ownerIsTheActiveForm()
    {
        InstallWidgetPrompter();
        // A marker that is neither null nor a real widget and is never dereferenced. Null is the
        // expected result, so starting from null would hide a callback that never ran.
        QWidget* ownerSeen = reinterpret_cast<QWidget*>(1);
        bool onTop = false;
        onNextModal([&](QMessageBox* box) {
            ownerSeen = box->parentWidget();
            onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // Takes the standard OK button if the box has one, otherwise its first button, so the
            // box gets closed in either case.
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click()
                                         : box->buttons().first()->click();
        });
        // The first half depends on this: with an active window the box would get an owner.
        QVERIFY(QApplication::activeWindow() == nullptr);
        InfoBox(QStringLiteral("Ingen form"));
        QCOMPARE(ownerSeen, nullptr);
        QVERIFY(onTop);

        QDialog dialog;
        dialog.setObjectName(QStringLiteral("dlgTest"));
        QWidget* ownerFromDialog = nullptr;
        // Starts as the opposite of what is expected, so the check fails if the callback does not
        // run.
        bool onTopFromDialog = true;
        // exec blocks, so the question is scheduled beforehand and asked once the dialog's event
        // loop is running. MsgBox then runs inside that loop, and accept ends the dialog only
        // after the box has been answered.
        QTimer::singleShot(0, &dialog, [&] {
            onNextModal([&](QMessageBox* box) {
                ownerFromDialog = box->parentWidget();
                onTopFromDialog = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                box->buttons().first()->click();
            });
            MsgBox(QStringLiteral("Från dialogen"), MB_OK);
            dialog.accept();
        });
        dialog.exec();
        QCOMPARE(ownerFromDialog, &dialog);
        QVERIFY(!onTopFromDialog);
        Prompt::install(nullptr);
    }

    // Saves pictures of typical boxes to the folder in ZZ_SHOTS and is skipped without it. The
    // texts include a long line and one with several line breaks, so wrapping and box height can
    // be judged.
    void renders()
    {
        const QByteArray dir = qgetenv("ZZ_SHOTS");
        if (dir.isEmpty())
            QSKIP("set ZZ_SHOTS to render the boxes");
        const struct {
            const char* file;
            PromptQuestion q;
        } boxes[] = {
            { "msgbox-question.png",
                { QStringLiteral(
                      "Alla befintliga besök kommer att tas bort, är du säker på att du vill fortsätta?"),
                    QStringLiteral("Zozuror"), MB_YESNO | MB_ICONQUESTION, 0 } },
            { "msgbox-yesnocancel.png",
                { QStringLiteral("Vill du spara ändringarna?"), QStringLiteral("Zozuror"),
                    MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, 0 } },
            { "msgbox-info.png",
                { QStringLiteral(
                      "Username: anna\r\nDomain: KONTOR\r\nMachine: DESK-04\r\nLocalIP: 10.0.0.17"),
                    QStringLiteral("Zozuror"), MB_OK | MB_ICONINFORMATION, 0 } },
            { "msgbox-error.png",
                { QStringLiteral("Kunde inte öppna databasen: fel"), QStringLiteral("Zozuror"),
                    MB_OKCANCEL | MB_ICONERROR, 0 } },
        };
        for (const auto& b : boxes) {
            std::unique_ptr<QMessageBox> box = WidgetPrompter::createBox(b.q, nullptr);
            // show returns at once, unlike exec, so the box can be grabbed without anyone
            // answering it. Each box is deleted at the end of its round.
            box->show();
            QVERIFY(box->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(b.file)));
        }
    }
};

QTEST_MAIN(TestPrompter)
#include "test_prompter.moc"
