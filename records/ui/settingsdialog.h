#pragma once
// "Inställningar": the general settings dialog. Its controls are filled and
// read back by walking the settings table (records/generalsettings.h); the
// dialog itself only presents and edits.
#include <QDialog>

#include <functional>

#include "records/generalsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class RadioGroup;

// What the dialog shows beside the settings.
struct GeneralSettingsContext {
    QString personFields;       // name=caption entries of the person fields in their order
    QString personFlags;        // one character per person field, "0" hidden in the visit dialog
    QString identityCandidates; // name=caption entries for the duplicate check's chooser
    int identityMode = 1;       // "Kontrollera unik person säker träff"
    QString errands;            // TAB list
    QString printerButtons;     // the workstation's printer buttons (TAB list)
    QString recipientFields;    // name=caption entries of the recipient fields
    bool groupPage = true;      // the visit table has the group column
};
// The data layer's part of the context: person and recipient fields,
// errands and the group column (the caller adds flags, buttons and mode).
GeneralSettingsContext GeneralSettingsContextFromData();

class TdlgSettings : public QDialog {
    Q_OBJECT

public:
    explicit TdlgSettings(const GeneralSettingsContext& context, QWidget* parent = nullptr);

    void showValues(const GeneralSettingValues& values);
    GeneralSettingValues values() const;

    // Seams (tests replace them): the identity-field chooser, what takes its
    // choice at once, the format dialog and the folder browser.
    std::function<bool(QString& fields, int& mode, const QString& candidates)> chooseIdentityFields;
    std::function<void(const QString& fields, int mode)> identityFieldsChosen;
    std::function<bool(QString& format, const QString& fieldList)> editFormat;
    std::function<QString(const QString& startFolder)> browseFolder;

    void chooseIdentity();
    void chooseFormat();

private:
    QWidget* control(const GeneralSetting& setting) const;
    void fillFieldList(QListWidget* list);
    QList<bool> checks(const QListWidget* list, bool enabledOnly) const;
    void setChecks(QListWidget* list, const QList<bool>& checks);
    QString fieldNames() const;
    void showIdentityFields();
    void updateEnabled();

    GeneralSettingsContext context_;
    QString identityFields_;
    QString format_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* pcSettings = nullptr;
        QLineEdit* edNewPers = nullptr;
        QPushButton* btNewPers = nullptr;
        QCheckBox* cbUniquePerson = nullptr;
        QLineEdit* edMotField = nullptr;
        QPushButton* btMotField = nullptr;
        QCheckBox* cbAutoUpdate = nullptr;
        QSpinBox* edAutoUpdate = nullptr;
        QLabel* laAutoUpdate = nullptr;
        QComboBox* cbCheckInPrintButton = nullptr;
        QCheckBox* cbPrintReCheckIns = nullptr;
        QComboBox* cbArende = nullptr;
        RadioGroup* rgDateType = nullptr;
        QListWidget* cklCopyFields = nullptr;
        QListWidget* cklGroupFields = nullptr;
        QCheckBox* ckExternalFiles = nullptr;
        QLineEdit* edExDir = nullptr;
        QPushButton* btExDir = nullptr;
        QSpinBox* seExIntervall = nullptr;
    } ui_;
};

// Fills, shows and reads back the dialog; true on OK with the values taken back.
bool EditGeneralSettings(GeneralSettingValues& values, const GeneralSettingsContext& context,
                         QWidget* parent = nullptr);
