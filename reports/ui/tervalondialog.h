#pragma once
// "Importera från Vilmaro Zozuror Tervalon": the installation folder, what
// of it to take over (with the counts found there), and the import
// (reports/tervalonimport.h) after the question that the chosen tables will
// be emptied.
#include <QDialog>

#include "reports/tervalonimport.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TdlgImportTervalon : public QDialog {
    Q_OBJECT

public:
    explicit TdlgImportTervalon(QWidget* parent = nullptr);

    // What every change of the folder box does: everything enabled and the
    // counts made when the folder holds the other edition's program.
    void folderChanged();
    TervalonChoices choices() const;
    TervalonPaths paths() const { return paths_; }
    QLineEdit* folderEdit() const { return Edit1; }

    // The dialog's own widgets; tests reach them through this accessor and
    // nothing else does.
    struct Testing;

private:
    // What can be taken over, in the order of the boxes (and of
    // TervalonChoices and the counts beside them).
    enum Item {
        Besokare,
        BesOld,
        Archive,
        Mottag,
        Errands,
        Layouts,
        Reports,
        Statistics,
        Images,
        Properties,
        ItemCount
    };

    void setAllEnabled(bool on);

    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QList<QCheckBox*> choices_;
    QList<QLabel*> counts_;
    QList<QLabel*> groupLabels_;
    QPushButton* btOK = nullptr;
    TervalonPaths paths_;
};

// The dialog, the question and the import; true when an import ran.
bool ImportFromTervalon();
