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
// The e-mail settings dialog (the notification room installs it) and
// whether the user has the right "Epostinställningar".
extern std::function<void()> RecipientMailSettings;
extern std::function<bool()> RecipientMailSettingsAllowed;
// The capture step of the photo tab: true when a picture was put into the
// image. The capture dialog with the photo settings, unless a test replaces it.
extern std::function<bool(QImage& picture)> RecipientPhotoCapture;

// The pictures of the dialog's page tabs (drawn once, so one look is one icon).
enum class RecipientPageIcon { EmptyNote, NotePresent, PhotoPresent };
QIcon RecipientPageIconOf(RecipientPageIcon which);

class TdlgEditMottagare : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEditMottagare(QWidget* parent = nullptr);
    ~TdlgEditMottagare() override;

    QWidget* Panel2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* edEnamn;
    QLineEdit* edFnamn;
    QComboBox* cbForetag;
    QLineEdit* edTele;
    QLineEdit* edExtra;
    QLineEdit* edExtra2;
    QLineEdit* edMottagarID;
    QPushButton* btMottagarID;
    QLineEdit* edMotPassVer;
    QPushButton* SpeedButton1;
    QLineEdit* edMotEmail;
    QPushButton* btEditEmail;
    QCheckBox* ckWantsEmail;
    QMenu* pmEdits;
    QTabWidget* PageControl1;
    QPlainTextEdit* Memo1;
    QLabel* ImFoto;
    QPushButton* btImport;
    QMenu* pmImage;
    QAction* Justerabild1;
    QListWidget* clbArea;
    QPushButton* btOK;
    QPushButton* btCancel;

    void setCaptions(const QString& captions);
    void setIdEditable(bool editable);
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
    bool photoChanged_ = false;
    QImage photo_;
};

// A new recipient. On OK, *newPhotoFile names the captured photo (a file of
// this dialog's own, empty when none) and *areaIds the ticked areas (set
// only when at least one is ticked, with *areasChosen).
QString NewRecipient(const QString& id, const QString& captions, bool stayOnTop, QString* newPhotoFile = nullptr,
    QString* areaIds = nullptr, bool* areasChosen = nullptr);
// A change. The photo is saved under the id the dialog was opened with;
// *areaIds holds every ticked area (also none) when areas are in use.
QString EditRecipient(const RecipientFields& fields, const QString& note, const QString& captions,
    QString* areaIds = nullptr, bool* areasChosen = nullptr);
