#pragma once
// What the designer's dialog tests share: a picture of a shown dialog that
// fails when a visible control sticks out of it.
#include <QAbstractScrollArea>
#include <QDialog>
#include <QTest>

#include "foundation/tests/shots.h"

// What a scroll area holds may lie beyond its view.
inline bool insideScrollArea(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    }
    return false;
}

inline bool shoot(QDialog* dialog, const QString& name)
{
    dialog->show();
    QTest::qWait(20);
    const QRect inside = dialog->rect();
    for (const QWidget* w : dialog->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || insideScrollArea(w, dialog))
            continue;
        const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
        if (!inside.contains(r)) {
            qWarning("%s is clipped", qPrintable(w->objectName()));
            return false;
        }
    }
    return SaveShot(dialog->grab(), name);
}
