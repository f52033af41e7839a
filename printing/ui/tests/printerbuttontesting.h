#pragma once
// The tests' way to the printer button dialog's lists: the dialog keeps its
// widgets to itself, so a renamed list fails to compile, not at run time.
#include <QComboBox>

#include "printing/ui/printerbuttondialogs.h"

struct PrinterButtonDialog::Testing {
    // "Skrivare" and "Fast layout" of the button's own page.
    static QComboBox* printer(const PrinterButtonDialog& dialog) { return dialog.cbSkrivare_; }
    static QComboBox* layout(const PrinterButtonDialog& dialog) { return dialog.cbFixedLayout_; }
};
