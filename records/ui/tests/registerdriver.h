#pragma once
// Drives the recipient register that a command under test opens: fetches
// the recipients whose surname starts with the text, checks that exactly the
// expected one is listed and takes it with OK.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "foundation/ui/tests/modaldriver.h"
#include "records/ui/recipientregister.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgForetagKontakt)

inline ModalDriver PickInRecipientRegister(const QString& surname, const QString& id)
{
    return ModalDriver(QStringLiteral("dlgForetagKontakt"), [surname, id](QDialog* d) {
        auto* r = qobject_cast<TdlgForetagKontakt*>(d);
        auto& ui = UiOf(r);
        QVERIFY(r);
        ui.cbFilter[0]->setFocus();
        ui.cbFilter[0]->setEditText(surname);
        QTest::keyClick(ui.cbFilter[0]->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(r->model()->rowCount(), 1);
        QCOMPARE(r->currentId(), id);
        // OK takes the grid's row; with the focus in a filter box it fetches.
        QApplication::setActiveWindow(r);
        ui.DBGrid1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), ui.DBGrid1);
        ui.btOk->click();
    });
}
