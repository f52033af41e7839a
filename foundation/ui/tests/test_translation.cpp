/*
 * Checks the language lookup functions and TranslateForm against small language files in the test
 * data folder, with a ScriptedPrompter recording the messages so their texts can be compared. The
 * active language, the translator mode and the installed prompter are global state: init sets them
 * before every test and every data row, and cleanup takes them back. The form tests build dialogs
 * with Swedish texts, run TranslateForm over them and compare the widgets with the expected texts.
 * The last test works on temporary copies, because it collects new lines and saves them.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

#include "foundation/codec.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/translateform.h"

namespace {

// ZZ_TEST_DATA must be a plain string literal supplied by the build, since it is joined to "/" at
// compile time inside QStringLiteral.
QString fixture(const char* name)
{
    return QStringLiteral(ZZ_TEST_DATA "/") + QLatin1String(name);
}

// A form with one widget of every kind the translation knows, in Swedish.
struct TestForm {
    // Owns the dialog, which in turn owns the widgets and actions through Qt parenting; the raw
    // pointers below are valid only while this TestForm lives. Its initializer runs before the
    // constructor body, which needs the dialog as parent.
    std::unique_ptr<QDialog> form = std::make_unique<QDialog>();
    QLabel* laName;
    QLabel* laCommon;
    QLabel* laEmpty;
    QLabel* laNone;
    QLabel* laExcluded;
    QPushButton* btDots;
    QToolButton* btBrowse;
    QCheckBox* chkActive;
    QGroupBox* gbBox;
    QComboBox* cbKind;
    QListWidget* lbList;
    RadioGroup* rgLength;
    QTreeWidget* lvUsers;
    QTabWidget* pcPages;
    QTabBar* tabs;
    QAction* miFile;
    QAction* miSep;

    // Sets the objectName, from which TranslateForm builds its keys, and returns the concrete type
    // so the result fits the typed member. A label added as "laName" to frmTest is looked up as
    // "frmTest.laName" and then as "laName".
    template <typename T> T* add(T* w, const char* name)
    {
        w->setObjectName(QLatin1String(name));
        return w;
    }

    // The form name is the first half of the keys, so a different name gives the same widgets
    // without the translations meant for frmTest.
    explicit TestForm(const QString& formName = QStringLiteral("frmTest"))
    {
        QDialog* f = form.get();
        f->setObjectName(formName);
        f->setWindowTitle(QStringLiteral("Testform"));
        laName = add(new QLabel(QStringLiteral("Namn"), f), "laName");
        laName->setToolTip(QStringLiteral("Namnet"));
        laCommon = add(new QLabel(QStringLiteral("Gemensam"), f), "laCommon");
        laEmpty = add(new QLabel(QStringLiteral("Tom"), f), "laEmpty");
        laNone = add(new QLabel(QStringLiteral("Orörd"), f), "laNone");
        laExcluded = add(new QLabel(QStringLiteral("Undantagen"), f), "laExcluded");
        // The two "..." buttons differ in class only: TranslateForm skips the push button but
        // translates the tool button.
        btDots = add(new QPushButton(QStringLiteral("..."), f), "btDots");
        btBrowse = add(new QToolButton(f), "btBrowse");
        btBrowse->setText(QStringLiteral("..."));
        chkActive = add(new QCheckBox(QStringLiteral("Aktiv"), f), "chkActive");
        gbBox = add(new QGroupBox(QStringLiteral("Grupp"), f), "gbBox");
        cbKind = add(new QComboBox(f), "cbKind");
        cbKind->addItems({ QStringLiteral("Ett"), QStringLiteral("Två"), QStringLiteral("Tre") });
        lbList = add(new QListWidget(f), "lbList");
        lbList->addItems({ QStringLiteral("Röd"), QStringLiteral("Grön") });
        rgLength = add(new RadioGroup(f), "rgLength");
        rgLength->setTitle(QStringLiteral("Längd"));
        rgLength->setItems({ QStringLiteral("1 dag"), QStringLiteral("1 månad") });
        lvUsers = add(new QTreeWidget(f), "lvUsers");
        lvUsers->setHeaderLabels({ QStringLiteral("Signatur"), QStringLiteral("Namn") });
        pcPages = add(new QTabWidget(f), "pcPages");
        // The tab widget takes ownership of the page, so a QWidget created without a parent is
        // still freed with the dialog.
        pcPages->addTab(new QWidget, QStringLiteral("Allmänt"));
        pcPages->addTab(new QWidget, QStringLiteral("Avancerat"));
        tabs = add(new QTabBar(f), "tabs");
        tabs->addTab(QStringLiteral("Aktiva"));
        tabs->addTab(QStringLiteral("Alla"));
        miFile = add(new QAction(QStringLiteral("&Arkiv"), f), "miFile");
        miSep = add(new QAction(f), "miSep");
        miSep->setSeparator(true);
    }
};

// Collects the texts in index order, so that one QCOMPARE checks the number and order of the items
// as well as their wording.
QStringList comboItems(const QComboBox* c)
{
    QStringList list;
    for (int i = 0; i < c->count(); ++i)
        list.append(c->itemText(i));
    return list;
}

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    // The prompter goes in before SetLanguage, so that a message about the language file would
    // land in it. It lives as long as the test object, hence the clear(), which drops what an
    // earlier test recorded. With translator mode off, missing texts are not collected unless a
    // test turns it on.
    void init()
    {
        Prompt::install(&prompter_);
        prompter_.clear();
        SetTranslatorMode(false);
        SetLanguage(fixture("English.txt"));
        QVERIFY(LanguageActive());
    }

    // Runs after a failed test too, so a language or mode set by one test cannot leak into the
    // next. The prompter is removed last, so it is still in place while the language is dropped.
    void cleanup()
    {
        SetLanguage(QString());
        SetTranslatorMode(false);
        Prompt::install(nullptr);
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("found in its section") << "frmTest.laName"
                                              << "Namn"
                                              << "Name";
        QTest::newRow("key ignores case") << "FRMTEST.LANAME"
                                          << "Namn"
                                          << "Name";
        // The key names neither a form nor a section, and the lookup still finds it.
        QTest::newRow("any section") << "laCommon"
                                     << "x"
                                     << "Common label";
        // The key stands again in section Other as DUP=second, as sections() shows. The earlier
        // line wins, and upper or lower case does not make them two different keys.
        QTest::newRow("first of two lines wins") << "dup"
                                                 << "x"
                                                 << "first";
        // A key with an empty value counts as untranslated, so the text falls back to the default
        // and does not go blank.
        QTest::newRow("empty value gives the default") << "Empty value"
                                                       << "Tomt värde"
                                                       << "Tomt värde";
        QTest::newRow("missing key gives the default") << "No such key"
                                                       << "Ingen"
                                                       << "Ingen";
        QTest::newRow("no default gives the key") << "No such key" << QString() << "No such key";
        // Ö is the single byte 0xD6 in Windows-1252, so this row fails if the file is decoded as
        // UTF-8.
        QTest::newRow("Windows-1252 value") << "Open"
                                            << "x"
                                            << "Öppna fil";
    }

    void lookups()
    {
        QFETCH(QString, key);
        QFETCH(QString, defaultText);
        QFETCH(QString, expected);
        QCOMPARE(Translate(key, defaultText), expected);
    }

    // Without a language, Translate falls back to the default and then to the key, whereas
    // TranslationOf returns an empty string. TranslateForm depends on that difference: emptiness
    // is how it recognises a missing translation.
    void withoutLanguage()
    {
        SetLanguage(QString());
        QVERIFY(!LanguageActive());
        QCOMPARE(Translate(QStringLiteral("frmTest.laName"), QStringLiteral("Namn")), QStringLiteral("Namn"));
        QCOMPARE(Translate(QStringLiteral("Only key"), QString()), QStringLiteral("Only key"));
        QCOMPARE(TranslationOf(QStringLiteral("frmTest.laName")), QString());
        QCOMPARE(LanguageSection(QStringLiteral("Plugin")), QString());
    }

    // English is already loaded by init, so this also shows that a failed load drops the previous
    // language: laCommon gives its default here, not "Common label".
    void missingFileIsReportedAndLeavesNone()
    {
        const QString missing = fixture("Klingon.txt");
        SetLanguage(missing);
        QVERIFY(!LanguageActive());
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked()[0].text,
            QStringLiteral("The languagefile ") + missing + QStringLiteral(" does not exist."));
        // The type holds several groups of flags in one number; the mask leaves just the icon bits
        // to compare.
        QCOMPARE(prompter_.asked()[0].type & MB_ICONMASK, MB_ICONINFORMATION);
        QCOMPARE(
            Translate(QStringLiteral("laCommon"), QStringLiteral("Gemensam")), QStringLiteral("Gemensam"));
    }

    void formattedTranslations_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultText");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("translation fits")
            << true << "Could not replace file %s"
            << "Kunde inte ersätta filen %s" << QVariantList { QStringLiteral("a.txt") }
            << "Could not replace the file a.txt";
        // The line in the file, "Count %s", wants a string, but the argument is the integer 3.
        // TranslateFmt then returns the translation with its placeholder still in it, not the
        // Swedish default.
        QTest::newRow("translation does not fit: unformatted")
            << true << "Count %d"
            << "Antal %d" << QVariantList { 3 } << "Count %s";
        QTest::newRow("no language: the default formatted")
            << false << "Could not replace file %s"
            << "Kunde inte ersätta filen %s" << QVariantList { QStringLiteral("a.txt") }
            << "Kunde inte ersätta filen a.txt";
    }

    void formattedTranslations()
    {
        QFETCH(bool, active);
        QFETCH(QString, key);
        QFETCH(QString, defaultText);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        // init runs again before the next row, so dropping the language here affects this row
        // only.
        if (!active)
            SetLanguage(QString());
        QCOMPARE(TranslateFmt(key, defaultText, arguments), expected);
    }

    // A section comes back as its lines joined by CRLF, without its heading and without a line
    // break at the end. An unknown section gives an empty string.
    void sections()
    {
        QCOMPARE(LanguageSection(QStringLiteral("plugin")), QStringLiteral("Text1=A\r\nText2=B"));
        QCOMPARE(LanguageSection(QStringLiteral("Other")), QStringLiteral("DUP=second"));
        QCOMPARE(LanguageSection(QStringLiteral("Nowhere")), QString());
        QCOMPARE(LanguageName(), QStringLiteral("English"));
    }

    void translatesAForm()
    {
        TestForm t;
        TranslateForm(t.form.get(), QStringLiteral("laExcluded"));

        QCOMPARE(t.form->windowTitle(), QStringLiteral("Test form"));
        QCOMPARE(t.laName->text(), QStringLiteral("Name"));
        QCOMPARE(t.laName->toolTip(), QStringLiteral("The name")); // form key beats the general one
        QCOMPARE(t.laCommon->text(), QStringLiteral("Common label"));
        QCOMPARE(t.laEmpty->text(), QStringLiteral("Fallback"));
        QCOMPARE(t.laNone->text(), QStringLiteral("Orörd"));
        QCOMPARE(t.laExcluded->text(), QStringLiteral("Undantagen"));
        QCOMPARE(t.btDots->text(), QStringLiteral("..."));
        QCOMPARE(t.btBrowse->text(), QStringLiteral("Browse..."));
        QCOMPARE(t.chkActive->text(), QStringLiteral("Active"));
        QCOMPARE(t.gbBox->title(), QStringLiteral("Group"));
        // The combo box has three items but only two get a text. An item without a field is set to
        // an empty string, so a value such as "One;Two" blanks the third item while the count
        // stays at three.
        QCOMPARE(comboItems(t.cbKind), (QStringList { "One", "Two", "" }));
        QCOMPARE(t.lbList->count(), 2);
        QCOMPARE(t.lbList->item(1)->text(), QStringLiteral("Green"));
        // A radio group uses two keys, one ending in ".Caption" for the title and one ending in
        // ".Items" for the list.
        QCOMPARE(t.rgLength->title(), QStringLiteral("Length"));
        QCOMPARE(t.rgLength->items(), (QStringList { "day", "month" }));
        QCOMPARE(t.lvUsers->headerItem()->text(0), QStringLiteral("Signature"));
        QCOMPARE(t.lvUsers->headerItem()->text(1), QStringLiteral("Name"));
        QCOMPARE(t.pcPages->tabText(1), QStringLiteral("Advanced"));
        QCOMPARE(t.tabs->tabText(0), QStringLiteral("Active"));
        QCOMPARE(t.miFile->text(), QStringLiteral("&File"));
        // The separator has a name and is visited like other actions, but its text must stay empty
        // and it must remain a separator.
        QVERIFY(t.miSep->text().isEmpty());
        QVERIFY(t.miSep->isSeparator());
    }

    // The widgets are the same, but "frmOther.laName" does not match the line for
    // "frmTest.laName", so the label stays Swedish. Keys without a form part, such as "laCommon"
    // and "laName.Hint", still apply, which is why the hint is the general one.
    void formSpecificKeysStayWithTheirForm()
    {
        TestForm other(QStringLiteral("frmOther"));
        TranslateForm(other.form.get());
        QCOMPARE(other.form->windowTitle(), QStringLiteral("Testform"));
        QCOMPARE(other.laName->text(), QStringLiteral("Namn"));
        QCOMPARE(other.laName->toolTip(), QStringLiteral("General hint"));
        QCOMPARE(other.laCommon->text(), QStringLiteral("Common label"));
        QCOMPARE(comboItems(other.cbKind), (QStringList { "Ett", "Två", "Tre" }));
    }

    // Names in the list are trimmed and compared without regard to case, so " frmtest" matches
    // frmTest. Excluding the form protects its window title only; its widgets are still
    // translated, as laName shows.
    void excludedFormKeepsItsCaption()
    {
        TestForm t;
        TranslateForm(t.form.get(), QStringLiteral("LAEXCLUDED; frmtest"));
        QCOMPARE(t.form->windowTitle(), QStringLiteral("Testform"));
        QCOMPARE(t.laName->text(), QStringLiteral("Name"));
        QCOMPARE(t.laExcluded->text(), QStringLiteral("Undantagen"));
    }

    // The first call has to see the Swedish texts, since it stores what it finds as the originals.
    // After the language is dropped, the second call restores them and finds no translation to put
    // on top.
    void keepOriginalsTurnsTheFormBack()
    {
        TestForm t(QStringLiteral("frmTest"));
        TranslateForm(t.form.get(), QString(), true);
        QCOMPARE(t.laName->text(), QStringLiteral("Name"));
        SetLanguage(QString());
        TranslateForm(t.form.get(), QString(), true);
        QCOMPARE(t.form->windowTitle(), QStringLiteral("Testform"));
        QCOMPARE(t.laName->text(), QStringLiteral("Namn"));
        QCOMPARE(t.laName->toolTip(), QStringLiteral("Namnet"));
        // The items were stored as the one string "Ett;Två;Tre" and are split again here, so the
        // third item, which the translation had blanked, gets its text back.
        QCOMPARE(comboItems(t.cbKind), (QStringList { "Ett", "Två", "Tre" }));
        QCOMPARE(t.rgLength->items(), (QStringList { "1 dag", "1 månad" }));
        // Without keep-originals and without a language nothing is touched.
        t.laName->setText(QStringLiteral("Ändrad"));
        TranslateForm(t.form.get());
        QCOMPARE(t.laName->text(), QStringLiteral("Ändrad"));
    }

    void translatorModeCollectsMissingTexts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Saving writes to the file that was loaded, so the test uses copies and leaves the
        // fixtures unchanged. The two companion files keep their names and go into the same
        // folder.
        for (const char* name : { "Collect.txt", "Collect_total.txt", "Collect_old.txt" })
            QVERIFY(QFile::copy(fixture(name), dir.filePath(QLatin1String(name))));
        const QString file = dir.filePath(QStringLiteral("Collect.txt"));
        SetLanguage(file);
        QVERIFY(LanguageActive());
        // Language and mode must both be set before a form is translated: without a language
        // TranslateForm returns at once, and FormTranslator reads the mode when it is constructed.
        SetTranslatorMode(true);

        // A form whose section the translators prepared: the whole section
        // is taken over, and the form reads its texts from it at once.
        QDialog fromTotal;
        fromTotal.setObjectName(QStringLiteral("frmNew"));
        fromTotal.setWindowTitle(QStringLiteral("Ny"));
        auto* laX = new QLabel(QStringLiteral("Hej"), &fromTotal);
        laX->setObjectName(QStringLiteral("laX"));
        // The window title is handled before the children. Collecting its missing key brings in
        // the section, so laX, looked up afterwards, finds "Hello" in the same pass.
        TranslateForm(&fromTotal);
        QCOMPARE(fromTotal.windowTitle(), QStringLiteral("Ny")); // its line came in while it was asked
        QCOMPARE(laX->text(), QStringLiteral("Hello"));
        // Messages add up through the whole test: two for frmNew, a third for frmSecond, and no
        // more when frmSecond is translated again.
        QCOMPARE(prompter_.asked().size(), 2);
        QCOMPARE(prompter_.asked()[0].text, QStringLiteral("add sec: frmNew"));
        QCOMPARE(prompter_.asked()[0].caption, QStringLiteral("String"));
        QCOMPARE(prompter_.asked()[0].style() & MB_MODEMASK, MB_SYSTEMMODAL);
        QCOMPARE(
            prompter_.asked()[1].text, QStringLiteral("[frmNew]\r\nfrmNew=New form\r\nfrmNew.laX=Hello\r\n"));

        // A form nobody prepared: its caption under [frmSecond], a missing
        // component key under the form's section, the old reference text
        // when there is one.
        QDialog unknown;
        unknown.setObjectName(QStringLiteral("frmSecond"));
        unknown.setWindowTitle(QStringLiteral("Andra"));
        auto* laY = new QLabel(QStringLiteral("Text å"), &unknown);
        laY->setObjectName(QStringLiteral("laY"));
        auto* laOld = new QLabel(QStringLiteral("Gammal"), &unknown);
        laOld->setObjectName(QStringLiteral("laOld"));
        TranslateForm(&unknown);
        // A missing text is only collected in this pass, so the label keeps what it had. The
        // reference text "Old text" is stored as the translation and shows on the next call.
        QCOMPARE(laOld->text(), QStringLiteral("Gammal"));
        QCOMPARE(prompter_.asked().size(), 3);
        TranslateForm(&unknown); // the collected lines translate from now on
        QCOMPARE(laOld->text(), QStringLiteral("Old text"));
        QCOMPARE(prompter_.asked().size(), 3);
        // A key that belongs to no form ends up under [New items] in the saved file.
        CollectTranslationItem(QStringLiteral("Loose key"), QStringLiteral("Lös"), false);
        // An existing key takes the current text.
        CollectTranslationItem(QStringLiteral("frmTest"), QStringLiteral("Testform"), true);

        QVERIFY(LanguageChanged());
        QVERIFY(SaveLanguageFile());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Decoding as Windows-1252 lets å and ö be compared. The comparison covers line breaks and
        // blank lines too, so a change in section order or spacing fails here.
        const QString text = Cp1252::decode(saved.readAll());
        QCOMPARE(text,
            QStringLiteral(
                "[frmTest]\r\nfrmTest=Testform\r\n"
                "\r\n[frmNew]\r\nfrmNew=New form\r\nfrmNew.laX=Hello\r\n\r\n"
                "[frmSecond]\r\nfrmSecond=Andra\r\nfrmSecond.laY=Text å\r\nfrmSecond.laOld=Old text\r\n"
                "\r\n[New items]\r\nLoose key=Lös\r\n"));
    }

private:
    // Prompt::install is given the address of this member, so cleanup has to uninstall it before
    // the test object goes away.
    ScriptedPrompter prompter_;
};

// Supplies main() and the application object that widgets need. The moc file is included after it
// because the class with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestTranslation)
#include "test_translation.moc"
