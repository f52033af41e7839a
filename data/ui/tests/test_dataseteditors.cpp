// The record editor and the dataset editor over a SQLite table: what the
// dialogs show, and what OK, Avbryt and the commands leave in the database.
#include "data/connections.h"
#include "data/dataset.h"
#include "data/gridcolumns.h"
#include "data/ui/dataseteditor.h"
#include "data/ui/recordeditor.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/modaldriver.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

ZZ_DIALOG_TESTING(TdlgEditDS)
ZZ_DIALOG_TESTING(TdlgEditRecord)

namespace {

// Ordered by ID, so that row r of a fresh dataset is the person with ID r + 1; the cases rely on
// this when they mix row numbers and IDs.
const QString kSelect = QStringLiteral("select * from Personer order by ID");

struct Person {
    const char* name;
    const char* town;
    int count;
    const char* note;
};

// The table hands out the IDs 1 to 4 in this order. The cases count on the details: the CR LF in
// Anna's note, the quote in O'Brien, Malmö appearing twice, and a different count for each person.
const Person kPeople[] = {
    { "Anna Berg", "Malmö", 2, "Allergisk mot nötter\r\nParkerar vid port 3" },
    { "Per Lind", "Lund", 5, "" },
    { "O'Brien", "Malmö", 1, "" },
    { "Åsa Öberg", "Kiruna", 3, "" },
};

// Asks the database directly, past the dataset, to see what was really stored. A statement that
// fails or finds no row gives an invalid value, which reads as an empty text or 0.
QVariant cell(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

QStringList headerTexts(const QTableView* view)
{
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts.append(view->model()->headerData(c, Qt::Horizontal).toString());
    return texts;
}

// Reads through the view's model, so sorting and filtering show in the result.
QStringList columnTexts(const QTableView* view, int column)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        texts.append(view->model()->index(r, column).data().toString());
    return texts;
}

// Changes the cell without opening an editor. The row is the field's index: 1 is NAMN, 2 ORT, 3
// ANTAL and 4 ANM.
void setCell(TdlgEditRecord* d, int row, const QString& text)
{
    UiOf(d).SG->item(row, 1)->setText(text);
}

} // namespace

class TestDatasetEditors : public QObject {
    Q_OBJECT

private:
    // Declared before db_, so it is destroyed after it: the connection lets go of its file before
    // the directory is removed.
    QTemporaryDir dir_;
    QSqlDatabase db_;
    // Takes the place of the message boxes while scope_ lives. The cases read asked() to see which
    // messages would have been shown.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    int run_ = 0;

    // A failure to open is only logged; the dataset is returned all the same, and the case fails
    // on its own checks.
    std::unique_ptr<Dataset> open(const QString& select = kSelect)
    {
        auto dataset = std::make_unique<Dataset>();
        if (!dataset->open(db_, SqlStatement(select)))
            qWarning() << dataset->lastError();
        return dataset;
    }
    int rowsInTable() { return cell(db_, QStringLiteral("select count(*) from Personer")).toInt(); }

private slots:
    void initTestCase() { scope_ = std::make_unique<Prompt::Scope>(&prompter_); }
    void cleanupTestCase()
    {
        scope_.reset();
        // The handle has to be let go before the connection is removed, as Qt warns about a
        // connection that is still in use.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("editors"));
    }

    // A fresh table for every case.
    void init()
    {
        // Messages from the case before must not count in this one.
        prompter_.clear();
        db_ = QSqlDatabase();
        // Does nothing the first time, when there is no such connection yet.
        QSqlDatabase::removeDatabase(QStringLiteral("editors"));
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editors"));
        // Each run gets a file of its own, editors1.sqlite, editors2.sqlite and so on, so nothing
        // stored by an earlier case or data row is seen.
        db_.setDatabaseName(dir_.filePath(QStringLiteral("editors%1.sqlite").arg(++run_)));
        QString error;
        QVERIFY2(OpenDatabase(db_, &error), qPrintable(error));
        QSqlQuery q(db_);
        QVERIFY(q.exec(QStringLiteral("create table Personer (ID integer primary key autoincrement, "
                                      "NAMN varchar(40), ORT varchar(40), ANTAL integer, ANM text)")));
        for (const Person& p : kPeople) {
            QVERIFY(q.prepare(
                QStringLiteral("insert into Personer (NAMN, ORT, ANTAL, ANM) values (?, ?, ?, ?)")));
            q.addBindValue(QString::fromUtf8(p.name));
            q.addBindValue(QString::fromUtf8(p.town));
            q.addBindValue(p.count);
            q.addBindValue(QString::fromUtf8(p.note));
            QVERIFY(q.exec());
        }
    }

    // --- record editor -----------------------------------------------------

    void recordEditorShowsTheRow_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("caption");
        // The two statements differ only in what follows the table name. With "order by" the name
        // reaches the caption; when the statement ends at the name, the caption stays plain.
        QTest::newRow("table named") << kSelect << "Ändra post (Personer)";
        QTest::newRow("nothing after the table") << "select * from Personer"
                                                 << "Ändra post";
    }
    void recordEditorShowsTheRow()
    {
        QFETCH(QString, select);
        QFETCH(QString, caption);
        auto dataset = open(select);
        // Row 2 is O'Brien, whose quote must be shown as it is.
        QVERIFY(dataset->moveTo(2));
        TdlgEditRecord d;
        auto& ui = UiOf(d);
        d.setDataset(dataset.get(), true);
        QCOMPARE(d.windowTitle(), caption);
        QCOMPARE(ui.SG->horizontalHeaderItem(0)->text(), QStringLiteral("Fältnamn"));
        QCOMPARE(ui.SG->horizontalHeaderItem(1)->text(), QStringLiteral("Värde"));
        QCOMPARE(ui.SG->columnWidth(0), 140);
        // One row for each column of the table: ID, NAMN, ORT, ANTAL and ANM.
        QCOMPARE(ui.SG->rowCount(), 5);
        QCOMPARE(ui.SG->item(1, 0)->text(), QStringLiteral("NAMN"));
        QCOMPARE(ui.SG->item(1, 1)->text(), QStringLiteral("O'Brien"));
        QCOMPARE(ui.SG->item(3, 1)->text(), QStringLiteral("1"));
        // The auto key is shown, not offered for editing.
        QVERIFY(!(ui.SG->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(ui.SG->item(2, 1)->flags() & Qt::ItemIsEditable);
        QCOMPARE(ui.ckSavePost->text(), QStringLiteral("Spara som ny post"));
    }

    // A dataset opened in memory has no statement to take a table name from.
    void inMemoryCaption()
    {
        Dataset dataset;
        DatasetField f;
        f.name = QStringLiteral("NAMN");
        dataset.openInMemory({ f });
        TdlgEditRecord d;
        d.setDataset(&dataset, false);
        QCOMPARE(d.windowTitle(), QStringLiteral("Ändra post"));
    }

    // OK writes the changed fields and posts; Avbryt leaves everything; the
    // new-row box appends a copy and leaves the row it was opened on.
    void recordEditorPosts_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("asNew");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("townOfRow2");
        // townOfRow2 is the town stored for ID 2, the row the editor is opened on. A new row must
        // leave it at "Lund".
        QTest::newRow("OK") << true << false << 4 << "Ystad";
        QTest::newRow("Avbryt") << false << false << 4 << "Lund";
        QTest::newRow("as a new row") << true << true << 5 << "Lund";
    }
    void recordEditorPosts()
    {
        QFETCH(bool, ok);
        QFETCH(bool, asNew);
        QFETCH(int, rows);
        QFETCH(QString, townOfRow2);
        auto dataset = open();
        // Row 1 is Per Lind, ID 2.
        QVERIFY(dataset->moveTo(1));
        ModalDriver driver(QStringLiteral("dlgEditRecord"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditRecord>(dialog);
            auto& ui = UiOf(d);
            setCell(d, 2, QStringLiteral("Ystad"));
            setCell(d, 3, QStringLiteral("12"));
            ui.ckSavePost->setChecked(asNew);
            (ok ? ui.btOK : ui.btCancel)->click();
        });
        QCOMPARE(EditRecord(*dataset, true), ok);
        QVERIFY(driver.ran());
        // Holds in all three cases: a posted and a cancelled edit both end in Browse.
        QCOMPARE(dataset->state(), Dataset::State::Browse);
        QCOMPARE(rowsInTable(), rows);
        QCOMPARE(cell(db_, QStringLiteral("select ORT from Personer where ID = 2")).toString(), townOfRow2);
        // The name was never typed, so finding "Per Lind" in the new row shows that untouched
        // values are copied. Its ID is 5, the next the table hands out.
        if (asNew) {
            QCOMPARE(
                cell(db_,
                    QStringLiteral("select NAMN || '/' || ORT || '/' || ANTAL from Personer where ID = 5"))
                    .toString(),
                QStringLiteral("Per Lind/Ystad/12"));
            QCOMPARE(dataset->rowCount(), 5);
            // After posting, the dataset stands on the new row and not on the one the dialog was
            // opened on.
            QCOMPARE(dataset->text(QStringLiteral("ID")), QStringLiteral("5"));
        } else {
            QCOMPARE(dataset->text(QStringLiteral("ORT")), townOfRow2);
        }
        QVERIFY(prompter_.asked().isEmpty());
    }

    // A value the field cannot take is reported and the dialog stays open
    // with nothing written; corrected, it is saved.
    void recordEditorRefusesBadValue()
    {
        auto dataset = open();
        bool stayedOpen = false;
        ModalDriver driver(QStringLiteral("dlgEditRecord"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditRecord>(dialog);
            // ORT comes before ANTAL and is accepted before "tolv" is refused, so the refusal must
            // also take back a field already set.
            setCell(d, 2, QStringLiteral("Ystad"));
            setCell(d, 3, QStringLiteral("tolv"));
            UiOf(d).btOK->click();
            // Noted here and checked after the dialog has ended, because the state between the two
            // clicks is gone by then.
            stayedOpen = d->isVisible() && dataset->state() == Dataset::State::Browse;
            setCell(d, 3, QStringLiteral("12"));
            UiOf(d).btOK->click();
        });
        QVERIFY(EditRecord(*dataset, true));
        QVERIFY(stayedOpen);
        // Only the first OK led to a message; the second, with 12, went through quietly.
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().first().text.contains(QStringLiteral("tolv")));
        QCOMPARE(cell(db_, QStringLiteral("select ORT || ANTAL from Personer where ID = 1")).toString(),
            QStringLiteral("Ystad12"));
    }

    // Without the post flag the caller's edit stays open for the caller.
    void recordEditorLeavesPostingToCaller()
    {
        auto dataset = open();
        // The caller starts the edit itself, as it must when the editor is called without the post
        // flag.
        QVERIFY(dataset->edit());
        ModalDriver driver(QStringLiteral("dlgEditRecord"), [](QDialog* dialog) {
            auto* d = as<TdlgEditRecord>(dialog);
            QVERIFY(!UiOf(d).ckSavePost->isEnabled());
            setCell(d, 1, QStringLiteral("Anna Berg-Ek"));
            UiOf(d).btOK->click();
        });
        QVERIFY(EditRecord(*dataset, false));
        // OK has put the new name into the dataset, but the table still has the old one until the
        // caller posts.
        QCOMPARE(dataset->state(), Dataset::State::Edit);
        QCOMPARE(dataset->text(QStringLiteral("NAMN")), QStringLiteral("Anna Berg-Ek"));
        QCOMPARE(cell(db_, QStringLiteral("select NAMN from Personer where ID = 1")).toString(),
            QStringLiteral("Anna Berg"));
        QVERIFY(dataset->post());
        QCOMPARE(cell(db_, QStringLiteral("select NAMN from Personer where ID = 1")).toString(),
            QStringLiteral("Anna Berg-Ek"));
    }

    // A memo keeps its CR LF breaks: untouched, or edited in its text box.
    void recordEditorKeepsLineBreaks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // An empty text stands for "do not touch the memo", not for clearing it.
        QTest::newRow("untouched, edited elsewhere") << ""
                                                     << "Allergisk mot nötter\r\nParkerar vid port 3";
        // What goes in has a bare line feed and what is stored has CR LF, as the old note had.
        QTest::newRow("text box gives line feeds") << "Allergisk mot nötter\nParkerar vid port 4"
                                                   << "Allergisk mot nötter\r\nParkerar vid port 4";
    }
    void recordEditorKeepsLineBreaks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto dataset = open();
        ModalDriver driver(QStringLiteral("dlgEditRecord"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditRecord>(dialog);
            // Another field is changed in both cases, so that there is something to post even when
            // the memo is left alone.
            setCell(d, 3, QStringLiteral("7"));
            if (!typed.isEmpty())
                setCell(d, 4, typed);
            UiOf(d).btOK->click();
        });
        QVERIFY(EditRecord(*dataset, true));
        QCOMPARE(cell(db_, QStringLiteral("select ANM from Personer where ID = 1")).toString(), stored);
        QCOMPARE(cell(db_, QStringLiteral("select ANTAL from Personer where ID = 1")).toInt(), 7);
    }

    // --- dataset editor ----------------------------------------------------

    void datasetEditorAppliesOptions()
    {
        auto dataset = open();
        TdlgEditDS d;
        auto& ui = UiOf(d);
        QString error;
        QVERIFY2(d.setDataset(dataset.get(),
                     QStringLiteral("Caption=Besökare\tWidths=NAMN=120;ORT=80\tNames=NAMN=Namn;ORT=Ort\t"
                                    "Hiddens=*\tAlignments=ORT=R\tWidth=700\tHeight=300\t"),
                     &error),
            qPrintable(error));
        QCOMPARE(d.windowTitle(), QStringLiteral("Besökare"));
        QCOMPARE(d.size(), QSize(700, 300));
        // With "Hiddens=*" only the columns named in the other options are left; ID, ANTAL and ANM
        // are gone. This makes NAMN section 0 and ORT section 1 in the checks below.
        QCOMPARE(headerTexts(ui.dgGenDS), QStringList({ "Namn", "Ort" }));
        QCOMPARE(ui.dgGenDS->horizontalHeader()->sectionSize(0), 120);
        QCOMPARE(ui.dgGenDS->horizontalHeader()->sectionSize(1), 80);
        // The mask takes away the vertical part of the alignment, which is not under test.
        QCOMPARE(ui.dgGenDS->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>()
                & Qt::AlignHorizontal_Mask,
            Qt::AlignRight);
        // The dialog has not been shown, so isVisible() would be false whatever the options say;
        // isVisibleTo() tells whether the tool bar would appear with it.
        QVERIFY(ui.ToolBar1->isVisibleTo(&d));
        // The number of rows alone; once a row has been selected the text has the form "2 / 4".
        QCOMPARE(ui.laStatus->text(), QStringLiteral("4"));
        QCOMPARE(ui.btClose->text(), QStringLiteral("Stäng"));
        QVERIFY(ui.btOK->isDefault());

        // Every column gets the default width 50 when the list names none.
        auto other = open();
        TdlgEditDS e;
        QVERIFY(e.setDataset(other.get(), QStringLiteral("GridWidth=500\tGridHeight=250\t"), &error));
        QCOMPARE(UiOf(e).dgGenDS->horizontalHeader()->sectionSize(3), 50);
        // The grid gets its final size from the layout, so it can be measured only after the
        // window is up.
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QCOMPARE(UiOf(e).dgGenDS->size(), QSize(500, 250));
    }

    // The titles are a line of text high, in the editor and in any view
    // straight over the grid model; the widths come from the model's own.
    void titlesHaveTheirHeight()
    {
        auto dataset = open();
        TdlgEditDS d;
        QString error;
        QVERIFY2(d.setDataset(dataset.get(), QStringLiteral("Widths=NAMN=120;ORT=80\tHiddens=*\t"), &error),
            qPrintable(error));
        const int line = UiOf(d).dgGenDS->horizontalHeader()->fontMetrics().height();
        QVERIFY(UiOf(d).dgGenDS->horizontalHeader()->sizeHint().height() >= line);

        // The model is tried under a plain table view as well, to see that the title height does
        // not depend on the editor's own set-up.
        DatasetModel grid;
        grid.setDataset(dataset.get());
        grid.setColumnWidth(0, 120);
        QTableView view;
        view.setModel(&grid);
        QHeaderView* header = view.horizontalHeader();
        QVERIFY2(header->sizeHint().height() >= header->fontMetrics().height(),
            qPrintable(QString::number(header->sizeHint().height())));
        // A header view uses a valid size hint from its model and does not measure the text then,
        // so one that carried only a width would spoil the height. The width is therefore asked
        // for through columnWidth().
        QVERIFY(!grid.headerData(0, Qt::Horizontal, Qt::SizeHintRole).isValid());
        QCOMPARE(grid.columnWidth(0), 120);
    }

    void datasetEditorFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << "" << QStringList({ "Anna Berg", "Per Lind", "O'Brien", "Åsa Öberg" });
        // Written with a small m, and still finds both people from Malmö.
        QTest::newRow("town") << "ORT = 'malmö'" << QStringList({ "Anna Berg", "O'Brien" });
        // The doubled quote stands for one quote in the name. Per Lind comes in through the second
        // half, with a count of 5.
        QTest::newRow("quote") << "NAMN = 'O''Brien' or ANTAL > 4" << QStringList({ "Per Lind", "O'Brien" });
    }
    void datasetEditorFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        auto dataset = open();
        TdlgEditDS d;
        QString error;
        QVERIFY2(d.setDataset(dataset.get(), QStringLiteral("Filter=") + filter + u'\t', &error),
            qPrintable(error));
        QCOMPARE(columnTexts(UiOf(d).dgGenDS, 1), names);
        QCOMPARE(UiOf(d).laStatus->text(), QString::number(names.size()));
    }

    // A Filter that is no filter opens no dialog: the error is shown instead.
    void datasetEditorRefusesBadFilter()
    {
        auto dataset = open();
        // Should the dialog open after all, this closes it, so that the case fails on a check and
        // does not hang.
        ModalDriver driver(QStringLiteral("dlgEditDS"), [](QDialog* dialog) { dialog->accept(); });
        // The comparison is followed by more text than a filter may hold, so the whole option is
        // refused, with one message.
        QVERIFY(!EditDataSet(*dataset, QStringLiteral("Filter=ORT = 'x' or 1=1 --\tMode=Select\t")));
        QVERIFY(!driver.ran());
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().first().text.contains(QStringLiteral("Ogiltigt filter")));
    }

    // Each fixed filter is a labelled drop-down at the tool bar's right end,
    // filled when opened; choices filter the rows, a quote included.
    void datasetEditorFixedFilters()
    {
        auto dataset = open();
        TdlgEditDS d;
        auto& ui = UiOf(d);
        QString error;
        QVERIFY(d.setDataset(dataset.get(),
            QStringLiteral(
                "FixedFilter1=ORT\tFixedFilter3=NAMN\tFilterTable=Personer\tFilterWhere=ANTAL < 5\t"),
            &error));
        QVERIFY(d.fixedFilter(1));
        // Number 2 was not given; the gap stays, and the third filter keeps its number.
        QVERIFY(!d.fixedFilter(2));
        QVERIFY(d.fixedFilter(3));
        auto* panel = qobject_cast<QFrame*>(d.fixedFilter(1)->parentWidget());
        QVERIFY(panel);
        QCOMPARE(panel->objectName(), QStringLiteral("paFixedFilter1"));
        QCOMPARE(panel->width(), 88);
        QCOMPARE(panel->parentWidget(), ui.ToolBar1);
        QCOMPARE(panel->findChild<QLabel*>()->text(), QStringLiteral("ORT"));
        FixedFilterBox* town = d.fixedFilter(1);
        QCOMPARE(town->width(), 81);
        QCOMPARE(town->toolTip(), QStringLiteral("ORT"));
        // Leaves room for the label above the box in the same panel.
        QVERIFY(town->y() >= 15);

        // Filled by a direct call, as opening the list would do, so that no popup has to be shown.
        d.fillFixedFilter(town);
        QStringList items;
        for (int i = 0; i < town->count(); ++i)
            items.append(town->itemText(i));
        // Per Lind (5) is not below 5: Lund is no choice.
        QCOMPARE(items, QStringList({ "", "Kiruna", "Malmö" }));

        town->setCurrentIndex(2);
        // Setting the index from code does not send activated(), which Qt keeps for choices made
        // by the user, so the case sends it.
        emit town->activated(2);
        QCOMPARE(d.filterText(), QStringLiteral("ORT like 'Malmö'"));
        QCOMPARE(columnTexts(ui.dgGenDS, 1), QStringList({ "Anna Berg", "O'Brien" }));
        QCOMPARE(ui.laStatus->text(), QStringLiteral("2"));

        FixedFilterBox* name = d.fixedFilter(3);
        d.fillFixedFilter(name);
        name->setCurrentIndex(name->findText(QStringLiteral("O'Brien")));
        // The second box is applied with the Return key, to cover the other way of confirming a
        // choice.
        QTest::keyClick(name, Qt::Key_Return);
        // The boxes are joined in the order of their numbers, and the quote in the name is doubled
        // for the statement.
        QCOMPARE(d.filterText(), QStringLiteral("ORT like 'Malmö' and NAMN like 'O''Brien'"));
        QCOMPARE(columnTexts(ui.dgGenDS, 1), QStringList({ "O'Brien" }));

        town->setCurrentIndex(0);
        emit town->activated(0);
        // Clearing the town releases only that part; the name still limits the rows to O'Brien.
        QCOMPARE(columnTexts(ui.dgGenDS, 1), QStringList({ "O'Brien" }));
        name->setCurrentIndex(0);
        emit name->activated(0);
        QCOMPARE(ui.dgGenDS->model()->rowCount(), 4);
        QVERIFY(prompter_.asked().isEmpty());
    }

    void datasetEditorDeletesAtOnce()
    {
        auto dataset = open();
        TdlgEditDS d;
        auto& ui = UiOf(d);
        QString error;
        QVERIFY(d.setDataset(dataset.get(), QString(), &error));
        ui.dgGenDS->selectRow(1);
        // Selecting a row in the grid moves the dataset, which is what the delete button then
        // works on.
        QCOMPARE(dataset->text(QStringLiteral("NAMN")), QStringLiteral("Per Lind"));
        QCOMPARE(ui.laStatus->text(), QStringLiteral("2 / 4"));
        ui.btDelete->click();
        QVERIFY(prompter_.asked().isEmpty());
        QCOMPARE(rowsInTable(), 3);
        QCOMPARE(
            cell(db_, QStringLiteral("select count(*) from Personer where NAMN = 'Per Lind'")).toInt(), 0);
        QCOMPARE(columnTexts(ui.dgGenDS, 1), QStringList({ "Anna Berg", "O'Brien", "Åsa Öberg" }));
        // Three rows are left and nothing is selected in between, so after each deletion the
        // dataset must stand on another row for the next click.
        for (int i = 0; i < 3; ++i)
            ui.btDelete->click();
        QCOMPARE(rowsInTable(), 0);
        // With no rows left there is nothing to edit or delete, so both buttons are off.
        QVERIFY(!ui.btEdit->isEnabled());
        QVERIFY(!ui.btDelete->isEnabled());
    }

    // "Ny" opens the record editor on a new row: OK posts it, Avbryt drops it.
    void datasetEditorAddsRows_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows");
        QTest::newRow("OK") << true << 5;
        QTest::newRow("Avbryt") << false << 4;
    }
    void datasetEditorAddsRows()
    {
        QFETCH(bool, ok);
        QFETCH(int, rows);
        auto dataset = open();
        TdlgEditDS d;
        QString error;
        QVERIFY(d.setDataset(dataset.get(), QString(), &error));
        // The record editor opens from inside the click on btNew, so its driver has to be ready
        // before that.
        ModalDriver driver(QStringLiteral("dlgEditRecord"), [ok](QDialog* dialog) {
            auto* r = as<TdlgEditRecord>(dialog);
            setCell(r, 1, QStringLiteral("Eva Ny"));
            setCell(r, 2, QStringLiteral("Umeå"));
            (ok ? UiOf(r).btOK : UiOf(r).btCancel)->click();
        });
        UiOf(d).btNew->click();
        QVERIFY(driver.ran());
        QCOMPARE(dataset->state(), Dataset::State::Browse);
        QCOMPARE(rowsInTable(), rows);
        // Dataset, grid and table must agree; after Avbryt the appended row may not linger in the
        // first two.
        QCOMPARE(dataset->rowCount(), rows);
        QCOMPARE(UiOf(d).dgGenDS->model()->rowCount(), rows);
        QCOMPARE(cell(db_, QStringLiteral("select count(*) from Personer where ORT = 'Umeå'")).toInt(),
            ok ? 1 : 0);
    }

    // A double click picks in pick mode and edits in edit mode.
    void datasetEditorDoubleClick_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("edited");
        // Picking ends the dialog with true and must not open the record editor.
        QTest::newRow("pick mode") << "Mode=select\t" << true << false;
        QTest::newRow("edit mode") << "" << false << true;
    }
    void datasetEditorDoubleClick()
    {
        QFETCH(QString, options);
        QFETCH(bool, result);
        QFETCH(bool, edited);
        auto dataset = open();
        // Starts as true so that pick mode, where the tool bar must be hidden, passes only if the
        // driver really looked.
        bool toolBarShown = true;
        // Stands ready in both modes but runs only if a record editor opens, which is what the
        // check on editor.ran() uses.
        ModalDriver editor(QStringLiteral("dlgEditRecord"), [](QDialog* dialog) {
            setCell(as<TdlgEditRecord>(dialog), 2, QStringLiteral("Gällivare"));
            UiOf(as<TdlgEditRecord>(dialog)).btOK->click();
        });
        ModalDriver driver(QStringLiteral("dlgEditDS"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditDS>(dialog);
            auto& ui = UiOf(d);
            toolBarShown = ui.ToolBar1->isVisible();
            QTableView* grid = ui.dgGenDS;
            const QRect rect = grid->visualRect(grid->model()->index(3, 1));
            // The single click comes first, as it does with a real mouse, and makes row 3 current
            // before the double click.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
            // In pick mode the double click has closed the dialog already. In edit mode it is
            // still open, and Avbryt gives the expected false.
            if (d->isVisible())
                ui.btCancel->click();
        });
        QCOMPARE(EditDataSet(*dataset, options), result);
        QVERIFY(driver.ran());
        // Pick mode hides the tool bar, and in this case it is also the only mode that returns
        // true.
        QCOMPARE(toolBarShown, !result);
        QCOMPARE(editor.ran(), edited);
        // The dataset is left on the chosen row, from which the caller reads its pick.
        QCOMPARE(dataset->text(QStringLiteral("NAMN")), QStringLiteral("Åsa Öberg"));
        QCOMPARE(cell(db_, QStringLiteral("select ORT from Personer where ID = 4")).toString(),
            edited ? QStringLiteral("Gällivare") : QStringLiteral("Kiruna"));
    }

    // Titles sort ascending, then descending; the sorted title is blue.
    void datasetEditorSortsByTitle()
    {
        auto dataset = open();
        TdlgEditDS d;
        auto& ui = UiOf(d);
        QString error;
        QVERIFY(d.setDataset(dataset.get(), QString(), &error));
        QHeaderView* header = ui.dgGenDS->horizontalHeader();
        // The signal is sent by hand, so the grid need not be shown. Section 2 is ORT, as no
        // column is hidden here.
        emit header->sectionClicked(2);
        QCOMPARE(dataset->sort(), QStringLiteral("ORT"));
        QCOMPARE(columnTexts(ui.dgGenDS, 2), QStringList({ "Kiruna", "Lund", "Malmö", "Malmö" }));
        QCOMPARE(ui.dgGenDS->model()->headerData(2, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::blue));
        // Only the sorted title has a colour of its own; the others leave it to the view.
        QVERIFY(!ui.dgGenDS->model()->headerData(1, Qt::Horizontal, Qt::ForegroundRole).isValid());
        emit header->sectionClicked(2);
        QCOMPARE(dataset->sort(), QStringLiteral("ORT DESC"));
        QCOMPARE(columnTexts(ui.dgGenDS, 2).first(), QStringLiteral("Malmö"));
        // A third click goes back to ascending; no click in the row leads to an unsorted state.
        emit header->sectionClicked(2);
        QCOMPARE(dataset->sort(), QStringLiteral("ORT"));
    }

    // One row per wheel notch; the status follows the current row; the
    // indicator marks it.
    void datasetEditorWheelMovesRows()
    {
        auto dataset = open();
        TdlgEditDS d;
        auto& ui = UiOf(d);
        QString error;
        QVERIFY(d.setDataset(dataset.get(), QString(), &error));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QWidget* viewport = ui.dgGenDS->viewport();
        // In Qt one notch of a common wheel is 120, and a negative value turns it towards the
        // user, which moves down. The event is delivered at once, so the row can be checked
        // straight after the call.
        const auto wheel = [&](int delta) {
            QWheelEvent event(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        QCOMPARE(dataset->currentRow(), 0);
        wheel(-120);
        QCOMPARE(dataset->currentRow(), 1);
        // Two notches in one event move two rows, from 1 to 3.
        wheel(-240);
        QCOMPARE(dataset->currentRow(), 3);
        // Row 3 is the last, and a further notch stays there.
        wheel(-120);
        QCOMPARE(dataset->currentRow(), 3);
        // Half a notch moves nothing but is remembered: the next 60 makes 120, and the row goes
        // from 3 to 2.
        wheel(60);
        QCOMPARE(dataset->currentRow(), 3);
        wheel(60);
        QCOMPARE(dataset->currentRow(), 2);
        // The status counts from 1, so row 2 is shown as 3.
        QCOMPARE(ui.laStatus->text(), QStringLiteral("3 / 4"));
        QCOMPARE(ui.dgGenDS->model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("▶"));
        QVERIFY(!ui.dgGenDS->model()->headerData(0, Qt::Vertical).isValid());
        // The highlight stays when the grid has no focus.
        const QPalette palette = ui.dgGenDS->palette();
        QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
            palette.color(QPalette::Active, QPalette::Highlight));
    }

    void renders()
    {
        // As in the other render cases, pictures are made only on request, and nothing but the
        // saving is checked.
        const QByteArray dir = qgetenv("ZZ_SHOTS");
        if (dir.isEmpty())
            QSKIP("set ZZ_SHOTS to render the dialogs");
        const QString base = QString::fromLocal8Bit(dir) + QStringLiteral("/h2-");
        auto dataset = open();
        {
            // The first picture shows Anna's row, whose note has two lines. The braces end this
            // dialog before the next one uses the same dataset.
            QVERIFY(dataset->moveTo(0));
            TdlgEditRecord d;
            d.setDataset(dataset.get(), true);
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            QVERIFY(d.grab().save(base + QStringLiteral("editrecord.png")));
        }
        {
            TdlgEditDS d;
            QString error;
            QVERIFY(d.setDataset(dataset.get(),
                QStringLiteral(
                    "Caption=Besökare i gruppen\tWidths=NAMN=140;ORT=100;ANTAL=60;ANM=200\t"
                    "Names=NAMN=Namn;ORT=Ort;ANTAL=Antal;ANM=Anteckning\tHiddens=*\tAlignments=ANTAL=R\t"
                    "FixedFilter1=ORT\tFixedFilter2=ANTAL\tFilterTable=Personer\t"),
                &error));
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            UiOf(d).dgGenDS->selectRow(1);
            QVERIFY(d.grab().save(base + QStringLiteral("editds.png")));
        }
    }
};

QTEST_MAIN(TestDatasetEditors)
#include "test_dataseteditors.moc"
