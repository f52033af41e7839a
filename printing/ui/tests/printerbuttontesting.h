/*
 * Gives tests typed access to the private widgets of the two printer button dialogs. Each dialog
 * class declares a nested Testing struct, and a nested type may read its enclosing class's private
 * members, so defining it here needs no friend declarations or public getters. The functions
 * return the dialog's live widgets: a click or a text set through them acts on the dialog itself,
 * and the pointers are good only while that dialog exists.
 */
#pragma once
// The tests' way to the printer button dialogs' widgets: the dialogs keep
// their widgets to themselves, so a renamed widget fails to compile, not at
// run time.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/ui/tests/dialogtesting.h"
#include "printing/ui/printerbuttondialogs.h"

// The dialog is taken by const reference, yet the widgets can be changed: const covers the pointer
// member, not the widget it points to.
struct PrinterButtonDialog::Testing {
    // The button's own page.
    static QLineEdit* name(const PrinterButtonDialog& dialog) { return dialog.edName_; }
    static QComboBox* printer(const PrinterButtonDialog& dialog) { return dialog.cbSkrivare_; }
    static QCheckBox* proxy(const PrinterButtonDialog& dialog) { return dialog.ckProxy_; }
    static QLineEdit* proxyAddress(const PrinterButtonDialog& dialog) { return dialog.eProxyAddress_; }
    static QLineEdit* proxyPort(const PrinterButtonDialog& dialog) { return dialog.eProxyPort_; }
    static QComboBox* layout(const PrinterButtonDialog& dialog) { return dialog.cbFixedLayout_; }
    static QPushButton* browseLayout(const PrinterButtonDialog& dialog) { return dialog.btBrowseLayout_; }
    static QComboBox* mould(const PrinterButtonDialog& dialog) { return dialog.cbMould_; }
    static QPushButton* browseMould(const PrinterButtonDialog& dialog) { return dialog.btBrowseMould_; }
    // The encoding widgets sit inside an EncodingPart, one level below the dialog's other members.
    // The same struct serves the button's own page (mag_, mifare_) and the copy page
    // (mifareCopy_).
    static QLineEdit* magType(const PrinterButtonDialog& dialog) { return dialog.mag_.type; }
    static QPushButton* magChange(const PrinterButtonDialog& dialog) { return dialog.mag_.change; }
    static QLineEdit* chipType(const PrinterButtonDialog& dialog) { return dialog.mifare_.type; }
    static QPushButton* chipChange(const PrinterButtonDialog& dialog) { return dialog.mifare_.change; }
    // The copy page.
    static QComboBox* copyPrinter(const PrinterButtonDialog& dialog) { return dialog.cbSkrivareC_; }
    static QComboBox* copyLayout(const PrinterButtonDialog& dialog) { return dialog.cbFixedLayoutC_; }
    static QComboBox* copyMould(const PrinterButtonDialog& dialog) { return dialog.cbMouldC_; }
    static QLineEdit* copyChipType(const PrinterButtonDialog& dialog) { return dialog.mifareCopy_.type; }
    static QPushButton* copyChipChange(const PrinterButtonDialog& dialog)
    {
        return dialog.mifareCopy_.change;
    }
    static QPushButton* ok(const PrinterButtonDialog& dialog) { return dialog.btOK_; }
};

struct PrinterButtonListDialog::Testing {
    static QTreeWidget* list(const PrinterButtonListDialog& dialog) { return dialog.list_; }
    static QCheckBox* asList(const PrinterButtonListDialog& dialog) { return dialog.cbList_; }
    static QPushButton* close(const PrinterButtonListDialog& dialog) { return dialog.btClose_; }
};
