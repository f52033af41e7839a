#pragma once
// A control of a window by its component name, as a user finds it on screen;
// the test fails at once when the window lacks it.
#include <QObject>
#include <QString>
#include <QtTest>

template <class T>
T* part(const QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("the window has no %s", name);
    return found;
}
