#include "editor/ui/propertytoolbars.h"

#include "designertesting.h"
#include "foundation/tests/shots.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kText = QStringLiteral("typftx\tlft10,00\ttop5,00\twid30,00\thei6,00\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatHej");
const QString kShape = QStringLiteral("typshp\tlft1,00\ttop1,00\twid20,00\thei10,00\tbcl16777215\tpcl0\tpsz0,25\tknd0");
const QString kCard = QStringLiteral("typcrd\tlft0,00\ttop0,00\twid85,60\thei54,00");
const QString kBarcode = QStringLiteral("typbam\tlft1,00\ttop1,00\twid30,00\thei10,00\tbtpQrCode\tang0\ttdt123\tdatABC");
const QString kField = QStringLiteral("typdfl\tlft1,00\ttop1,00\twid30,00\tbcl-2147483643\tfnmArial\tfsz2,67\tfst0\tcol0\tdatNamn[DB]");
const QString kPhoto = QStringLiteral("typpho\tlft1,00\ttop1,00\twid20,00\thei25,00\tknd34");

PropertySelection selectionOf(const QStringList& lines)
{
    PropertySelection s;
    for (const QString& line : lines)
        s.records.append(LayoutLine::parse(line));
    s.current = lines.isEmpty() ? -1 : 0;
    return s;
}

// The shown page, wide enough for its tool bar; no control cut off.
bool shoot(PropertyNotebook* notebook, const QString& name)
{
    QWidget* page = notebook->currentWidget();
    const QToolBar* bar = qobject_cast<QToolBar*>(page);
    notebook->resize(bar ? bar->sizeHint().width() + 8 : 400, bar ? bar->sizeHint().height() + 4 : 30);
    notebook->show();
    QTest::qWait(20);
    if (bar) {
        for (const QWidget* w : page->findChildren<QWidget*>()) {
            if (w->isVisible() && !w->isWindow() && w->parentWidget() == page && !QRect(QPoint(), page->size()).contains(QRect(w->mapTo(page, QPoint()), w->size()))) {
                qWarning("%s is clipped", qPrintable(w->objectName()));
                return false;
            }
        }
    }
    return SaveShot(notebook->grab(), name);
}

} // namespace

class TestPropertyToolbars : public QObject {
    Q_OBJECT

private slots:
    void pagesFollowTheSelection()
    {
        PropertyNotebook notebook;
        QSignalSpy changed(&notebook, &PropertyNotebook::recordsChanged);
        const struct {
            QStringList lines;
            PropertyPage page;
            const char* shot;
        } cases[] = {
            { { kText, kText }, PropertyPage::Text, "designer-page-text.png" },
            { { kShape }, PropertyPage::Shape, "designer-page-shape.png" },
            { { kCard }, PropertyPage::Card, "designer-page-card.png" },
            { { kBarcode }, PropertyPage::Barcode, "designer-page-barcode.png" },
            { { kField }, PropertyPage::Interface, "designer-page-interface.png" },
            { { kPhoto }, PropertyPage::Image, "designer-page-image.png" },
            { { kText, kShape }, PropertyPage::Nada, nullptr },
        };
        for (const auto& c : cases) {
            notebook.showSelection(selectionOf(c.lines));
            QCOMPARE(notebook.page(), c.page);
            QCOMPARE(notebook.currentIndex(), int(c.page));
            if (c.shot)
                QVERIFY(shoot(&notebook, QString::fromLatin1(c.shot)));
        }
        // Filling wrote nothing back.
        QCOMPARE(changed.count(), 0);
    }

    void controlsKeepTheirComponentNames()
    {
        // Each control keeps its component name.
        PropertyNotebook notebook;
        const struct {
            const QObject* control;
            const char* name;
        } cases[] = {
            { PageParts::fontName(&notebook), "cbFontName" },
            { PageParts::fontSize(&notebook), "cbFontSize" },
            { PageParts::boldButton(&notebook), "toBold" },
            { PageParts::textBox(&notebook), "edCombo" },
            { PageParts::barcodeType(&notebook), "cbBarType" },
            { PageParts::barcodeData(&notebook), "reBarData" },
            { PageParts::barcodeTestData(&notebook), "edBarTestData" },
            { PageParts::dataMatrixPanel(&notebook), "paDataMatrix" },
            { PageParts::lineBreakPanel(&notebook), "paLineBreak" },
            { PageParts::lineBreakBox(&notebook), "cbBarLineBreak" },
            { PageParts::transparentColour(&notebook), "cbTransparentColor" },
            { PageParts::magicButton(&notebook), "btTransparentMagic" },
            { PageParts::featherBox(&notebook), "udTransparentFeather" },
            { PageParts::toleranceButton(&notebook), "btTolerance" },
            { PageParts::toleranceLabel(&notebook), "laTolerance" },
        };
        for (const auto& c : cases) {
            QVERIFY2(c.control, c.name);
            QCOMPARE(c.control->objectName(), QLatin1String(c.name));
        }
    }

    void textPageWritesEverySelectedText()
    {
        PropertyNotebook notebook;
        LayoutLine bold = LayoutLine::parse(kText);
        bold.set(QStringLiteral("fst"), QStringLiteral("1"));
        PropertySelection s;
        s.records = { LayoutLine::parse(kText), bold };
        s.current = 0;
        notebook.showSelection(s);
        QVERIFY(!PageParts::textBox(&notebook)->isEnabled());
        QVERIFY(PageParts::boldButton(&notebook)->property("mixed").toBool());
        QSignalSpy changed(&notebook, &PropertyNotebook::recordsChanged);
        // The current object is not bold: the click makes both bold.
        PageParts::boldButton(&notebook)->click();
        QCOMPARE(changed.count(), 1);
        const QList<LayoutLine> records = changed.first().first().value<QList<LayoutLine>>();
        QCOMPARE(records[0].value(QStringLiteral("fst")), QStringLiteral("1"));
        QCOMPARE(records[1].value(QStringLiteral("fst")), QStringLiteral("1"));
        QVERIFY(changed.first().at(1).toBool());
        PageParts::fontSize(&notebook)->setCurrentText(QStringLiteral("10,5"));
        const QList<LayoutLine> sized = changed.last().first().value<QList<LayoutLine>>();
        QCOMPARE(sized[1].value(QStringLiteral("fsp")), QStringLiteral("10,5"));
        QVERIFY(changed.last().at(2).value<ChangeEffect>().refit);
        // The current text of a group changes alone and the group lines up again.
        s.records = sized;
        s.records[0].set(QStringLiteral("grp"), QStringLiteral("G1"));
        s.records[1].set(QStringLiteral("grp"), QStringLiteral("G1"));
        notebook.showSelection(s);
        PageParts::fontName(&notebook)->setCurrentText(QStringLiteral("Verdana"));
        const QList<LayoutLine> grouped = changed.last().first().value<QList<LayoutLine>>();
        QCOMPARE(grouped[0].value(QStringLiteral("fnm")), QStringLiteral("Verdana"));
        QCOMPARE(grouped[1].value(QStringLiteral("fnm")), QStringLiteral("Arial"));
        QVERIFY(changed.last().at(2).value<ChangeEffect>().regroup);
    }

    void barcodeBoxesChangeTheCurrentObjectWithoutUndo()
    {
        PropertyNotebook notebook;
        notebook.setBarcodeTypes(BarcodeTypeItems(false, true));
        notebook.showSelection(selectionOf({ kBarcode }));
        notebook.resize(1600, 40);
        notebook.show();
        QTest::qWait(20);
        QVERIFY(PageParts::lineBreakPanel(&notebook)->isVisible());
        QVERIFY(!PageParts::dataMatrixPanel(&notebook)->isVisible());
        QSignalSpy changed(&notebook, &PropertyNotebook::recordsChanged);
        QSignalSpy render(&notebook, &PropertyNotebook::barcodeRenderWanted);
        PageParts::lineBreakBox(&notebook)->setCurrentIndex(2);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!changed.first().at(1).toBool());
        QCOMPARE(changed.first().first().value<QList<LayoutLine>>().first().value(QStringLiteral("lbk")), QStringLiteral("CrLf"));
        QCOMPARE(render.count(), 0);
        PageParts::barcodeTestData(&notebook)->setText(QStringLiteral("999"));
        QCOMPARE(render.count(), 1);
        QVERIFY(changed.last().at(1).toBool());
    }

    void imageTransparencyStepsOnThePage()
    {
        PropertyNotebook notebook;
        notebook.showSelection(selectionOf({ kPhoto }));
        QSignalSpy changed(&notebook, &PropertyNotebook::recordsChanged);
        QSignalSpy effects(&notebook, &PropertyNotebook::imageEffectsWanted);
        QComboBox* box = PageParts::transparentColour(&notebook);
        QVERIFY(box->isEnabled());
        QCOMPARE(box->itemText(2), QStringLiteral("#7:Uppe till vänster"));
        box->setCurrentIndex(2);
        emit box->activated(2);
        QCOMPARE(notebook.selection().records.first().value(QStringLiteral("trp")), QStringLiteral("7"));
        QVERIFY(PageParts::magicButton(&notebook)->isEnabled());
        QCOMPARE(effects.count(), 1);
        QVERIFY(!changed.last().at(1).toBool());
        PageParts::magicButton(&notebook)->click();
        QCOMPARE(notebook.selection().records.first().value(QStringLiteral("tpf")), QStringLiteral("0"));
        PageParts::featherBox(&notebook)->setValue(3);
        QCOMPARE(notebook.selection().records.first().value(QStringLiteral("tpf")), QStringLiteral("3"));
        SetToleranceSlider([](QWidget*, int) { return std::optional<int>(48); });
        PageParts::toleranceButton(&notebook)->click();
        SetToleranceSlider({});
        QCOMPARE(notebook.selection().records.first().value(QStringLiteral("tpt")), QStringLiteral("48"));
        QCOMPARE(PageParts::toleranceLabel(&notebook)->text(), QStringLiteral("Tolerans: 48"));
        PageParts::magicButton(&notebook)->click();
        QVERIFY(!notebook.selection().records.first().has(QStringLiteral("tpf")));
        QVERIFY(shoot(&notebook, QStringLiteral("designer-page-image-transparent.png")));
    }
};

QTEST_MAIN(TestPropertyToolbars)
#include "test_propertytoolbars.moc"
