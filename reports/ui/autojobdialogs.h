#pragma once
// The settings of two housekeeping jobs: the automatic check-out of visitors
// still checked in at the end of the day and the automatic archiving of
// checked-out visits after a number of days. Before a job is switched on
// the dialog says how many rows it would touch now, counted with the values
// in the dialog (not the ones it opened with), and asks. A check-out time
// must be a time of day (hh:mm, 00:00 to 23:59); anything else is refused
// with the dialog kept open.
#include <QDialog>

struct AutoJobSettings;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TdlgAutoCheckout : public QDialog {
public:
    explicit TdlgAutoCheckout(QWidget* parent = nullptr);
    // The boxes from the settings, and back into them.
    void setSettings(const AutoJobSettings& settings);
    void applyTo(AutoJobSettings& settings) const;
    void btOKClick();

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QCheckBox* ckAutoCheckout = nullptr;
        QLineEdit* edAutoCheckout = nullptr;
        QCheckBox* ckAutoCheckoutNoConfirm = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgAutoArchive : public QDialog {
public:
    explicit TdlgAutoArchive(QWidget* parent = nullptr);
    // The boxes from the settings, and back into them.
    void setSettings(const AutoJobSettings& settings);
    void applyTo(AutoJobSettings& settings) const;
    void btOKClick();

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QCheckBox* ckAutoArchive = nullptr;
        QSpinBox* udAutoArchive = nullptr; // the edit and its up-down control in one
        QCheckBox* ckAutoArchiveNoConfirm = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// "hh:mm" or "h:mm" within a day, normalised to "hh:mm"; empty when it is none.
QString NormalisedClockTime(const QString& text);

// True on OK; the job's three settings (AutoJobs) then hold the dialog's values.
bool EditAutoCheckoutSettings();
bool EditAutoArchiveSettings();
