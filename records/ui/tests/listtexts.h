#pragma once
// What a list or combo box of a dialog under test shows: its texts, and its
// check marks as "1"/"0" per item.
#include <QComboBox>
#include <QListWidget>
#include <QStringList>

inline QStringList ListTexts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

inline QString ListChecks(const QListWidget* list)
{
    QString out;
    for (int i = 0; i < list->count(); ++i)
        out += list->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

inline QStringList ComboTexts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
