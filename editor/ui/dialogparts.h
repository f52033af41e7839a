#pragma once
// What the designer's dialogs and tool-bar pages share: a widget made with
// its component name, the OK/Avbryt row, and the replaceable routines the
// dialogs go through (a dialog's run, a file or colour picker), which tests
// script.
#include <QDialog>
#include <QHBoxLayout>
#include <QString>

#include "records/ui/dialogbuttons.h"

template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

inline QHBoxLayout* OkCancel(QDialog* dialog)
{
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    return OkCancelRow(dialog, ok, cancel);
}

// The one installed routine of a kind (empty until set); Tag tells apart
// two routines of the same signature.
template <class Fn, class Tag = Fn> Fn& Seam()
{
    static Fn routine;
    return routine;
}
