#pragma once
// "Skapa ny layout": the name of a new layout and the layout template it
// starts from, one of the files of the templates folder ("Sys\LayoutMallar\"
// below the program folder) or the own entry "{Egen}" for an empty layout.
#include <QString>

#include "foundation/ui/gendialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TdlgSelectMall : public CentredDialog {
    Q_OBJECT
public:
    TdlgSelectMall(const QString& templatesFolder, const QString& mask, const QString& defaultName,
        QWidget* parent = nullptr);

    // Empty unless accepted: the name, or the name, TAB and the template's path.
    QString choice() const;
    static QString ownEntry();

private:
    void updateOk();
    void browse();

    QString folder_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* Label1 = nullptr;
        QLineEdit* edName = nullptr;
        QComboBox* cbMall = nullptr;
        QPushButton* btBrowse = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The picker over the templates folder of the program folder.
QString SelectLayoutTemplate(const QString& mask, const QString& defaultName);
