#pragma once
// "Ta bort utcheckade besök": up to which date checked-out visits are
// deleted, and from which tables; and the purge command that runs it.
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TdlgDelDate : public QDialog {
    Q_OBJECT

public:
    explicit TdlgDelDate(QWidget* parent = nullptr);
    // Three flags (earlier visits, archive, active), ":" and the date text.
    QString answer() const;

    void pickDate();

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edDate = nullptr;
        QPushButton* btDate = nullptr;
        QCheckBox* cbArchive = nullptr;
        QCheckBox* cbActive = nullptr;
        QCheckBox* cbEarlier = nullptr;
    } ui_;
};

// Runs the dialog; the answer, or empty when cancelled.
QString AskPurgeDate();

// The purge command: asks, counts, confirms "Ta bort %d besök?" and deletes,
// or says "Inga besök att ta bort". A date that is no date is refused with a
// box and nothing deleted. The rows deleted (0 when nothing was).
int PurgeVisitsCommand();

// The seam the command asks through (tests replace it); nullptr restores the dialog.
void SetPurgeDateAsker(QString (*asker)());
