// The filter bar's widgets: binding and labelling a box from its button, its
// hover label or itself, and picking a period into a box.
#include "data/ui/filterbar.h"

#include "data/dialect.h"
#include "data/sqlconditions.h"
#include "foundation/ui/hoverwidgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QtTest>

namespace {

// A form like the main window's filter bar: buttons pl1..pl3 over boxes
// cbFilter1..3, and a register-style hover label over its own box.
struct FilterForm {
    QWidget form;
    QWidget* bar = new QWidget(&form);
    QToolButton* button1 = new QToolButton(bar);
    QComboBox* box1 = new QComboBox(bar);
    QComboBox* box2 = new QComboBox(bar);
    QToolButton* button2 = new QToolButton(bar);
    VryLabel* label3 = new VryLabel(bar);
    QComboBox* box3 = new QComboBox(bar);

    FilterForm()
    {
        button1->setObjectName(QStringLiteral("plFilter1"));
        box1->setObjectName(QStringLiteral("cbFilter1"));
        button2->setObjectName(QStringLiteral("plFilter2"));
        box2->setObjectName(QStringLiteral("cbFilter2"));
        box3->setObjectName(QStringLiteral("cbFilter3"));
        label3->setBuddy(box3);
        for (QComboBox* b : { box1, box2, box3 })
            b->setFixedWidth(300);
        auto* layout = new QHBoxLayout(bar);
        layout->addWidget(button1);
        layout->addWidget(box1);
        layout->addWidget(button2);
        layout->addWidget(box2);
        layout->addWidget(label3);
        layout->addWidget(box3);
    }
};

const QString kCaptions = QStringLiteral("GILTFROM=Bokad\tENAMN=Efternamn\t");

} // namespace

class TestFilterBarWidgets : public QObject {
    Q_OBJECT

private slots:
    void owners()
    {
        FilterForm f;
        QCOMPARE(OwnerFormOf(f.box1), &f.form);
        QCOMPARE(OwnerFormOf(&f.form), nullptr);
        QObject notAWidget;
        QComboBox loose;
        loose.setParent(nullptr);
        QCOMPARE(OwnerFormOf(&loose), nullptr);
        QCOMPARE(FilterLabelOf(f.box3), f.label3);
        QCOMPARE(FilterLabelOf(f.box1), nullptr);
    }

    // Binding through each kind of control: the field in the box's hint,
    // the caption on the caption control, the box's style.
    void bind_data()
    {
        QTest::addColumn<int>("via"); // 0 the button, 1 the box, 2 the label
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("simple");
        QTest::newRow("all fields on the first button") << 0 << "" << "Alla fält" << true;
        QTest::newRow("period by the box") << 1 << "Period:GILTFROM" << "Period - Bokad" << false;
        QTest::newRow("field without a caption") << 0 << "EXTRA7" << "EXTRA7" << false;
        QTest::newRow("through the hover label") << 2 << "ENAMN" << "Efternamn" << false;
        QTest::newRow("box found from the label") << 2 << "" << "Alla fält" << true;
    }
    void bind()
    {
        QFETCH(int, via);
        QFETCH(QString, field);
        QFETCH(QString, caption);
        QFETCH(bool, simple);
        FilterForm f;
        QWidget* control = via == 0 ? static_cast<QWidget*>(f.button1) : via == 1 ? f.box1 : static_cast<QWidget*>(f.label3);
        QComboBox* box = via == 2 ? f.box3 : f.box1;
        SetFilterField(field, control, kCaptions);
        QCOMPARE(box->toolTip(), field);
        QCOMPARE(via == 2 ? f.label3->text() : f.button1->text(), caption);
        QCOMPARE(IsSimpleFilterBox(box), simple);
        if (via != 2) {
            const int width = f.form.fontMetrics().horizontalAdvance(caption) + 20;
            QCOMPARE(f.button1->width(), qMin(width, box->width()));
        }
    }

    void nothingWithoutABoxOrCaption()
    {
        FilterForm f;
        QToolButton stray(f.bar);
        stray.setObjectName(QStringLiteral("plNothing"));
        SetFilterField(QStringLiteral("ENAMN"), &stray, kCaptions);
        QCOMPARE(stray.text(), QString());
        QComboBox alone(f.bar);
        alone.setObjectName(QStringLiteral("cbAlone"));
        SetFilterField(QStringLiteral("ENAMN"), &alone, kCaptions);
        QCOMPARE(alone.toolTip(), QString());
    }

    // The boxes' condition: only the second has text, so no " and ".
    void combosToSql()
    {
        FilterForm f;
        SetFilterField(QStringLiteral("ENAMN"), f.button1, kCaptions);
        SetFilterField(QStringLiteral("ENAMN"), f.button2, kCaptions);
        f.box2->setEditText(QStringLiteral("Berg"));
        const SqlScope scope(Dialect::sqlite());
        SqlStatement c = FilterCombosToSql(f.box1, f.box2, f.box3, scope, nullptr, QString());
        QCOMPARE(c.displayText(Dialect::sqlite()), QStringLiteral("(([ENAMN] Like 'Berg%'))"));
        c = FilterCombosToSql(f.box1, f.box2, f.box3, scope, f.box2, QString());
        QVERIFY(c.isEmpty());
    }

    // Picking a period: an empty box opens the picker without a preset and
    // keeps exactly one item; a box's period is handed in; cancel changes nothing.
    void pickPeriod()
    {
        FilterForm f;
        f.box1->setEditable(true);
        f.box1->addItems({ QStringLiteral("a"), QStringLiteral("b") });
        f.box1->setEditText(QString());
        QStringList seen;
        bool answer = true;
        FilterPeriodPicker previous = SetFilterPeriodPicker([&](QString& from, QString& to) {
            seen << from + QLatin1Char('|') + to;
            from = QStringLiteral("2024-05-01");
            to = QStringLiteral("2024-05-31");
            return answer;
        });
        QVERIFY(PickFilterPeriod(f.box1));
        QCOMPARE(seen, QStringList { "|" });
        QCOMPARE(f.box1->count(), 1);
        QCOMPARE(f.box1->currentText(), QStringLiteral("2024-05-01 - 2024-05-31"));

        f.box1->setEditText(QStringLiteral("2024-01-01 - 2024-01-31"));
        answer = false;
        QVERIFY(!PickFilterPeriod(f.box1));
        QCOMPARE(seen.last(), QStringLiteral("2024-01-01|2024-01-31"));
        QCOMPARE(f.box1->currentText(), QStringLiteral("2024-01-01 - 2024-01-31"));
        SetFilterPeriodPicker(previous);
    }
};

QTEST_MAIN(TestFilterBarWidgets)
#include "test_filterbarwidgets.moc"
