#pragma once
// Our small option dialog for a scanner, in place of the scanner's own
// dialog that SANE devices do not bring: the scan mode and the resolution of
// the open device, set on OK.
#include <QDialog>

class QComboBox;
class ScannerConnection;

class TdlgScannerOptions : public QDialog {
    Q_OBJECT
public:
    TdlgScannerOptions(ScannerConnection& scanner, QWidget* parent = nullptr);
    // The chosen values set on the device; false with the first that was refused.
    bool applyChoices(QString* error);
    QComboBox* choice(const QString& optionName) const;

private:
    ScannerConnection& scanner_;
    QList<QPair<QString, QComboBox*>> boxes_;
};

// The dialog over the open device; false when cancelled. A device that
// offers neither setting is scanned without asking.
bool RunScannerOptions(QWidget* parent, ScannerConnection& scanner);
