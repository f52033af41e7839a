#pragma once
// The tests' way to the visit dialog's widgets: the dialog keeps them to
// itself, so a test plays the user through this accessor alone.
#include "records/ui/visitdialogui.h"

struct TdlgEditNew::Testing {
    static const TdlgEditNew::Ui& ui(const TdlgEditNew* dialog) { return *dialog->ui_; }
    static CardPreview* preview(TdlgEditNew* dialog) { return dialog->cardPreview(); }
};

// The dialog's widgets, as in visitdialogui.h.
inline const auto& VisitUi(const TdlgEditNew* dialog)
{
    return TdlgEditNew::Testing::ui(dialog);
}
