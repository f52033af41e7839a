#pragma once
// The recipient dialog: a new recipient or a change of one, returned as the
// recipient result text (ten fields, FF, the note). The dialog writes no
// row: the caller does, and only then links the chosen areas and moves the
// captured photo, so nothing belongs to a recipient that was never saved.
#include <QIcon>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

#include "foundation/ui/gendialogs.h"
#include "records/recipientdata.h"

class FieldPropertyContext;
class QAction;
class QCheckBox;
class QMenu;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "MottagarID kan redigeras".
extern bool RecipientIdEditable;
// "Epostinställningar": the e-mail settings dialog of a room above this one,
// opened over the recipient dialog, and the user's right to it, asked as the
// recipient dialog opens. The window that opens the recipient dialog gives
// it; without a dialog to open, or without the right, the button is off.
struct RecipientMailSettingsCall {
    std::function<void(QWidget* parent)> open;
    std::function<bool()> allowed; // unset: no right is needed
    bool offered() const { return open && (!allowed || allowed()); }
};

// The pictures of the dialog's page tabs (drawn once, so one look is one icon).
enum class RecipientPageIcon { EmptyNote, NotePresent, PhotoPresent };
QIcon RecipientPageIconOf(RecipientPageIcon which);

class TdlgEditMottagare : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEditMottagare(QWidget* parent = nullptr, RecipientMailSettingsCall mailSettings = {});
    ~TdlgEditMottagare() override;

    void setCaptions(const QString& captions);
    void setIdEditable(bool editable);
    // The boxes from a recipient and its note, and back; passVer is the web
    // password the fields return (the box shows it masked).
    void setRecipientId(const QString& id);
    void setFields(const RecipientFields& fields, const QString& note);
    RecipientFields fields(const QString& passVer) const;
    QString typedWebPassword() const;
    void showAreaPage(bool shown);
    // Areas (name = id record): ticked ids first, in the list's order.
    void fillAreas(const QString& areaList, const QString& tickedIds);
    QString tickedAreas() const;
    void btImportClick();
    // "Justera bild...": the photo through the adjust dialog; the photo
    // counts as changed whatever the dialog returned.
    void Justerabild1Click();
    bool photoChanged() const { return photoChanged_; }
    QImage photo() const { return photo_; }
    void setPhoto(const QImage& picture);
    // The field properties of "Mottagare properties.cfg": new-record
    // defaults, or the companions brought in line with the filled texts.
    void openProperties(bool newRecord);
    void closeProperties();
    FieldPropertyContext* properties() { return properties_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateNotesIcon();
    void showEditMenu(QWidget* control, const QPoint& at);
    std::unique_ptr<FieldPropertyContext> properties_;
    RecipientMailSettingsCall mailSettings_;
    bool photoChanged_ = false;
    QImage photo_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QWidget* Panel2 = nullptr;
        QLabel* Label1 = nullptr;
        QLabel* Label2 = nullptr;
        QLabel* Label3 = nullptr;
        QLabel* Label4 = nullptr;
        QLabel* Label5 = nullptr;
        QLabel* Label6 = nullptr;
        QLineEdit* edEnamn = nullptr;
        QLineEdit* edFnamn = nullptr;
        QComboBox* cbForetag = nullptr;
        QLineEdit* edTele = nullptr;
        QLineEdit* edExtra = nullptr;
        QLineEdit* edExtra2 = nullptr;
        QLineEdit* edMottagarID = nullptr;
        QPushButton* btMottagarID = nullptr;
        QLineEdit* edMotPassVer = nullptr;
        QPushButton* SpeedButton1 = nullptr;
        QLineEdit* edMotEmail = nullptr;
        QPushButton* btEditEmail = nullptr;
        QCheckBox* ckWantsEmail = nullptr;
        QMenu* pmEdits = nullptr;
        QTabWidget* PageControl1 = nullptr;
        QPlainTextEdit* Memo1 = nullptr;
        QLabel* ImFoto = nullptr;
        QPushButton* btImport = nullptr;
        QMenu* pmImage = nullptr;
        QListWidget* clbArea = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QAction* Justerabild1 = nullptr;
    } ui_;
};

// A new recipient. On OK, *newPhotoFile names the captured photo (a file of
// this dialog's own, empty when none) and *areaIds the ticked areas (set
// only when at least one is ticked, with *areasChosen). mailSettings: what
// "Epostinställningar" opens (the caller's); areas: the area links the
// caller offers (the area page shows only while they are in use).
QString NewRecipient(const QString& id, const QString& captions, bool stayOnTop, QString* newPhotoFile = nullptr,
    QString* areaIds = nullptr, bool* areasChosen = nullptr, const RecipientMailSettingsCall& mailSettings = {},
    const RecipientAreaCalls& areas = {});
// A change. The photo is saved under the id the dialog was opened with;
// *areaIds holds every ticked area (also none) when areas are in use.
QString EditRecipient(const RecipientFields& fields, const QString& note, const QString& captions,
    QString* areaIds = nullptr, bool* areasChosen = nullptr, const RecipientMailSettingsCall& mailSettings = {},
    const RecipientAreaCalls& areas = {});
