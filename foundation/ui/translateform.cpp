/*
 * Replaces the texts of a form and its named child objects with those of the active language.
 * TranslateForm handles the window title itself, then passes the children one by one to
 * translateComponent, which picks a branch by class and hands a getter and a setter to
 * FormTranslator. That class restores originals, looks up the key, and either sets the translation
 * or collects the missing text. The language and the stored originals are kept behind the
 * functions of foundation/language.h, so the result depends on what was loaded and stored before
 * the call.
 */
#include "translateform.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "foundation/language.h"
#include "hoverwidgets.h"
#include "radiogroup.h"

namespace {

// Gives uniform access to one text of a widget. The lambdas hold raw widget pointers, so a Text is
// meant for use only during the call it is built for.
struct Text {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};

// Like Text, but for a list: get reads all entries, set writes one by index. The index must stay
// below the size that get returned.
struct Items {
    std::function<QStringList()> get;
    std::function<void(int, const QString&)> set;
};

// Holds what is common to the components of one form. The translator mode is read once, in the
// constructor, so changing it during a pass does not affect the remaining components.
class FormTranslator {
public:
    FormTranslator(QString formName, bool keepOriginals)
        : form_(std::move(formName))
        , keep_(keepOriginals)
        , collect_(TranslatorMode())
    {
    }

    // Tries the key with the form name first and without it second: for the hint of laName in
    // frmTest that is "frmTest.laName.Hint", then "laName.Hint". An empty translation counts as
    // missing; the text then stays and, in translator mode, is collected under the full key.
    void caption(const QString& name, const QString& suffix, const Text& text)
    {
        const QString full = form_ + QLatin1Char('.') + name + suffix;
        // The original is restored before the lookup, so a key that the new language lacks shows
        // the original and not the former language's text. It is also the original that gets
        // collected below.
        if (keep_) {
            QString original;
            if (OriginalText(full, &original))
                text.set(original);
            else
                StoreOriginalText(full, text.get());
        }
        QString value = TranslationOf(full);
        if (value.isEmpty())
            value = TranslationOf(name + suffix);
        if (!value.isEmpty())
            text.set(value);
        else if (collect_)
            CollectTranslationItem(full, text.get(), false);
    }

    void items(const QString& name, const QString& suffix, const Items& items)
    {
        const QString full = form_ + QLatin1Char('.') + name + suffix;
        const QStringList current = items.get();
        // Nothing is stored for an empty list, so items filled in later can still have their
        // originals recorded by a later call.
        if (current.isEmpty())
            return;
        // The list is kept as one string, such as "Ett;Två;Tre". The ";" therefore divides items
        // in originals and translations alike and cannot be part of an item's text.
        if (keep_) {
            QString original;
            if (OriginalText(full, &original))
                apply(items, int(current.size()), original);
            else
                StoreOriginalText(full, current.join(QLatin1Char(';')));
        }
        QString value = TranslationOf(full);
        if (value.isEmpty())
            value = TranslationOf(name + suffix);
        if (!value.isEmpty())
            apply(items, int(current.size()), value);
        else if (collect_)
            CollectTranslationItem(full, items.get().join(QLatin1Char(';')), false);
    }

private:
    // Item i takes field i; the number of items never changes.
    static void apply(const Items& items, int count, const QString& value)
    {
        // For three items, "One;Two" gives One, Two and an empty text, while a fourth field would
        // be ignored. Empty fields are kept by split, so "One;;Three" leaves Three at index 2.
        const QStringList fields = value.split(QLatin1Char(';'));
        for (int i = 0; i < count; ++i)
            items.set(i, i < fields.size() ? fields.at(i) : QString());
    }

    QString form_;
    bool keep_;
    bool collect_;
};

// A widget without a caption is skipped even if the language has a line for its key, so it does
// not gain a text.
bool isCaption(const QString& text)
{
    return !text.isEmpty();
}

// The first matching cast handles the object and returns. A new kind must therefore stand before
// any branch that tests for one of its base classes. Objects that match no branch are left as they
// are.
void translateComponent(FormTranslator& t, QObject* object)
{
    const QString name = object->objectName();
    auto hint = [&](const std::function<QString()>& get, const std::function<void(const QString&)>& set) {
        if (!get().isEmpty())
            t.caption(name, QStringLiteral(".Hint"), { get, set });
    };

    // QAction is no QWidget, so it must be handled before the widget cast below turns it away.
    if (auto* action = qobject_cast<QAction*>(object)) {
        const QString text = action->text();
        if (!action->isSeparator() && isCaption(text) && text != QLatin1String("-"))
            t.caption(name, QString(),
                { [action] { return action->text(); }, [action](const QString& v) { action->setText(v); } });
        hint([action] { return action->statusTip(); },
            [action](const QString& v) { action->setStatusTip(v); });
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return;
    auto toolTip = [&] {
        hint([widget] { return widget->toolTip(); }, [widget](const QString& v) { widget->setToolTip(v); });
    };

    // The hint of a menu sits on its menuAction(), the action that represents it in a menu bar or
    // parent menu.
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        if (isCaption(menu->title()) && menu->title() != QLatin1String("-"))
            t.caption(name, QString(),
                { [menu] { return menu->title(); }, [menu](const QString& v) { menu->setTitle(v); } });
        hint([menu] { return menu->menuAction()->statusTip(); },
            [menu](const QString& v) { menu->menuAction()->setStatusTip(v); });
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (isCaption(label->text()))
            t.caption(name, QString(),
                { [label] { return label->text(); }, [label](const QString& v) { label->setText(v); } });
        toolTip();
        return;
    }
    // Trimming is for the test only: a panel holding just spaces is skipped, while any other text
    // is passed on with its spaces.
    if (auto* panel = qobject_cast<VryPanel*>(widget)) {
        if (isCaption(panel->text().trimmed()))
            t.caption(name, QString(),
                { [panel] { return panel->text(); }, [panel](const QString& v) { panel->setText(v); } });
        toolTip();
        return;
    }
    // Tested ahead of QGroupBox, so the title is looked up with ".Caption", whereas a plain group
    // box uses its bare name.
    if (auto* group = qobject_cast<RadioGroup*>(widget)) {
        if (isCaption(group->title()))
            t.caption(name, QStringLiteral(".Caption"),
                { [group] { return group->title(); }, [group](const QString& v) { group->setTitle(v); } });
        t.items(name, QStringLiteral(".Items"),
            { [group] { return group->items(); },
                [group](int i, const QString& v) { group->setItemText(i, v); } });
        return;
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        if (isCaption(box->title()))
            t.caption(name, QString(),
                { [box] { return box->title(); }, [box](const QString& v) { box->setTitle(v); } });
        toolTip();
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Radio buttons, check boxes and tool buttons keep a "..." caption
        // translatable; push buttons do not.
        const bool plainButton = !qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button)
            && !qobject_cast<QToolButton*>(button);
        const QString text = button->text();
        if (isCaption(text) && !(plainButton && text == QLatin1String("...")))
            t.caption(name, QString(),
                { [button] { return button->text(); }, [button](const QString& v) { button->setText(v); } });
        toolTip();
        return;
    }
    // From here on the kinds carry lists only, and their tool tips are not translated.
    if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
        t.items(name, QStringLiteral(".Columns"),
            { [tree] {
                 QStringList list;
                 for (int i = 0; i < tree->columnCount(); ++i)
                     list.append(tree->headerItem()->text(i));
                 return list;
             },
                [tree](int i, const QString& v) { tree->headerItem()->setText(i, v); } });
        return;
    }
    if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        t.items(name, QStringLiteral(".Columns"),
            { [table] {
                 QStringList list;
                 for (int i = 0; i < table->columnCount(); ++i) {
                     const QTableWidgetItem* item = table->horizontalHeaderItem(i);
                     list.append(item ? item->text() : QString());
                 }
                 return list;
             },
                [table](int i, const QString& v) {
                    // A column may have no header item, which the getter reports as an empty text
                    // to keep the positions aligned. Writing then creates the item, and the table
                    // takes ownership of it.
                    if (QTableWidgetItem* item = table->horizontalHeaderItem(i))
                        item->setText(v);
                    else
                        table->setHorizontalHeaderItem(i, new QTableWidgetItem(v));
                } });
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        t.items(name, QStringLiteral(".Items"),
            { [combo] {
                 QStringList list;
                 for (int i = 0; i < combo->count(); ++i)
                     list.append(combo->itemText(i));
                 return list;
             },
                [combo](int i, const QString& v) { combo->setItemText(i, v); } });
        return;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        t.items(name, QStringLiteral(".Items"),
            { [list] {
                 QStringList texts;
                 for (int i = 0; i < list->count(); ++i)
                     texts.append(list->item(i)->text());
                 return texts;
             },
                [list](int i, const QString& v) { list->item(i)->setText(v); } });
        return;
    }
    if (auto* pages = qobject_cast<QTabWidget*>(widget)) {
        t.items(name, QStringLiteral(".Pages"),
            { [pages] {
                 QStringList list;
                 for (int i = 0; i < pages->count(); ++i)
                     list.append(pages->tabText(i));
                 return list;
             },
                [pages](int i, const QString& v) { pages->setTabText(i, v); } });
        return;
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        t.items(name, QStringLiteral(".Tabs"),
            { [tabs] {
                 QStringList list;
                 for (int i = 0; i < tabs->count(); ++i)
                     list.append(tabs->tabText(i));
                 return list;
             },
                [tabs](int i, const QString& v) { tabs->setTabText(i, v); } });
        return;
    }
}

} // namespace

void TranslateForm(QWidget* form, const QString& excludedNames, bool keepOriginals)
{
    // With keepOriginals the pass runs even without a language; this is how a form gets its stored
    // texts back after the language is switched off.
    if (!form || !(LanguageActive() || keepOriginals))
        return;
    // The cast gives null when there is no application object or it is not a QApplication.
    // Override cursors are stacked, so the call below must be matched by the restore at the end; a
    // return in between would leave the wait cursor showing.
    const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (cursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);

    QStringList excluded;
    for (const QString& name : excludedNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        excluded.append(name.trimmed());
    auto isExcluded = [&](const QString& name) { return excluded.contains(name, Qt::CaseInsensitive); };

    const QString formName = form->objectName();
    // The title's key is the form name alone. It comes before the components because collecting it
    // can bring in the form's section, where they then find their lines.
    if (!isExcluded(formName)) {
        if (keepOriginals) {
            QString original;
            if (OriginalText(formName, &original))
                form->setWindowTitle(original);
            else
                StoreOriginalText(formName, form->windowTitle());
        }
        const QString value = TranslationOf(formName);
        if (!value.isEmpty())
            form->setWindowTitle(value);
        else if (TranslatorMode())
            CollectTranslationItem(formName, form->windowTitle(), true);
    }

    FormTranslator translator(formName, keepOriginals);
    // Finds children at every depth, but the keys do not reflect nesting. Names are checked one at
    // a time, so excluding a container does not exclude what is inside it.
    const QList<QObject*> components = form->findChildren<QObject*>();
    for (QObject* object : components) {
        const QString name = object->objectName();
        // Unnamed objects and Qt's own parts of composite widgets are no components.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || isExcluded(name))
            continue;
        translateComponent(translator, object);
    }

    if (cursor)
        QApplication::restoreOverrideCursor();
}
