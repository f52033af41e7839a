#pragma once
// A dialog keeps its widgets in a private Ui struct and declares a nested
// Testing struct; a test opens the widgets to itself by defining Testing
// with ZZ_DIALOG_TESTING(Dialog) and then reaches them as UiOf(dialog).name.
// A renamed widget fails to compile, not at run time.
#include <QObject>
#include <QtGlobal>

#include <memory>

#define ZZ_DIALOG_TESTING(Dialog)                                                                                           \
    struct Dialog::Testing {                                                                                                \
        static auto& ui(Dialog& dialog) { return dialog.ui_; }                                                              \
        static const auto& ui(const Dialog& dialog) { return dialog.ui_; }                                                  \
    };

template <class Dialog> auto& UiOf(Dialog& dialog)
{
    return Dialog::Testing::ui(dialog);
}

template <class Dialog> auto& UiOf(Dialog* dialog)
{
    return Dialog::Testing::ui(*dialog);
}

template <class Dialog> auto& UiOf(std::unique_ptr<Dialog>& dialog)
{
    return Dialog::Testing::ui(*dialog);
}

// The dialog a test was handed as a base pointer (the modal widget, say);
// the test stops when it is another kind of dialog.
template <class Dialog> Dialog& DialogAs(QObject* object)
{
    auto* dialog = qobject_cast<Dialog*>(object);
    if (!dialog)
        qFatal("not a %s", Dialog::staticMetaObject.className());
    return *dialog;
}

// The widgets of such a dialog.
template <class Dialog> auto& UiAs(QObject* object)
{
    return Dialog::Testing::ui(DialogAs<Dialog>(object));
}
