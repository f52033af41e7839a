#pragma once
// "Inställningar vid larm": where the alarm list prints (outputs, each a
// printer with a list or card layout) and how it is mailed (the PDF's list
// layout, the recipients, subject and body with placeholders, mailing off).
// Works on the in-memory settings of notify/alarmlist.h; OK replaces them.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class TdlgAlarmSettings : public QDialog {
public:
    TdlgAlarmSettings(const QString& fieldList, const QString& layoutFolder, QWidget* parent = nullptr);

    // Hands a new or edited output record to the printer-button editor; tests replace it.
    std::function<bool(QString& record)> editOutput;

    void addOrEditOutput(bool add);
    void deleteOutput();
    void storeSettings();

private:
    void setRow(class QTreeWidgetItem* item, const QString& record);
    void updateButtons();
    QString fieldList_;
    QString layoutFolder_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvPrinters = nullptr;
        QPushButton* btPrintNew = nullptr;
        QPushButton* btPrintEdit = nullptr;
        QPushButton* btPrintDelete = nullptr;
        QComboBox* cbPdfLayout = nullptr;
        QLineEdit* edMailRecipients = nullptr;
        QPushButton* Button2 = nullptr;
        QLineEdit* edMailSubject = nullptr;
        QPlainTextEdit* meMailBody = nullptr;
        QPushButton* Button1 = nullptr;
        QCheckBox* ckMailDisabled = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The field list of the dialog: the recipient fields and the current visitors.
QString AlarmSettingsFieldList();
// True on OK; the settings are then replaced (not yet stored).
bool EditAlarmSettings(const QString& fieldList, const QString& layoutFolder);
