/*
 * Checks that a label and a panel report the mouse entering and leaving, that the label reports
 * left clicks, and that a transparent panel lets the picture beneath it show. Enter and leave
 * events are made by hand and sent straight to the widget, so the results do not depend on where
 * the real pointer is. Transparency is judged by grabbing the parent window and reading the
 * colours of chosen pixels.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include "foundation/ui/hoverwidgets.h"

namespace {

// sendEvent delivers at once, so slots connected to the resulting signal have run by the time this
// returns and the tests need not wait.
void sendEnter(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

void sendLeave(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

} // namespace

class TestHoverWidgets : public QObject {
    Q_OBJECT

private slots:
    // All signals append to one list, so the final comparison checks their order as well as their
    // number. The right click would show up as a second "click".
    void labelReportsEnterLeaveAndClick()
    {
        VryLabel label(QStringLiteral("www.example.se"));
        QList<QString> events;
        connect(&label, &VryLabel::mouseEnter, this, [&](VryLabel* s) {
            QCOMPARE(s, &label);
            events.append(QStringLiteral("enter"));
        });
        connect(&label, &VryLabel::mouseLeave, this, [&](VryLabel* s) {
            QCOMPARE(s, &label);
            events.append(QStringLiteral("leave"));
        });
        connect(&label, &VryLabel::clicked, this, [&](VryLabel*) { events.append(QStringLiteral("click")); });
        label.resize(120, 20);
        label.show();
        sendEnter(&label);
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5)); // not a click
        sendLeave(&label);
        QCOMPARE(events, (QList<QString> { "enter", "click", "leave" }));
    }

    void panelReportsEnterAndLeave()
    {
        VryPanel panel;
        int enters = 0;
        int leaves = 0;
        // The comparison adds 1 only if the signal passes the panel itself as sender; another
        // pointer would leave the count at 0.
        connect(&panel, &VryPanel::mouseEnter, this, [&](VryPanel* s) { enters += s == &panel; });
        connect(&panel, &VryPanel::mouseLeave, this, [&](VryPanel* s) { leaves += s == &panel; });
        panel.show();
        sendEnter(&panel);
        sendLeave(&panel);
        QCOMPARE(enters, 1);
        QCOMPARE(leaves, 1);
    }

    // Over a picture, a transparent panel shows the picture; switched off it
    // shows its own colour again.
    void transparentPanelShowsThePictureUnderIt()
    {
        QWidget parent;
        parent.resize(200, 100);
        auto* picture = new QLabel(&parent);
        QPixmap red(200, 100);
        red.fill(Qt::red);
        picture->setPixmap(red);
        picture->setGeometry(0, 0, 200, 100);
        // Created after the picture and with the same parent, so it is stacked above it.
        auto* panel = new VryPanel(&parent);
        panel->setColor(Qt::green);
        panel->setText(QStringLiteral("Ta foto"));
        panel->setGeometry(50, 25, 100, 50);
        auto* child = new QLabel(panel);
        // A label does not paint its background by default; without this the blue set below would
        // not appear.
        child->setAutoFillBackground(true);
        QPalette pal = child->palette();
        pal.setColor(QPalette::Window, Qt::blue);
        child->setPalette(pal);
        child->setGeometry(80, 30, 10, 10);
        parent.show();

        // The sampled point is (10, 10) inside the panel, clear of its edge and of the child
        // label.
        QCOMPARE(parent.grab().toImage().pixelColor(60, 35), QColor(Qt::green));

        panel->setTransparent(true);
        QVERIFY(panel->transparent());
        QImage shot = parent.grab().toImage();
        QCOMPARE(shot.pixelColor(60, 35), QColor(Qt::red));
        // The child covers 80 to 89 by 30 to 39 within the panel, and (85, 35) lies in its middle.
        // Adding the panel's offset gives (135, 60) in the parent's picture.
        QCOMPARE(shot.pixelColor(50 + 85, 25 + 35), QColor(Qt::blue)); // children still draw
        // No bevel either: the panel's edge is the picture too.
        QCOMPARE(shot.pixelColor(50, 25), QColor(Qt::red));

        panel->setTransparent(false);
        QCOMPARE(parent.grab().toImage().pixelColor(60, 35), QColor(Qt::green));
    }

    // Saves one picture with a solid and a transparent panel over stripes, which make it easy to
    // see what shows through. It is skipped unless ZZ_SHOTS names a folder.
    void renders()
    {
        const QByteArray dir = qgetenv("ZZ_SHOTS");
        if (dir.isEmpty())
            QSKIP("set ZZ_SHOTS to render the controls");
        QWidget parent;
        parent.resize(260, 120);
        auto* picture = new QLabel(&parent);
        QPixmap stripes(260, 120);
        stripes.fill(Qt::darkCyan);
        {
            // The inner block ends the painter before the pixmap is handed to the label; a pixmap
            // should not be copied while it is being painted on.
            QPainter p(&stripes);
            for (int x = 0; x < 260; x += 20)
                p.fillRect(x, 0, 10, 120, Qt::yellow);
        }
        picture->setPixmap(stripes);
        picture->setGeometry(0, 0, 260, 120);
        auto* solid = new VryPanel(&parent);
        solid->setText(QStringLiteral("Ta foto"));
        solid->setGeometry(10, 10, 110, 40);
        auto* clear = new VryPanel(&parent);
        clear->setText(QStringLiteral("Syns inte"));
        clear->setTransparent(true);
        clear->setGeometry(140, 10, 110, 40);
        auto* link = new VryLabel(QStringLiteral("www.example.se"), &parent);
        link->setGeometry(10, 70, 240, 24);
        parent.show();
        QVERIFY(parent.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/hover-panels.png")));
    }
};

QTEST_MAIN(TestHoverWidgets)
#include "test_hoverwidgets.moc"
