#pragma once
// "Ersätt värde": one column's value to look for and what replaces it, for
// the global replace and for one replace rule of the event export.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

class TdlgChangeValue : public QDialog {
    Q_OBJECT

public:
    // fieldList: column=caption entries (TAB list).
    TdlgChangeValue(const QString& fieldList, bool showPartial, QWidget* parent = nullptr);

    void setState(const QString& column, const QString& from, const QString& to, bool matchCase, bool whole,
                  bool partial);
    QString column() const;
    QString fromText() const;
    // The to-text with captions in placeholders turned back into names.
    QString toText() const;

    QComboBox* cbFields = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* cbCase = nullptr;
    QCheckBox* cbWhole = nullptr;
    QCheckBox* cbPartial = nullptr;
    QPushButton* btnOk = nullptr;

private:
    void updateState();
    QString fieldList_;
    QStringList names_;
};

// The event-export rule form: on OK all six values are updated.
bool EditValueReplacement(QString& column, QString& from, QString& to, bool showPartial, const QString& fieldList,
                          bool& partial, bool& whole, bool& matchCase);

template <class Hooks>
void InstallValueReplacementEditor(Hooks& hooks)
{
    hooks.editValueReplacement = EditValueReplacement;
}
