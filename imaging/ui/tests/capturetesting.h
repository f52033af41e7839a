#pragma once
// The tests' way to the capture dialog's widgets: the dialog keeps them to
// itself, so a renamed widget fails to compile, not at run time.
#include "imaging/ui/capturedialog.h"

#include <QMenu>
#include <QPushButton>
#include <QToolButton>

struct TdlgCapture::Testing {
    static QPushButton* ok(const TdlgCapture& dialog) { return dialog.btOk; }
    static QPushButton* cancel(const TdlgCapture& dialog) { return dialog.btCancel; }
    // The capture button ("Frys" while the live picture runs).
    static QToolButton* capture(const TdlgCapture& dialog) { return dialog.spCap; }
    static QToolButton* cutMode(const TdlgCapture& dialog) { return dialog.btCutMode; }
    // The button column and the bottom row that hideControls() hides.
    static QWidget* buttonColumn(const TdlgCapture& dialog) { return dialog.pButtons; }
    static QWidget* bottomRow(const TdlgCapture& dialog) { return dialog.Panel4; }
    static QWidget* picture(const TdlgCapture& dialog) { return dialog.pictureView(); }
    // The video menu's list of cameras, as videoMenu() last filled it.
    static QMenu* cameras(const TdlgCapture& dialog) { return dialog.Driver1; }
};

using Capture = TdlgCapture::Testing;
