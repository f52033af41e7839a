#pragma once
// Dialogs of the started window driven as a user fills them, for the tests
// that work through the program's own menus: an entry chosen in a
// drop-down list, and the alarm list's output set up in its settings.
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "desk/ui/form1.h"
#include "foundation/ui/tests/modaldriver.h"
#include "notify/ui/alarmsettingsdialog.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgAlarmSettings)

namespace DeskTest {

// Selects the entry of a drop-down list by its text, ignoring case.
inline bool choose(QComboBox* box, const QString& text)
{
    const int at = box ? box->findText(text, Qt::MatchFixedString) : -1;
    if (at < 0)
        return false;
    box->setCurrentIndex(at);
    return true;
}

// "Alternativ > Larmlista...": one output, the printer and the list layout
// chosen in its editor, the mail off, OK. shown sees each dialog (the
// output editor, then the settings) before its OK. False when a dialog did
// not open or a choice was not offered.
inline bool setUpAlarmOutput(TForm1* form, const QString& printer, const QString& layout,
    const std::function<void(QDialog*)>& shown = {})
{
    bool chosen = false;
    bool outputShown = false;
    ModalDriver settings(QStringLiteral("dlgAlarmSettings"), [&](QDialog* d) {
        auto* alarm = dynamic_cast<TdlgAlarmSettings*>(d);
        if (!alarm)
            return;
        ModalDriver output(QStringLiteral("dlgEditPrinterButton"), [&](QDialog* e) {
            chosen = choose(e->findChild<QComboBox*>(QStringLiteral("cbSkrivare")), printer)
                && choose(e->findChild<QComboBox*>(QStringLiteral("cbFixedLayout")), layout);
            if (shown)
                shown(e);
            e->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        });
        UiOf(alarm).btPrintNew->click();
        outputShown = output.ran();
        UiOf(alarm).ckMailDisabled->setChecked(true);
        if (shown)
            shown(alarm);
        UiOf(alarm).btOK->click();
    });
    form->command(Command::miAlarmSettings)->trigger();
    return settings.ran() && outputShown && chosen;
}

} // namespace DeskTest
