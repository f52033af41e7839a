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

    QTreeWidget* lvPrinters;
    QPushButton* btPrintNew;
    QPushButton* btPrintEdit;
    QPushButton* btPrintDelete;
    QComboBox* cbPdfLayout;
    QLineEdit* edMailRecipients;
    QPushButton* Button2;
    QLineEdit* edMailSubject;
    QPlainTextEdit* meMailBody;
    QPushButton* Button1;
    QCheckBox* ckMailDisabled;
    QPushButton* btOK;
    QPushButton* btCancel;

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
};

// The field list of the dialog: the recipient fields and the current visitors.
QString AlarmSettingsFieldList();
// True on OK; the settings are then replaced (not yet stored).
bool EditAlarmSettings(const QString& fieldList, const QString& layoutFolder);
